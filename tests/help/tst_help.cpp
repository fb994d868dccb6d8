// SPDX-License-Identifier: MIT
// The help window and the guide: their layout, the showHelp box, links and the help pages.
#include "help/helpform.h"
#include "help/leftform.h"
#include "help/webbrowser.h"
#include "platform/registry.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

// Stands in for the desktop's browser and mail program.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order they came in. One catcher serves the whole run, so init() empties
    // this before each test and each data row.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot that takes one
    // QUrl.
    void open(const QUrl &url) { opened << url; }
};

QString showHelp()
{
    return shell::readRegString(platform::RegRoot::LocalMachine, shell::bookKeyPath(),
                                QStringLiteral("showHelp"));
}

// A failed QVERIFY marks the test as failed but returns only from this helper; the caller goes on.
// The bytes are flushed when the QFile goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every picture and link of a loaded page, read from its document.
struct PageRefs
{
    QStringList images, links, anchors;
    // Keyed by image name, so a picture used twice keeps the size of its last use.
    QHash<QString, QSize> sizes; // as the page gives them
};

// Walks the blocks of the document and the fragments in each. A picture inside a link is one
// fragment with both formats, which is why the two checks are separate and not an either-or.
PageRefs refsOf(const QTextDocument *document)
{
    PageRefs refs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                refs.images << image.name();
                refs.sizes.insert(image.name(),
                                  QSize(qRound(image.width()), qRound(image.height())));
            }
            if (format.isAnchor()) {
                // An anchor that is only a name, a place to jump to, has no href and must not
                // count as a link.
                if (!format.anchorHref().isEmpty())
                    refs.links << format.anchorHref();
                refs.anchors << format.anchorNames();
            }
        }
    }
    // A link whose text changes style midway is split into several fragments and would be listed
    // once for each.
    refs.images.removeDuplicates();
    refs.links.removeDuplicates();
    return refs;
}

} // namespace

// The pages and registry hives live in one temporary folder, and one catcher takes the addresses
// sent to the desktop. Qt Test runs init() before each row, and fills a test's table from the slot
// of the same name ending in _data.
class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void helpFormLayout();
    void leftFormLayout();
    void checkBoxWritesShowHelp_data();
    void checkBoxWritesShowHelp();
    void eachVisitStartsUnticked();
    void linksStayInsideOrGoToTheBrowser_data();
    void linksStayInsideOrGoToTheBrowser();
    void theBookPagesAreComplete_data();
    void theBookPagesAreComplete();

private:
    QTemporaryDir m_dir;
    UrlCatcher m_urls;
};

void TestHelp::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // The list also holds schemes that the browser is expected to refuse: were one passed on, it
    // would land in m_urls and fail the comparison instead of starting a program.
    for (const char *scheme : {"http", "https", "mailto", "ftp", "file", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");

    // The 2000 pixel margin puts "end" far below a browser 200 pixels high, so following "#end"
    // has to scroll.
    writeFile(m_dir.filePath(QStringLiteral("a.html")),
              "<html><body><p><a href=\"#end\">to the end</a></p>"
              "<p style=\"margin-top: 2000px\"><a name=\"end\">end</a></p></body></html>");
    writeFile(m_dir.filePath(QStringLiteral("b.html")), "<html><body><p>page b</p></body></html>");
}

void TestHelp::init()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    // The tag is null in a test without a table. With one, each row gets its own hive, for example
    // "checkBoxWritesShowHelp-ticked_and_unticked.hive", so no row reads what another stored.
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_');
    platform::setRegistryHivePath(m_dir.filePath(name + QStringLiteral(".hive")));
    m_urls.opened.clear();
}

void TestHelp::cleanupTestCase()
{
    // Must name the same schemes as initTestCase(), so that no handler is left pointing at m_urls.
    for (const char *scheme : {"http", "https", "mailto", "ftp", "file", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestHelp::helpFormLayout()
{
    QWidget owner;
    help::helpForm form(false, {}, &owner);
    QCOMPARE(form.windowTitle(), QStringLiteral("說明"));
    // At 15 twips to a pixel, 5490 / 15 = 366 and 6555 / 15 = 437.
    QCOMPARE(form.size(), QSize(366, 437)); // 5490 x 6555 twips
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(form.parentWidget(), &owner);
    QCOMPARE(form.Label1->text(), QStringLiteral("電子書功能內容"));
    QCOMPARE(form.Label1->geometry(), QRect(88, 8, 177, 25));
    QVERIFY(form.Label1->font().bold());
    QCOMPARE(form.Label1->font().pointSizeF(), 14.25);
    QCOMPARE(form.helpContent->geometry(), QRect(8, 32, 350, 393));
    QCOMPARE(
        form.helpContent->source(),
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Help.html")));
}

void TestHelp::leftFormLayout()
{
    QWidget owner;
    help::leftForm form(&shell::saveShowHelp, &owner);
    QCOMPARE(form.windowTitle(), QStringLiteral("基礎操作說明"));
    QCOMPARE(form.size(), QSize(500, 400)); // 7500 x 6000 twips
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(form.isHidden());
    QCOMPARE(form.font().pointSizeF(), 12.0);
    // Wider than the window: its right edge is cut off.
    QCOMPARE(form.WebBrowser1->geometry(), QRect(0, 0, 522, 378));
    // The browser ends at 378, and the box runs from 380 to 397, just inside the window's height
    // of 400.
    QCOMPARE(form.Check1->geometry(), QRect(0, 380, 265, 17));
    QCOMPARE(form.Check1->text(), QStringLiteral("以後不要再顯示這個說明"));
    QCOMPARE(form.Check1->font().pointSizeF(), 9.75);
    QVERIFY(!form.Check1->isChecked());
    QCOMPARE(form.WebBrowser1->source(),
             QUrl::fromLocalFile(QCoreApplication::applicationDirPath()
                                 + QStringLiteral("/introduction_open.html")));
}

void TestHelp::checkBoxWritesShowHelp_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("stored");
    QTest::newRow("not touched") << 0 << "1";
    QTest::newRow("ticked") << 1 << "-2";
    QTest::newRow("ticked and unticked") << 2 << "-1";
    QTest::newRow("ticked, unticked, ticked") << 3 << "-2";
}

void TestHelp::checkBoxWritesShowHelp()
{
    QFETCH(int, clicks);
    QFETCH(QString, stored);
    // A starting value that no click writes, so the row without clicks shows that merely opening
    // the form stores nothing.
    shell::saveShowHelp(QStringLiteral("1"));
    help::leftForm form(&shell::saveShowHelp);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Each click toggles the box and stores the new state, so only the last one counts: an odd
    // number leaves "-2", an even number above zero "-1".
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(form.Check1, Qt::LeftButton);
    QCOMPARE(form.Check1->isChecked(), clicks % 2 == 1);
    QCOMPARE(showHelp(), stored);
}

void TestHelp::eachVisitStartsUnticked()
{
    help::leftForm form(&shell::saveShowHelp);
    form.show();
    // One click stores "-2". If the reset on the next visit counted as a click, "-1" would replace
    // it.
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    form.hide();
    form.show();
    QVERIFY(!form.Check1->isChecked());
    // Resetting the box is not a click: the choice made stays stored.
    QCOMPARE(showHelp(), QStringLiteral("-2"));
}

void TestHelp::linksStayInsideOrGoToTheBrowser_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("source"); // relative to the test folder
    // A null string stands for a link that must not reach the desktop at all.
    QTest::addColumn<QString>("opened");
    QTest::newRow("anchor") << "#end"
                            << "a.html#end" << QString();
    QTest::newRow("local page") << "b.html"
                                << "b.html" << QString();
    // The address moves on even though the file is not there, and the browser shows a message of
    // its own in place of the page.
    QTest::newRow("missing page") << "nothere.html"
                                  << "nothere.html" << QString();
    QTest::newRow("https") << "https://example.org/board?book=1"
                           << "a.html"
                           << "https://example.org/board?book=1";
    QTest::newRow("http") << "http://example.org/"
                          << "a.html"
                          << "http://example.org/";
    QTest::newRow("mail") << "mailto:someone@example.org"
                          << "a.html" << QString();
    QTest::newRow("ftp") << "ftp://example.org/file"
                         << "a.html" << QString();
    QTest::newRow("script") << "javascript:alert(1)"
                            << "a.html" << QString();
}

void TestHelp::linksStayInsideOrGoToTheBrowser()
{
    QFETCH(QString, link);
    QFETCH(QString, source);
    QFETCH(QString, opened);
    help::WebBrowser browser;
    browser.resize(300, 200);
    browser.show();
    browser.Navigate(m_dir.filePath(QStringLiteral("a.html")));
    QCOMPARE(browser.verticalScrollBar()->value(), 0);

    browser.followLink(QUrl(link));

    // The slash at the end matters: without it, resolving "b.html" would replace the folder's own
    // name instead of adding to it.
    QCOMPARE(browser.source(), QUrl::fromLocalFile(m_dir.path() + u'/').resolved(QUrl(source)));
    QCOMPARE(m_urls.opened, opened.isNull() ? QList<QUrl>() : QList<QUrl> {QUrl(opened)});
    if (link == QLatin1String("#end"))
        QVERIFY(browser.verticalScrollBar()->value() > 0);
    if (source == QLatin1String("nothere.html"))
        QVERIFY(browser.toPlainText().contains(QStringLiteral("無法顯示這個網頁")));
    if (source == QLatin1String("b.html"))
        QCOMPARE(browser.toPlainText(), QStringLiteral("page b"));
}

void TestHelp::theBookPagesAreComplete_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("help") << "Help.html";
    QTest::newRow("guide") << "introduction_open.html";
}

void TestHelp::theBookPagesAreComplete()
{
    QFETCH(QString, page);
    const QString path = QStringLiteral(CONTENT_SHELL_DIR "/") + page;
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    help::WebBrowser browser;
    browser.Navigate(path);
    const PageRefs refs = refsOf(browser.document());
    // Without this, a page that loaded empty would pass, as the loops below would have nothing to
    // check.
    QVERIFY(!refs.images.isEmpty());
    const QUrl base = browser.source();
    for (const QString &image : refs.images) {
        const QUrl url = base.resolved(QUrl(image));
        QVERIFY2(url.isLocalFile(), qPrintable(image));
        // The toolbar's own button pictures are copied in beside the pages.
        QString file = url.toLocalFile();
        // Only the file name is kept, so "help/icons/x.svg" is looked up as "x.svg" in the
        // toolbar's folder.
        if (image.startsWith(QLatin1String("help/icons/")))
            file = QStringLiteral(TOOLBAR_ICONS_DIR "/") + QFileInfo(file).fileName();
        // Drawn as the page shows it: SVG pictures go through the image plugin.
        const QImage picture(file);
        QVERIFY2(!picture.isNull(), qPrintable(image));
        // The page has to state both width and height: a picture without them has no size here
        // that could match.
        const auto size = refs.sizes.value(image);
        QVERIFY2(size == picture.size(), qPrintable(image)); // shown at its own size, never blurred
    }
    for (const QString &link : refs.links) {
        const QUrl url = base.resolved(QUrl(link));
        // Web addresses are not fetched. Any other link must lead to a file on disk, so a mail
        // link would fail below.
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            continue;
        QVERIFY2(url.isLocalFile(), qPrintable(link));
        QVERIFY2(QFileInfo(url.toLocalFile()).isFile(), qPrintable(link));
        // Only jumps within this page are checked against its anchors; for a link into another
        // page, it is enough that the file exists.
        if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == base)
            QVERIFY2(refs.anchors.contains(url.fragment()), qPrintable(link));
    }
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
