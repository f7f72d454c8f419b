# Fails when a source file of a widget-free folder includes a widget header or any header of app/, the
# viewer's program and windows. Run as: cmake -DSOURCE_DIR=<repository> -P cmake/CheckNoWidgets.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(widget_free_folders protocol unit session search telemetry export)
# Subfolders of those that hold a folder's widgets (built only with the GUI).
set(widget_subfolders search/ui telemetry/ui export/widgets)

set(forbidden_include
    "#[ \t]*include[ \t]*[<\"](QtWidgets/[^>\"]*|QWidget|QDialog|QMainWindow|QPushButton|QLabel|QMessageBox|QApplication|app/[^>\"]*)[>\"]")

# Administration: its rules without widgets, its window in admin/ui/.
list(APPEND widget_free_folders admin)
list(APPEND widget_subfolders admin/ui)
# Viewing aids: zoom, timeline, statistics and remembered settings as rules; their painted parts in viewing/ui/.
list(APPEND widget_free_folders viewing)
list(APPEND widget_subfolders viewing/ui)

# Snapshots and clips: framing, names and the AVI writer without widgets, the compression dialog in
# recording/ui/. Audio has no widgets at all.
list(APPEND widget_free_folders recording audio)
list(APPEND widget_subfolders recording/ui)

# Localization: the language in force and its catalogues without widgets; the on-screen switch in i18n/ui/.
list(APPEND widget_free_folders i18n)
list(APPEND widget_subfolders i18n/ui)

set(offences "")
foreach(folder IN LISTS widget_free_folders)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        continue()
    endif()
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    foreach(source IN LISTS sources)
        set(in_widget_subfolder FALSE)
        foreach(subfolder IN LISTS widget_subfolders)
            if(source MATCHES "^${SOURCE_DIR}/${subfolder}/")
                set(in_widget_subfolder TRUE)
            endif()
        endforeach()
        if(in_widget_subfolder)
            continue()
        endif()
        file(STRINGS "${source}" lines REGEX "${forbidden_include}")
        foreach(line IN LISTS lines)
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
