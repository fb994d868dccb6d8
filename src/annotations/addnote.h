// SPDX-License-Identifier: MIT
// The add-note dialog (新增註解): a note of up to 100 characters for one page.
#pragma once

#include "dialogbase.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace annotations {

// "新增註解": a note of up to 100 characters for one page.
class AddNote : public DialogBase
{
    Q_OBJECT
public:
    static constexpr int maxLength = 100;

    AddNote(int page, bridge::ShockwaveFlash &movie, QWidget *owner);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Text1;
    QPlainTextEdit *Text2;
    QPushButton *Command1, *Command2;

private:
    void add();
    void keepToMaxLength();
};

} // namespace annotations
