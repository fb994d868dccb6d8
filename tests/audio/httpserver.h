// SPDX-License-Identifier: MIT
// A small HTTP server for the download tests, answering each request as told, faults included.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <sys/socket.h>

namespace testing {

// What the server answers to one request, fault included.
struct HttpAnswer
{
    enum class After { Finish, Close, Reset, Stall, Hold };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Content-Length as sent; a null array sends the body's own length, an
    // empty one sends no Content-Length at all (the body ends with the close).
    QByteArray contentLength;
    QByteArray body;
    // Bytes of the body sent before `after` happens; -1 for all of it.
    qsizetype sendFirst = -1;
    After after = After::Finish;
    // Holds the whole answer back until release().
    bool holdAll = false;
};

// A small HTTP/1.1 server on 127.0.0.1 for exact faults: each request is
// answered by the handler; a held answer goes on with release().
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpAnswer(const QByteArray &method, const QByteArray &path)>;

    explicit HttpServer(Handler handler)
        : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
    }
    // "HEAD /path", "GET /path", in order.
    QStringList requests;
    // Set when an answer has stopped at its sendFirst bytes.
    bool partSent = false;

    void release()
    {
        if (!m_held)
            return;
        QPointer<QTcpSocket> socket = m_held;
        m_held = nullptr;
        HttpAnswer answer = m_heldAnswer;
        if (answer.holdAll) {
            answer.holdAll = false;
            send(socket, answer, m_heldHead);
        } else {
            socket->write(answer.body.mid(answer.sendFirst));
            finish(socket, HttpAnswer::After::Finish);
        }
    }

signals:
    void requestArrived();

private:
    void serve(QTcpSocket *socket)
    {
        m_buffers[socket] += socket->readAll();
        QByteArray &buffer = m_buffers[socket];
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            const QList<QByteArray> line = head.split('\r').first().split(' ');
            const QByteArray method = line.value(0);
            const QByteArray path = line.value(1);
            requests << QString::fromLatin1(method + ' ' + path);
            HttpAnswer answer = m_handler(method, path);
            emit requestArrived();
            if (answer.holdAll) {
                m_held = socket;
                m_heldAnswer = answer;
                m_heldHead = method == "HEAD";
                return;
            }
            send(socket, answer, method == "HEAD");
        }
    }

    void send(QTcpSocket *socket, const HttpAnswer &answer, bool head)
    {
        if (!socket)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        for (const auto &[name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        const bool withLength = answer.contentLength.isNull() || !answer.contentLength.isEmpty();
        if (withLength)
            out += "Content-Length: "
                + (answer.contentLength.isNull() ? QByteArray::number(answer.body.size())
                                                 : answer.contentLength)
                + "\r\n";
        else
            out += "Connection: close\r\n";
        out += "\r\n";
        socket->write(out);
        if (head) {
            finish(socket, withLength ? HttpAnswer::After::Finish : HttpAnswer::After::Close);
            return;
        }
        if (answer.sendFirst < 0) {
            socket->write(answer.body);
            finish(socket, withLength ? answer.after : HttpAnswer::After::Close);
            return;
        }
        socket->write(answer.body.left(answer.sendFirst));
        socket->flush();
        partSent = true;
        if (answer.after == HttpAnswer::After::Hold) {
            m_held = socket;
            m_heldAnswer = answer;
            m_heldHead = false;
            return;
        }
        finish(socket, answer.after);
    }

    void finish(QTcpSocket *socket, HttpAnswer::After after)
    {
        switch (after) {
        case HttpAnswer::After::Finish:
        case HttpAnswer::After::Stall:
        case HttpAnswer::After::Hold:
            break;
        case HttpAnswer::After::Close:
            socket->flush();
            socket->disconnectFromHost();
            break;
        case HttpAnswer::After::Reset: {
            socket->flush();
            // A reset, not an orderly close.
            const linger hard {1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                         sizeof hard);
            socket->abort();
            break;
        }
        }
    }

    QTcpServer m_server;
    Handler m_handler;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QPointer<QTcpSocket> m_held;
    HttpAnswer m_heldAnswer;
    bool m_heldHead = false;
};

} // namespace testing
