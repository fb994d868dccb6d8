// SPDX-License-Identifier: MIT
// The movie value's conversions: numbers written and read as the player does, loose equality.
#include "value.h"

#include <cmath>
#include <limits>

namespace movie {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The text of the largest finite number at 15 digits, 1.79769313486232e+308,
// lies above it; everything below this bound rounds to that text.
constexpr double largestTextBound = 1.797693134862325e307; // a tenth of the bound

// The names the player writes for the infinities, and plain decimal
// notation: a sign, digits with at most one point, an exponent; no "inf",
// "nan", locale forms or non-ASCII digits.
double readDecimal(const QString &s)
{
    if (s == QLatin1String("Infinity") || s == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (s == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();

    const qsizetype n = s.size();
    qsizetype i = 0;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (isAsciiDigit(s[i]))
            ++digits;
        else if (s[i] == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return notANumber;
    const qsizetype mantissaEnd = i;
    qint64 exponent = 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        bool negative = false;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            negative = s[i++] == QLatin1Char('-');
        const qsizetype first = i;
        for (; i < n && isAsciiDigit(s[i]); ++i) {
            // Far beyond any double either way; stop counting there.
            if (exponent < 100000000)
                exponent = exponent * 10 + (s[i].unicode() - '0');
        }
        if (i == first)
            return notANumber;
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return notANumber;

    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok)
        return v;
    if (v == 0) // below the smallest number: the player reads 0
        return s.startsWith(QLatin1Char('-')) ? -0.0 : 0.0;
    if (!std::isinf(v))
        return notANumber;
    // Beyond the largest number: Infinity, except for the text the largest
    // number is written as. Compared a tenth down, where both are finite.
    const QString tenth = s.left(mantissaEnd) + QLatin1Char('e') + QString::number(exponent - 1);
    const double down = tenth.toDouble(&ok);
    if (ok && std::fabs(down) < largestTextBound)
        return std::copysign(std::numeric_limits<double>::max(), v);
    return v;
}

} // namespace

QString Value::formatNumber(double n)
{
    if (std::isnan(n))
        return QStringLiteral("NaN");
    if (std::isinf(n))
        return n > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (n == 0)
        return QStringLiteral("0"); // also for -0
    if (n == std::trunc(n) && std::fabs(n) < 1e15)
        return QString::number(static_cast<qint64>(n));
    QString s = QString::number(n, 'g', 15);
    // The player writes exponents as e+21 / e-7, without leading zeros.
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        QChar sign = QLatin1Char('+');
        if (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+'))) {
            sign = exponent.at(0);
            exponent.remove(0, 1);
        }
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        s = mantissa + QLatin1Char('e') + sign + exponent;
    }
    return s;
}

QString Value::toText() const
{
    if (isUndefined())
        return QStringLiteral("undefined");
    if (const auto *b = std::get_if<bool>(&m_data))
        return *b ? QStringLiteral("true") : QStringLiteral("false");
    if (const auto *n = std::get_if<double>(&m_data))
        return formatNumber(*n);
    return std::get<QString>(m_data);
}

QString Value::toBridgeText() const
{
    return isUndefined() ? QString() : toText();
}

double Value::toNumber() const
{
    if (isUndefined())
        return std::numeric_limits<double>::quiet_NaN();
    if (const auto *b = std::get_if<bool>(&m_data))
        return *b ? 1 : 0;
    if (const auto *n = std::get_if<double>(&m_data))
        return *n;
    const QString s = std::get<QString>(m_data).trimmed();
    if (s.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qlonglong v = s.mid(2).toLongLong(&ok, 16);
        return ok ? double(v) : std::numeric_limits<double>::quiet_NaN();
    }
    return readDecimal(s);
}

int Value::toInt() const
{
    const double n = toNumber();
    if (!std::isfinite(n))
        return 0;
    const double t = std::trunc(n);
    if (t > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (t < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

bool Value::toBool() const
{
    if (isUndefined())
        return false;
    if (const auto *b = std::get_if<bool>(&m_data))
        return *b;
    if (const auto *n = std::get_if<double>(&m_data))
        return *n != 0 && !std::isnan(*n);
    // The player (version 7) treats a text as true when it is not empty.
    return !std::get<QString>(m_data).isEmpty();
}

bool Value::looseEquals(const Value &other) const
{
    if (isUndefined() || other.isUndefined())
        return isUndefined() && other.isUndefined();
    if (isString() && other.isString())
        return toText() == other.toText();
    if (isBool() && other.isBool())
        return toBool() == other.toBool();
    // A number against a text or a boolean compares as numbers.
    return toNumber() == other.toNumber();
}

} // namespace movie
