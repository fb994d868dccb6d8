// SPDX-License-Identifier: MIT
// The main window's bookmark and note menu commands, and the movie's "viewNote".
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace bridge {
class ShockwaveFlash;
}

namespace annotations {

// The main window's bookmark and note menu commands and the movie's
// "viewNote": page arithmetic on the movie's page box, then the dialogs,
// shown modal and owned by the main window.
class AnnotationCommands
{
public:
    static constexpr short bookmarkLimit = 20;

    AnnotationCommands(bridge::ShockwaveFlash &movie, QWidget *owner);

    void leftBookmark();
    void rightBookmark();
    void addBookmark2();
    void bookmarkAdmin();
    void leftNote();
    void rightNote();
    void addNotes2();
    void noteAdmin();
    // The movie's command: the argument is a position in its note list.
    void viewNote(const QString &argument);

private:
    enum class Side { Left, Right, Single };
    void addBookmarkFor(Side side);
    void addNoteFor(Side side);
    // The page of a side, or 0 when the side has none to annotate.
    short pageOf(Side side);
    void guarded(const std::function<void()> &command);

    bridge::ShockwaveFlash &m_movie;
    QPointer<QWidget> m_owner;
};

} // namespace annotations
