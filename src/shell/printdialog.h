// SPDX-License-Identifier: MIT
// The print dialog: the open spread, a list of pages or a chapter, and the cover sheet.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {

// What to print: the open spread, a list of pages such as "3-6, 10", or a
// chapter, and whether the cover sheet follows. Printing and preview are the
// caller's; the dialog only asks.
class PrintDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Current, Pages, Chapter };
    struct Choice
    {
        Kind kind = Kind::Current;
        QString pages;
        int chapter = 0;
        bool cover = false;
    };

    PrintDialog(int chapters, QWidget *owner);

    Choice choice() const;
    void setChoice(const Choice &choice);

signals:
    // The reader wants to see the sheets before printing.
    void previewRequested();

private:
    void updateButtons();

    QRadioButton *Option1, *Option2, *Option3;
    QLineEdit *Text1;
    QComboBox *Combo1;
    QCheckBox *Check1;
    QPushButton *Command1, *Command2, *Command3;
};

} // namespace shell
