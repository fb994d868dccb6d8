// SPDX-License-Identifier: MIT
// A movie value (undefined, boolean, number or text) and every conversion between them.
#pragma once

#include <QString>
#include <variant>

namespace movie {

// A movie value: undefined, a boolean, a number or a text. Every value that
// crosses to the shell does so as text, and all conversions live here so the
// whole movie formats and compares values the same way the player does.
class Value
{
public:
    Value() = default;
    Value(bool b)
        : m_data(b)
    { }
    Value(int n)
        : m_data(double(n))
    { }
    Value(double n)
        : m_data(n)
    { }
    Value(const QString &s)
        : m_data(s)
    { }
    Value(const char *s)
        : m_data(QString::fromUtf8(s))
    { }

    bool isUndefined() const { return std::holds_alternative<std::monostate>(m_data); }
    bool isNumber() const { return std::holds_alternative<double>(m_data); }
    bool isString() const { return std::holds_alternative<QString>(m_data); }
    bool isBool() const { return std::holds_alternative<bool>(m_data); }

    // Text as the movie's scripts see it ("undefined" for undefined).
    QString toText() const;
    // Text as the shell sees it through the player: undefined reads as "".
    QString toBridgeText() const;
    // Number conversion of the player: "12" is 12, "" and "12a" are NaN.
    // "Infinity" and "-Infinity" read as themselves; text beyond the range
    // of numbers reads as the player reads it: "1e400" is Infinity,
    // "-1e400" -Infinity, "1e-400" 0.
    double toNumber() const;
    // The integer value (truncated toward zero, NaN and infinities give 0).
    int toInt() const;
    bool toBool() const;

    // Loose equality: the text 12 equals the number 12.
    bool looseEquals(const Value &other) const;
    bool operator==(const Value &other) const { return m_data == other.m_data; }

    // Numbers are written as the player writes them: integers below 1e15
    // in plain digits, others with 15 significant digits, exponents as e+21
    // or e-7; NaN, Infinity and -Infinity by name. Reading the text back
    // gives the number again: exactly for Infinity, -Infinity, every number
    // of at most 15 significant digits, and the largest finite number (its
    // text "1.79769313486232e+308" lies just beyond it and reads as it, not
    // as Infinity); any other number comes back as its 15-digit rounding,
    // which writes the same text again. A finite number never reads back as
    // NaN or Infinity.
    static QString formatNumber(double n);

private:
    std::variant<std::monostate, bool, double, QString> m_data;
};

} // namespace movie
