// SPDX-License-Identifier: MIT
// The progress window of a sound transfer, with its percentage, bar and cancel button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace platform {
class Inet;
}

namespace audio {

class DownloadHost;
class ProgressBar;

// The progress window of a sound transfer, with its cancel button. It is
// created for one transfer and goes when it closes.
class download : public QDialog
{
    Q_OBJECT
public:
    download(DownloadHost &host, platform::Inet &inet, QWidget *owner);

    // The percentage label and the bar, for every chunk counted.
    void setPercentage(int percentage);
    // Closed already: a window that is gone for the transfer.
    bool isUnloaded() const { return m_unloaded; }

    QLabel *Label1 = nullptr;
    ProgressBar *progress = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *percent = nullptr;
    QPushButton *cancel = nullptr;
    QTimer *Timer1 = nullptr;

public slots:
    // Escape asks to close, like the close button.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void cancelClicked();
    void timerTick();

    DownloadHost &m_host;
    platform::Inet &m_inet;
    bool m_unloaded = false;
};

} // namespace audio
