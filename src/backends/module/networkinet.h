// SPDX-License-Identifier: MIT
// The internet transfer control's requests on Qt Network: proxies, redirects, time-outs, spooling.
#pragma once

#include "backends/backends.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <deque>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;

namespace backends::module {

// One HTTP request at a time. A GET's body goes to a spool file beside its
// destination as it arrives and is read back once the response has
// completed, so no body is held in memory.
//
// A GET answered with a status other than 2xx, a stall longer than the
// time-out, more than five redirects or a redirect to another scheme than
// http or https end in an error and keep nothing. A HEAD answered with any
// status completes; responseCode() tells which.
class NetworkInet final
    : public QObject
    , public InetEngine
{
    Q_OBJECT
public:
    // The states raised, as the transfer control numbers them.
    enum State : short { connected = 4, failed = 11, completed = 12 };
    static constexpr int defaultTimeout = 30000;
    static constexpr int maximumRedirects = 5;

    explicit NetworkInet(std::function<void(short)> stateChanged);
    ~NetworkInet() override;

    QString execute(const QString &url, const QString &operation) override;
    bool stillExecuting() const override { return m_executing; }
    QString header(const QString &name) const override;
    QByteArray chunk(int size) override;
    qint64 takeBody(const QString &path) override;
    qint64 skipChunk(int size) override;
    void cancel() override;
    int responseCode() const override { return m_status; }
    QString responseInfo() const override { return m_failure; }
    void setRequestTimeout(int ms) override { m_timeout = ms; }

private:
    void startRequest(const QUrl &target);
    void post(State state);
    void deliverNext();
    void activity();
    void onReadyRead();
    void onFinished(QNetworkReply *finished);
    void abortWith(const QString &why);
    void dropReply();
    void dropSpool();

    struct Pending
    {
        quint64 request;
        State state;
    };

    std::function<void(short)> m_stateChanged;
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

// An address of this machine.
bool isLoopback(const QString &host);

} // namespace backends::module
