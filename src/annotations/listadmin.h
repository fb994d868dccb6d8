// SPDX-License-Identifier: MIT
// The body the bookmark and note managers share: the list of pages and the delete buttons.
#pragma once

#include "dialogbase.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace annotations {

// The shared body of the two managers: the list of pages as the movie holds
// them, the selected row's text, and the delete buttons.
class ListAdmin : public DialogBase
{
    Q_OBJECT
public:
    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

protected:
    struct Names
    {
        QString objectName, caption, heading;
        QString counter, page; // the movie's paths; page takes the row
        QString deleteLabel, deleteAllLabel; // the movie's labels
        int widthTwips, heightTwips;
        QString file, entries; // for the reader: the file, and what it holds
        QString detail; // the movie's path of what a row holds, beside its page
    };
    ListAdmin(const Names &names, bridge::ShockwaveFlash &movie, QWidget *owner);
    // Fills the list from the movie, in its order.
    void load();
    // Buttons that need a selected row.
    virtual void setRowButtonsEnabled(bool enabled);
    // The selected row, or -1; what Text1 names and the row buttons act on.
    int selectedRow() const;
    // A button beside the list: Enter never presses it, so no key deletes
    // a row by surprise.
    static void keepFromEnter(QPushButton *button);

private:
    void selectionChanged();
    void deleteRow();
    void deleteAll();
    void turnToRow(int row);

    Names m_names;
};

} // namespace annotations
