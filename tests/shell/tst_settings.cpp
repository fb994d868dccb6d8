// SPDX-License-Identifier: MIT
// The book's settings in the registry: the key, reading and writing REG_SZ values, showHelp.
#include "platform/registryhive.h"
#include "shell/settings.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace Qt::Literals::StringLiterals;

using platform::RegKey;
using platform::RegResult;
using platform::RegRoot;
using platform::RegType;

namespace {

// Taking the array by reference keeps its length, so NULs inside the text survive, and N - 1 drops
// only the NUL that ends every literal. raw("1\0") has N = 3 and gives the two bytes '1' and NUL;
// building a QByteArray from the bare pointer would stop after '1'.
template<qsizetype N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// Written out here and not taken from shell::bookKeyPath(), so a change to that path makes the
// tests miss their values.
const QByteArray bookKey = "SOFTWARE\\Tarquel\\B19980712007";

// A registry that passes every call on to a hive, fails the ones a test asks it to, and counts
// the keys left open.
class FaultyRegistry : public platform::Registry
{
public:
    explicit FaultyRegistry(platform::Registry &inner)
        : m_inner(inner)
    { }

    bool failCreate = false;
    bool failSet = false;
    bool failClose = false;
    // Fails only queries that bring a buffer; a query for the size alone still passes.
    bool failDataQuery = false;
    // Goes up with each successful open or create and down with each successful close, so 0 after
    // a call means that it closed what it opened.
    int openKeys = 0;

    RegResult openKey(RegRoot root, const QByteArray &subKey, RegKey *key) override
    {
        return counted(m_inner.openKey(root, subKey, key));
    }

    // A refused create never reaches the hive, so nothing is made there and no key is counted.
    RegResult createKey(RegRoot root, const QByteArray &subKey, RegKey *key) override
    {
        return failCreate ? RegResult::AccessDenied : counted(m_inner.createKey(root, subKey, key));
    }

    RegResult queryValue(RegKey key, const QByteArray &valueName, RegType *type, char *data,
                         quint32 *size) override
    {
        if (data && failDataQuery)
            return RegResult::Error;
        return m_inner.queryValue(key, valueName, type, data, size);
    }

    RegResult setValue(RegKey key, const QByteArray &valueName, RegType type, const char *data,
                       quint32 size) override
    {
        return failSet ? RegResult::AccessDenied
                       : m_inner.setValue(key, valueName, type, data, size);
    }

    // The key is closed in the hive and counted off before the failure is reported. A failing
    // close thus still brings openKeys back to 0, and only the result seen by the caller differs.
    RegResult closeKey(RegKey key) override
    {
        const RegResult closed = m_inner.closeKey(key);
        if (closed == RegResult::Success)
            --openKeys;
        return failClose ? RegResult::Error : closed;
    }

private:
    RegResult counted(RegResult result)
    {
        if (result == RegResult::Success)
            ++openKeys;
        return result;
    }

    // Not owned: the wrapped registry must outlive this one.
    platform::Registry &m_inner;
};

} // namespace

// Makes RegType known to Qt's meta-type system, through which test tables hold their columns.
Q_DECLARE_METATYPE(platform::RegType)

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Gives every row a new folder and hive. m_hive and the shell's own registry work on the same
    // path, so what a test puts in through one is found through the other.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("registry.hive"));
        m_hive = std::make_unique<platform::RegistryHive>(m_path);
        platform::setRegistryHivePath(m_path);
    }

    // Tests install registries that are their own local variables, gone by the time this runs. The
    // pointer must be dropped here, also after a test that stopped early at a failed check.
    void cleanup()
    {
        platform::setRegistry(nullptr);
        platform::setRegistryHivePath({});
    }

    void bookKeyPath()
    {
        QCOMPARE(shell::bookKeyPath(), QStringLiteral("SOFTWARE\\Tarquel\\B19980712007"));
    }

    // Only REG_SZ counts as text; other types read as "none", just like a missing value. Text ends
    // at the first NUL, so the six bytes of "ab\0cd\0" read as "ab", and text of no length reads
    // as "none" as well.
    void readRegString_data()
    {
        QTest::addColumn<RegType>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        QTest::newRow("one") << RegType::RegSz << raw("1\0") << "1";
        QTest::newRow("REG_DWORD") << RegType::RegDword << raw("\x01\0\0\0") << "none";
        QTest::newRow("REG_EXPAND_SZ") << RegType::RegExpandSz << raw("1\0") << "none";
        QTest::newRow("REG_BINARY") << RegType::RegBinary << raw("1\0") << "none";
        QTest::newRow("empty string") << RegType::RegSz << raw("\0") << "none";
        QTest::newRow("no bytes at all") << RegType::RegSz << QByteArray() << "none";
        // Three bytes without a NUL: a reader that always cut the last byte as the terminator
        // would give "ab".
        QTest::newRow("no terminator reads in full") << RegType::RegSz << raw("abc") << "abc";
        QTest::newRow("embedded NUL cuts") << RegType::RegSz << raw("ab\0cd\0") << "ab";
        QTest::newRow("NUL first") << RegType::RegSz << raw("\0abc\0") << "none";
        QTest::newRow("stored none") << RegType::RegSz << raw("none\0") << "none";
        QTest::newRow("spaces kept") << RegType::RegSz << raw(" 1 \0") << " 1 ";
        // Four characters of three UTF-8 bytes each, then the NUL: 13 bytes that must be decoded
        // as UTF-8.
        QTest::newRow("Chinese text") << RegType::RegSz << raw("星河札記\0") << "星河札記";
    }

    void readRegString()
    {
        QFETCH(RegType, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);

        // Stored under another mix of capitals than it is read with, since value names match
        // without regard to case.
        store("sOUNDoN", type, bytes);
        // Has no fault switched on; it is there for its count. store() has already closed its own
        // key and goes to m_hive directly, so it does not disturb the number.
        FaultyRegistry counting(*m_hive);
        platform::setRegistry(&counting);
        QCOMPARE(shell::readRegString(RegRoot::LocalMachine, shell::bookKeyPath(), u"soundOn"_s),
                 expected);
        QCOMPARE(counting.openKeys, 0);
    }

    // Misses in three ways: no such value in a key that exists, no such key, and the right key
    // under the wrong root. The value "other" is really stored, so the last read can fail only
    // through its root.
    void readMissing()
    {
        store("other", RegType::RegSz, raw("1\0"));
        QCOMPARE(shell::readRegString(RegRoot::LocalMachine, shell::bookKeyPath(), u"soundOn"_s),
                 u"none"_s);
        QCOMPARE(shell::readRegString(RegRoot::LocalMachine, u"SOFTWARE\\Tarquel\\B00000000000"_s,
                                      u"other"_s),
                 u"none"_s);
        QCOMPARE(shell::readRegString(RegRoot::CurrentUser, shell::bookKeyPath(), u"other"_s),
                 u"none"_s);

        // Reading opens only: the missing key is not created by it.
        RegKey key = platform::nullRegKey;
        QCOMPARE(m_hive->openKey(RegRoot::LocalMachine, "SOFTWARE\\Tarquel\\B00000000000", &key),
                 RegResult::NotFound);
    }

    // A read asks twice, first for the size and then for the bytes. The read with no faults shows
    // that the value is there; then only the second question fails, which must give "none" and
    // still close the key.
    void failedSecondQueryReadsNone()
    {
        store("soundOn", RegType::RegSz, raw("1\0"));
        FaultyRegistry faulty(*m_hive);
        platform::setRegistry(&faulty);
        QCOMPARE(shell::readRegString(RegRoot::LocalMachine, shell::bookKeyPath(), u"soundOn"_s),
                 u"1"_s);
        faulty.failDataQuery = true;
        QCOMPARE(shell::readRegString(RegRoot::LocalMachine, shell::bookKeyPath(), u"soundOn"_s),
                 u"none"_s);
        QCOMPARE(faulty.openKeys, 0);
    }

    void writeRegString_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("readBack");

        QTest::newRow("one") << "1" << raw("1\0") << "1";
        // Empty text is stored as a lone NUL and not left out, yet it reads back as "none".
        QTest::newRow("empty") << "" << raw("\0") << "none";
        QTest::newRow("none") << "none" << raw("none\0") << "none";
        QTest::newRow("Chinese text") << "星河" << raw("星河\0") << "星河";
    }

    void writeRegString()
    {
        QFETCH(QString, data);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, readBack);

        // A value of another type under the same name is replaced.
        store("soundOn", RegType::RegDword, raw("\x01\0\0\0"));
        QCOMPARE(
            shell::writeRegString(RegRoot::LocalMachine, shell::bookKeyPath(), u"soundOn"_s, data),
            u"Success"_s);

        // Starts as a type that is not expected, so RegSz below can only have come from the query.
        RegType type = RegType::RegNone;
        QCOMPARE(query("soundOn", &type), bytes);
        QCOMPARE(type, RegType::RegSz);
        QCOMPARE(shell::readRegString(RegRoot::LocalMachine, shell::bookKeyPath(), u"soundOn"_s),
                 readBack);
    }

    // Creates a path of several new levels in one call, then finds key and value again in other
    // capitals.
    void writeCreatesKey()
    {
        QCOMPARE(
            shell::writeRegString(RegRoot::CurrentUser, u"Software\\New\\Deep"_s, u"v"_s, u"x"_s),
            u"Success"_s);
        QCOMPARE(shell::readRegString(RegRoot::CurrentUser, u"software\\new\\deep"_s, u"V"_s),
                 u"x"_s);
    }

    // The result follows the create and the close, not the store: a refused store still answers
    // "Success" with nothing written, while a failed close answers "none" although the value is
    // already in.
    void writeResult_data()
    {
        QTest::addColumn<bool>("failCreate");
        QTest::addColumn<bool>("failSet");
        QTest::addColumn<bool>("failClose");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("stored");

        QTest::newRow("all well") << false << false << false << "Success" << true;
        QTest::newRow("create fails") << true << false << false << "none" << false;
        QTest::newRow("store into opened key fails")
            << false << true << false << "Success" << false;
        QTest::newRow("close fails") << false << false << true << "none" << true;
    }

    void writeResult()
    {
        QFETCH(bool, failCreate);
        QFETCH(bool, failSet);
        QFETCH(bool, failClose);
        QFETCH(QString, result);
        QFETCH(bool, stored);

        FaultyRegistry faulty(*m_hive);
        faulty.failCreate = failCreate;
        faulty.failSet = failSet;
        faulty.failClose = failClose;
        platform::setRegistry(&faulty);
        QCOMPARE(shell::writeRegString(RegRoot::LocalMachine, shell::bookKeyPath(), u"soundOn"_s,
                                       u"1"_s),
                 result);
        QCOMPARE(faulty.openKeys, 0);
        // Looks through m_hive, past the faulty registry, so the switched-on faults cannot colour
        // what is found.
        QCOMPARE(query("soundOn"), stored ? raw("1\0") : QByteArray());
        // The folder is new for this row and only writing makes the hive file; query() has just
        // looked for the key, and that must not create it either.
        if (failCreate)
            QVERIFY2(!QFile::exists(m_path), "a failed create must leave the registry as it was");
    }

    void saveShowHelp()
    {
        shell::saveShowHelp(u"1"_s);
        QCOMPARE(query("showHelp"), raw("1\0"));
        shell::saveShowHelp(u"0"_s);
        QCOMPARE(shell::readRegString(RegRoot::LocalMachine, shell::bookKeyPath(), u"showHelp"_s),
                 u"0"_s);
    }

private:
    // Writes straight into the hive, past the shell's functions and any installed registry, so a
    // test can plant types and bytes that writeRegString() would not produce.
    void store(const QByteArray &name, RegType type, const QByteArray &bytes)
    {
        RegKey key = platform::nullRegKey;
        QCOMPARE(m_hive->createKey(RegRoot::LocalMachine, bookKey, &key), RegResult::Success);
        QCOMPARE(m_hive->setValue(key, name, type, bytes.constData(), quint32(bytes.size())),
                 RegResult::Success);
        QCOMPARE(m_hive->closeKey(key), RegResult::Success);
    }

    // The raw bytes of a value of the book key; empty when it is missing.
    QByteArray query(const QByteArray &name, RegType *type = nullptr)
    {
        RegKey key = platform::nullRegKey;
        if (m_hive->openKey(RegRoot::LocalMachine, bookKey, &key) != RegResult::Success)
            return {};
        // The size goes in as the room available and comes back as the length of the value; 64
        // bytes are ample for the values checked here.
        QByteArray data(64, '\0');
        quint32 size = quint32(data.size());
        const RegResult result = m_hive->queryValue(key, name, type, data.data(), &size);
        // Closed before the result is looked at, so a failed query leaves no key open.
        m_hive->closeKey(key);
        return result == RegResult::Success ? data.left(size) : QByteArray();
    }

    // Declared before m_hive, so at the end the hive is destroyed first and the folder under it
    // after.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<platform::RegistryHive> m_hive;
};

QTEST_GUILESS_MAIN(TestSettings)

#include "tst_settings.moc"
