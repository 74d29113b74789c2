# A core whose one file includes a widget header.
set(VESK_LAYERS core)
set(VESK_LAYER_core_SOURCES core/Rule.cpp)
set(VESK_LAYER_core_WIDGET_FREE TRUE)
