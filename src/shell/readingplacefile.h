// SPDX-License-Identifier: MIT
// The place the reader left the book at, kept in a small JSON file beside the stores.
#pragma once

#include <QString>

namespace shell {

// The place the reader left the book at, kept from one start to the next in a small JSON file
// beside the book's stores ("r_" and the book identifier):
//
//   {"mode": "double", "page": 19}            the open spread, by its right-hand page
//   {"mode": "single", "page": 12, "zoom": 2} a single page and its zoom step
//
// The movie names places as text ("double 19", "single 12 2"); this file only keeps them.
class ReadingPlaceFile
{
public:
    explicit ReadingPlaceFile(const QString &directory);

    QString path() const { return m_path; }

    // The place as the movie names it; empty when there is no file. A file that cannot be
    // read as a place is moved aside and reads as empty.
    QString load() const;
    // Replaces the file atomically; false when the text is no place or the write failed, and
    // then the file on disk is the one before.
    bool save(const QString &place) const;

private:
    void setAside(const QString &problem) const;

    QString m_directory;
    QString m_path;
};

} // namespace shell
