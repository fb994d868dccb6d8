// SPDX-License-Identifier: MIT
// The registry hive file: round trips, names, broken files, concurrent writers, locks and seeds.
#include "platform/filelock.h"
#include "platform/registryhive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <csignal>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <memory>

using namespace Qt::Literals::StringLiterals;

using platform::RegistryHive;
using platform::RegKey;
using platform::RegResult;
using platform::RegRoot;
using platform::RegType;

namespace {

// Drives a hive file through the registry interface and checks both the values that come back and
// the file left on disk. Most cases go through put and get, which open a key, handle one value and
// close the key again, so that each call stands alone; a few work on key handles directly. Before
// each test init provides a fresh folder and a path where no hive exists yet. The program also
// plays its own opponents: started with a helper argument, main writes values or holds the lock
// instead of running tests, which gives the tests real competing processes.
const QByteArray bookKey = "SOFTWARE\\Tarquel\\B19980712007";

// A byte array from a literal, embedded NULs included, the literal's own terminator left out.
template<qsizetype N>
QByteArray raw(const char (&text)[N])
{
    // N counts the literal's terminator too: raw("1\0") has N = 3 and gives two bytes, the digit
    // and the NUL written out. Building the array without a length would stop at the first NUL and
    // lose it.
    return QByteArray(text, N - 1);
}

// Lowest byte first whatever the host's byte order, so 42 becomes 2a 00 00 00, the same order
// fileIsReadableText expects in the file.
QByteArray dword(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must exist already, so callers create it first. A failed check in here marks the test
// as failed but returns only from this function; the caller carries on. The file is closed on
// return, so a hive that reads it next sees all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Creates the key if needed, because only a handle from createKey may write (see handles). The
// result is that of the first step that failed. The data goes in exactly as given: a text's
// closing NUL must be part of it, as nothing is added here.
RegResult put(platform::Registry &registry, RegRoot root, const QByteArray &keyPath,
              const QByteArray &name, RegType type, const QByteArray &data)
{
    RegKey key = platform::nullRegKey;
    const RegResult created = registry.createKey(root, keyPath, &key);
    if (created != RegResult::Success)
        return created;
    const RegResult set
        = registry.setValue(key, name, type, data.constData(), quint32(data.size()));
    // The handle is given back whether or not the value was stored, and the caller gets the result
    // of setValue, not of closing.
    registry.closeKey(key);
    return set;
}

// Starts out as a failure with no type and no data, so a get that ends early cannot pass for a
// value that was found.
struct Stored
{
    RegResult result = RegResult::Error;
    RegType type = RegType::RegNone;
    QByteArray data;
};

Stored get(platform::Registry &registry, RegRoot root, const QByteArray &keyPath,
           const QByteArray &name)
{
    Stored stored;
    RegKey key = platform::nullRegKey;
    stored.result = registry.openKey(root, keyPath, &key);
    if (stored.result != RegResult::Success)
        return stored;
    // Asks twice, as callers of the Windows registry do: without a buffer the first query gives
    // only the type and the size, and the second fills an array of that size.
    quint32 size = 0;
    stored.result = registry.queryValue(key, name, &stored.type, nullptr, &size);
    if (stored.result == RegResult::Success) {
        // The filler makes a byte that the second query fails to write stand out; zeros could be
        // taken for NULs that belong to the value.
        stored.data = QByteArray(qsizetype(size), '?');
        stored.result = registry.queryValue(key, name, nullptr, stored.data.data(), &size);
        stored.data.truncate(size);
    }
    registry.closeKey(key);
    return stored;
}

// Writes count values named prefix0, prefix1, …; the first that fails ends it.
// Off the GUI thread, so that each write waits for the lock as long as a
// background writer does: three writers taking turns on a slow disk can keep
// one waiting past the window's shorter limit, which is there so that the
// window never freezes (see stuckWriterDoesNotFreezeUs), not to drop writes.
RegResult writeValues(const QString &hivePath, const QByteArray &prefix, int count)
{
    RegResult result = RegResult::Success;
    // The lambda works on this function's own variables by reference. That holds only because
    // wait() below keeps the function from returning, and from reading the result, before the
    // thread has ended.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        RegistryHive hive(hivePath);
        for (int i = 0; i < count && result == RegResult::Success; ++i) {
            const QByteArray name = prefix + QByteArray::number(i);
            // Each value holds its own name and a NUL, a7 for instance holding "a7\0", so the
            // reader of the race can tell a mixed-up value from a right one and not just count
            // them.
            result = put(hive, RegRoot::LocalMachine, "SOFTWARE\\Race", name, RegType::RegSz,
                         name + '\0');
        }
    }));
    thread->start();
    thread->wait();
    return result;
}

// The child's part of the two-process test: wait for "go", then write count values.
int runWriter(const QString &hivePath, const QByteArray &prefix, int count)
{
    // Blocks until the parent sends something, so that a child that started early does not finish
    // its writes before the others are running.
    std::getchar();
    return writeValues(hivePath, prefix, count) == RegResult::Success ? 0 : 1;
}

// The child's part of the stuck-writer test: take the hive's lock and keep it.
int holdLock(const QString &hivePath)
{
    // The name must be the one the hive itself locks, its path with .lock added; with another name
    // the child would hold a lock that no writer waits for.
    platform::FileLock lock(hivePath + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return 1;
    std::puts("locked");
    // Output into a pipe is buffered, and this process does not end after printing. Without the
    // flush the parent would not see the word it waits for.
    std::fflush(stdout);
    // Keeps the lock object in scope, and so the lock held, until input arrives or the pipe is
    // closed.
    std::getchar();
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(platform::RegType)

class TestRegistryHive : public QObject
{
    Q_OBJECT

private slots:
    // Moves the standard folders to a test location, so that the default hive used in
    // processRegistry is not the one of the person running the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls this before each test and each data row. The folder named in m_path is not
    // created: a first write has to make it, and tests that plant a file of their own make it
    // beforehand.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("tarquel/registry.hive"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<RegType>("type");
        QTest::addColumn<QByteArray>("data");

        QByteArray everyByte;
        for (int b = 0; b < 256; ++b)
            everyByte.append(char(b));

        // Four different bytes, so that a mix-up in their order shows; a value such as 0 would
        // look right in either order.
        QTest::newRow("REG_DWORD") << raw("count") << RegType::RegDword << dword(0x01020304);
        QTest::newRow("REG_EXPAND_SZ")
            << raw("soundOn") << RegType::RegExpandSz << raw("%TEMP%\\book\0");
        // A value of no bytes is still a value: it must be found and come back with size 0, not be
        // reported as missing. The next row sets it apart from a text holding just its terminator.
        QTest::newRow("REG_SZ of no bytes") << raw("soundOn") << RegType::RegSz << QByteArray();
        QTest::newRow("REG_SZ of a NUL alone") << raw("soundOn") << RegType::RegSz << raw("\0");
        QTest::newRow("embedded NUL") << raw("soundOn") << RegType::RegSz << raw("ab\0cd\0");
        QTest::newRow("no terminator") << raw("soundOn") << RegType::RegSz << raw("abc");
        QTest::newRow("Chinese text") << raw("soundOn") << RegType::RegSz << raw("星河札記\0");
        QTest::newRow("text that looks like syntax")
            << raw("soundOn") << RegType::RegSz << raw("a ; b\n[c]\r\n\"d\" = 1\\\0");
        QTest::newRow("every byte") << raw("blob") << RegType::RegBinary << everyByte;
        QTest::newRow("REG_NONE with data") << raw("none") << RegType::RegNone << raw("\x01\x02");
        QTest::newRow("unnamed type") << raw("odd") << RegType(9) << raw("\xff");
        QTest::newRow("default value") << QByteArray() << RegType::RegSz << raw("x\0");
        QTest::newRow("name with quotes, % and ;")
            << raw("say \"50%\"; [ok]\\") << RegType::RegSz << raw("1\0");
        QTest::newRow("name with control and non-ASCII bytes")
            << raw("a\tb\n星\x01") << RegType::RegSz << raw("1\0");
    }

    // Written by one hive object and read by another, so the bytes must have gone through the file.
    void roundTrip()
    {
        QFETCH(QByteArray, name);
        QFETCH(RegType, type);
        QFETCH(QByteArray, data);

        RegistryHive writer(m_path);
        QCOMPARE(put(writer, RegRoot::LocalMachine, bookKey, name, type, data), RegResult::Success);

        RegistryHive reader(m_path);
        const Stored stored = get(reader, RegRoot::LocalMachine, bookKey, name);
        QCOMPARE(stored.result, RegResult::Success);
        QCOMPARE(stored.type, type);
        QCOMPARE(stored.data, data);
    }

    // The size argument works both ways: the caller passes in how much the buffer holds and gets
    // back how much the value needs. The value here is "hello" with its NUL, so 6 is expected each
    // time, whether there is no buffer, one too small or one with room to spare.
    void bufferSizes()
    {
        RegistryHive hive(m_path);
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "v", RegType::RegSz, raw("hello\0")),
                 RegResult::Success);
        RegKey key = platform::nullRegKey;
        QCOMPARE(hive.openKey(RegRoot::LocalMachine, bookKey, &key), RegResult::Success);

        quint32 size = 0;
        QCOMPARE(hive.queryValue(key, "v", nullptr, nullptr, &size), RegResult::Success);
        QCOMPARE(size, 6u);

        // Three bytes for a value of six: the call must answer MoreData, yet still report the type
        // and the full size, so that a caller can make a larger buffer and ask again.
        char small[3] = {'.', '.', '.'};
        size = sizeof small;
        RegType type = RegType::RegNone;
        QCOMPARE(hive.queryValue(key, "v", &type, small, &size), RegResult::MoreData);
        QCOMPARE(size, 6u);
        QCOMPARE(type, RegType::RegSz);

        char large[10] = {};
        size = sizeof large;
        QCOMPARE(hive.queryValue(key, "v", nullptr, large, &size), RegResult::Success);
        QCOMPARE(size, 6u);
        QCOMPARE(QByteArray(large, 6), raw("hello\0"));

        // With a buffer but no size there is no telling how much may be written, so the call must
        // be refused.
        QCOMPARE(hive.queryValue(key, "v", nullptr, large, nullptr), RegResult::Error);
        QCOMPARE(hive.closeKey(key), RegResult::Success);
    }

    void caseInsensitiveNames()
    {
        RegistryHive hive(m_path);
        QCOMPARE(put(hive, RegRoot::LocalMachine, "Software\\Tarquel\\Book", "SoundOn",
                     RegType::RegSz, raw("1\0")),
                 RegResult::Success);

        Stored stored = get(hive, RegRoot::LocalMachine, "SOFTWARE\\TARQUEL\\book", "SOUNDON");
        QCOMPARE(stored.result, RegResult::Success);
        QCOMPARE(stored.data, raw("1\0"));

        // Another spelling of the same names replaces the value instead of adding a second one.
        QCOMPARE(put(hive, RegRoot::LocalMachine, "software\\tarquel\\BOOK", "soundon",
                     RegType::RegSz, raw("0\0")),
                 RegResult::Success);
        stored = get(hive, RegRoot::LocalMachine, "Software\\Tarquel\\Book", "SoundOn");
        QCOMPARE(stored.data, raw("0\0"));
        const QString text = QString::fromUtf8(fileBytes(m_path));
        // Looks in the file itself, since get would find one value either way. A second spelling
        // stored beside the first would raise one of these counts to 2.
        QCOMPARE(text.count(QStringLiteral("\"soundon\""), Qt::CaseInsensitive), 1);
        QCOMPARE(text.count(QStringLiteral("\\book]"), Qt::CaseInsensitive), 1);

        // The two roots stay apart.
        QCOMPARE(get(hive, RegRoot::CurrentUser, "Software\\Tarquel\\Book", "SoundOn").result,
                 RegResult::NotFound);
    }

    void missingKeysAndValues()
    {
        RegistryHive hive(m_path);
        // An arbitrary number that shows whether a failed openKey touches the caller's handle: it
        // must still be there afterwards.
        RegKey key = 4711;
        QCOMPARE(hive.openKey(RegRoot::LocalMachine, bookKey, &key), RegResult::NotFound);
        QCOMPARE(key, RegKey(4711));
        QVERIFY2(!QFile::exists(m_path), "reading must not create the hive");

        QCOMPARE(put(hive, RegRoot::LocalMachine, "A\\B\\C", "v", RegType::RegSz, raw("1\0")),
                 RegResult::Success);
        // A missing value in an existing key and a missing key both give NotFound, so callers
        // cannot tell the two apart by the result.
        QCOMPARE(get(hive, RegRoot::LocalMachine, "A\\B\\C", "w").result, RegResult::NotFound);
        QCOMPARE(get(hive, RegRoot::LocalMachine, "A\\X", "v").result, RegResult::NotFound);

        // A created key brings its parents, as in Windows.
        key = platform::nullRegKey;
        QCOMPARE(hive.openKey(RegRoot::LocalMachine, "A\\B", &key), RegResult::Success);
        QVERIFY(key != platform::nullRegKey);
        QCOMPARE(hive.closeKey(key), RegResult::Success);
    }

    void handles()
    {
        RegistryHive hive(m_path);
        quint32 size = 0;
        const char one[] = "1";
        QCOMPARE(hive.queryValue(platform::nullRegKey, "v", nullptr, nullptr, &size),
                 RegResult::Error);
        QCOMPARE(hive.setValue(platform::nullRegKey, "v", RegType::RegSz, one, 2),
                 RegResult::Error);
        QCOMPARE(hive.closeKey(platform::nullRegKey), RegResult::Error);

        RegKey created = platform::nullRegKey;
        QCOMPARE(hive.createKey(RegRoot::LocalMachine, bookKey, &created), RegResult::Success);
        RegKey opened = platform::nullRegKey;
        QCOMPARE(hive.openKey(RegRoot::LocalMachine, bookKey, &opened), RegResult::Success);
        // Two open handles to one key are separate: each has its own right to write, and closing
        // one leaves the other usable, as the steps below rely on.
        QVERIFY(opened != created);

        // Opened for reading only, like RegOpenKeyExA with KEY_READ.
        QCOMPARE(hive.setValue(opened, "v", RegType::RegSz, one, 2), RegResult::AccessDenied);
        QCOMPARE(hive.setValue(created, "v", RegType::RegSz, one, 2), RegResult::Success);

        QCOMPARE(hive.closeKey(opened), RegResult::Success);
        // A closed handle is dead at once. Closing it again or reading through it is an error,
        // although the same key is still open through the other handle.
        QCOMPARE(hive.closeKey(opened), RegResult::Error);
        QCOMPARE(hive.queryValue(opened, "v", nullptr, nullptr, &size), RegResult::Error);
        QCOMPARE(hive.closeKey(created), RegResult::Success);
    }

    void fileIsReadableText()
    {
        RegistryHive hive(m_path);
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "soundOn", RegType::RegSz, raw("1\0")),
                 RegResult::Success);
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "count", RegType::RegDword, dword(42)),
                 RegResult::Success);
        QCOMPARE(put(hive, RegRoot::CurrentUser, "Software\\Tarquel", "title", RegType::RegSz,
                     raw("星河\0札記")),
                 RegResult::Success);

        const QByteArray bytes = fileBytes(m_path);
        // Values hold NULs, but the file writes their bytes as hex, so none may reach the file as
        // such and any text editor can show it.
        QVERIFY(!bytes.contains('\0'));
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder does its work when its result is turned into a QString, so hasError has
        // something to report only after this line.
        const QString text = utf8(bytes);
        QVERIFY(!utf8.hasError());
        const QStringList lines = text.split(u'\n');
        QVERIFY(lines.contains(
            QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarquel\\B19980712007]")));
        // The bytes after the type are the value; the part after the semicolon only shows it to a
        // human reader. A closing NUL is left out of that part, while one in the middle, as in the
        // title below, is shown as \0.
        QVERIFY(lines.contains(QStringLiteral("\"soundOn\" = REG_SZ 31 00 ; \"1\"")));
        QVERIFY(lines.contains(QStringLiteral("\"count\" = REG_DWORD 2a 00 00 00 ; 42")));
        QVERIFY(lines.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Tarquel]")));
        QVERIFY(lines.contains(QStringLiteral(
            "\"title\" = REG_SZ e6 98 9f e6 b2 b3 00 e6 9c ad e8 a8 98 ; \"星河\\0札記\"")));
    }

    // A file written by hand in the documented layout reads as the values it shows.
    void readsHandWrittenFile()
    {
        QDir().mkpath(QFileInfo(m_path).path());
        // Mixes what a hand-edited file may contain: both kinds of line end, a root and a type in
        // lower case, no blanks around the equals sign, an indented line, a type given as a
        // number, %22 for a quote inside a name, and a second semicolon in the remark.
        writeFile(m_path,
                  "# written by hand\r\n"
                  "[hkey_local_machine\\Software\\Tarquel\\B19980712007]\r\n"
                  "\"soundOn\"=REG_SZ 31 00\r\n"
                  "  \"say %22hi%22\" = 1 68 69 ; \"hi\" ; and more\n"
                  "\"flag\" = reg_dword 01 00 00 00\n"
                  "\"empty\" = REG_SZ\n");
        RegistryHive hive(m_path);
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "soundOn").data, raw("1\0"));
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "say \"hi\"").data, raw("hi"));
        const Stored flag = get(hive, RegRoot::LocalMachine, bookKey, "flag");
        QCOMPARE(flag.type, RegType::RegDword);
        QCOMPARE(flag.data, dword(1));
        const Stored empty = get(hive, RegRoot::LocalMachine, bookKey, "empty");
        QCOMPARE(empty.result, RegResult::Success);
        QCOMPARE(empty.data, QByteArray());
    }

    // Most rows break the layout. The last one is well formed and fails by size alone: 110000
    // padding lines of 10 bytes make 1,100,000 bytes, more than the 1,048,576 of 1 MB.
    void brokenHiveKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("binary junk") << raw("\x89PNG\r\n\x1a\n\0\0\0");
        QTest::newRow("value before any key") << raw("\"soundOn\" = REG_SZ 31 00\n");
        QTest::newRow("bad hex") << raw("[HKEY_LOCAL_MACHINE\\A]\n\"v\" = REG_SZ 3g\n");
        QTest::newRow("unknown root") << raw("[HKEY_CLASSES_ROOT\\A]\n");
        QTest::newRow("unclosed section") << raw("[HKEY_LOCAL_MACHINE\\A\n");
        QTest::newRow("no type") << raw("[HKEY_LOCAL_MACHINE\\A]\n\"v\" =\n");
        // What a write that failed on a full disk used to leave.
        QTest::newRow("empty file") << QByteArray();
        // Parsed whole at every call, a file this size would freeze each read and write.
        QTest::newRow("over 1 MB") << raw("[HKEY_LOCAL_MACHINE\\A]\n\"v\" = REG_SZ 31 00\n")
                + QByteArray("# padding\n").repeated(110000);
    }

    void brokenHiveKeptAside()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(m_path).path());
        writeFile(m_path, content);
        RegistryHive hive(m_path);

        // Has to be set up before the call that warns, and fails the test if the warning does not
        // come. Reading may only report the broken file and treat it as empty, which is why its
        // bytes are compared right afterwards.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"cannot be parsed.*reading it as empty"_s));
        QCOMPARE(get(hive, RegRoot::LocalMachine, "A", "v").result, RegResult::NotFound);
        QCOMPARE(fileBytes(m_path), content);

        // It is the first write that moves the broken file aside, under a name starting with
        // registry.hive.broken-, and begins a new hive in its place.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be parsed.*kept as"_s));
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "soundOn", RegType::RegSz, raw("1\0")),
                 RegResult::Success);
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "soundOn").data, raw("1\0"));

        // Broken a second time within the same second: the first copy kept aside must survive.
        writeFile(m_path, content + "again");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be parsed.*kept as"_s));
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "soundOn", RegType::RegSz, raw("0\0")),
                 RegResult::Success);

        const QDir dir = QFileInfo(m_path).dir();
        const QStringList aside
            = dir.entryList({QStringLiteral("registry.hive.broken-*")}, QDir::Files, QDir::Name);
        QCOMPARE(aside.size(), 2);
        // Compared by content rather than by name, so the test does not depend on how the second
        // copy's name is kept different from the first.
        QList<QByteArray> kept;
        for (const QString &name : aside)
            kept.append(fileBytes(dir.filePath(name)));
        QVERIFY(kept.contains(content));
        QVERIFY(kept.contains(content + "again"));
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "soundOn").data, raw("0\0"));
    }

    void hiveThatIsNoFileLeftAlone_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a folder") << false;
#ifdef Q_OS_UNIX
        QTest::newRow("a fifo") << true;
#endif
    }

    // Never opened, read or replaced: a fifo would block every call for good.
    void hiveThatIsNoFileLeftAlone()
    {
        QFETCH(bool, fifo);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
#ifdef Q_OS_UNIX
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0644), 0);
#endif
        if (!fifo)
            QVERIFY(QDir().mkpath(m_path));
        RegistryHive hive(m_path);
        // Both kinds must be turned down with an error, not treated like a broken file: nothing is
        // moved aside, and at the end the path must still hold something that is not a regular
        // file.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot read registry hive"_s));
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "soundOn", RegType::RegSz, raw("1\0")),
                 RegResult::Error);
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "soundOn").result, RegResult::Error);
        const QFileInfo info(m_path);
        QVERIFY(info.exists() && !info.isFile());
    }

    // A value that would take the file past what is read back is refused, not written and lost.
    void hiveNeverGrowsPastWhatIsRead()
    {
        RegistryHive hive(m_path);
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "soundOn", RegType::RegSz, raw("1\0")),
                 RegResult::Success);
        const QByteArray before = fileBytes(m_path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"would grow past"_s));
        // The limit counts the file's text, not the value's bytes. Written as two hex digits and a
        // blank, 409,600 bytes take about 1.2 million characters, which is past 1 MB although the
        // data alone is well below it.
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "blob", RegType::RegBinary,
                     QByteArray(400 * 1024, '\x01')),
                 RegResult::Error);
        QCOMPARE(fileBytes(m_path), before);
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "soundOn").data, raw("1\0"));
    }

    // Nothing is cached: an open key sees what another writer stored after it was opened.
    void otherWritersSeenAtOnce()
    {
        RegistryHive first(m_path);
        RegistryHive second(m_path);
        QCOMPARE(put(second, RegRoot::LocalMachine, bookKey, "v", RegType::RegSz, raw("1\0")),
                 RegResult::Success);
        RegKey key = platform::nullRegKey;
        QCOMPARE(first.openKey(RegRoot::LocalMachine, bookKey, &key), RegResult::Success);

        // The second value is longer than the first, 6 bytes after 2, so a size remembered from
        // the time the key was opened would show as well as old data.
        for (const QByteArray &data : {raw("2\0"), raw("three\0")}) {
            QCOMPARE(put(second, RegRoot::LocalMachine, bookKey, "v", RegType::RegSz, data),
                     RegResult::Success);
            char buffer[16] = {};
            // Set anew in each round, because queryValue replaces the capacity passed in with the
            // size of the value.
            quint32 size = sizeof buffer;
            QCOMPARE(first.queryValue(key, "v", nullptr, buffer, &size), RegResult::Success);
            QCOMPARE(QByteArray(buffer, size), data);
        }
        QCOMPARE(first.closeKey(key), RegResult::Success);
    }

    // Two other processes and this one write different values into one key at the same time.
    void concurrentWritersKeepAllValues()
    {
        const int count = 60;
        const QList<QByteArray> prefixes = {"a", "b"};
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const QByteArray &prefix : prefixes) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same program again; its first argument sends main into runWriter instead
            // of the tests.
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--hive-writer"), m_path, QString::fromLatin1(prefix),
                            QString::number(count)});
            QVERIFY(process->waitForStarted());
            writers.push_back(std::move(process));
        }
        // Both children are known to be running by now, so releasing them together, just before
        // this process starts writing too, makes the three overlap.
        for (const auto &process : writers)
            process->write("go\n"), process->waitForBytesWritten();

        QCOMPARE(writeValues(m_path, "c", count), RegResult::Success);
        RegistryHive hive(m_path);
        for (const auto &process : writers) {
            QVERIFY(process->waitForFinished(120000));
            // An exit code means something only if the process ended by itself, so a crash is
            // ruled out first.
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }

        for (const QByteArray &prefix : {QByteArray("a"), QByteArray("b"), QByteArray("c")}) {
            for (int i = 0; i < count; ++i) {
                const QByteArray name = prefix + QByteArray::number(i);
                const Stored stored = get(hive, RegRoot::LocalMachine, "SOFTWARE\\Race", name);
                QVERIFY2(stored.result == RegResult::Success, name.constData());
                QCOMPARE(stored.data, name + '\0');
            }
        }
    }

    // Another book stopped while it held the lock: a write gives up after a short wait, fails
    // and leaves the values as they were; reading is not held up at all.
    void stuckWriterDoesNotFreezeUs()
    {
#ifndef Q_OS_UNIX
        QSKIP("stopping the lock holder needs SIGSTOP");
#else
        RegistryHive hive(m_path);
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "soundOn", RegType::RegSz, raw("1\0")),
                 RegResult::Success);

        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--lock-holder"), m_path});
        QVERIFY(holder.waitForStarted());
        QByteArray said;
        // The output may arrive in pieces, so it is gathered until the whole line is there. The
        // loop also ends when the child does, which is what happens if it cannot get the lock.
        while (!said.contains("locked\n") && holder.state() == QProcess::Running) {
            holder.waitForReadyRead(5000);
            said += holder.readAllStandardOutput();
        }
        QVERIFY2(said.contains("locked\n"), "the child did not take the lock");
        const auto pid = pid_t(holder.processId());
        // Stopping, unlike killing, leaves the process alive with its lock still held, as a hung
        // program would.
        QCOMPARE(::kill(pid, SIGSTOP), 0);

        // A command that stores two values, as the movie's "hsmok.setReg" does: the first waits
        // for the lock and gives up, the second does not wait again.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot lock registry hive"_s));
        // Each call covers a single message, and both writes below are expected to warn.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot lock registry hive"_s));
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "showHelp", RegType::RegSz, raw("1\0")),
                 RegResult::Error);
        // restart gives the time so far and begins again from zero, so the second figure covers
        // the second write alone. That one must stay under a second, which it could not if it
        // waited for the lock afresh.
        const qint64 first = waited.restart();
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "soundOn", RegType::RegSz, raw("0\0")),
                 RegResult::Error);
        const qint64 second = waited.elapsed();
        // The wait is 2 s, far below the 10 s each write used to cost.
        QVERIFY2(first < 6000 && second < 1000,
                 qPrintable(QStringLiteral("waited %1 ms and %2 ms").arg(first).arg(second)));
        // Done while the holder is still stopped, so these two reads also show that reading does
        // not need the lock.
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "soundOn").data, raw("1\0"));
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "showHelp").result, RegResult::NotFound);

        // Once the holder is gone, so is its lock, and writing works again.
        ::kill(pid, SIGKILL);
        // Waits until the process is really gone, because the system frees its lock only then and
        // the next write might otherwise still find it taken.
        QVERIFY(holder.waitForFinished());
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "soundOn", RegType::RegSz, raw("0\0")),
                 RegResult::Success);
        QCOMPARE(get(hive, RegRoot::LocalMachine, bookKey, "soundOn").data, raw("0\0"));
#endif
    }

    // Only the hive's own temporary copies and removal locks, and only those older than a
    // minute: a younger one may belong to another book's write still going on.
    void leftoversRemovedAtStart()
    {
        const QDir dir = QFileInfo(m_path).dir();
        QVERIFY(dir.mkpath(QStringLiteral(".")));
        // Two names fit and are old, so they go. GhIjKl fits but is new. The rest are old yet must
        // stay: AbCdEfG has seven characters where a temporary copy has six, other.hive belongs to
        // a different hive, and a broken copy is kept for the user.
        const struct
        {
            const char *name;
            bool old;
            bool removed;
        } files[] = {
            {"registry.hive.AbCdEf", true, true},
            {"registry.hive.lock.rmlock", true, true},
            {"registry.hive.GhIjKl", false, false},
            {"registry.hive.broken-20260101-000000", true, false},
            {"registry.hive.AbCdEfG", true, false},
            {"other.hive.AbCdEf", true, false},
        };
        writeFile(m_path, "[HKEY_LOCAL_MACHINE\\A]\n\"v\" = REG_SZ 31 00\n");
        for (const auto &file : files) {
            const QString path = dir.filePath(QString::fromLatin1(file.name));
            writeFile(path, "[");
            if (file.old) {
                QFile f(path);
                // Opened for reading and writing because the time can be set only on an open file.
                // It is set after the content has been written, since writing would make the file
                // new again; 120 seconds puts it clearly past the one-minute limit.
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120),
                                      QFileDevice::FileModificationTime));
            }
        }

        RegistryHive hive(m_path);
        QCOMPARE(get(hive, RegRoot::LocalMachine, "A", "v").data, raw("1\0"));
        for (const auto &file : files)
            QVERIFY2(dir.exists(QString::fromLatin1(file.name)) != file.removed, file.name);
    }

    // The rows tell null from empty. A seed fills in only what the creating write did not set:
    // with soundOn written first, showHelp gets the seed 1, but with showHelp itself written as 0,
    // the 0 stays. A hive that was there before gets no seed, not even when it was broken and had
    // to be replaced.
    void seedsGoOnlyIntoTheHiveItCreates_data()
    {
        QTest::addColumn<QByteArray>("existing"); // null: there is no file yet
        QTest::addColumn<QByteArray>("firstWrite"); // null: the start creates the hive
        QTest::addColumn<QByteArray>("showHelp"); // null: not there
        const QByteArray other
            = raw("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"v\" = REG_SZ 31 00\n");
        QTest::newRow("first start") << QByteArray() << QByteArray() << raw("1\0");
        QTest::newRow("created by a write") << QByteArray() << raw("soundOn") << raw("1\0");
        QTest::newRow("created by the reader's own choice")
            << QByteArray() << raw("showHelp") << raw("0\0");
        QTest::newRow("hive of another book") << other << QByteArray() << QByteArray();
        QTest::newRow("hive of another book, written") << other << raw("soundOn") << QByteArray();
        QTest::newRow("broken hive") << raw("junk") << raw("soundOn") << QByteArray();
    }

    void seedsGoOnlyIntoTheHiveItCreates()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, firstWrite);
        QFETCH(QByteArray, showHelp);
        if (!existing.isNull()) {
            QDir().mkpath(QFileInfo(m_path).path());
            writeFile(m_path, existing);
        }
        // Expected for this row alone, as a message announced here that does not arrive fails the
        // test.
        if (existing == "junk")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be parsed.*kept as"_s));
        RegistryHive hive(m_path);
        // Must come before the first write or createIfMissing, since seeds count only at the
        // moment the file is created.
        hive.setSeeds({{RegRoot::LocalMachine, bookKey, "showHelp", RegType::RegSz, raw("1\0")}});
        if (firstWrite.isNull())
            QCOMPARE(hive.createIfMissing(), RegResult::Success);
        else
            QCOMPARE(
                put(hive, RegRoot::LocalMachine, bookKey, firstWrite, RegType::RegSz, raw("0\0")),
                RegResult::Success);
        if (firstWrite.isNull() && !existing.isNull())
            QCOMPARE(fileBytes(m_path), existing); // looked at, never rewritten

        const Stored stored = get(hive, RegRoot::LocalMachine, bookKey, "showHelp");
        QCOMPARE(stored.result == RegResult::Success, !showHelp.isNull());
        // A null array equals an empty one, so rows without the value pass here with the empty
        // data that get leaves; the line above is what tells missing from empty.
        QCOMPARE(stored.data, showHelp);

        // The next start finds the hive and leaves what the reader chose.
        QCOMPARE(put(hive, RegRoot::LocalMachine, bookKey, "showHelp", RegType::RegSz, raw("-2\0")),
                 RegResult::Success);
        RegistryHive nextStart(m_path);
        nextStart.setSeeds(
            {{RegRoot::LocalMachine, bookKey, "showHelp", RegType::RegSz, raw("1\0")}});
        QCOMPARE(nextStart.createIfMissing(), RegResult::Success);
        QCOMPARE(get(nextStart, RegRoot::LocalMachine, bookKey, "showHelp").data, raw("-2\0"));
    }

    void processRegistry()
    {
        const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/tarquel/registry.hive");
        // Guards the removals in this test: if the path did not lie in the test location, they
        // would delete the hive of whoever runs it.
        QVERIFY2(own.contains(QStringLiteral(".qttest")), qPrintable(own));
        QCOMPARE(RegistryHive::defaultPath(), own);
        QCOMPARE(RegistryHive().path(), own);
        // This file lies outside the temporary folder and may be left from an earlier run. With it
        // gone, finding it after the write proves that the write made it.
        QFile::remove(own);

        QCOMPARE(put(platform::registry(), RegRoot::LocalMachine, bookKey, "v", RegType::RegSz,
                     raw("own\0")),
                 RegResult::Success);
        QVERIFY(QFile::exists(own));

        platform::setRegistryHivePath(m_path);
        QCOMPARE(put(platform::registry(), RegRoot::LocalMachine, bookKey, "v", RegType::RegSz,
                     raw("file\0")),
                 RegResult::Success);
        RegistryHive other(m_dir->filePath(QStringLiteral("other.hive")));
        // Only the address is handed over, so the object must live until the registry is set back
        // below.
        platform::setRegistry(&other);
        QCOMPARE(put(platform::registry(), RegRoot::LocalMachine, bookKey, "v", RegType::RegSz,
                     raw("other\0")),
                 RegResult::Success);
        // Both settings belong to the whole process and would reach into later tests. Null brings
        // back the system registry, and the empty path its default file.
        platform::setRegistry(nullptr);
        platform::setRegistryHivePath({});

        // Opens each file anew. Since the three writes used the same key and name but different
        // data, each file holding its own text shows that no write went to the wrong place.
        RegistryHive ownHive(own);
        RegistryHive fileHive(m_path);
        QCOMPARE(get(ownHive, RegRoot::LocalMachine, bookKey, "v").data, raw("own\0"));
        QCOMPARE(get(fileHive, RegRoot::LocalMachine, bookKey, "v").data, raw("file\0"));
        QCOMPARE(get(other, RegRoot::LocalMachine, bookKey, "v").data, raw("other\0"));
        QCOMPARE(&platform::registry(), &platform::systemRegistry());
        QFile::remove(own);
    }

private:
    // Owns the folder, and deletes it with everything in it when the next init replaces it or the
    // test object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The helper roles are settled before Qt Test starts, which would not know these arguments.
    // The application object has to exist first, because the tests use its file path to start the
    // children.
    if (argc == 3 && qstrcmp(argv[1], "--lock-holder") == 0)
        return holdLock(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && qstrcmp(argv[1], "--hive-writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), argv[3], QByteArray(argv[4]).toInt());
    TestRegistryHive test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registryhive.moc"
