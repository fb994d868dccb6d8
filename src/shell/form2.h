// SPDX-License-Identifier: MIT
// The about box: the maker's logo and credits.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace shell {

class LogoView;

// The about box: the maker's logo and credits. OK hides it and keeps it
// loaded; its close box unloads it.
class Form2 : public QDialog
{
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);

    static QString creditsText();

    LogoView *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Command1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void formLoad();
    void fitCredits();
};

} // namespace shell
