// SPDX-License-Identifier: MIT
// The note manager (註解管理員): the notes, to show, edit or delete one, or delete all.
#pragma once

#include "listadmin.h"

namespace annotations {

// "註解管理員": the notes, to show, edit or delete one, or delete all.
class NoteAdmin : public ListAdmin
{
    Q_OBJECT
public:
    NoteAdmin(bridge::ShockwaveFlash &movie, QWidget *owner);

    QPushButton *Command1 = nullptr;

protected:
    void setRowButtonsEnabled(bool enabled) override;

private:
    void showNote();
};

} // namespace annotations
