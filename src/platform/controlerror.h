// SPDX-License-Identifier: MIT
// The one error a control call raises when it cannot do what it was asked.
#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// The one error a control call raises when it cannot do what it was asked:
// a player without a movie, an unknown label, a toolbar index out of range.
// Callers either trap it per call or let it reach the top-level handler.
class ControlError : public std::runtime_error
{
public:
    explicit ControlError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform
