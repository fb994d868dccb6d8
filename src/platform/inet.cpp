// SPDX-License-Identifier: MIT
// The internet transfer control: its calls handed to the network module, its errors raised.
#include "inet.h"

#include "backends/backends.h"
#include "controlerror.h"

namespace platform {

Inet::Inet(QObject *parent)
    : QObject(parent)
{ }

Inet::~Inet() = default;

void Inet::setRequestTimeout(int ms)
{
    m_timeout = ms;
    if (m_engine)
        m_engine->setRequestTimeout(ms);
}

void Inet::Execute(const QString &url, const QString &operation)
{
    if (m_unreachable)
        throw ControlError(QStringLiteral("Still executing last request"));
    if (!m_engine) {
        const backends::Api *api = backends::api();
        if (!api) {
            // Nothing can be sent: the request ends as one that found no
            // server, and the reader is told so as for any other.
            m_unreachable = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_unreachable)
                        return;
                    m_unreachable = false;
                    emit StateChanged(icError);
                },
                Qt::QueuedConnection);
            return;
        }
        m_engine = api->makeInet([this](short state) { emit StateChanged(state); });
        m_engine->setRequestTimeout(m_timeout);
    }
    const QString refused = m_engine->execute(url, operation);
    if (!refused.isEmpty())
        throw ControlError(refused);
}

bool Inet::StillExecuting() const
{
    return m_unreachable || (m_engine && m_engine->stillExecuting());
}

QString Inet::GetHeader(const QString &name) const
{
    return m_engine ? m_engine->header(name) : QString();
}

QByteArray Inet::GetChunk(int size, DataType type)
{
    Q_UNUSED(type); // the bytes are the same either way
    return m_engine ? m_engine->chunk(size) : QByteArray();
}

qint64 Inet::TakeBody(const QString &path)
{
    return m_engine ? m_engine->takeBody(path) : -1;
}

qint64 Inet::SkipChunk(int size)
{
    return m_engine ? m_engine->skipChunk(size) : 0;
}

void Inet::Cancel()
{
    m_unreachable = false;
    if (m_engine)
        m_engine->cancel();
}

int Inet::ResponseCode() const
{
    return m_engine ? m_engine->responseCode() : 0;
}

QString Inet::ResponseInfo() const
{
    if (m_engine)
        return m_engine->responseInfo();
    return backends::api() ? QString()
                           : QStringLiteral("The network cannot be reached from this program.");
}

} // namespace platform
