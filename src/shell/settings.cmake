# The book's settings, kept as string values of its registry key.
add_library(shell_settings STATIC
    ${CMAKE_CURRENT_LIST_DIR}/settings.h
    ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
)
target_include_directories(shell_settings PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(shell_settings PUBLIC platform PRIVATE bookconfig)
