// SPDX-License-Identifier: MIT
// The maker's addresses: which texts make an address the book opens, and which one.
#include "book/makeraddress.h"

#include <QtTest>

// Runs three address builders over tables of text and compares each result as text, one row per
// input. Each _data method fills the table for the slot it is named after, and Qt Test calls that
// slot once for each row. The rows share no state, so they can be added or reordered freely. A
// refused input is expected as an empty string, which is what an empty QUrl turns into.
class TestMakerAddress : public QObject
{
    Q_OBJECT

private slots:
    void discussion_data();
    void discussion();
    void service_data();
    void service();
    void website_data();
    void website();
};

void TestMakerAddress::discussion_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("expected");
    QTest::newRow("site root") << "https://www.tarquel.example"
                               << "B1"
                               << "https://www.tarquel.example/discussion/allboard.asp?book=B1";
    // The path of the site is kept and its trailing slashes are folded into one, so /books//
    // becomes /books/discussion/ and no empty path segment is left.
    QTest::newRow("trailing slashes") << "http://www.tarquel.example/books//"
                                      << "B1"
                                      << "http://www.tarquel.example/books/discussion/"
                                         "allboard.asp?book=B1";
    // Left as they are, & and = would split this id into two query items, a and b. Encoded as %26
    // and %3D they stay part of the one book value.
    QTest::newRow("book id encoded") << "https://www.tarquel.example"
                                     << "a&b=c d"
                                     << "https://www.tarquel.example/discussion/"
                                        "allboard.asp?book=a%26b%3Dc%20d";
    QTest::newRow("no web site") << "file:///srv/board"
                                 << "B1"
                                 << "";
    QTest::newRow("no site at all") << ""
                                    << "B1"
                                    << "";
}

void TestMakerAddress::discussion()
{
    QFETCH(QString, site);
    QFETCH(QString, book);
    QFETCH(QString, expected);
    // FullyEncoded is needed for the encoded row, since the default form of toString shows %20 as
    // a space.
    QCOMPARE(book::discussionAddress(site, book).toString(QUrl::FullyEncoded), expected);
}

void TestMakerAddress::service_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "reader@tarquel.example"
                           << "mailto:reader@tarquel.example";
    QTest::newRow("spaces round it") << "  reader@tarquel.example\n"
                                     << "mailto:reader@tarquel.example";
    // A question mark would begin the header fields of a mailto address, so the whole text is
    // refused, not cut off at the mark.
    QTest::newRow("query") << "x@y.example?attach=/etc/passwd"
                           << "";
    // Only white space at the ends is trimmed. A line break inside the text makes it no address.
    QTest::newRow("header") << "a@b.example\nBcc: c@d.example"
                            << "";
    QTest::newRow("two recipients") << "a@b.example,c@d.example"
                                    << "";
    QTest::newRow("no domain") << "reader@"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMakerAddress::service()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(book::serviceAddress(address).toString(), expected);
}

void TestMakerAddress::website_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("https") << "https://www.tarquel.example/books"
                           << "https://www.tarquel.example/books";
    QTest::newRow("http, trimmed") << " http://www.tarquel.example "
                                   << "http://www.tarquel.example";
    // QUrl puts the scheme in lower case, so the scheme test must not depend on how it was typed.
    QTest::newRow("upper-case scheme") << "HTTPS://www.tarquel.example"
                                       << "https://www.tarquel.example";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("ftp") << "ftp://example.org"
                         << "";
    // The scheme alone is not enough: three slashes leave the host empty, and /books is only a
    // path.
    QTest::newRow("no host") << "http:///books"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMakerAddress::website()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(book::websiteAddress(address).toString(), expected);
}

QTEST_APPLESS_MAIN(TestMakerAddress)
#include "tst_makeraddress.moc"
