// SPDX-License-Identifier: MIT
// The internet transfer control's requests on Qt Network: proxies, redirects, time-outs, spooling.
#include "networkinet.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>

namespace backends::module {

namespace {

constexpr qint64 readBlock = 1 << 20;
// A body arriving is held by the network thread up to readBuffer bytes
// and goes to the spool in blocks of copyBlock: large enough that the two
// threads seldom wait for each other, a few MB in all.
constexpr qint64 readBuffer = 1 << 20;
constexpr qsizetype copyBlock = 256 * 1024;

// The proxy comes from the environment (http_proxy, https_proxy, no_proxy);
// a server on this machine is always reached directly.
class EnvironmentProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || isLoopback(host))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

bool isRedirect(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
        && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The status the server answered with stands behind these errors: for a
// HEAD they are an answer, not a failed transfer.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    const int e = int(error);
    return (e >= 200 && e < 300) || (e >= 400 && e < 500)
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

QString quotedPart(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char('"'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first)
        return text.trimmed();
    return text.mid(first + 1, last - first - 1);
}

} // namespace

bool isLoopback(const QString &host)
{
    return QHostAddress(host).isLoopback();
}

NetworkInet::NetworkInet(std::function<void(short)> stateChanged)
    : m_stateChanged(std::move(stateChanged))
    , m_manager(new QNetworkAccessManager(this))
    , m_idle(new QTimer(this))
{
    m_manager->setProxyFactory(new EnvironmentProxyFactory);
    m_idle->setSingleShot(true);
    connect(m_idle, &QTimer::timeout, this,
            [this] { abortWith(QStringLiteral("No data from the server for too long.")); });
}

NetworkInet::~NetworkInet()
{
    cancel();
}

QString NetworkInet::execute(const QString &url, const QString &operation)
{
    if (m_executing)
        return QStringLiteral("Still executing last request");
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || !isWebScheme(target) || target.host().isEmpty())
        return QStringLiteral("URL is malformed: %1").arg(url);
    const QString verb = operation.section(QLatin1Char(' '), 0, 0).trimmed().toUpper();
    if (verb != QLatin1String("HEAD") && verb != QLatin1String("GET"))
        return QStringLiteral("Unsupported operation: %1").arg(operation);

    dropReply();
    dropSpool();
    ++m_request;
    m_get = verb == QLatin1String("GET");
    m_connected = false;
    m_bodyReady = false;
    m_status = 0;
    m_failure.clear();
    m_headers.clear();

    if (m_get) {
        // Beside the destination, so the body lands on the disk it is meant
        // for and a full disk shows while it arrives.
        const QString destination = quotedPart(operation.section(QLatin1Char(' '), 1));
        const QFileInfo info(destination.isEmpty() ? QDir::temp().filePath(QStringLiteral("inet"))
                                                   : destination);
        m_spool = std::make_unique<QTemporaryFile>(info.absoluteDir().filePath(
            QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
        if (!m_spool->open()) {
            const QString why = m_spool->errorString();
            m_spool.reset();
            return QStringLiteral("Cannot write beside %1: %2").arg(destination, why);
        }
    }

    m_redirects = 0;
    m_executing = true;
    startRequest(target);
    return {};
}

void NetworkInet::startRequest(const QUrl &target)
{
    QNetworkRequest request(target);
    // Redirects are followed here, where their number and scheme are checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // The bytes as stored on the server: their count is what the size says.
    request.setRawHeader("Accept-Encoding", "identity");

    QNetworkReply *reply = m_get ? m_manager->get(request) : m_manager->head(request);
    m_reply = reply;
    if (m_get)
        reply->setReadBufferSize(readBuffer);

    connect(reply, &QNetworkReply::socketStartedConnecting, this, &NetworkInet::activity);
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        activity();
        if (!m_connected) {
            m_connected = true;
            post(connected);
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &NetworkInet::activity);
    connect(reply, &QNetworkReply::downloadProgress, this, &NetworkInet::activity);
    connect(reply, &QNetworkReply::readyRead, this, &NetworkInet::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
    m_idle->start(m_timeout);
}

void NetworkInet::activity()
{
    if (m_reply)
        m_idle->start(m_timeout);
}

void NetworkInet::onReadyRead()
{
    if (!m_reply)
        return;
    activity();
    if (m_reply->bytesAvailable() <= 0)
        return;
    if (!m_get) {
        m_reply->readAll();
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (isRedirect(m_reply)) {
        m_reply->readAll();
        return;
    }
    if (status < 200 || status > 299) {
        // An error page is never taken for the file.
        m_status = status;
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("The server answered %1.").arg(status);
        m_reply->readAll(); // read away, never kept
        return;
    }
    if (m_copyBuffer.size() != copyBlock)
        m_copyBuffer.resize(copyBlock);
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const qint64 n = m_reply->read(m_copyBuffer.data(), m_copyBuffer.size());
        if (n <= 0)
            break;
        if (m_spool->write(m_copyBuffer.constData(), n) != n) {
            abortWith(QStringLiteral("Cannot write the download: %1").arg(m_spool->errorString()));
            return;
        }
    }
}

void NetworkInet::abortWith(const QString &why)
{
    if (!m_reply)
        return;
    if (m_failure.isEmpty())
        m_failure = why;
    // finished follows at once and raises the error.
    m_reply->abort();
}

void NetworkInet::onFinished(QNetworkReply *finished)
{
    QNetworkReply *reply = m_reply;
    if (!reply || finished != reply)
        return;
    m_idle->stop();
    onReadyRead();
    reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 0)
        m_status = status;
    m_headers = reply->rawHeaderPairs();
    const QNetworkReply::NetworkError error = reply->error();
    if (m_failure.isEmpty() && isRedirect(reply)) {
        const QUrl to = reply->url().resolved(
            reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        if (++m_redirects > maximumRedirects)
            m_failure = QStringLiteral("Too many redirects.");
        else if (!isWebScheme(to))
            m_failure = QStringLiteral("Redirected to %1").arg(to.toString());
        if (m_failure.isEmpty()) {
            if (m_spool) {
                m_spool->resize(0);
                m_spool->seek(0);
            }
            startRequest(to);
            return;
        }
    }

    bool ok;
    if (!m_failure.isEmpty())
        ok = false;
    else if (m_get)
        ok = error == QNetworkReply::NoError && status >= 200 && status <= 299;
    else
        ok = error == QNetworkReply::NoError || (status > 0 && isHttpStatusError(error));
    if (ok && m_get && !m_spool->flush()) {
        m_failure = QStringLiteral("Cannot write the download: %1").arg(m_spool->errorString());
        ok = false;
    }
    if (!ok) {
        if (m_failure.isEmpty())
            m_failure = error != QNetworkReply::NoError
                ? reply->errorString()
                : QStringLiteral("The server answered %1.").arg(status);
        dropSpool();
        post(failed);
        return;
    }
    if (m_get) {
        m_spool->seek(0);
        m_bodyReady = true;
    }
    if (!m_connected) {
        m_connected = true;
        post(connected);
    }
    post(completed);
}

QString NetworkInet::header(const QString &name) const
{
    const QByteArray wanted = name.toLatin1();
    for (const auto &[key, value] : m_headers) {
        if (key.compare(wanted, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
    }
    return {};
}

QByteArray NetworkInet::chunk(int size)
{
    if (!m_bodyReady || !m_spool || size <= 0)
        return {};
    // The spool is read a megabyte at a time and handed out in pieces.
    if (m_readOffset >= m_readBuffer.size()) {
        m_readBuffer.resize(readBlock);
        const qint64 n = m_spool->read(m_readBuffer.data(), readBlock);
        m_readBuffer.resize(n > 0 ? n : 0);
        m_readOffset = 0;
        if (n <= 0) {
            dropSpool(); // read to the end, or failed: nothing more to give
            return {};
        }
    }
    const qsizetype n = std::min<qsizetype>(size, m_readBuffer.size() - m_readOffset);
    QByteArray chunk(m_readBuffer.constData() + m_readOffset, n);
    m_readOffset += n;
    return chunk;
}

qint64 NetworkInet::takeBody(const QString &path)
{
    if (!m_bodyReady || !m_spool || m_movedLeft >= 0 || !m_readBuffer.isEmpty()
        || m_spool->pos() != 0)
        return -1;
    const qint64 size = m_spool->size();
    // The spool lies beside the destination: a rename on the same disk,
    // which never replaces a file that is there. It stays open, so when the
    // rename fails the body is still there for GetChunk.
    if (!QFile::rename(m_spool->fileName(), path))
        return -1;
    m_spool->setAutoRemove(false);
    m_spool.reset();
    m_movedLeft = size;
    return size;
}

qint64 NetworkInet::skipChunk(int size)
{
    if (!m_bodyReady || m_movedLeft <= 0 || size <= 0)
        return 0;
    const qint64 n = std::min<qint64>(size, m_movedLeft);
    m_movedLeft -= n;
    return n;
}

void NetworkInet::cancel()
{
    ++m_request; // what is still queued for it is not raised
    m_executing = false;
    dropReply();
    dropSpool();
}

void NetworkInet::dropReply()
{
    m_idle->stop();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void NetworkInet::dropSpool()
{
    m_bodyReady = false;
    m_readBuffer = QByteArray();
    m_copyBuffer = QByteArray();
    m_readOffset = 0;
    m_movedLeft = -1;
    m_spool.reset();
}

void NetworkInet::post(State state)
{
    m_pending.push_back({m_request, state});
    QMetaObject::invokeMethod(this, &NetworkInet::deliverNext, Qt::QueuedConnection);
}

void NetworkInet::deliverNext()
{
    if (m_pending.empty())
        return;
    const Pending next = m_pending.front();
    m_pending.pop_front();
    if (next.request != m_request)
        return;
    if (next.state == failed || next.state == completed)
        m_executing = false;
    m_stateChanged(next.state);
}

} // namespace backends::module
