# Camera layouts, play state, go-to time and window sizing: the session controller's rules without widgets,
# so that they can be tested alone. The main window links it and carries out what it decides.
add_library(vidora_layout_logic STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CameraButtons.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraButtons.h
    ${CMAKE_CURRENT_LIST_DIR}/CameraLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/PlayState.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayState.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowSizing.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowSizing.h)
target_link_libraries(vidora_layout_logic PUBLIC vidora_common vidora_protocol vidora_session vidora_diagnostics Qt6::Core)

# The panels of the main window that show the layout and play state, and the glue that carries out what the
# rules decide on them and on the client display.
if(VIDORA_BUILD_GUI)
    add_library(vidora_layout_ui STATIC
        ${CMAKE_CURRENT_LIST_DIR}/CameraButtonPanel.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraButtonPanel.h
        ${CMAKE_CURRENT_LIST_DIR}/CameraPopupMenu.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraPopupMenu.h
        ${CMAKE_CURRENT_LIST_DIR}/CameraSelection.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraSelection.h
        ${CMAKE_CURRENT_LIST_DIR}/PlaybackPanel.cpp ${CMAKE_CURRENT_LIST_DIR}/PlaybackPanel.h
        ${CMAKE_CURRENT_LIST_DIR}/ScreenView.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenView.h)
    target_link_libraries(vidora_layout_ui PUBLIC vidora_layout_logic vidora_video_display Qt6::Widgets)
endif()
