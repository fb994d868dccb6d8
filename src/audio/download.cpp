// SPDX-License-Identifier: MIT
// The progress window of a sound transfer: its controls in twips, the timer and cancelling.
#include "download.h"

#include "downloadhost.h"
#include "platform/inet.h"
#include "platform/twips.h"
#include "progressbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace audio {

namespace {

void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(platform::twips::rect(left, top, width, height));
}

QLabel *blueLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(QFont(QStringLiteral("Comic Sans MS"), 9));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    return label;
}

} // namespace

download::download(DownloadHost &host, platform::Inet &inet, QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_host(host)
    , m_inet(inet)
{
    setObjectName(QStringLiteral("download"));
    setWindowTitle(QStringLiteral("下載聲音檔。。。。"));
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(platform::twips::size(4680, 1785));

    Label1 = blueLabel(this, "Label1", QStringLiteral("下載導讀聲音檔案。。"));
    placeTwips(Label1, 120, 120, 2175, 255);
    progress = new ProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    placeTwips(progress, 120, 480, 4335, 375);
    Label2 = blueLabel(this, "Label2", QStringLiteral("Percentage :"));
    placeTwips(Label2, 120, 960, 1095, 255);
    percent = blueLabel(this, "percent", QString());
    placeTwips(percent, 1200, 960, 735, 255);
    cancel = new QPushButton(QStringLiteral("取消 ( &C )"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    placeTwips(cancel, 1680, 1320, 1095, 375);
    connect(cancel, &QPushButton::clicked, this, &download::cancelClicked);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &download::timerTick);

    // Load.
    m_host.isDownloadOpen = true;
}

void download::setPercentage(int percentage)
{
    percent->setText(QString::number(percentage) + QStringLiteral(" %"));
    // The bar would paint itself at once for every step; like the label it
    // paints with the next pass of the window's events, which a download
    // that counts fast would otherwise wait for a hundred times.
    const bool painting = progress->updatesEnabled();
    progress->setUpdatesEnabled(false);
    progress->setValue(percentage);
    progress->setUpdatesEnabled(painting);
}

void download::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void download::cancelClicked()
{
    m_host.isDownloadOpen = false;
    m_host.endDownload = false;
    m_inet.Cancel();
    cancel->setEnabled(false);
    Timer1->start();
}

void download::timerTick()
{
    Timer1->stop();
    if (!m_host.isDownloadOpen)
        close();
}

void download::reject()
{
    close();
}

void download::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        m_host.isDownloadOpen = false;
        if (!m_host.endDownload)
            m_inet.Cancel();
        Timer1->stop();
        // Hiding ends the modal display; the window is made anew next time.
        deleteLater();
    }
    event->accept();
}

} // namespace audio
