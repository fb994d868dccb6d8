// SPDX-License-Identifier: MIT
// The bookmark manager (書籤管理員): the bookmarks, to delete one or all.
#pragma once

#include "listadmin.h"

namespace annotations {

// "書籤管理員": the bookmarks, to delete one or all.
class BookmarkAdmin : public ListAdmin
{
    Q_OBJECT
public:
    BookmarkAdmin(bridge::ShockwaveFlash &movie, QWidget *owner);
};

} // namespace annotations
