// SPDX-License-Identifier: MIT
// Finds the help windows' Ming and sans faces, or the nearest installed ones.
#include "help/helpfonts.h"

#include <QStringList>

namespace help {

QFont mingFont(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
                      QStringLiteral("Noto Serif CJK TC"), QStringLiteral("AR PL UMing TW"),
                      QStringLiteral("Noto Sans CJK TC")});
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont sansFont(qreal pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Noto Sans CJK TC"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace help
