// SPDX-License-Identifier: MIT
// The handler of the book movie's commands, each tested in a fixed order.
#pragma once

#include <QObject>
#include <QString>

namespace bridge {

class MovieCommandHost;

// The handler of the book movie's commands (the player's FSCommand): each
// command is tested in a fixed order and the first match acts. Commands and
// arguments are compared exactly, letter case included; anything unknown is
// ignored.
class MovieCommandDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit MovieCommandDispatcher(MovieCommandHost &host, QObject *parent = nullptr);

    // Runs one command to its end, modal windows included. A failing step
    // is not trapped: its platform::ControlError leaves this call.
    void dispatch(const QString &command, const QString &args);

public slots:
    // For the player's FSCommand signal: dispatches, and hands a failure to
    // the host's fatal handler instead of letting it cross the signal.
    void FSCommand(const QString &command, const QString &args);

private:
    void handOverSettings();
    void windowCommand(const QString &sub);
    void toolbarCommand(const QString &sub);
    void callRootLabel(const QString &label);

    MovieCommandHost &m_host;
};

} // namespace bridge
