// SPDX-License-Identifier: MIT
// The print menu item: the book's print labels run with a printer, a preview, what failed.
#include "printcommand.h"

#include "bookconfig.h"
#include "bridge/shockwaveflash.h"
#include "fatalerror.h"
#include "platform/controlerror.h"
#include "platform/messagebox.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>

namespace shell {

PrintCommand::PrintCommand(bridge::ShockwaveFlash &movie, QWidget *window)
    : QObject(window)
    , m_movie(movie)
    , m_window(window)
{
    m_action = new QAction(QStringLiteral("列印…"), this);
    m_action->setObjectName(QStringLiteral("print"));
    m_action->setShortcut(QKeySequence::Print);
    m_action->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works wherever the window has the focus, menu or not.
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, this, [this] {
        // Nothing traps a failing player call here: it ends the program.
        try {
            print();
        } catch (const platform::ControlError &e) {
            fatalError(m_window, e.message());
        }
    });

    askPrinter = [](QPrinter &printer, QWidget *owner) {
        QPrintDialog dialog(&printer, owner);
        dialog.setWindowTitle(QStringLiteral("列印"));
        // Which sheets to print is the book's choice, made before.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    };
}

QPrinter &PrintCommand::printer() const
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A spread lies best on paper turned sideways.
        m_printer->setPageOrientation(QPageLayout::Landscape);
        m_printer->setDocName(QString::fromUtf8(bookconfig::bookTitle));
        m_printer->setCreator(QString::fromUtf8(bookconfig::bookTitle));
    }
    return *m_printer;
}

// The movie has a printer only while a label prints (runLabel takes it back),
// and the player may already be gone with the window: nothing to undo here.
PrintCommand::~PrintCommand() = default;

int PrintCommand::chapterCount() const
{
    const auto chapters = m_movie.player().getVariable(QStringLiteral("chapter"));
    return chapters ? int(chapters->split(QLatin1Char(',')).size()) : 1;
}

void PrintCommand::print()
{
    if (!m_movie.player().hasMovie())
        return;
    PrintDialog dialog(chapterCount(), m_window);
    dialog.setChoice(m_last);
    connect(&dialog, &PrintDialog::previewRequested, this,
            [this, &dialog] { preview(dialog.choice(), &dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_last = dialog.choice();
    printChoice(m_last);
}

void PrintCommand::printChoice(const PrintDialog::Choice &choice)
{
    const QStringList errors = runLabel(choice, [this] {
        return std::make_unique<movie::PagedPrintJob>(
            printer(), [this] { return askPrinter && askPrinter(printer(), m_window); });
    });
    if (!errors.isEmpty())
        platform::msgBox(m_window,
                         QStringLiteral("下列項目無法列印：\n") + errors.join(QLatin1Char('\n')),
                         platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

void PrintCommand::preview(const PrintDialog::Choice &choice, QWidget *owner)
{
    QPrintPreviewDialog dialog(&printer(), owner);
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(QStringLiteral("預覽列印"));
    // The preview asks for its sheets again whenever its page setup
    // changes; printing from it prints those same sheets.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, choice](QPrinter *p) {
        try {
            runLabel(choice, [p] { return std::make_unique<movie::PagedPrintJob>(*p); });
        } catch (const platform::ControlError &e) {
            fatalError(m_window, e.message());
        }
    });
    dialog.exec();
}

QStringList PrintCommand::runLabel(const PrintDialog::Choice &choice, movie::PrintJobFactory jobs)
{
    QStringList errors;
    const auto listening = connect(&m_movie, &bridge::ShockwaveFlash::FSCommand, this,
                                   [&errors](const QString &command, const QString &args) {
                                       if (command == QLatin1String("showError"))
                                           errors << args;
                                   });
    // The book has a printer only while it prints for the reader.
    m_movie.player().setPrintJobFactory(std::move(jobs));
    m_movie.SetVariable(QStringLiteral("coverPrint"),
                        choice.cover ? QStringLiteral("1") : QStringLiteral("0"));
    QString label = QStringLiteral("printCurrent");
    if (choice.kind == PrintDialog::Kind::Pages) {
        m_movie.SetVariable(QStringLiteral("pagePrint"), choice.pages);
        label = QStringLiteral("printPages");
    } else if (choice.kind == PrintDialog::Kind::Chapter) {
        m_movie.SetVariable(QStringLiteral("chapterPrint"), QString::number(choice.chapter));
        label = QStringLiteral("printChapter");
    }
    const auto done = qScopeGuard([&] {
        m_movie.player().setPrintJobFactory({});
        disconnect(listening);
    });
    m_movie.TCallLabel(QStringLiteral("/"), label);
    return errors;
}

} // namespace shell
