// SPDX-License-Identifier: MIT
// The print menu item (列印…): what to print, the system print dialog and a preview.
#pragma once

#include "movie/printjob.h"
#include "printdialog.h"

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QWidget;

namespace bridge {
class ShockwaveFlash;
}

namespace shell {

// The menu item "列印…" (Ctrl+P): asks what to print, then has the book
// movie run its print label, whose print job asks for the printer with the
// system print dialog. A preview shows the same sheets first.
class PrintCommand : public QObject
{
    Q_OBJECT
public:
    PrintCommand(bridge::ShockwaveFlash &movie, QWidget *window);
    ~PrintCommand() override;

    QAction *action() const { return m_action; }
    // Made on first use: a printer asks the print system for its printers.
    QPrinter &printer() const;

    // The menu item: the dialog, then printing what it asked for.
    void print();
    // Prints a choice: the system print dialog comes up from the movie's
    // print job; the items the book could not print are listed afterwards.
    void printChoice(const PrintDialog::Choice &choice);
    // Shows the sheets of a choice in the print preview.
    void preview(const PrintDialog::Choice &choice, QWidget *owner);

    // The system print dialog; true to print. Tests answer it instead.
    std::function<bool(QPrinter &printer, QWidget *owner)> askPrinter;

private:
    QStringList runLabel(const PrintDialog::Choice &choice, movie::PrintJobFactory jobs);
    int chapterCount() const;

    bridge::ShockwaveFlash &m_movie;
    QWidget *m_window;
    QAction *m_action;
    mutable std::unique_ptr<QPrinter> m_printer;
    PrintDialog::Choice m_last;
};

} // namespace shell
