cmake_minimum_required(VERSION 3.22)
# Checks the layers of the source tree; run with cmake -P.
#   SRC          the source folder
#   LAYERS_FILE  a CMake file that sets VESK_LAYERS, the libraries from the lowest layer up, and
#                for each library L, VESK_LAYER_<L>_SOURCES (its files, relative to SRC) and
#                VESK_LAYER_<L>_WIDGET_FREE (true where no widget header of Qt may be included)
#   WIDGETS_DIR  the folder of Qt's widget headers (QWidget, qdialog.h, ...)
# A file may include the headers of its own library and of the libraries below it. Fails, naming
# every offending line, when
#   - a file includes a header of src/ that belongs to a library above its own (a generated form,
#     ui_X.h, belongs where X.ui does);
#   - a file includes a header of src/ that belongs to no library;
#   - a file of a widget-free library includes a widget header of Qt;
#   - a file of app/ other than the screen registry includes a screen of another folder.

include("${LAYERS_FILE}")

set(problems "")

file(GLOB widget_headers RELATIVE "${WIDGETS_DIR}" "${WIDGETS_DIR}/*")

# Which layer each file is in, by its path relative to SRC.
set(level 0)
foreach(layer ${VESK_LAYERS})
    foreach(f ${VESK_LAYER_${layer}_SOURCES})
        set(layer_of_${f} ${level})
        if(f MATCHES "^(.*/)?([^/]+)\\.ui$")
            set(layer_of_ui_${CMAKE_MATCH_2}.h ${level})
        endif()
    endforeach()
    math(EXPR level "${level} + 1")
endforeach()

set(level 0)
foreach(layer ${VESK_LAYERS})
    foreach(f ${VESK_LAYER_${layer}_SOURCES})
        if(NOT f MATCHES "\\.(h|cpp)$")
            continue()
        endif()
        get_filename_component(dir "${f}" DIRECTORY)
        file(STRINGS "${SRC}/${f}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line ${lines})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
            # A header of src/: named from src/, or from the including file's folder.
            set(target "")
            if(DEFINED layer_of_${header})
                set(target "${header}")
            elseif(dir AND DEFINED layer_of_${dir}/${header})
                set(target "${dir}/${header}")
            elseif(EXISTS "${SRC}/${header}" AND NOT IS_DIRECTORY "${SRC}/${header}")
                list(APPEND problems "${f}: ${line} (${header} is in no library)")
            elseif(dir AND EXISTS "${SRC}/${dir}/${header}")
                list(APPEND problems "${f}: ${line} (${dir}/${header} is in no library)")
            endif()
            if(target)
                if(layer_of_${target} GREATER level)
                    list(GET VESK_LAYERS ${layer_of_${target}} above)
                    list(APPEND problems "${f}: ${line} (${layer} reaches up into ${above})")
                endif()
            elseif(VESK_LAYER_${layer}_WIDGET_FREE)
                get_filename_component(base "${header}" NAME)
                if(header MATCHES "^(QtWidgets|QtPrintSupport)/"
                   OR (NOT header MATCHES "/" AND base IN_LIST widget_headers))
                    list(APPEND problems "${f}: ${line} (${layer} is free of widgets)")
                endif()
            endif()
        endforeach()
    endforeach()
    math(EXPR level "${level} + 1")
endforeach()

file(GLOB app_files RELATIVE "${SRC}" "${SRC}/app/*.h" "${SRC}/app/*.cpp")
foreach(f ${app_files})
    if(f MATCHES "^app/ScreenRegistry\\.")
        continue()
    endif()
    file(STRINGS "${SRC}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
        if(header MATCHES "^[A-Za-z_]+/.*Ut\\.h$" AND NOT header MATCHES "^app/")
            list(APPEND problems "${f}: ${line} (screens are opened through app/ScreenRegistry)")
        endif()
    endforeach()
endforeach()

if(problems)
    # One line each, as the lines are written, not wrapped as errors are.
    foreach(p ${problems})
        message(NOTICE "layer broken: ${p}")
    endforeach()
    message(FATAL_ERROR "the layers of the source tree are broken")
endif()
