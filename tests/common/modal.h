// SPDX-License-Identifier: MIT
// Answers the next modal window from inside its own event loop, for tests.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testing {

// Runs `answer` on the next modal window once it is up (a message box, a
// dialog), from inside its own event loop. Gives up after about two seconds;
// deleting the returned timer gives up at once.
inline QTimer *whenModal(std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (++*tries > 400) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
    return timer;
}

// What a message box showed, and the button it was answered with.
struct SeenBox
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool seen = false;
};

inline void answerBox(SeenBox *seen, QMessageBox::StandardButton button)
{
    whenModal([seen, button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return;
        seen->seen = true;
        seen->text = box->text();
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        seen->defaultButton = box->standardButton(box->defaultButton());
        box->button(button)->click();
    });
}

} // namespace testing
