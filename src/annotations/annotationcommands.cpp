// SPDX-License-Identifier: MIT
// The bookmark and note menu commands: the page of each side from the page box, then the dialogs.
#include "annotationcommands.h"

#include "addbookmark.h"
#include "addnote.h"
#include "bookmarkadmin.h"
#include "bridge/shockwaveflash.h"
#include "noteadmin.h"
#include "notecontent.h"
#include "platform/controlerror.h"
#include "platform/messagebox.h"
#include "platform/text.h"

#include <QLoggingCategory>

namespace annotations {

// Runs the bookmark and note commands as modal dialogs over the movie. The left, right and single
// commands differ just in the Side they pass to addBookmarkFor or addNoteFor, which ask pageOf for
// the page before building a dialog. Work on the movie runs inside guarded, which turns a
// ControlError into a log line and a message.
Q_LOGGING_CATEGORY(lcAnnotations, "ebook.annotations")

AnnotationCommands::AnnotationCommands(bridge::ShockwaveFlash &movie, QWidget *owner)
    : m_movie(movie)
    , m_owner(owner)
{ }

// The command runs before this returns, so callers may capture their locals by reference. A
// ControlError ends the command where it was thrown; other exceptions pass through.
void AnnotationCommands::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const platform::ControlError &e) {
        qCWarning(lcAnnotations) << "the book did not answer:" << e.message();
        platform::msgBox(m_owner, QStringLiteral("書本沒有回應，這項操作未能完成。"),
                         platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
    }
}

// A display of 8 gives page 7 for the left side and 8 for the right. A display of 1 has no left
// page and gives 0. On the right a display equal to totalPage gives 0, so with a total of 20, 19
// is accepted and 20 is not.
short AnnotationCommands::pageOf(Side side)
{
    const auto read
        = platform::toInt16(m_movie.GetVariable(QStringLiteral("/utility/jump_number.display")));
    if (!read) {
        qCInfo(lcAnnotations) << "the page box holds no number";
        return 0;
    }
    const short display = *read;
    switch (side) {
    case Side::Left:
        // The inside front cover and the closed book give 0 or less.
        return display - 1 > 0 ? short(display - 1) : 0;
    case Side::Right: {
        const QString totalPage
            = m_movie.GetVariable(QStringLiteral("/utility/jump_number.totalPage"));
        const short total = platform::toInt16(totalPage).value_or(0);
        return display < total ? display : 0;
    }
    case Side::Single:
        break;
    }
    return display;
}

void AnnotationCommands::addBookmarkFor(Side side)
{
    guarded([&] {
        // The count is checked before the dialog opens, so no title is typed in vain: 19 entries
        // pass, 20 do not. An unreadable counter counts as 0 and leaves the decision to the
        // movie's own result.
        const short count
            = platform::toInt16(m_movie.GetVariable(QStringLiteral("/bookmarkList.counter")))
                  .value_or(0);
        if (count >= bookmarkLimit) {
            platform::msgBox(m_owner, QStringLiteral("書籤已滿，請先刪除再加"));
            return;
        }
        const short page = pageOf(side);
        if (side != Side::Single && page <= 0)
            return;
        AddBookmark dialog(page, m_movie, m_owner);
        dialog.exec();
    });
}

void AnnotationCommands::addNoteFor(Side side)
{
    guarded([&] {
        const short page = pageOf(side);
        if (side != Side::Single && page <= 0)
            return;
        AddNote dialog(page, m_movie, m_owner);
        dialog.exec();
    });
}

void AnnotationCommands::leftBookmark()
{
    addBookmarkFor(Side::Left);
}

void AnnotationCommands::rightBookmark()
{
    addBookmarkFor(Side::Right);
}

void AnnotationCommands::addBookmark2()
{
    addBookmarkFor(Side::Single);
}

void AnnotationCommands::bookmarkAdmin()
{
    guarded([&] {
        BookmarkAdmin dialog(m_movie, m_owner);
        dialog.exec();
    });
}

void AnnotationCommands::leftNote()
{
    addNoteFor(Side::Left);
}

void AnnotationCommands::rightNote()
{
    addNoteFor(Side::Right);
}

void AnnotationCommands::addNotes2()
{
    addNoteFor(Side::Single);
}

void AnnotationCommands::noteAdmin()
{
    guarded([&] {
        NoteAdmin dialog(m_movie, m_owner);
        dialog.exec();
    });
}

void AnnotationCommands::viewNote(const QString &argument)
{
    const auto position = platform::toInt16(argument);
    if (!position) {
        qCWarning(lcAnnotations) << "viewNote with no note position:" << argument;
        return;
    }
    guarded([&] {
        NoteContent viewer(m_movie, m_owner);
        // open comes before exec because it loads the text and sets the position that modify later
        // writes back to.
        viewer.open(*position);
        viewer.exec();
    });
}

} // namespace annotations
