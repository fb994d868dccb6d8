// SPDX-License-Identifier: MIT
// The internet transfer control: one HTTP request at a time, a GET's body spooled to a file.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <deque>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;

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
    bool StillExecuting() const { return m_executing; }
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
    int ResponseCode() const { return m_status; }
    // Why the last request ended in icError.
    QString ResponseInfo() const { return m_failure; }

    // Milliseconds without any data after which a request fails.
    void setRequestTimeout(int ms);
    int RequestTimeout() const { return m_timeout; }

signals:
    void StateChanged(short state);

private:
    void startRequest(const QUrl &target);
    void post(State state);
    void deliverNext();
    void activity();
    void onReadyRead();
    void onFinished();
    void abortWith(const QString &why);
    void dropReply();
    void dropSpool();

    struct Pending
    {
        quint64 request;
        State state;
    };

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_idle = nullptr;
    std::unique_ptr<QTemporaryFile> m_spool;
    QByteArray m_readBuffer;
    QByteArray m_copyBuffer;
    qsizetype m_readOffset = 0;
    qint64 m_movedLeft = -1; // bytes of a moved body not yet walked through
    std::deque<Pending> m_pending;
    quint64 m_request = 0;
    int m_timeout = defaultTimeout;
    int m_redirects = 0;
    bool m_executing = false;
    bool m_get = false;
    bool m_connected = false;
    bool m_bodyReady = false;
    int m_status = 0;
    QString m_failure;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};

} // namespace platform
