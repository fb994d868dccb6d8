// SPDX-License-Identifier: MIT
// Movie files: the built movies open, broken containers and out-of-bounds manifests are refused.
#include "book/bookmovie.h"
#include "movie/imagecache.h"
#include "movie/moviefile.h"
#include "movie/player.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QtEndian>
#include <QtTest>

using movie::MovieFile;

namespace {

// An unopenable file and an empty one both give an empty array, which is why initTestCase() checks
// the fixtures with isEmpty() before other tests build on them.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads big-endian, the byte order of the container, and does not check bounds: the four bytes
// from "at" on must lie inside the array. Layout reads at 8, 12 and 16, so it needs at least 20
// bytes.
quint32 get32(const QByteArray &b, qsizetype at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

quint16 get16(const QByteArray &b, qsizetype at)
{
    return qFromBigEndian<quint16>(b.constData() + at);
}

// The array is taken by value, so the write lands in a copy and the caller's bytes stay as they
// were. That lets many rows start from one intact movie and lets calls nest, as in
// put32(put16(...)). The four bytes from "at" on must already exist, since nothing is resized
// here.
QByteArray put32(QByteArray b, qsizetype at, quint32 v)
{
    qToBigEndian(v, b.data() + at);
    return b;
}

QByteArray put16(QByteArray b, qsizetype at, quint16 v)
{
    qToBigEndian(v, b.data() + at);
    return b;
}

// Where things lie in a container as rcc packs it (version 3: 22-byte nodes).
struct Layout
{
    // Expects the bytes of an intact container. The walk starts at node 1 because node 0 is the
    // root, and goes on while a whole node fits into the array: with the tree at 100 and 166 bytes
    // in all, nodes 1 (122 to 143) and 2 (144 to 165) are looked at and node 3 is not. A file or
    // folder left at 0 means none was found, as 0 can only be the root.
    explicit Layout(const QByteArray &b)
        : tree(get32(b, 8))
        , data(get32(b, 12))
        , names(get32(b, 16))
    {
        for (qsizetype n = 1; tree + (n + 1) * 22 <= b.size(); ++n) {
            // The 16-bit flags follow the 4-byte name offset of a node; bit 0x02 marks a
            // directory.
            const bool directory = get16(b, node(n) + 4) & 0x02;
            if (directory && !folder)
                folder = n;
            if (!directory && !file)
                file = n;
        }
    }
    qsizetype node(qsizetype n) const { return tree + n * 22; }

    qsizetype tree;
    qsizetype data;
    qsizetype names;
    qsizetype file = 0; // the first file node
    qsizetype folder = 0; // the first folder below the root
};

QByteArray handMade36Bytes()
{
    // A header with every offset inside the file, and a root that lists
    // children far beyond it.
    QByteArray b("qres", 4);
    // The root node starts at 24 and takes 22 bytes, so 46 is exactly its end. The added bytes are
    // zeroed, which leaves every field not set below at 0.
    b.resize(46, '\0');
    b = put32(b, 4, 3);
    b = put32(b, 8, 24);
    b = put32(b, 12, 24);
    b = put32(b, 16, 24);
    b = put16(b, 24 + 4, 0x02);
    // The root claims 0x7fffffff children starting at node 1. That node would begin at 24 + 22 =
    // 46, the end of the array, so even the first child lies outside while all three section
    // offsets are within bounds.
    b = put32(b, 24 + 6, 0x7fffffff);
    b = put32(b, 24 + 10, 1);
    return b;
}

// Reads every entry of an opened movie, as lookups and listings would.
void readEverything(const MovieFile &file)
{
    // The iterator needs a folder, not an asset, so the movie's root is found as the parent of its
    // manifest's path.
    const QString root = QFileInfo(file.assetPath(QStringLiteral("movie.json"))).path();
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // What is read is dropped, and an entry that cannot be opened is passed over: the point is
        // that listing and reading come to an end without a crash, not what they return.
        if (f.open(QIODevice::ReadOnly))
            f.readAll();
    }
}

} // namespace

// Qt Test calls initTestCase() once first, then each test slot once for every row its _data() slot
// adds. The tests share the fixture bytes read at the start and one temporary folder, and change
// only copies of those bytes.
class TestMovieFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theBuiltMoviesOpen_data();
    void theBuiltMoviesOpen();
    void brokenContainersCannotBePlayed_data();
    void brokenContainersCannotBePlayed();
    void noChangedByteCrashesTheLookup();
    void manifestsOutOfBoundsCannotBePlayed_data();
    void manifestsOutOfBoundsCannotBePlayed();
    void bytesAreWrittenWhereverTheyLie_data();
    void bytesAreWrittenWhereverTheyLie();
    void aFullDiskFailsTheWrite_data();
    void aFullDiskFailsTheWrite();
    void smallerCopiesStandInForThePicture_data();
    void smallerCopiesStandInForThePicture();

private:
    // Returns the path of a new file holding the bytes, or an empty string if it could not be
    // opened or was written short. Callers check for the empty string, so that a failed write is
    // not taken for a refused movie.
    QString write(const QByteArray &bytes);
    // Pictures are packed as PNG files under their names.
    QString pack(const QJsonObject &manifest,
                 const QList<std::pair<QString, QImage>> &pictures = {});

    QTemporaryDir m_dir;
    QByteArray m_stage;
    QByteArray m_book;
    // Counted up by both write() and pack(), so no file or folder name is used twice in m_dir,
    // whichever order the tests run in.
    int m_written = 0;
};

void TestMovieFile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Every refused file says why in the log; here that is thousands of lines.
    QLoggingCategory::setFilterRules(QStringLiteral("ebook.movie.warning=false"));
    // Registered before any test loads a movie into a player; this is the one runtime registration
    // this program makes itself.
    book::registerBookRuntime();
    m_stage = readFile(QStringLiteral(STAGE_MOVIE));
    m_book = readFile(QStringLiteral(BOOK_MOVIE));
    QVERIFY(!m_stage.isEmpty());
    QVERIFY(!m_book.isEmpty());
}

QString TestMovieFile::write(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("movie%1.hsm").arg(m_written++));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// Writes the manifest and pictures to a folder of their own, lists them in a .qrc file and has rcc
// turn that into a binary container beside the folder. An empty string means some step failed.
// Picture names go into the path and the XML as they are, so they must be plain file names without
// characters that XML reserves.
QString TestMovieFile::pack(const QJsonObject &manifest,
                            const QList<std::pair<QString, QImage>> &pictures)
{
    const QString dir = m_dir.filePath(QStringLiteral("packed%1").arg(m_written++));
    QDir().mkpath(dir);
    QFile json(dir + QStringLiteral("/movie.json"));
    QFile qrc(dir + QStringLiteral("/movie.qrc"));
    if (!json.open(QIODevice::WriteOnly) || !qrc.open(QIODevice::WriteOnly))
        return {};
    json.write(QJsonDocument(manifest).toJson());
    QByteArray files = "<file>movie.json</file>";
    for (const auto &[name, picture] : pictures) {
        if (!picture.save(dir + QLatin1Char('/') + name, "PNG"))
            return {};
        files += "<file>" + name.toUtf8() + "</file>";
    }
    qrc.write("<RCC><qresource prefix=\"/\">" + files + "</qresource></RCC>\n");
    // Both files are buffered, and rcc reads them from another process: without closing them first
    // it could find them empty or cut short.
    json.close();
    qrc.close();
    const QString out = dir + QStringLiteral(".hsm");
    QProcess rcc;
    rcc.start(QStringLiteral(RCC_EXECUTABLE),
              {QStringLiteral("--binary"), QStringLiteral("--no-compress"), QStringLiteral("-o"),
               out, qrc.fileName()});
    // A start that fails and a run beyond 60 seconds both make waitForFinished() return false; the
    // exit code then catches input that rcc itself rejects.
    if (!rcc.waitForFinished(60000) || rcc.exitCode() != 0)
        return {};
    return out;
}

void TestMovieFile::theBuiltMoviesOpen_data()
{
    // The columns are QString while the rows below stream plain literals; QTestData converts those
    // to QString, which QFETCH then needs to find the type it asks for.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::newRow("stage fixture") << STAGE_MOVIE << "stage-test";
    QTest::newRow("book fixture") << BOOK_MOVIE << "book";
    QTest::newRow("presenter fixture") << PRESENTER_MOVIE << "animation";
#ifdef THE_BOOK_MOVIE
    QTest::newRow("the book") << THE_BOOK_MOVIE << "book";
#endif
#ifdef THE_PRESENTER_MOVIE
    QTest::newRow("the presenter") << THE_PRESENTER_MOVIE << "animation";
#endif
}

void TestMovieFile::theBuiltMoviesOpen()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QString error;
    const auto file = MovieFile::open(path, &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->kind(), kind);
    movie::Player player;
    // Keeps whatever stores a loaded movie writes inside the temporary folder.
    player.setStoreDirectory(m_dir.filePath(QStringLiteral("stores")));
    // The stage-test movie is checked only up to its kind; the other kinds must also load at level
    // 0. A runtime for stage-test is something tst_player.cpp registers for itself.
    if (kind != QLatin1String("stage-test"))
        QVERIFY2(player.loadMovie(path, 0, &error), qPrintable(error));
}

void TestMovieFile::brokenContainersCannotBePlayed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray &s = m_stage;
    // Taken from the intact bytes, so the offsets used to place each change are right even where
    // the changed copy would give nonsense.
    const Layout at(s);
    const qsizetype size = s.size();
    // With no file node found, at.file would be 0 and the rows meant for a file would alter the
    // root instead.
    QVERIFY(at.file > 0);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut to 36 bytes") << s.left(36);
    QTest::newRow("36 bytes, tree far beyond") << put32(s.left(36), 8, 0x40000000);
    QTest::newRow("36 bytes, offsets inside, children outside") << handMade36Bytes();
    QTest::newRow("cut in half") << s.left(size / 2);
    QTest::newRow("last byte missing") << s.chopped(1);
    // s is a reference to the shared fixture, hence the copy before replace(). The new magic is as
    // long as the old one, so every offset still holds and the magic alone is wrong.
    QTest::newRow("no magic") << QByteArray(s).replace(0, 4, "qrez");
    QTest::newRow("version 0") << put32(s, 4, 0);
    QTest::newRow("version 4") << put32(s, 4, 4);
    // The nodes stay 22 bytes apart, but a version 1 reader steps 14: it would look for node 1 at
    // tree + 14, still inside the root's own 22 bytes.
    QTest::newRow("version 1 read as 14-byte nodes") << put32(s, 4, 1);
    QTest::newRow("unknown compression") << put32(s, 20, 0x10);
    QTest::newRow("tree at the end") << put32(s, 8, quint32(size));
    QTest::newRow("data far beyond") << put32(s, 12, 0xffffffff);
    QTest::newRow("names inside the header") << put32(s, 16, 4);
    // In a directory node the child count lies at + 6 and the index of the first child at + 10.
    // Index 1000 points to tree + 22000.
    QTest::newRow("root's children beyond the tree") << put32(s, at.node(0) + 10, 1000);
    QTest::newRow("root with four billion children") << put32(s, at.node(0) + 6, 0xffffffff);
    // Index 0 is the root itself, so a walk that follows children without a check would never end.
    QTest::newRow("root lists itself") << put32(s, at.node(0) + 10, 0);
    QTest::newRow("root is a file") << put16(s, at.node(0) + 4, 0);
    QTest::newRow("unknown kind of entry") << put16(s, at.node(at.file) + 4, 0x80);
    QTest::newRow("name beyond its section") << put32(s, at.node(at.file), 0xffffff00);
    // A node stores its name as an offset into the names section, so the section's start is added.
    // The name there begins with a 16-bit length, which the next row sets to 65535.
    const qsizetype name = at.names + get32(s, at.node(at.file));
    QTest::newRow("name longer than its section") << put16(s, name, 0xffff);
    // In a file node the field at + 10 is an offset into the data section, where a directory keeps
    // its first child.
    QTest::newRow("data beyond its section") << put32(s, at.node(at.file) + 10, 0x7fffffff);
    // Each data entry starts with a 32-bit length. The row below sets it so high that adding a
    // start of just 16 in 32 bits would wrap round to 0 and seem to fit.
    const qsizetype data = at.data + get32(s, at.node(at.file) + 10);
    QTest::newRow("data longer than its section") << put32(s, data, 0xfffffff0);
    // Flag 0x01 says the entry is compressed, and compressed data opens with a 4-byte uncompressed
    // size. A length of 2 leaves no room even for that.
    QTest::newRow("compressed data too short for its size")
        << put32(put16(s, at.node(at.file) + 4, 0x01), data, 2);

    const Layout book(m_book);
    QVERIFY(book.folder > 0);
    // The first folder is itself one of the root's children. Given the root's child index, it
    // lists itself again, a loop one level below the root. The book fixture is used because this
    // row needs a folder.
    QTest::newRow("a folder shares its parent's children")
        << put32(m_book, book.node(book.folder) + 10, get32(m_book, book.node(0) + 10));
}

void TestMovieFile::brokenContainersCannotBePlayed()
{
    QFETCH(QByteArray, bytes);
    const QString path = write(bytes);
    QVERIFY(!path.isEmpty());
    QString error;
    // Refusal is checked twice, by opening the container directly and by loading it into a player,
    // and the direct one must also give a reason.
    QVERIFY(!MovieFile::open(path, &error));
    QVERIFY(!error.isEmpty());
    movie::Player player;
    QVERIFY(!player.loadMovie(path, 0, &error));
    QVERIFY(!player.hasMovie());
    // Nothing broken was left registered: lookups in good movies still work.
    const auto good = MovieFile::open(QStringLiteral(STAGE_MOVIE), &error);
    QVERIFY2(good, qPrintable(error));
    QVERIFY(!good->readAsset(QStringLiteral("picture.png")).isEmpty());
}

void TestMovieFile::noChangedByteCrashesTheLookup()
{
    // Every byte of a real movie changed in turn: whatever opens must read
    // through; whatever does not must say why.
    const QString path = m_dir.filePath(QStringLiteral("flipped.hsm"));
    for (qsizetype i = 0; i < m_stage.size(); ++i) {
        // The masks invert all bits, the top bit and the lowest bit: 0x02 becomes 0xfd, 0x82 and
        // 0x03. None is zero, so each round really differs from the fixture, and by one byte only,
        // as the copy is made afresh inside the loop.
        for (char mask : {char(0xff), char(0x80), char(0x01)}) {
            QByteArray bytes = m_stage;
            bytes[i] = char(bytes[i] ^ mask);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            // Closed before open() so that the changed bytes are in the file and not in the buffer
            // of f.
            f.close();
            QString error;
            // The movie is local to the round and let go before the next round truncates the same
            // path. Opening is no failure in itself, as a changed byte may lie in stored content
            // and leave the structure intact.
            const auto file = MovieFile::open(path, &error);
            if (file)
                readEverything(*file);
            else
                QVERIFY2(!error.isEmpty(), qPrintable(QString::number(i)));
        }
    }
}

void TestMovieFile::manifestsOutOfBoundsCannotBePlayed_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("playable");
    const QJsonValue huge(1e300);
    // The control row: the same packing and loading with an ordinary value must work, otherwise
    // the refusals below would prove nothing about the values.
    QTest::newRow("as packed") << "book"
                               << "id" << QJsonValue("B19980712007") << true;
    QTest::newRow("stage width huge") << "stage"
                                      << "width" << huge << false;
    QTest::newRow("stage height zero") << "stage"
                                       << "height" << QJsonValue(0) << false;
    QTest::newRow("stage width negative") << "stage"
                                          << "width" << QJsonValue(-800) << false;
    QTest::newRow("stage width a text") << "stage"
                                        << "width" << QJsonValue("wide") << false;
    QTest::newRow("frame rate huge") << "stage"
                                     << "frameRate" << huge << false;
    QTest::newRow("frame rate zero") << "stage"
                                     << "frameRate" << QJsonValue(0) << false;
    QTest::newRow("page width huge") << "book"
                                     << "pageSize" << QJsonValue(QJsonArray {1e300, 535}) << false;
    // 2147483648 is one more than the largest 32-bit int, 2147483647, so this tests the very edge
    // where 1e300 is far past it.
    QTest::newRow("page height 2^31")
        << "book"
        << "pageSize" << QJsonValue(QJsonArray {377, 2147483648.0}) << false;
    QTest::newRow("page width zero") << "book"
                                     << "pageSize" << QJsonValue(QJsonArray {0, 535}) << false;
    QTest::newRow("page size texts")
        << "book"
        << "pageSize" << QJsonValue(QJsonArray {"377", "535"}) << false;
    QTest::newRow("cover height huge")
        << "book"
        << "coverSize" << QJsonValue(QJsonArray {396, 1e20}) << false;
    QTest::newRow("cover width negative")
        << "book"
        << "coverSize" << QJsonValue(QJsonArray {-396, 552}) << false;
    QTest::newRow("contents link huge")
        << "book"
        << "contents"
        << QJsonValue(QJsonArray {
               QJsonObject {{"page", 2}, {"title", "x"}, {"rect", QJsonArray {0, 0, 1e300, 10}}}})
        << false;
}

void TestMovieFile::manifestsOutOfBoundsCannotBePlayed()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, playable);
    QFile source(QStringLiteral(BOOK_MANIFEST));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QJsonObject manifest = QJsonDocument::fromJson(source.readAll()).object();
    QJsonObject part = manifest.value(section).toObject();
    // part is a copy of the section, so the change reaches the manifest only through the insert()
    // that follows. All else in the book's manifest stays as it was, which pins a refusal to this
    // one value.
    part.insert(key, value);
    manifest.insert(section, part);
    const QString path = pack(manifest);
    QVERIFY(!path.isEmpty());

    movie::Player player;
    player.setStoreDirectory(m_dir.filePath(QStringLiteral("stores")));
    QString error;
    QCOMPARE(player.loadMovie(path, 0, &error), playable);
    QCOMPARE(player.hasMovie(), playable);
    // The three checks go together: a playable movie leaves the error empty, a refused one must
    // fill it.
    QCOMPARE(error.isEmpty(), playable);
}

namespace {

// Bytes no two places of which look alike, so a copy from a wrong offset shows.
QByteArray patterned(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed;
    for (char &c : bytes) {
        // Unsigned arithmetic wraps at 2^32 by definition, so a seed gives the same bytes
        // everywhere. The top byte is taken because the low bits of such a sequence repeat after
        // short periods. Seed 7 gives x = 1025555898 first, and so the byte 61.
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return bytes;
}

enum class Source { Memory, Mapped, MappedThenReplaced };

} // namespace

void TestMovieFile::bytesAreWrittenWhereverTheyLie_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("memory") << int(Source::Memory) << QByteArray();
    QTest::newRow("mapped file") << int(Source::Mapped) << QByteArray();
    QTest::newRow("mapped file, after bytes already written")
        << int(Source::Mapped) << QByteArray("head");
    // Another file put at the mapped file's path is not the one mapped.
    QTest::newRow("mapped file replaced at its path")
        << int(Source::MappedThenReplaced) << QByteArray();
}

void TestMovieFile::bytesAreWrittenWhereverTheyLie()
{
    QFETCH(int, source);
    QFETCH(QByteArray, prefix);
    QTemporaryDir dir;
    const QByteArray content = patterned(300000, 7);
    // Mapped from a page boundary past the file's start, and read from an
    // odd place inside the mapping: both offsets count.
    const qint64 mapAt = 3 * 4096;
    const qint64 from = 1001;
    const qint64 size = 200000;
    const QByteArray expected = content.mid(mapAt + from, size);

    const QString sourcePath = dir.filePath(QStringLiteral("source"));
    QFile in(sourcePath);
    QVERIFY(in.open(QIODevice::ReadWrite));
    QCOMPARE(in.write(content), content.size());
    // The mapping shows the file, not the buffer of the QFile, so the content has to be flushed
    // first.
    QVERIFY(in.flush());
    const uchar *data = reinterpret_cast<const uchar *>(expected.constData());
    if (source != int(Source::Memory)) {
        const uchar *mapped = in.map(mapAt, content.size() - mapAt);
        QVERIFY(mapped);
        data = mapped + from;
    }
    if (source == int(Source::MappedThenReplaced)) {
        // The open file and its mapping outlive the removed name. The file put in its place has
        // the same size but another seed, so a writer that went back to the path would succeed and
        // still give the wrong bytes.
        QVERIFY(QFile::remove(sourcePath));
        QFile other(sourcePath);
        QVERIFY(other.open(QIODevice::WriteOnly));
        QCOMPARE(other.write(patterned(content.size(), 8)), content.size());
    }

    QFile out(dir.filePath(QStringLiteral("out")));
    // writeBytes() gets the bare descriptor and bypasses the QFile. With a buffer, the prefix
    // could reach the file after the bytes meant to follow it.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(out.write(prefix), prefix.size());
    QString error;
    QVERIFY(MovieFile::writeBytes(out.handle(), data, size, &error));
    QVERIFY(error.isEmpty());
    out.close();
    QCOMPARE(readFile(out.fileName()), prefix + expected);
}

void TestMovieFile::aFullDiskFailsTheWrite_data()
{
    QTest::addColumn<bool>("mapped");
    QTest::newRow("memory") << false;
    QTest::newRow("mapped file") << true;
}

void TestMovieFile::aFullDiskFailsTheWrite()
{
    QFETCH(bool, mapped);
    // On Linux every write to /dev/full fails for lack of space. Unbuffered, so that nothing
    // stands between the device and the descriptor; where the device cannot be opened the test is
    // skipped.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full here");
    QTemporaryDir dir;
    const QByteArray content = patterned(100000, 9);
    QFile in(dir.filePath(QStringLiteral("source")));
    QVERIFY(in.open(QIODevice::ReadWrite));
    QCOMPARE(in.write(content), content.size());
    QVERIFY(in.flush());
    const uchar *data
        = mapped ? in.map(0, content.size()) : reinterpret_cast<const uchar *>(content.constData());
    QVERIFY(data);
    QString error;
    QVERIFY(!MovieFile::writeBytes(full.handle(), data, content.size(), &error));
    QVERIFY(!error.isEmpty());
}

void TestMovieFile::smallerCopiesStandInForThePicture_data()
{
    // The picture is 80 x 60 and red; its copies are green (20 x 15) and blue (40 x 30).
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<QColor>("from");
    QTest::newRow("below the smallest copy") << QSize(10, 8) << QColor(Qt::green);
    QTest::newRow("exactly the smallest copy") << QSize(20, 15) << QColor(Qt::green);
    QTest::newRow("one pixel wider than it") << QSize(21, 15) << QColor(Qt::blue);
    QTest::newRow("one pixel taller than it") << QSize(20, 16) << QColor(Qt::blue);
    QTest::newRow("beyond every copy") << QSize(41, 30) << QColor(Qt::red);
    QTest::newRow("larger than the picture") << QSize(160, 120) << QColor(Qt::red);
    QTest::newRow("no size asked") << QSize() << QColor(Qt::red);
}

void TestMovieFile::smallerCopiesStandInForThePicture()
{
    QFETCH(QSize, drawn);
    QFETCH(QColor, from);
    auto filled = [](QSize size, Qt::GlobalColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    auto copy = [](const char *file, int width, int height) {
        return QJsonObject {{QStringLiteral("file"), QString::fromLatin1(file)},
                            {QStringLiteral("width"), width},
                            {QStringLiteral("height"), height}};
    };
    // Listed largest first, with a copy the movie lacks and one of no size in between:
    // neither is ever drawn from.
    const QJsonObject manifest {
        {QStringLiteral("kind"), QStringLiteral("stage-test")},
        {QStringLiteral("smallerCopies"),
         QJsonObject {{QStringLiteral("picture.png"),
                       QJsonArray {copy("blue.png", 40, 30), copy("missing.png", 10, 8),
                                   copy("green.png", 0, 0), copy("green.png", 20, 15)}}}}};
    const QString path = pack(manifest,
                              {{QStringLiteral("picture.png"), filled({80, 60}, Qt::red)},
                               {QStringLiteral("green.png"), filled({20, 15}, Qt::green)},
                               {QStringLiteral("blue.png"), filled({40, 30}, Qt::blue)}});
    QVERIFY(!path.isEmpty());
    const auto file = MovieFile::open(path);
    QVERIFY(file);
    // Each file has one plain colour, so the colour of the result tells which file it was read
    // from. The expected size is the smaller of the two on each side: 160 x 120 asked for gives 80
    // x 60.
    const QImage image = file->image(QStringLiteral("picture.png"), drawn);
    // Never drawn above its own size.
    QCOMPARE(image.size(), drawn.isValid() ? drawn.boundedTo(QSize(80, 60)) : QSize(80, 60));
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), from);
    // Decoded ahead, the same copy is decoded once and then taken.
    if (drawn.isValid()) {
        // The image() call above has already used the cache; without emptying it, decodeAhead()
        // could find the copy there and have nothing to do.
        file->imageCache().clear();
        file->decodeAhead(QStringLiteral("picture.png"), drawn);
        QCOMPARE(file->image(QStringLiteral("picture.png"), drawn).pixelColor(0, 0), from);
        QCOMPARE(file->imageCache().decodedAhead(), 1);
        // Kept by its name, whichever copy it was read from.
        file->keepOnly({{QStringLiteral("picture.png"), drawn}}, 0);
        QCOMPARE(file->imageCache().count(), 1);
    }
}

QTEST_MAIN(TestMovieFile)
#include "tst_moviefile.moc"
