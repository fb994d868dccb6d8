// SPDX-License-Identifier: MIT
// The book's settings as string values of its registry key.
#pragma once

#include "platform/registry.h"

#include <QString>

namespace shell {

// "SOFTWARE\Tarquel\" and the book identifier: the key, under HKEY_LOCAL_MACHINE, that holds the
// book's settings.
QString bookKeyPath();

// The text of a REG_SZ value, up to its first NUL; "none" when the key or value is missing, the
// value is of another type or empty, or it cannot be read.
QString readRegString(platform::RegRoot root, const QString &keyPath, const QString &valueName);

// Stores data and a terminating NUL as a REG_SZ value, creating the key if needed. "Success"
// when the key closed without error, otherwise "none".
QString writeRegString(platform::RegRoot root, const QString &keyPath, const QString &valueName,
                       const QString &data);

// On a first start, where the settings are a per-user hive that does not exist yet, creates it
// with what the book's installer writes on Windows, so a new reader is shown the guide.
void prepareFirstStart();

// The guide window's preference: the value "showHelp" of the book key.
void saveShowHelp(const QString &data);

// Whether opening the book turns to where the reader left off: the value "resumeReading" of
// the book key, set in the help window. Only "0" turns it off, so a missing value means on.
bool resumeReadingOn();
void saveResumeReading(bool on);

} // namespace shell
