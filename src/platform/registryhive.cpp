// SPDX-License-Identifier: MIT
// The registry hive file: parsing, the lock, atomic writes, first-start seeds and unreadable files.
#include "registryhive.h"

#include "filelock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QThread>
#include <QtEndian>

#include <cstring>
#include <functional>

namespace platform {

namespace {

// Long enough for another book to finish a write, short enough that a stopped one cannot freeze
// the window: a few hundred lines take milliseconds to write.
constexpr int lockTimeoutGuiMs = 2000;
// Threads other than the application's own can afford this longer wait, because no window stands
// still while they are blocked.
constexpr int lockTimeoutMs = 10000;

// A hive of the book's few values is a few hundred bytes; a file far beyond that is not ours to
// parse on every call.
constexpr qint64 maxHiveSize = 1024 * 1024;

// After a wait for the lock ran out, the calls that follow within this time (a command storing
// two values) try once without waiting, so a stuck writer costs the window one wait, not several.
constexpr qint64 heldUpMs = 10000;

// Picks the wait by the calling thread. Without a QCoreApplication the GUI thread cannot be told
// apart, so the shorter wait is used then too.
int lockTimeout()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread() ? lockTimeoutGuiMs : lockTimeoutMs;
}

// One value line of the file. folded has to be foldName(name) wherever a value is built, because
// findValue() compares folded alone, while serializeHive() writes name in the spelling it was
// stored with.
struct HiveValue
{
    QByteArray name;
    QString folded; // the name as it compares
    // A plain number rather than a RegType, so that a type without a name there survives a read
    // and a rewrite.
    quint32 type = 0;
    QByteArray data;
};

// One section of the file. The hive is a flat list, not a tree: a parent is just another HiveKey
// with a shorter path. As with values, folded has to be foldPath(path), since findKey() compares
// nothing else but the root.
struct HiveKey
{
    RegRoot root = RegRoot::LocalMachine;
    QList<QByteArray> path;
    QString folded; // the path as it compares
    QList<HiveValue> values;
};

struct Hive
{
    QList<HiveKey> keys;
};

// Missing and Broken both go on with an empty hive, but changeHive() treats them differently:
// Missing gets the seeds, Broken is renamed first and gets none. Failed means the contents are
// unknown, so nothing may be written over the file.
enum class LoadState { Ok, Missing, Broken, Failed };

// problem is text for the log. failure has a meaning only in state Failed, where callers hand it
// on as their own result.
struct LoadedHive
{
    LoadState state = LoadState::Missing;
    Hive hive;
    QString problem;
    RegResult failure = RegResult::Success;
};

// Names compare as Windows compares them: as text, without regard to case.
QString foldName(const QByteArray &name)
{
    QStringDecoder decoder(QStringDecoder::System);
    const QString text = decoder(name);
    if (!decoder.hasError())
        return text.toCaseFolded();
    // Bytes that are no text in the code page: fold the ASCII letters only.
    QString raw;
    raw.reserve(name.size());
    for (const char c : name)
        raw += QLatin1Char(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    return raw;
}

// Folds part by part, so SOFTWARE\Tarquel and software\TARQUEL give the same string. The root is
// not in it, which is why findKey() compares the root as well.
QString foldPath(const QList<QByteArray> &path)
{
    QStringList parts;
    for (const QByteArray &part : path)
        parts.append(foldName(part));
    return parts.join(u'\\');
}

QList<QByteArray> splitPath(const QByteArray &subKey)
{
    QList<QByteArray> parts;
    for (const QByteArray &part : subKey.split('\\')) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts;
}

// The pointer leads into hive.keys and holds only until another key is appended to that list. Null
// means there is no such key.
HiveKey *findKey(Hive &hive, RegRoot root, const QList<QByteArray> &path)
{
    const QString folded = foldPath(path);
    for (HiveKey &key : hive.keys) {
        if (key.root == root && key.folded == folded)
            return &key;
    }
    return nullptr;
}

// Like Windows, a key never exists without its parents.
HiveKey &ensureKey(Hive &hive, RegRoot root, const QList<QByteArray> &path)
{
    // Goes from the top down and adds each missing level: for SOFTWARE\Tarquel, depth 1 adds
    // SOFTWARE and depth 2 adds SOFTWARE\Tarquel. Levels already there keep their values, so
    // calling this again changes nothing.
    for (qsizetype depth = 1; depth <= path.size(); ++depth) {
        const QList<QByteArray> upTo = path.first(depth);
        if (!findKey(hive, root, upTo))
            hive.keys.append(HiveKey {root, upTo, foldPath(upTo), {}});
    }
    // The loop does not run for an empty path, so the root gets its entry here. Without it the
    // lookup below would return null and be dereferenced.
    if (path.isEmpty() && !findKey(hive, root, path))
        hive.keys.append(HiveKey {root, {}, {}, {}});
    // Looked up after the last append, since appending can move the elements and leave an earlier
    // pointer dangling.
    return *findKey(hive, root, path);
}

HiveValue *findValue(HiveKey &key, const QByteArray &name)
{
    const QString folded = foldName(name);
    for (HiveValue &value : key.values) {
        if (value.folded == folded)
            return &value;
    }
    return nullptr;
}

const char *rootName(RegRoot root)
{
    return root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

bool parseRoot(const QByteArray &text, RegRoot *root)
{
    if (text.compare("HKEY_LOCAL_MACHINE", Qt::CaseInsensitive) == 0) {
        *root = RegRoot::LocalMachine;
        return true;
    }
    if (text.compare("HKEY_CURRENT_USER", Qt::CaseInsensitive) == 0) {
        *root = RegRoot::CurrentUser;
        return true;
    }
    return false;
}

struct TypeName
{
    quint32 type;
    const char *name;
};

constexpr TypeName typeNames[] = {
    {0, "REG_NONE"},  {1, "REG_SZ"},       {2, "REG_EXPAND_SZ"}, {3, "REG_BINARY"},
    {4, "REG_DWORD"}, {7, "REG_MULTI_SZ"}, {11, "REG_QWORD"},
};

// A type without a name in the table is written as its decimal number, such as 5, which
// parseType() reads back to the same type.
QByteArray typeText(quint32 type)
{
    for (const TypeName &known : typeNames) {
        if (known.type == type)
            return known.name;
    }
    return QByteArray::number(type);
}

bool parseType(const QByteArray &text, quint32 *type)
{
    for (const TypeName &known : typeNames) {
        if (text.compare(known.name, Qt::CaseInsensitive) == 0) {
            *type = known.type;
            return true;
        }
    }
    // Not a known name, so it has to be a decimal number that fits 32 bits; otherwise toUInt()
    // clears ok and the whole line is refused.
    bool ok = false;
    *type = text.toUInt(&ok);
    return ok;
}

// Keeps a name on one line and free of the characters the parser looks for. With '"' escaped,
// parseValueLine() can take the next quote as the end of the name; with '%' escaped, a percent
// sign in a name is not read as the start of an escape.
QByteArray escapeName(const QByteArray &name)
{
    QByteArray out;
    for (const char c : name) {
        // Where char is signed, a byte such as 0xE9 would be negative and number() would not give
        // E9. The padding below matters for small bytes: 0x0A becomes %0A, not %A, and
        // unescapeName() counts on exactly two digits.
        const uchar u = uchar(c);
        if (u < 0x20 || u >= 0x7f || c == '%' || c == '"')
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads exactly two characters, so the caller has to make sure that both are there. For "4F" the
// digits are 4 and 15, giving 4 * 16 + 15 = 79. *byte is not touched when a digit is bad.
bool parseHexByte(const char *two, char *byte)
{
    const int high = hexDigit(two[0]);
    const int low = hexDigit(two[1]);
    if (high < 0 || low < 0)
        return false;
    *byte = char(high * 16 + low);
    return true;
}

// The reverse of escapeName(). It returns false on a cut-off or malformed escape, and *name may
// then hold the part decoded so far.
bool unescapeName(const QByteArray &text, QByteArray *name)
{
    name->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '%') {
            name->append(text.at(i));
            continue;
        }
        char byte = 0;
        // Both digits have to lie inside the text: in "%41" the size is 3 and i + 2 is 2, which
        // passes, while "%4" stops here before anything past its end is read.
        if (i + 2 >= text.size())
            return false;
        if (!parseHexByte(text.constData() + i + 1, &byte))
            return false;
        name->append(byte);
        i += 2;
    }
    return true;
}

// What a person reading the file sees after ';': the text of a string, the number of a DWORD.
QByteArray readableText(quint32 type, const QByteArray &data)
{
    switch (type) {
    case quint32(RegType::RegSz):
    case quint32(RegType::RegExpandSz):
    case quint32(RegType::RegMultiSz): {
        // The usual terminator goes without saying; the hex bytes still show it.
        const QByteArray shown = data.endsWith('\0') ? data.chopped(1) : data;
        const QString text = QStringDecoder(QStringDecoder::System)(shown);
        QString out = QStringLiteral("\"");
        // The text must stay on its line, because parseHive() splits at line feeds and would take
        // the remainder for a new line. A ';' needs no escape: the parser cuts at the first one
        // after the name, which comes before this text.
        for (const QChar ch : text) {
            if (ch == QChar(0))
                out += QStringLiteral("\\0");
            else if (ch == u'\n')
                out += QStringLiteral("\\n");
            else if (ch == u'"' || ch == u'\\')
                out += u'\\' + QString(ch);
            else if (ch.unicode() < 0x20 || ch.unicode() == 0x7f
                     || ch.category() == QChar::Separator_Line
                     || ch.category() == QChar::Separator_Paragraph)
                out += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QChar(u'0'));
            else
                out += ch;
        }
        out += u'"';
        return out.toUtf8();
    }
    case quint32(RegType::RegDword):
        // Only a DWORD of the proper four bytes is shown as a number: 2C 01 00 00 reads as 300.
        // Any other size falls through to no text, and the hex bytes speak for themselves.
        if (data.size() == 4)
            return QByteArray::number(qFromLittleEndian<quint32>(data.constData()));
        break;
    case quint32(RegType::RegQword):
        if (data.size() == 8)
            return QByteArray::number(qFromLittleEndian<quint64>(data.constData()));
        break;
    default:
        break;
    }
    return {};
}

// Writes the whole file from the parsed hive, in the form parseHive() reads back. Since the parser
// skips '#' lines and text after ';', notes added by hand are gone after the next change; only
// this header and the readable texts are written anew.
QByteArray serializeHive(const Hive &hive)
{
    QByteArray out = "# Registry of the Tarquel e-books. One section per key, one line per value:\n"
                     "#   \"name\" = TYPE data bytes in hex ; the value as text, for reading only\n"
                     "# Names write %, \" and bytes outside printable ASCII as %XX.\n";
    for (const HiveKey &key : hive.keys) {
        out += "\n[";
        out += rootName(key.root);
        for (const QByteArray &part : key.path)
            out += '\\' + escapeName(part);
        out += "]\n";
        for (const HiveValue &value : key.values) {
            out += '"' + escapeName(value.name) + "\" = " + typeText(value.type);
            // A value with no data ends after its type, and parseValueLine() turns that back into
            // empty data.
            if (!value.data.isEmpty())
                out += ' ' + value.data.toHex(' ');
            const QByteArray readable = readableText(value.type, value.data);
            if (!readable.isEmpty())
                out += " ; " + readable;
            out += '\n';
        }
    }
    return out;
}

// Makes the section's key the current one for the value lines that follow. A section that appears
// twice leads to the same key through ensureKey(), so the values of both are merged.
bool parseKeyLine(const QByteArray &line, Hive *hive, HiveKey **current, QString *problem)
{
    if (!line.endsWith(']')) {
        *problem = QStringLiteral("section without a closing ]");
        return false;
    }
    // Split before unescaping, so that only backslashes written as such separate the parts. The
    // first part is the root, and a line with nothing else names the root key itself.
    const QList<QByteArray> parts = line.mid(1, line.size() - 2).split('\\');
    RegRoot root = RegRoot::LocalMachine;
    if (!parseRoot(parts.first(), &root)) {
        *problem = QStringLiteral("unknown root %1").arg(QString::fromUtf8(parts.first()));
        return false;
    }
    QList<QByteArray> path;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QByteArray name;
        if (parts.at(i).isEmpty() || !unescapeName(parts.at(i), &name)) {
            *problem = QStringLiteral("bad key name");
            return false;
        }
        path.append(name);
    }
    *current = &ensureKey(*hive, root, path);
    return true;
}

// Takes a line apart in order: name, '=', type, bytes. For "soundOn" = REG_SZ 31 00 ; "1" the
// closing quote is at index 8, the rest is cut to = REG_SZ 31 00, and the tokens give type 1 with
// the bytes 0x31 and 0x00.
bool parseValueLine(const QByteArray &line, HiveKey *current, QString *problem)
{
    if (!current) {
        *problem = QStringLiteral("value outside any key");
        return false;
    }
    const qsizetype close = line.indexOf('"', 1);
    HiveValue value;
    if (close < 0 || !unescapeName(line.mid(1, close - 1), &value.name)) {
        *problem = QStringLiteral("bad value name");
        return false;
    }
    value.folded = foldName(value.name);
    QByteArray rest = line.mid(close + 1);
    // Searched only behind the closing quote, so a ';' in the value's name does not cut the line
    // short.
    const qsizetype comment = rest.indexOf(';');
    if (comment >= 0)
        rest.truncate(comment);
    rest = rest.simplified();
    if (!rest.startsWith('=')) {
        *problem = QStringLiteral("value without =");
        return false;
    }
    const QList<QByteArray> tokens = rest.mid(1).simplified().split(' ');
    // split() gives one empty token when nothing follows the '=', so first() can be called, but
    // the empty case needs its own check.
    if (tokens.first().isEmpty() || !parseType(tokens.first(), &value.type)) {
        *problem = QStringLiteral("bad value type");
        return false;
    }
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        char byte = 0;
        if (tokens.at(i).size() != 2 || !parseHexByte(tokens.at(i).constData(), &byte)) {
            *problem = QStringLiteral("bad data byte %1").arg(QString::fromUtf8(tokens.at(i)));
            return false;
        }
        value.data.append(byte);
    }
    // When a name occurs twice under one key, compared without case, the later line wins, spelling
    // included.
    if (HiveValue *existing = findValue(*current, value.name))
        *existing = value;
    else
        current->values.append(value);
    return true;
}

// Stops at the first bad line and leaves *hive half filled, so the caller has to discard it.
// current leads into hive->keys; that holds because only a section line adds keys, and it sets
// current again.
bool parseHive(const QByteArray &text, Hive *hive, QString *problem)
{
    HiveKey *current = nullptr;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return that an editor with Windows line ends leaves
        // behind.
        const QByteArray line = lines.at(i).trimmed();
        bool ok = true;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('['))
            ok = parseKeyLine(line, hive, &current, problem);
        else if (line.startsWith('"'))
            ok = parseValueLine(line, current, problem);
        else {
            *problem = QStringLiteral("unexpected text");
            ok = false;
        }
        if (!ok) {
            *problem = QStringLiteral("line %1: %2").arg(i + 1).arg(*problem);
            return false;
        }
    }
    return true;
}

RegResult fileFailure(QFileDevice::FileError error)
{
    return error == QFileDevice::PermissionsError ? RegResult::AccessDenied : RegResult::Error;
}

// Reads and parses without a lock and sorts the outcome into a LoadState. It does not change or
// rename anything; what to do with a broken file is left to the caller.
LoadedHive loadHive(const QString &path)
{
    LoadedHive loaded;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        // Not opened at all: a fifo would block the call for good.
        loaded.state = LoadState::Failed;
        loaded.failure = RegResult::Error;
        loaded.problem = QStringLiteral("not a plain file");
        return loaded;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be opened must not count as Missing, or changeHive()
        // would start a new hive with the seeds in its place.
        if (!QFileInfo::exists(path)) {
            loaded.state = LoadState::Missing;
        } else {
            loaded.state = LoadState::Failed;
            loaded.failure = fileFailure(file.error());
            loaded.problem = file.errorString();
        }
        return loaded;
    }
    // One byte over the limit is enough to tell that the file is too large, without reading all of
    // it.
    const QByteArray text = file.read(maxHiveSize + 1);
    // Checked before the contents: a read that failed halfway would otherwise look like a broken
    // file and get a good hive renamed.
    if (file.error() != QFileDevice::NoError) {
        loaded.state = LoadState::Failed;
        loaded.failure = fileFailure(file.error());
        loaded.problem = file.errorString();
    } else if (text.isEmpty()) {
        // Every hive we write has its header; an empty file is what a failed write leaves.
        loaded.state = LoadState::Broken;
        loaded.problem = QStringLiteral("empty file");
    } else if (text.size() > maxHiveSize) {
        loaded.state = LoadState::Broken;
        loaded.problem = QStringLiteral("larger than %1 bytes").arg(maxHiveSize);
    } else if (parseHive(text, &loaded.hive, &loaded.problem)) {
        loaded.state = LoadState::Ok;
    } else {
        loaded.state = LoadState::Broken;
        // Drops the keys parsed before the bad line, so that Broken means an empty hive and not a
        // random part of one.
        loaded.hive = {};
    }
    return loaded;
}

// Loads the hive for reading; a broken file reads as empty and stays where it is.
LoadedHive loadForReading(const QString &path)
{
    LoadedHive loaded = loadHive(path);
    if (loaded.state == LoadState::Broken)
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Registry hive %1 cannot be parsed (%2); reading it as empty")
                   .arg(path, loaded.problem);
    return loaded;
}

// Renames a broken file so that the values in it stay for a person to recover.
bool keepAside(const QString &path, const QString &problem)
{
    // The time in the name keeps one broken file from clashing with another. Two within the same
    // second are told apart by a number: the second one ends in -2, the next in -3.
    const QString base = path + QStringLiteral(".broken-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside)) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Registry hive %1 cannot be parsed (%2) nor renamed; left unchanged")
                   .arg(path, problem);
        return false;
    }
    qCWarning(lcPlatform).noquote()
        << QStringLiteral("Registry hive %1 cannot be parsed (%2); kept as %3, starting a new one")
               .arg(path, problem, aside);
    return true;
}

// One read-change-write of the file under its lock. heldUp is when a wait for the lock last ran
// out; right after that the lock is tried once without waiting.
RegResult changeHive(const QString &path, const std::function<void(Hive &)> &change,
                     QElapsedTimer &heldUp, const QList<RegistryHive::Seed> &seeds)
{
    const bool recently = heldUp.isValid() && heldUp.elapsed() < heldUpMs;
    // Comes before the lock, because the lock file lies in the same folder and could not be made
    // without it.
    if (!QFileInfo(path).absoluteDir().mkpath(QStringLiteral("."))) {
        qCWarning(lcPlatform) << "Cannot make the folder of registry hive" << path;
        return RegResult::Error;
    }
    FileLock lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(recently ? 0 : lockTimeout())) {
        qCWarning(lcPlatform) << "Cannot lock registry hive" << path << "error"
                              << int(lock.error());
        // Only a full wait that ran out starts the clock. If the quick tries restarted it, calls
        // coming more often than every ten seconds would never wait for the lock again.
        if (lock.error() == FileLock::Error::Busy && !recently)
            heldUp.start();
        return lock.error() == FileLock::Error::Permission ? RegResult::AccessDenied
                                                           : RegResult::Error;
    }
    // The lock was free this time, so the next call that finds it taken may wait in full again.
    heldUp.invalidate();
    // Has to be read under the lock. With a hive loaded earlier, a value stored by another process
    // in between would be overwritten with the old state.
    LoadedHive loaded = loadHive(path);
    if (loaded.state == LoadState::Failed) {
        qCWarning(lcPlatform) << "Cannot read registry hive" << path << loaded.problem;
        return loaded.failure;
    }
    if (loaded.state == LoadState::Broken && !keepAside(path, loaded.problem))
        return RegResult::Error;

    // Only a reader who never had a hive is new; one whose file broke keeps what was chosen.
    if (loaded.state == LoadState::Missing) {
        for (const RegistryHive::Seed &seed : seeds) {
            HiveKey &key = ensureKey(loaded.hive, seed.root, splitPath(seed.subKey));
            // Two seeds may name the same value; the first one counts.
            if (!findValue(key, seed.valueName))
                key.values.append(HiveValue {seed.valueName, foldName(seed.valueName),
                                             quint32(seed.type), seed.data});
        }
    }
    // Runs after the seeds are in, so a value set by the very write that creates the file replaces
    // the seed of the same name.
    change(loaded.hive);

    const QByteArray text = serializeHive(loaded.hive);
    if (text.size() > maxHiveSize) {
        // It could never be read back: every value in it would be lost.
        qCWarning(lcPlatform) << "Registry hive" << path << "would grow past" << maxHiveSize
                              << "bytes; not written";
        return RegResult::Error;
    }
    // Unbuffered, so that a full disk fails the write itself: a buffered save file can lose the
    // error and commit an empty file over the old one.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCWarning(lcPlatform) << "Cannot write registry hive" << path << out.errorString();
        return fileFailure(out.error());
    }
    if (out.write(text) != text.size()) {
        qCWarning(lcPlatform) << "Cannot write registry hive" << path << out.errorString();
        // Taken before cancelWriting(), which sets an error of its own.
        const RegResult failure = fileFailure(out.error());
        out.cancelWriting(); // the old file stays; the partial copy goes with `out`
        return failure;
    }
    // The new file takes the old one's place in one step, so those who read without the lock, as
    // loadForReading() does, see either the old text or the new, not a mixture.
    if (!out.commit()) {
        qCWarning(lcPlatform) << "Cannot write registry hive" << path << out.errorString();
        return fileFailure(out.error());
    }
    return RegResult::Success;
}

// A writer killed at the wrong moment leaves its temporary copy ("registry.hive.XXXXXX") or the
// lock file's removal lock behind. One older than a minute belongs to no write still going on.
void removeLeftovers(const QString &path)
{
    const QFileInfo hive(path);
    const QString name = QRegularExpression::escape(hive.fileName());
    // Matches registry.hive.aB3xY9 but not registry.hive.lock, whose ending has four letters, nor
    // the .broken- copies, whose ending is longer. The name is escaped because its dot would
    // otherwise stand for any character.
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        name + QStringLiteral("(\\.[A-Za-z0-9]{6}|\\.lock\\.rmlock)")));
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList candidates = hive.dir().entryInfoList(
        {hive.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : candidates) {
        if (leftover.match(info.fileName()).hasMatch() && info.lastModified() < stale
            && QFile::remove(info.filePath()))
            qCInfo(lcPlatform) << "Removed the leftover" << info.filePath();
    }
}

} // namespace

RegistryHive::RegistryHive(const QString &path)
    : m_path(path)
{ }

QString RegistryHive::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tarquel/registry.hive");
}

QString RegistryHive::path() const
{
    return m_path.isEmpty() ? defaultPath() : m_path;
}

// Tidied once per path rather than once per object, since the default path is looked up at each
// call and may change in between.
QString RegistryHive::filePath()
{
    QString file = path();
    if (!m_tidied.contains(file)) {
        m_tidied.insert(file);
        removeLeftovers(file);
    }
    return file;
}

// A handle stands for a root and a path, not for loaded data, so it stays valid however the file
// changes. Counting starts at 1, which keeps 0 free for nullRegKey.
RegKey RegistryHive::addHandle(RegRoot root, const QList<QByteArray> &path, bool writable)
{
    const RegKey handle = m_nextHandle++;
    m_openKeys.insert(handle, OpenKey {root, path, writable});
    return handle;
}

RegResult RegistryHive::openKey(RegRoot root, const QByteArray &subKey, RegKey *key)
{
    if (!key)
        return RegResult::Error;
    LoadedHive loaded = loadForReading(filePath());
    if (loaded.state == LoadState::Failed)
        return loaded.failure;
    const QList<QByteArray> parts = splitPath(subKey);
    // The roots can be opened even when there is no file yet; any other key has to be in the hive.
    if (!parts.isEmpty() && !findKey(loaded.hive, root, parts))
        return RegResult::NotFound;
    *key = addHandle(root, parts, false);
    return RegResult::Success;
}

RegResult RegistryHive::createKey(RegRoot root, const QByteArray &subKey, RegKey *key)
{
    if (!key)
        return RegResult::Error;
    const QString file = filePath();
    const QList<QByteArray> parts = splitPath(subKey);
    LoadedHive loaded = loadHive(file);
    // An existing key needs no lock and no write. A broken file does not count here, so it goes
    // through changeHive(), which renames it and starts a new one.
    const bool exists = (loaded.state == LoadState::Ok || loaded.state == LoadState::Missing)
        && (parts.isEmpty() || findKey(loaded.hive, root, parts));
    if (!exists) {
        const RegResult written = changeHive(
            file, [&](Hive &hive) { ensureKey(hive, root, parts); }, m_heldUp, m_seeds);
        if (written != RegResult::Success)
            return written;
    }
    *key = addHandle(root, parts, true);
    return RegResult::Success;
}

RegResult RegistryHive::queryValue(RegKey key, const QByteArray &valueName, RegType *type,
                                   char *data, quint32 *size)
{
    const auto open = m_openKeys.constFind(key);
    // Refuses a null or closed handle, and a buffer whose size is not given.
    if (open == m_openKeys.constEnd() || (data && !size))
        return RegResult::Error;
    LoadedHive loaded = loadForReading(filePath());
    if (loaded.state == LoadState::Failed)
        return loaded.failure;
    HiveKey *hiveKey = findKey(loaded.hive, open->root, open->path);
    HiveValue *value = hiveKey ? findValue(*hiveKey, valueName) : nullptr;
    if (!value)
        return RegResult::NotFound;
    if (type)
        *type = RegType(value->type);
    const auto needed = quint32(value->data.size());
    if (!data) {
        if (size)
            *size = needed;
        return RegResult::Success;
    }
    // The type is already filled in at this point. For a stored "1" with its NUL, needed is 2: a
    // *size of 1 gets MoreData and is set to 2, and nothing is copied.
    if (*size < needed) {
        *size = needed;
        return RegResult::MoreData;
    }
    if (needed > 0)
        std::memcpy(data, value->data.constData(), needed);
    *size = needed;
    return RegResult::Success;
}

RegResult RegistryHive::setValue(RegKey key, const QByteArray &valueName, RegType type,
                                 const char *data, quint32 size)
{
    const auto open = m_openKeys.constFind(key);
    if (open == m_openKeys.constEnd() || (size > 0 && !data))
        return RegResult::Error;
    // Handles from openKey() are read-only; only those from createKey() may store.
    if (!open->writable)
        return RegResult::AccessDenied;
    const HiveValue stored {valueName, foldName(valueName), quint32(type),
                            QByteArray(data, qsizetype(size))};
    // The reference leads into m_openKeys and is used inside the lambda. That holds because
    // changeHive() runs the lambda before it returns and does not touch the table.
    const OpenKey &target = *open;
    // A key that vanished from the file since it was opened (a broken file kept aside, a hand
    // edit) comes back with the value rather than losing it.
    return changeHive(
        filePath(),
        [&](Hive &hive) {
            HiveKey &hiveKey = ensureKey(hive, target.root, target.path);
            // Replaces type and data but keeps the name in its first spelling, so storing SOUNDON
            // over soundOn leaves soundOn in the file.
            if (HiveValue *existing = findValue(hiveKey, valueName))
                *existing = HiveValue {existing->name, existing->folded, stored.type, stored.data};
            else
                hiveKey.values.append(stored);
        },
        m_heldUp, m_seeds);
}

// An empty change is enough, because changeHive() adds the seeds when the file is missing and
// writes the hive in any case. A file already there is left alone without taking the lock.
RegResult RegistryHive::createIfMissing()
{
    const QString file = filePath();
    const QFileInfo info(file);
    if (info.exists() || info.isSymLink())
        return RegResult::Success;
    // The file is looked at again under the lock: another book may have made it meanwhile.
    return changeHive(
        file, [](Hive &) {}, m_heldUp, m_seeds);
}

// Closing a handle twice gives Error the second time, as does closing one that was not handed out.
RegResult RegistryHive::closeKey(RegKey key)
{
    return m_openKeys.remove(key) ? RegResult::Success : RegResult::Error;
}

#ifndef Q_OS_WIN
Registry &systemRegistry()
{
    // Built at the first call with an empty path, so it follows defaultPath().
    static RegistryHive hive;
    return hive;
}
#endif

} // namespace platform
