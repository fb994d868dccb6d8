// SPDX-License-Identifier: MIT
// The internet transfer control: one HTTP request at a time, a GET's body spooled to a file.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace backends {
class InetEngine;
}

namespace platform {

// The internet transfer control: one HTTP request at a time, started by
// Execute and followed through StateChanged, raised on the user-interface
// thread in the order of the request. A GET's body goes to a spool file
// beside its destination as it arrives and is read back with GetChunk once
// the response has completed, so no body is held in memory.
//
// A GET answered with a status other than 2xx, a stall longer than the
// time-out, more than five redirects or a redirect to another scheme than
// http or https end in icError and keep nothing. A HEAD answered with any
// status completes; ResponseCode tells which.
//
// The requests themselves are made by the network module, loaded with the
// first Execute. Where it cannot be loaded every request ends in icError.
class Inet : public QObject
{
    Q_OBJECT
public:
    enum State : short {
        icNone = 0,
        icResolvingHost = 1,
        icHostResolved = 2,
        icConnecting = 3,
        icConnected = 4,
        icRequesting = 5,
        icRequestSent = 6,
        icReceivingResponse = 7,
        icResponseReceived = 8,
        icDisconnecting = 9,
        icDisconnected = 10,
        icError = 11,
        icResponseCompleted = 12,
    };
    enum DataType : short { icString = 0, icByteArray = 1 };

    static constexpr int defaultTimeout = 30000;
    static constexpr int maximumRedirects = 5;

    explicit Inet(QObject *parent = nullptr);
    ~Inet() override;

    // operation: "HEAD " or "GET " followed by a quoted text; for a GET that
    // text is the path the body is meant for, and the spool file is made in
    // its folder. Returns at once. Throws ControlError while a request is
    // still executing, or for a URL that is not http or https.
    void Execute(const QString &url, const QString &operation);
    // True from Execute until its icError or icResponseCompleted is raised.
    bool StillExecuting() const;
    // A header of the last response, matched without regard to case; empty
    // when absent.
    QString GetHeader(const QString &name) const;
    // The next piece of a completed GET's body, at most size bytes; empty once
    // the body is exhausted, or after Cancel.
    QByteArray GetChunk(int size, DataType type = icByteArray);
    // Moves the body of a completed GET, none of which GetChunk has read, to
    // path (a file that must not exist yet) as it lies in the spool, without
    // copying it. Returns its size, or -1 when it cannot be moved; then
    // nothing has changed and GetChunk reads it as before. Once moved, the
    // body is walked through with SkipChunk.
    qint64 TakeBody(const QString &path);
    // The size of the piece GetChunk would give next of a moved body, at
    // most size bytes; 0 once the body is exhausted, or after Cancel.
    qint64 SkipChunk(int size);
    // Stops the request in progress; it raises no further state.
    void Cancel();

    // The HTTP status of the last response, 0 when none arrived.
    int ResponseCode() const;
    // Why the last request ended in icError.
    QString ResponseInfo() const;

    // Milliseconds without any data after which a request fails.
    void setRequestTimeout(int ms);
    int RequestTimeout() const { return m_timeout; }

signals:
    void StateChanged(short state);

private:
    std::unique_ptr<backends::InetEngine> m_engine;
    int m_timeout = defaultTimeout;
    bool m_unreachable = false; // a request without the network module, its error not yet raised
};

} // namespace platform
