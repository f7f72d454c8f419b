# Fails when a source file of a widget-free folder includes a widget header or a header of the viewer's
# windows (app/; the headers of app/'s widget-free libraries, listed in app/logic.cmake and
# app/layout_logic.cmake, are allowed). Run as: cmake -DSOURCE_DIR=<repository> -P cmake/CheckNoWidgets.cmake
# A folder listed here that does not exist yet is skipped, so session/ is checked from the day it appears.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(widget_free_folders protocol unit session)
set(forbidden_include
    "#[ \t]*include[ \t]*[<\"](QtWidgets/[^>\"]*|QWidget|QDialog|QMainWindow|QPushButton|QLabel|QMessageBox|QApplication|app/[^>\"]*)[>\"]")

# app/ headers that belong to widget-free libraries, read from the files that define those libraries.
set(allowed_app_headers "")
foreach(definition app/logic.cmake app/layout_logic.cmake)
    if(EXISTS "${SOURCE_DIR}/${definition}")
        file(READ "${SOURCE_DIR}/${definition}" text)
        string(REGEX MATCHALL "[A-Za-z0-9_]+\\.h" headers "${text}")
        list(APPEND allowed_app_headers ${headers})
    endif()
endforeach()

set(offences "")
foreach(folder IN LISTS widget_free_folders)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        continue()
    endif()
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "${forbidden_include}")
        foreach(line IN LISTS lines)
            if(line MATCHES "[<\"]app/([A-Za-z0-9_]+\\.h)[>\"]" AND CMAKE_MATCH_1 IN_LIST allowed_app_headers)
                continue()
            endif()
            file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
            string(STRIP "${line}" line)
            string(APPEND offences "  ${relative}: ${line}\n")
        endforeach()
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "Widget-free folders include widget or window headers:\n${offences}")
endif()
message(STATUS "No widget headers in: ${widget_free_folders}")
