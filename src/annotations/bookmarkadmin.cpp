// SPDX-License-Identifier: MIT
// The bookmark manager (書籤管理員): the movie's bookmark list and labels, and its buttons' places.
#include "bookmarkadmin.h"

#include <QPushButton>

namespace annotations {

BookmarkAdmin::BookmarkAdmin(bridge::ShockwaveFlash &movie, QWidget *owner)
    : ListAdmin({QStringLiteral("bookmarkAdmin"), QStringLiteral("書籤管理員"),
                 QStringLiteral("現有書 籤"), QStringLiteral("/bookmarkList.counter"),
                 QStringLiteral("/bookmarkList/page:%1"), QStringLiteral("deleteBookmark"),
                 QStringLiteral("deleteAllBookmark"), 3870, 3000, QStringLiteral("書籤檔案"),
                 QStringLiteral("書籤"), QStringLiteral("/bookmarkList/markNote:%1")},
                movie, owner)
{
    place(Command2, 2400, 390, 1215, 375);
    place(Command3, 2400, 900, 1215, 375);
    load();
}

} // namespace annotations
