// SPDX-License-Identifier: MIT
// The print dialog's controls and the choice they make.
#include "printdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// Lays out a modal form with three exclusive options and their fields, and converts between its
// widgets and a Choice. The widgets are the only state: choice() reads them at the moment of the
// call and setChoice() writes them. A toggled option or a changed list runs updateButtons(), which
// decides whether printing and preview can be pressed. A caller sets the choice before exec() and
// reads it after acceptance, or while the dialog is still open when a preview is requested.
template<class Control, class... Args>
Control *named(const char *name, Args &&...args)
{
    // Created without a parent: the layouts and the button box below take ownership when the
    // control is added to them.
    auto *c = new Control(std::forward<Args>(args)...);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

PrintDialog::PrintDialog(int chapters, QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("printDialog"));
    setWindowTitle(QStringLiteral("列印"));
    setModal(true);

    Option1 = named<QRadioButton>("Option1", QStringLiteral("目前的跨頁"));
    Option2 = named<QRadioButton>("Option2", QStringLiteral("頁碼："));
    Option3 = named<QRadioButton>("Option3", QStringLiteral("章節："));
    Text1 = named<QLineEdit>("Text1");
    Text1->setPlaceholderText(QStringLiteral("例如 3-6, 10"));
    Text1->setMaxLength(200);
    Combo1 = named<QComboBox>("Combo1");
    // There is at least one entry, even for a count of 0. Labels count from 1 and the data from 0,
    // so the first entry reads 第 1 章 and carries 0.
    for (int c = 0; c < std::max(1, chapters); ++c)
        Combo1->addItem(QStringLiteral("第 %1 章").arg(c + 1), c);
    Check1 = named<QCheckBox>("Check1", QStringLiteral("最後加印封面"));
    Command1 = named<QPushButton>("Command1", QStringLiteral("列印…"));
    Command2 = named<QPushButton>("Command2", QStringLiteral("預覽…"));
    Command3 = named<QPushButton>("Command3", QStringLiteral("取消"));
    Command1->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(Option1, 0, 0, 1, 2);
    grid->addWidget(Option2, 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Option3, 2, 0);
    grid->addWidget(Combo1, 2, 1);
    grid->addWidget(Check1, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(Command1, QDialogButtonBox::AcceptRole);
    buttons->addButton(Command2, QDialogButtonBox::ActionRole);
    buttons->addButton(Command3, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Option1->setChecked(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The action role neither accepts nor rejects, so the dialog stays open behind the preview.
    connect(Command2, &QPushButton::clicked, this, &PrintDialog::previewRequested);
    for (QRadioButton *option : {Option1, Option2, Option3})
        connect(option, &QRadioButton::toggled, this, &PrintDialog::updateButtons);
    // textChanged also follows setText(), while textEdited and activated answer only to the user.
    // So setChoice() can fill the fields without switching the option.
    connect(Text1, &QLineEdit::textChanged, this, &PrintDialog::updateButtons);
    // Typing a list or choosing a chapter means printing it.
    connect(Text1, &QLineEdit::textEdited, this, [this] { Option2->setChecked(true); });
    connect(Combo1, &QComboBox::activated, this, [this] { Option3->setChecked(true); });
    updateButtons();
}

PrintDialog::Choice PrintDialog::choice() const
{
    Choice c;
    // Only one kind is chosen, but the fields below are filled in regardless, so a list typed
    // earlier comes back through setChoice() even if another option was used.
    c.kind = Option2->isChecked() ? Kind::Pages
        : Option3->isChecked()    ? Kind::Chapter
                                  : Kind::Current;
    c.pages = Text1->text();
    c.chapter = Combo1->currentData().toInt();
    c.cover = Check1->isChecked();
    return c;
}

void PrintDialog::setChoice(const Choice &c)
{
    Text1->setText(c.pages);
    // findData() gives -1 for a chapter the list does not have, and the first entry is taken
    // instead: chapter 7 in a list of five selects index 0.
    Combo1->setCurrentIndex(std::max(0, Combo1->findData(c.chapter)));
    Check1->setChecked(c.cover);
    (c.kind == Kind::Pages         ? Option2
         : c.kind == Kind::Chapter ? Option3
                                   : Option1)
        ->setChecked(true);
    // An option that was already checked emits no toggled signal, so the buttons are settled here
    // in any case.
    updateButtons();
}

void PrintDialog::updateButtons()
{
    // An empty list would print nothing.
    const bool ready = !Option2->isChecked() || !Text1->text().trimmed().isEmpty();
    Command1->setEnabled(ready);
    Command2->setEnabled(ready);
}

} // namespace shell
