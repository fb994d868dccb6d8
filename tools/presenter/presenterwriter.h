// SPDX-License-Identifier: MIT
// Paints the presenter's frames and writes them with the manifest and the resource list.
#pragma once

#include "presentertimeline.h"

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

namespace presenter {

// Paints the frames and writes them with the manifest and the resource list
// that rcc packs into the presenter's movie file.
class PresenterWriter
{
public:
    // Where the presenter stands on the 800 x 600 stage: the bottom-right corner.
    static constexpr QRect stageRect {668, 418, 120, 170};

    static QString framePath(int frame);
    static QString qrcName() { return QStringLiteral("man.qrc"); }

    static QJsonObject manifest(const QList<FrameSpec> &frames);
    static bool write(const QString &directory, const QList<FrameSpec> &frames, QString *error);
};

} // namespace presenter
