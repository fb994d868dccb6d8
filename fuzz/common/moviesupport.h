// SPDX-License-Identifier: MIT
#pragma once

// Loading and driving movies for the fuzz targets: a player with a silent
// sound output and its stores in the scratch folder, and a short reading
// session that reaches layout, turning, zoom and painting.

#include <QString>
#include <memory>

namespace movie {
class Player;
}

namespace fuzzing {

// A player ready for any movie the program knows (books, frame animations).
std::unique_ptr<movie::Player> makePlayer();

// Opens the cover, turns, zooms in single-page mode, goes back, adds a
// bookmark and a note and paints after each step. Nothing but frame
// animations and books is driven beyond painting.
void readThrough(movie::Player &player);

} // namespace fuzzing
