# How sessions start, without widgets: the command line, connection files and the session hand-over.
add_library(vidora_app_logic STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.h
    ${CMAKE_CURRENT_LIST_DIR}/ConnectionFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConnectionFile.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionHandOver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionHandOver.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionRequest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionRequest.h)
target_link_libraries(vidora_app_logic PUBLIC vidora_common vidora_protocol Qt6::Core)
