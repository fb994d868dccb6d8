// SPDX-License-Identifier: MIT
// The note viewer (註解): one note's text, to read and change.
#pragma once

#include "dialogbase.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace annotations {

// "註解": one note's text, to read and change.
class NoteContent : public DialogBase
{
    Q_OBJECT
public:
    NoteContent(bridge::ShockwaveFlash &movie, QWidget *owner);

    // Shows note N of the movie's list: `page` holds N (a list position,
    // despite its name) and Text1 the note's text.
    void open(short position);
    using DialogBase::open;

    QLabel *Label1;
    QPlainTextEdit *Text1;
    QPushButton *Command1;
    short page = 0;

private:
    void modify();
};

} // namespace annotations
