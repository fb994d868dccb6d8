// SPDX-License-Identifier: MIT
// Movie values and slash paths from any text. A number that crosses the
// bridge as text comes back as the same number; conversions stay in range;
// loose comparison is symmetric; a path parses into clean parts and
// resolves in the book without harm.
//
// Input: text, taken as a value, as a variable path and as a target path;
// its first eight bytes are also taken as a double.

#include "common/fuzzsupport.h"
#include "common/moviesupport.h"
#include "movie/path.h"
#include "movie/player.h"
#include "movie/value.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

movie::Player *g_book = nullptr;

QString show(double n)
{
    return QString::number(n, 'g', 17);
}

// A number written as text reads back as itself, to the fifteen digits the
// player writes; NaN and the infinities read back as themselves.
void checkNumber(double n)
{
    const QString text = movie::Value::formatNumber(n);
    const double back = movie::Value(text).toNumber();
    const bool same = std::isnan(n)
        ? std::isnan(back)
        : (std::isinf(n) ? back == n
                         : std::isfinite(back) && std::fabs(back - n) <= 1e-14 * std::fabs(n));
    fuzzing::require(same, "a number does not survive the bridge",
                     show(n) + QStringLiteral(" -> ") + text + QStringLiteral(" -> ") + show(back));
}

void checkValue(const movie::Value &v)
{
    const double n = v.toNumber();
    const int i = v.toInt();
    if (std::isfinite(n) && std::fabs(n) < 2147483647.0)
        fuzzing::require(i == int(std::trunc(n)), "toInt is not the truncated number");
    else if (!std::isfinite(n))
        fuzzing::require(i == 0, "toInt of no finite number is not 0");
    v.toBool();
    const QString bridge = v.toBridgeText();
    fuzzing::require(v.isUndefined() ? bridge.isEmpty() : bridge == v.toText(),
                     "bridge text differs from the text");
    checkNumber(n);
}

void checkPath(const std::optional<movie::Path> &path, bool variable)
{
    if (!path)
        return;
    fuzzing::require(path->level >= 0, "a negative level");
    fuzzing::require(!variable || !path->member.isEmpty(), "a variable path without a member");
    for (const QString &part : path->objects)
        fuzzing::require(!part.isEmpty() && !part.contains(u'/') && !part.contains(u'.')
                             && !part.contains(u':'),
                         "a path part holds a separator or nothing", part);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::startApplication(argc, argv, fuzzing::AppKind::Gui);
    static const auto player = fuzzing::makePlayer();
    QString error;
    if (!player->loadMovie(QStringLiteral(FUZZ_BOOK_MOVIE), 0, &error))
        fuzzing::broken("the test book does not load", error);
    player->step(2);
    g_book = player.get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size >= sizeof(double)) {
        double n = 0;
        std::memcpy(&n, data, sizeof n);
        checkNumber(n);
        checkValue(movie::Value(n));
    }

    const movie::Value value(text);
    checkValue(value);
    const movie::Value other(text.left(text.size() / 2));
    fuzzing::require(value.looseEquals(other) == other.looseEquals(value),
                     "loose comparison is not symmetric");
    fuzzing::require(value.looseEquals(movie::Value(value.toNumber()))
                         == movie::Value(value.toNumber()).looseEquals(value),
                     "loose comparison with a number is not symmetric");

    checkPath(movie::Path::variable(text), true);
    checkPath(movie::Path::target(text), false);

    // Reading never changes the book, so one book serves every input.
    g_book->getVariable(text);
    g_book->resolveTarget(text);
    g_book->property(text, int(size % 16) - 1);
    return 0;
}
