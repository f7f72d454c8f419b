# The headless set, in build order: libraries and programs that build without Qt Widgets in every
# configuration. The root CMakeLists.txt adds these folders and the no_widget_includes check
# (cmake/CheckNoWidgets.cmake) walks them, so a new widget-free folder is named here once.
set(VIDORA_HEADLESS_FOLDERS
    diagnostics
    protocol
    platform
    settings
    video
    audio
    recording
    discovery
    unit
    session
    admin
    search
    telemetry
    export
    viewing
    i18n
    layouts
    wall)

# Where a headless folder keeps its widgets: built only with the GUI, skipped by the check.
set(VIDORA_WIDGET_SUBFOLDERS
    diagnostics/ui
    recording/ui
    discovery/ui
    admin/ui
    search/ui
    telemetry/ui
    export/widgets
    viewing/ui
    i18n/ui
    layouts/ui
    video/ui
    wall/ui)
