// SPDX-License-Identifier: MIT
// Printing the book to a PDF file from the command line, with no window.
#pragma once

#include <QStringList>
#include <optional>

namespace shell {

// Printing the book to a PDF file from the command line, with no window:
//   ebook --print-to FILE.pdf (--current | --pages LIST | --chapter N) [--cover]
// The book movie runs its own print labels; what it reports with showError
// goes to stderr.
class PrintToFile
{
public:
    enum ExitCode { Written = 0, NotWritten = 1, UsageError = 2 };

    // True when the arguments ask for printing to a file (then no window,
    // and no hand-over to a running book, may start).
    static bool isRequested(int argc, char **argv);
    static bool isRequested(const QStringList &arguments);

    // Runs the print and returns the exit code; needs the application object.
    static int run(const QStringList &arguments);

    static QString usage();
};

} // namespace shell
