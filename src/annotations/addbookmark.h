// SPDX-License-Identifier: MIT
// The add-bookmark dialog (新增書籤): a title for the bookmark of one page.
#pragma once

#include "dialogbase.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace annotations {

// "新增書籤": a title for the bookmark of one page.
class AddBookmark : public DialogBase
{
    Q_OBJECT
public:
    AddBookmark(int page, bridge::ShockwaveFlash &movie, QWidget *owner);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Text1, *Text2;
    QPushButton *Command1, *Command2;

private:
    void add();
};

} // namespace annotations
