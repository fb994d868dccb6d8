# SPDX-License-Identifier: MIT
# The guided-reading player: the sound movie kind, its narration output, the
# player window and the presenter switch over the book.
add_library(audioplayer STATIC
    wavdata.h wavdata.cpp
    narrationoutput.h
    sinknarration.h sinknarration.cpp
    soundmovie.h soundmovie.cpp
    playerhost.h
    animationcontrol.h animationcontrol.cpp
    player.h player.cpp
)
target_include_directories(audioplayer PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(audioplayer PUBLIC movie bridge platform backends Qt6::Widgets)
