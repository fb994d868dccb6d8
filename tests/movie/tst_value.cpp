// SPDX-License-Identifier: MIT
// Movie values and paths: numbers written and read as the player does, loose equality, bad paths.
#include "movie/path.h"
#include "movie/value.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Lets a Value travel in a QVariant, which the test table of comparesLoosely_data needs for its
// columns. It must stand at global scope and before that first use.
Q_DECLARE_METATYPE(movie::Value)

using movie::Path;
using movie::Value;

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// Renaming one of a pair therefore breaks the link. The tests share no state.
class TestValue : public QObject
{
    Q_OBJECT
private slots:
    void formatsNumbersAsThePlayer_data();
    void formatsNumbersAsThePlayer();
    void convertsTextToNumbers_data();
    void convertsTextToNumbers();
    void readsBackWhatItWrites_data();
    void readsBackWhatItWrites();
    void comparesLoosely_data();
    void comparesLoosely();
    void undefinedCrossesAsEmptyText();
    void parsesVariablePaths_data();
    void parsesVariablePaths();
    void rejectsMalformedPaths();
};

// The rows pin down 15 significant digits with trailing zeros dropped. A whole number needing 16
// digits, such as 1e15, switches to an exponent, and small exponents are not padded: 1.5e-7, where
// C's printf would give 1.5e-07.
void TestValue::formatsNumbersAsThePlayer_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 12.0 << "12";
    QTest::newRow("half") << 233.5 << "233.5";
    // The sign of a negative zero must not reach the text.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -3.0 << "-3";
    QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("large") << 1e21 << "1e+21";
    QTest::newRow("small") << 1.5e-7 << "1.5e-7";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NaN";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    // The true value begins 1.7976931348623157, so rounding to 15 digits gives a text slightly
    // above the largest double. Reading it back is tested below.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.79769313486232e+308";
    QTest::newRow("large integer") << 1e15 << "1e+15";
}

void TestValue::formatsNumbersAsThePlayer()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(Value(number).toText(), text);
}

// The integer column has its own rules: NaN and both infinities become 0, while finite numbers
// outside the range of int stop at its nearest limit.
void TestValue::convertsTextToNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number"); // NaN where the text is no number
    QTest::addColumn<int>("integer");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("digits") << "12" << 12.0 << 12;
    QTest::newRow("spaces") << " 12 " << 12.0 << 12;
    QTest::newRow("fraction") << "12.75" << 12.75 << 12;
    // The fraction is cut off towards zero, so -2.5 gives -2 and not -3.
    QTest::newRow("negative fraction") << "-2.5" << -2.5 << -2;
    QTest::newRow("empty") << "" << nan << 0;
    QTest::newRow("trailing letters") << "12a" << nan << 0;
    QTest::newRow("letters") << "ab" << nan << 0;
    QTest::newRow("hex") << "0x1F" << 31.0 << 31;
    // C's strtod accepts this word, but here only the full spelling "Infinity" counts.
    QTest::newRow("word infinity") << "inf" << nan << 0;
    const double inf = std::numeric_limits<double>::infinity();
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("Infinity") << "Infinity" << inf << 0;
    QTest::newRow("-Infinity") << "-Infinity" << -inf << 0;
    QTest::newRow("beyond the largest") << "1e400" << inf << 0;
    QTest::newRow("beyond the largest, negative") << "-1e400" << -inf << 0;
    // Above both the largest double and its 15-digit text, so this one does overflow, unlike the
    // row for the largest as written.
    QTest::newRow("just beyond the largest") << "1.8e308" << inf << 0;
    // The exponent itself does not fit in 64 bits, so it cannot simply be parsed into an integer
    // first.
    QTest::newRow("huge exponent") << "1e99999999999999999999" << inf << 0;
    // Rounded up when written, this text lies just beyond the largest double, yet must give that
    // double and not infinity.
    QTest::newRow("the largest as written") << "1.79769313486232e+308" << largest << 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int, so negating it would
    // yield a wider type.
    QTest::newRow("the largest, negative")
        << "-1.79769313486232e308" << -largest << -2147483647 - 1;
    QTest::newRow("the largest, all digits without exponent")
        << QString::number(largest, 'f', 0) << largest << 2147483647;
    QTest::newRow("below the smallest") << "1e-400" << 0.0 << 0;
    QTest::newRow("exponent without digits") << "1e" << nan << 0;
    QTest::newRow("two points") << "1.2.3" << nan << 0;
    QTest::newRow("sign in the middle") << "1-2" << nan << 0;
    QTest::newRow("lone point") << "." << nan << 0;
    // Unicode classes these as digits, so a test such as QChar::isDigit would let them through;
    // they must give NaN.
    QTest::newRow("arabic digits") << QString::fromUtf8("\u0661\u0662") << nan << 0;
}

void TestValue::convertsTextToNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(int, integer);
    const Value v(text);
    // NaN is unequal even to itself, so it needs its own check.
    if (std::isnan(number))
        QVERIFY(std::isnan(v.toNumber()));
    else
        QCOMPARE(v.toNumber(), number);
    QCOMPARE(v.toInt(), integer);
}

void TestValue::readsBackWhatItWrites_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("exact"); // at most 15 significant digits
    const double largest = std::numeric_limits<double>::max();
    // Marked exact although it needs 17 digits, because reading brings the rounded-up text back to
    // this same double.
    QTest::newRow("largest") << largest << true;
    QTest::newRow("largest, negative") << -largest << true;
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min() << false;
    QTest::newRow("smallest") << std::numeric_limits<double>::denorm_min() << true;
    QTest::newRow("tenth") << 0.1 << true;
    QTest::newRow("third") << 1.0 / 3 << false;
    // The sum is 0.30000000000000004, which is written as 0.3 and reads back as a different
    // double. Its text still has to stay the same.
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << false;
    QTest::newRow("15 digits") << 123456789012345.0 << true;
    QTest::newRow("19 digits") << 1234567890123456789.0 << false;
    QTest::newRow("exponent") << 1e21 << true;
    QTest::newRow("small") << -1.5e-7 << true;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << true;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << true;
}

// Writes, reads and writes again. Rows that are not exact may come back as a neighbouring double,
// but the second text must equal the first, so repeated saving does not drift.
void TestValue::readsBackWhatItWrites()
{
    QFETCH(double, number);
    QFETCH(bool, exact);
    const QString text = Value::formatNumber(number);
    const double back = Value(text).toNumber();
    // Catches a finite number that turns into infinity on the way, which could happen to the
    // largest one.
    QCOMPARE(std::isfinite(back), std::isfinite(number));
    if (exact)
        QCOMPARE(back, number);
    QCOMPARE(Value::formatNumber(back), text);
}

// Two texts are compared as they stand, so "12" and "12.0" differ, while a text beside a number is
// compared by value and 12 equals "12.0".
void TestValue::comparesLoosely_data()
{
    QTest::addColumn<Value>("a");
    QTest::addColumn<Value>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("text and number") << Value("12") << Value(12) << true;
    QTest::newRow("number and text") << Value(12) << Value("12.0") << true;
    QTest::newRow("different numbers") << Value("12") << Value(13) << false;
    QTest::newRow("texts compare as texts") << Value("12") << Value("12.0") << false;
    // These stay unequal even though undefined crosses the bridge as empty text.
    QTest::newRow("undefined and empty") << Value() << Value("") << false;
    QTest::newRow("undefined and undefined") << Value() << Value() << true;
    QTest::newRow("bool and number") << Value(true) << Value(1) << true;
}

void TestValue::comparesLoosely()
{
    QFETCH(Value, a);
    QFETCH(Value, b);
    QFETCH(bool, equal);
    // Checked in both directions, since the result must not depend on which operand is on the
    // left.
    QCOMPARE(a.looseEquals(b), equal);
    QCOMPARE(b.looseEquals(a), equal);
}

// The same undefined value has two texts: empty for the bridge and the word "undefined" from
// toText. False keeps its word on the bridge.
void TestValue::undefinedCrossesAsEmptyText()
{
    QCOMPARE(Value().toBridgeText(), QString());
    QCOMPARE(Value().toText(), QStringLiteral("undefined"));
    QCOMPARE(Value(false).toBridgeText(), QStringLiteral("false"));
}

// The last part of a path is the member and the parts before it are objects. With no level named,
// the level is 0.
void TestValue::parsesVariablePaths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QString>("member");
    QTest::newRow("root variable") << "soundOn" << 0 << QStringList {} << "soundOn";
    QTest::newRow("slash and dot")
        << "/utility/jump_number.display" << 0
        << QStringList {QStringLiteral("utility"), QStringLiteral("jump_number")} << "display";
    QTest::newRow("colon") << "/bookmarkList/page:3" << 0
                           << QStringList {QStringLiteral("bookmarkList"), QStringLiteral("page")}
                           << "3";
    // Compare the row above: the 3 after the colon was the member there, but a dot follows it
    // here, so it becomes an object and content the member.
    QTest::newRow("colon then dot")
        << "/EBookNote/notes:3.content" << 0
        << QStringList {QStringLiteral("EBookNote"), QStringLiteral("notes"), QStringLiteral("3")}
        << "content";
    QTest::newRow("root counter") << "/bookmarkList.counter" << 0
                                  << QStringList {QStringLiteral("bookmarkList")} << "counter";
    // The number goes into the level and the prefix does not appear among the objects; _root
    // likewise leaves just level 0.
    QTest::newRow("level") << "_level20/clip.x" << 20 << QStringList {QStringLiteral("clip")}
                           << "x";
    QTest::newRow("_root") << "_root.soundOn" << 0 << QStringList {} << "soundOn";
}

void TestValue::parsesVariablePaths()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(QStringList, objects);
    QFETCH(QString, member);
    const auto path = Path::variable(text);
    // A failed check returns from the test, so the path is not dereferenced when parsing gave
    // nothing.
    QVERIFY(path);
    QCOMPARE(path->level, level);
    QCOMPARE(path->objects, objects);
    QCOMPARE(path->member, member);
}

void TestValue::rejectsMalformedPaths()
{
    QVERIFY(!Path::variable(QString()));
    QVERIFY(!Path::variable(QStringLiteral("/")));
    QVERIFY(!Path::variable(QStringLiteral("_levelX.a")));
    // The same "/" that fails as a variable, having no member to name, is a valid target: the
    // root, with no objects.
    const auto root = Path::target(QStringLiteral("/"));
    QVERIFY(root);
    QVERIFY(root->objects.isEmpty());
}

// Runs without an application object, as nothing here needs an event loop. A test that waits for
// events would need another main macro.
QTEST_APPLESS_MAIN(TestValue)
#include "tst_value.moc"
