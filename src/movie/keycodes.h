// SPDX-License-Identifier: MIT
// The player's key codes, as the movie's key listeners see them.
#pragma once

#include <Qt>

namespace movie {

// The player's key codes, as the movie's key listeners see them.
namespace keycode {
inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
} // namespace keycode

// The code for a Qt key; 0 for keys the movie does not know.
inline int keyCodeFor(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
        return keycode::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keycode::Enter;
    case Qt::Key_Escape:
        return keycode::Escape;
    case Qt::Key_Shift:
        return keycode::Shift;
    case Qt::Key_PageUp:
        return keycode::PageUp;
    case Qt::Key_PageDown:
        return keycode::PageDown;
    case Qt::Key_End:
        return keycode::End;
    case Qt::Key_Home:
        return keycode::Home;
    case Qt::Key_Left:
        return keycode::Left;
    case Qt::Key_Up:
        return keycode::Up;
    case Qt::Key_Right:
        return keycode::Right;
    case Qt::Key_Down:
        return keycode::Down;
    case Qt::Key_Delete:
        return keycode::Delete;
    case Qt::Key_Control:
        return keycode::Control;
    default:
        break;
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 65 + (qtKey - Qt::Key_A);
    if (qtKey == Qt::Key_Space)
        return keycode::Space;
    return 0;
}

} // namespace movie
