// SPDX-License-Identifier: MIT
// Registers the Noto CJK faces the sample book is set in and makes its fonts.
#include "bookfonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace pagerender {

namespace {
constexpr int dotsPerMeter72 = 2835; // 72 dpi

QFont makeFont(const QString &family, qreal size, bool bold)
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Unhinted outlines keep advances identical at every scale, so the layout
    // measured here is exactly the layout painted at three times the size.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
} // namespace

bool BookFonts::load(QString *error)
{
    const QString dir = QStringLiteral("/usr/share/fonts/opentype/noto/");
    const QStringList files {
        QStringLiteral("NotoSerifCJK-Regular.ttc"), QStringLiteral("NotoSerifCJK-Bold.ttc"),
        QStringLiteral("NotoSansCJK-Regular.ttc"), QStringLiteral("NotoSansCJK-Bold.ttc")};
    for (const QString &file : files) {
        const QString path = dir + file;
        if (!QFileInfo::exists(path)) {
            *error = QStringLiteral("font file %1 is missing (install fonts-noto-cjk)").arg(path);
            return false;
        }
        if (QFontDatabase::addApplicationFont(path) < 0) {
            *error = QStringLiteral("font file %1 could not be loaded").arg(path);
            return false;
        }
    }
    const QStringList families = QFontDatabase::families();
    for (const QString &family : {serifFamily, sansFamily}) {
        if (!families.contains(family)) {
            *error = QStringLiteral("font family \"%1\" is not available").arg(family);
            return false;
        }
    }
    return true;
}

QFont BookFonts::serif(qreal size, bool bold)
{
    return makeFont(serifFamily, size, bold);
}

QFont BookFonts::sans(qreal size, bool bold)
{
    return makeFont(sansFamily, size, bold);
}

QFontMetricsF BookFonts::metrics(const QFont &font)
{
    static const QImage device = canvas(QSize(1, 1));
    return QFontMetricsF(font, &device);
}

QImage BookFonts::canvas(const QSize &pixels, QImage::Format format)
{
    QImage image(pixels, format);
    image.setDotsPerMeterX(dotsPerMeter72);
    image.setDotsPerMeterY(dotsPerMeter72);
    return image;
}

} // namespace pagerender
