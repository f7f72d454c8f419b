# How the command line asks for a session, without widgets.
add_library(vidora_app_logic STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.h)
target_link_libraries(vidora_app_logic PUBLIC vidora_common vidora_session Qt6::Core)
