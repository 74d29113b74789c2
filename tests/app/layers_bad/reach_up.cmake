# A report engine below the screens whose file includes one of the screens' headers.
set(VESK_LAYERS core report ui)
set(VESK_LAYER_core_SOURCES core/Rule.cpp)
set(VESK_LAYER_report_SOURCES report/Preview.cpp)
set(VESK_LAYER_ui_SOURCES widgets/Prompt.h)
