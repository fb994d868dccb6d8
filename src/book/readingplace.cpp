// SPDX-License-Identifier: MIT
// The reading place as text, followed as the reader reads, and resumed once the cover is open.
#include "readingplace.h"

#include "allbook.h"
#include "bookroot.h"
#include "turnanimation.h"

#include <QRegularExpression>

namespace book {

namespace {

constexpr int zoomSteps = 4;

} // namespace

QString Place::toText() const
{
    return single ? QStringLiteral("single %1 %2").arg(page).arg(zoom)
                  : QStringLiteral("double %1").arg(page);
}

std::optional<Place> Place::fromText(const QString &text, int pageCount)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:double ([0-9]{1,3})|single ([0-9]{1,3}) ([0-9]))$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Place place;
    place.single = m.hasCaptured(2);
    place.page = (place.single ? m.captured(2) : m.captured(1)).toInt();
    place.zoom = place.single ? m.captured(3).toInt() : 0;
    // A spread is named by its right page; the closed book (0) is no place to return to.
    const int first = place.single ? 0 : 1;
    if (place.page < first || place.page >= pageCount || place.zoom >= zoomSteps)
        return std::nullopt;
    return place;
}

ReadingPlace::ReadingPlace(BookRoot &root)
    : Clip(QStringLiteral("placeKeeper"))
    , m_root(root)
{
    onEnterFrame = [this] {
        tick();
    };
}

void ReadingPlace::tick()
{
    follow();
    turnToRequestedPage();
    if (m_zoomWanted > 0 && m_root.isSingleMode() && m_root.single()) {
        for (int i = 0; i < zoomSteps && m_root.zoomStep() < m_zoomWanted; ++i)
            m_root.callLabel(QStringLiteral("singleZoomIn"));
        m_zoomWanted = 0;
    }
    if (m_used)
        return;
    const TurnAnimation *opening = m_root.allBook()->animation(TurnAnimation::Kind::OpenFront);
    if (!opening)
        return;
    const bool turning = opening->currentFrame() >= 2;
    if (!m_coverOpening) {
        m_coverOpening = turning;
        return;
    }
    if (turning)
        return;
    // The first opening of this start decides, whether or not a place was given.
    m_used = true;
    const auto place = Place::fromText(m_root.variable(QStringLiteral("resumePlace")).toText(),
                                       m_root.manifest().pageCount);
    m_root.setVariable(QStringLiteral("resumePlace"), QString());
    if (place && !m_root.isSingleMode() && m_root.allBook()->currentFrame() == AllBook::firstSpread)
        resume(*place);
}

void ReadingPlace::resume(const Place &place)
{
    if (place.single) {
        m_root.enterSingleMode(place.page);
        // The zoom steps need the single view, which its frame places on a later tick.
        m_zoomWanted = place.zoom;
        return;
    }
    const int frame = AllBook::frameOfPage(place.page);
    if (frame != AllBook::firstSpread)
        m_root.allBook()->jumpTo(frame);
}

void ReadingPlace::turnToRequestedPage()
{
    const QString wanted = m_root.variable(QStringLiteral("turnToPage")).toText();
    if (wanted.isEmpty())
        return;
    const int frame = m_root.allBook()->currentFrame();
    const bool open
        = m_root.isSingleMode() || (frame >= AllBook::firstSpread && frame <= AllBook::lastSpread);
    if (open && m_root.allBook()->isTurning())
        return; // after this turn
    m_root.setVariable(QStringLiteral("turnToPage"), QString());
    bool ok = false;
    const int page = wanted.toInt(&ok);
    if (open && ok && page >= 0 && page < m_root.manifest().pageCount)
        m_root.followContentsLink(page);
}

void ReadingPlace::follow()
{
    // A closed book keeps the place it was closed from.
    std::optional<Place> now;
    if (m_root.isSingleMode()) {
        now = Place {true, m_root.pageSelected(), m_root.zoomStep()};
    } else {
        const int frame = m_root.allBook()->currentFrame();
        if (frame >= AllBook::firstSpread && frame <= AllBook::lastSpread)
            now = Place {false, AllBook::pageBoxValueOf(frame), 0};
    }
    if (!now)
        return;
    const QString text = now->toText();
    if (m_root.variable(QStringLiteral("readingPlace")).toText() != text)
        m_root.setVariable(QStringLiteral("readingPlace"), text);
}

} // namespace book
