// SPDX-License-Identifier: MIT
// The maker's addresses the book opens: its board, its mail and its site.
#pragma once

#include <QString>
#include <QUrl>

namespace book {

// Each gives the address to open, or an empty URL when the text makes no
// address the book may open (another scheme, no host, more than one
// recipient, …).

// The site's discussion board, with the book in its query: a desktop
// program cannot make the browser post the board's form.
QUrl discussionAddress(const QString &site, const QString &bookId);
// One plain mail address: nothing that would add headers, a body or
// another recipient.
QUrl serviceAddress(const QString &address);
// A web page of the maker, http or https.
QUrl websiteAddress(const QString &address);

} // namespace book
