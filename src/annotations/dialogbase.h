// SPDX-License-Identifier: MIT
// What the bookmark and note dialogs share: the fixed frame in twips and the movie they drive.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QWidget;

namespace bridge {
class ShockwaveFlash;
}

namespace annotations {

// What the bookmark and note dialogs share: a fixed dialog frame without
// minimise or maximise box, kept out of the task bar, sized in twips, and the
// movie player it reads and drives.
class DialogBase : public QDialog
{
    Q_OBJECT
public:
    DialogBase(const QString &objectName, const QString &caption, int widthTwips, int heightTwips,
               bridge::ShockwaveFlash &movie, QWidget *owner);

protected:
    // Places a control in twips, as the dialog's design gives them.
    static void place(QWidget *control, int left, int top, int width, int height);
    // Makes a control of the dialog under its design name, placed in twips.
    template<class Control, class... Args>
    Control *control(const char *name, int left, int top, int width, int height, Args &&...args)
    {
        auto *c = new Control(std::forward<Args>(args)..., this);
        c->setObjectName(QLatin1String(name));
        place(c, left, top, width, height);
        return c;
    }
    // The page the dialog is for: shown, but not for the reader to change.
    QLineEdit *lockedPageField(int page);
    // The bold heading over a list or a note.
    QLabel *heading(const QString &text);
    bridge::ShockwaveFlash &movie() const { return m_movie; }
    // What the movie's last bookmark or note label did: "saved", "exists",
    // "full", "refused" or "unsaved" (the write failed and nothing changed);
    // empty from a movie that does not say.
    QString storeResult() const;
    // Tells the reader, once, that a change did not reach the disk: `file` is
    // what could not be written, `outcome` what that means for the change.
    void tellNotSaved(const QString &file, const QString &outcome);

private:
    bridge::ShockwaveFlash &m_movie;
};

} // namespace annotations
