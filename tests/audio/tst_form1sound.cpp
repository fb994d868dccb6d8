// SPDX-License-Identifier: MIT
// A chapter's sound asked for through the main window: played from disk, or fetched first.
#include "audio/sounddownload.h"
#include "bookconfig.h"
#include "bridge/moviecommanddispatcher.h"
#include "httpserver.h"
#include "platform/inet.h"
#include "shell/form1.h"
#include "toolbar/asxtoolbar.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using testing::HttpAnswer;
using testing::HttpServer;

namespace {

// The main window with its folder in a temporary place and its player seen
// from outside.
class SoundForm : public shell::Form1
{
public:
    QString folder;
    QStringList played;
    QString programFolder() override { return QDir::toNativeSeparators(folder); }
    void startPlayer(const QString &path) override { played << path; }
};

} // namespace

// "loadSound" as the book movie sends it, through the main window's
// dispatcher to the download and back to the player and the toolbar.
class TestForm1Sound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void aFileOnDiskPlaysAtOnce();
    void aMissingFileIsFetchedFromTheBaseInTheEnvironment();

private:
    QString finalOf(const QString &chapter) const
    {
        return QDir::toNativeSeparators(
            m_dir.filePath(QStringLiteral("Review/B19980712007_%1.hsm").arg(chapter)));
    }
    QTemporaryDir m_dir;
};

void TestForm1Sound::aFileOnDiskPlaysAtOnce()
{
    SoundForm form;
    form.folder = m_dir.path();
    QDir().mkpath(m_dir.filePath(QStringLiteral("Review")));
    QFile file(finalOf(u"4"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(form.asxToolbar1->isHidden());

    form.dispatcher()->FSCommand(QStringLiteral("loadSound"), QStringLiteral("4"));
    QCOMPARE(form.played, QStringList {finalOf(u"4"_s)});
    QVERIFY(!form.asxToolbar1->isHidden());
    QVERIFY(form.endDownload);
    QCOMPARE(form.chapterPath, finalOf(u"4"_s));
}

void TestForm1Sound::aMissingFileIsFetchedFromTheBaseInTheEnvironment()
{
    const QByteArray body(12345, 'x');
    HttpServer server([&](const QByteArray &, const QByteArray &) {
        HttpAnswer a;
        a.body = body;
        return a;
    });
    // Without the trailing "/" too.
    QString base = server.base() + QStringLiteral("mirror");
    qputenv("EBOOK_DOWNLOAD_BASE", base.toLatin1());
    QCOMPARE(audio::SoundDownload::downloadBase(), base + QLatin1Char('/'));

    SoundForm form;
    form.folder = m_dir.path();
    QCOMPARE(form.Inet1->objectName(), QStringLiteral("Inet1"));
    form.dispatcher()->FSCommand(QStringLiteral("loadSound"), QStringLiteral("6"));
    QTRY_COMPARE(form.played, QStringList {finalOf(u"6"_s)});
    QCOMPARE(server.requests,
             (QStringList {QStringLiteral("HEAD /mirror/B19980712007/Review/B19980712007_6.hsm"),
                           QStringLiteral("GET /mirror/B19980712007/Review/B19980712007_6.hsm")}));
    QFile file(finalOf(u"6"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
    QTRY_VERIFY(!form.asxToolbar1->isHidden());
    QVERIFY(!form.isDownloadOpen);
    QVERIFY(!form.downloadWindowOpen());
    qunsetenv("EBOOK_DOWNLOAD_BASE");
    QCOMPARE(audio::SoundDownload::downloadBase(),
             QStringLiteral("http://download.tarquel.example/ebook/"));
}

QTEST_MAIN(TestForm1Sound)
#include "tst_form1sound.moc"
