// SPDX-License-Identifier: MIT
// The covers and the stage behind the book: night skies with the title set vertically in gold.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

namespace pagerender {

struct CoverText
{
    QString title;
    QString subtitle;
    QString author;
    QString imprint;
    QStringList blurb;
};

// The front and back covers and the stage behind the book: night skies
// built on real star positions, with the title set vertically in gold.
class CoverPainter
{
public:
    static QImage front(const CoverText &text);
    // A null image, with the reason, when the blurb does not fit.
    static QImage back(const CoverText &text, QString *error);
    static QImage stage();

private:
    static void paintNight(QPainter *painter, const QRectF &rect, quint32 seed, int stars,
                           qreal glow);
    static void paintBorder(QPainter *painter, const QRectF &rect);
    static void paintVertical(QPainter *painter, const QString &text, qreal x, qreal top,
                              qreal size, qreal advance, const QBrush &brush, bool bold);
};

} // namespace pagerender
