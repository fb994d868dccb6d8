// SPDX-License-Identifier: MIT
// The one-pass JSON writer of the local stores.
#include "jsonwriter.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace movie {

namespace {

// Writes exactly six bytes and returns the position just past them, so calls chain on one cursor.
// It checks no bounds: the caller must have made the room.
char *putHex4(char *at, char16_t unit)
{
    static constexpr char digits[] = "0123456789abcdef";
    *at++ = '\\';
    *at++ = 'u';
    // Takes the highest four bits first and keeps leading zeros: 0x001f gives the digits 0, 0, 1,
    // f.
    for (int shift = 12; shift >= 0; shift -= 4)
        *at++ = digits[(unit >> shift) & 0xf];
    return at;
}

// Writes one to four bytes by the size of the code and returns the position after them; 0xe9
// becomes c3 a9. A lone surrogate would come out as three bytes of invalid UTF-8, so appendString
// sorts those out first.
char *putUtf8(char *at, char32_t code)
{
    if (code < 0x80) {
        *at++ = char(code);
    } else if (code < 0x800) {
        *at++ = char(0xc0 | (code >> 6));
        *at++ = char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        *at++ = char(0xe0 | (code >> 12));
        *at++ = char(0x80 | ((code >> 6) & 0x3f));
        *at++ = char(0x80 | (code & 0x3f));
    } else {
        *at++ = char(0xf0 | (code >> 18));
        *at++ = char(0x80 | ((code >> 12) & 0x3f));
        *at++ = char(0x80 | ((code >> 6) & 0x3f));
        *at++ = char(0x80 | (code & 0x3f));
    }
    return at;
}

// Returns the letter that follows the backslash in a short escape, or 0 where there is none;
// appendString uses that 0 as its test.
char escapeLetter(char16_t unit)
{
    switch (unit) {
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    default:
        return 0;
    }
}

// Written straight into room made at the end of the buffer: no unit takes
// more than six bytes ("\u001f"), and the room left over is cut off after.
void appendString(QByteArray &out, QStringView text)
{
    const qsizetype size = text.size();
    const qsizetype start = out.size();
    // Six bytes a unit plus the two quotes: "ab" gets 14 bytes and keeps 4. The pointer is taken
    // only after this, since resizing may move the buffer.
    out.resize(start + 6 * size + 2);
    char *const begin = out.data() + start;
    char *at = begin;
    *at++ = '"';
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
            *at++ = char(unit);
        } else if (const char letter = escapeLetter(unit)) {
            *at++ = '\\';
            *at++ = letter;
        } else if (unit < 0x20) {
            at = putHex4(at, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size
                   && QChar::isLowSurrogate(units[i + 1])) {
            // Two units make four bytes here, well inside the twelve reserved for them: d83d de00
            // is U+1F600, written f0 9f 98 80.
            at = putUtf8(at, QChar::surrogateToUcs4(unit, units[i + 1]));
            // Steps over the low half, which would otherwise be written again as a lone surrogate.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // A half of a pair has no UTF-8 form; it travels escaped.
            at = putHex4(at, unit);
        } else {
            at = putUtf8(at, unit);
        }
    }
    *at++ = '"';
    out.truncate(start + (at - begin));
}

void appendNumber(QByteArray &out, const QJsonValue &value)
{
    // Whole numbers that fit are kept as integers inside QJsonValue and
    // written without an exponent; everything else as the shortest double.
    const QCborValue number = QCborValue::fromJsonValue(value);
    if (number.isInteger()) {
        // Going through a double instead would round whole numbers beyond 2^53.
        out.append(QByteArray::number(number.toInteger()));
        return;
    }
    const double d = value.toDouble();
    // JSON has no form for infinity or NaN, so they become null.
    if (std::isfinite(d))
        out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
    else
        out.append("null");
}

// Declared ahead because arrays and objects call back into it for their members; the recursion
// goes as deep as the value is nested.
void appendValue(QByteArray &out, const QJsonValue &value);

void appendArray(QByteArray &out, const QJsonArray &array)
{
    out.append('[');
    const qsizetype count = array.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out.append(',');
        appendValue(out, array.at(i));
    }
    out.append(']');
}

// Members named in `written` are copied from their text.
void appendObject(QByteArray &out, const QJsonObject &object,
                  const WrittenMembers *written = nullptr)
{
    out.append('{');
    for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
        if (it != object.constBegin())
            out.append(',');
        appendString(out, it.key());
        out.append(':');
        // Without a map the iterator is only a placeholder: the test of `written` comes first, so
        // it is never compared. A name in the map that the object lacks is never looked up and
        // adds nothing.
        const auto text = written ? written->find(it.key()) : WrittenMembers::const_iterator();
        if (written && text != written->end())
            out.append(text->second);
        else
            appendValue(out, it.value());
    }
    out.append('}');
}

void appendValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double:
        appendNumber(out, value);
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array:
        appendArray(out, value.toArray());
        break;
    case QJsonValue::Object:
        // Passes no written members, so ready text replaces values only at the top level, even if
        // a nested member has the same name.
        appendObject(out, value.toObject());
        break;
    }
}

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    appendString(out, text);
}

QByteArray toCompactJson(const QJsonObject &object, qsizetype sizeHint)
{
    return toCompactJson(object, {}, sizeHint);
}

QByteArray toCompactJson(const QJsonObject &object, const WrittenMembers &written,
                         qsizetype sizeHint)
{
    QByteArray out;
    // An eighth above the hint leaves room for some growth: 80000 reserves 90000, and no hint
    // gives 4096.
    out.reserve(qMax<qsizetype>(4096, sizeHint + sizeHint / 8));
    writeCompactJson(out, object, written);
    return out;
}

void writeCompactJson(QByteArray &out, const QJsonObject &object, const WrittenMembers &written)
{
    // Drops the content but not the allocation, so the room reserved by toCompactJson, or left
    // from an earlier text, is used again.
    out.truncate(0);
    appendObject(out, object, &written);
}

} // namespace movie
