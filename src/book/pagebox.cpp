// SPDX-License-Identifier: MIT
// The page box: its number field, the held step buttons, the go button and the page bar's strip.
#include "pagebox.h"

#include "bookroot.h"
#include "movie/keycodes.h"
#include "movie/player.h"
#include "movie/stripes.h"
#include "movie/textclip.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace book {

namespace {

constexpr QRectF stripArea {0, 0, 800, 40};

// A small button of the page bar: a gold plate with a minus, a plus or the
// arrow that goes to the page.
class BarButton : public movie::Clip
{
public:
    enum Glyph { Minus, Plus, Go };
    BarButton(const QString &name, const QRectF &area, Glyph glyph)
        : Clip(name)
        , m_glyph(glyph)
    {
        setHitArea(area);
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        // Outside the stripe being painted, not a path is built.
        const QRectF r = bounds();
        if (!movie::mayShow(painter, r.adjusted(-1, -1, 1, 1)))
            return;
        painter.setPen(QPen(QColor(0x8c, 0x64, 0x1e), 0.8));
        painter.setBrush(isHovered() ? QColor(0xf4, 0xd4, 0x84) : QColor(0xe9, 0xc4, 0x6a));
        painter.drawRoundedRect(r, 3, 3);
        const QColor ink(0x1a, 0x26, 0x46);
        const QPointF c = r.center();
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        if (m_glyph != Go)
            painter.drawLine(c + QPointF(-4.5, 0), c + QPointF(4.5, 0));
        if (m_glyph == Plus)
            painter.drawLine(c + QPointF(0, -4.5), c + QPointF(0, 4.5));
        if (m_glyph == Go) {
            painter.drawLine(c + QPointF(-9, 0), c + QPointF(5, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawPolygon(
                QPolygonF({c + QPointF(10, 0), c + QPointF(3, -6), c + QPointF(3, 6)}));
        }
    }

private:
    Glyph m_glyph;
};

} // namespace

PageBox::PageBox(BookRoot &root)
    : Clip(QStringLiteral("jump_number"))
    , m_root(root)
{
    setVariable(QStringLiteral("totalPage"), totalPage);
    setVariable(QStringLiteral("display"), QString());

    m_field = attachNew<movie::TextClip>(1, QStringLiteral("display_mc"), QRectF(22, -30, 40, 22),
                                         movie::TextClip::numberFont(13), QColor(0x1a, 0x26, 0x46),
                                         Qt::AlignCenter);
    m_field->bind(this, QStringLiteral("display"));
    m_field->setInput(true, 3);
    m_field->setBorder(QColor(0xd9, 0xb2, 0x5f), QColor(0xff, 0xfb, 0xef));
    m_field->onSetFocus = [this] {
        focusIn();
    };
    m_field->onKillFocus = [this] {
        focusOut();
    };

    auto *down = attachNew<BarButton>(2, QStringLiteral("stepDown"), QRectF(0, -30, 19, 22),
                                      BarButton::Minus);
    auto *up = attachNew<BarButton>(3, QStringLiteral("stepUp"), QRectF(65, -30, 19, 22),
                                    BarButton::Plus);
    auto *goButton
        = attachNew<BarButton>(4, QStringLiteral("go"), QRectF(88, -30, 44, 22), BarButton::Go);
    down->onPress = [this] {
        startStepping(-1);
    };
    up->onPress = [this] {
        startStepping(+1);
    };
    for (movie::Clip *b : {static_cast<movie::Clip *>(down), static_cast<movie::Clip *>(up)})
        b->onRelease = b->onReleaseOutside = [this] {
            stopStepping();
        };
    goButton->onRelease = [this] {
        go();
    };
}

void PageBox::onLoad()
{
    // checkPage: the number of the spread the book stands on.
    if (const std::optional<int> shown = m_root.spreadPageNumber())
        setDisplay(*shown);
    // The box hears every key of the movie, focused or not, after the
    // field has taken it.
    m_root.player().addKeyListener(this, [this](int code, const QString &) {
        if (code != movie::keycode::Enter) {
            if (m_field->hasFocus())
                expectTyped();
            return;
        }
        if (!go())
            return;
        m_root.showBookMark();
        m_root.showSingleNote();
    });
}

void PageBox::focusIn()
{
    m_remembered = m_root.isSingleMode() ? QString::number(m_root.pageSelected()) : display();
    setDisplay(QString());
}

void PageBox::focusOut()
{
    m_root.expectPage(std::nullopt);
    restoreIfInvalid();
}

void PageBox::expectTyped()
{
    // The pages a jump there would land on are decoded while the reader
    // types, so that Enter turns at once.
    m_root.expectPage(holdsDigits() ? std::optional<int>(number()) : std::nullopt);
}

QString PageBox::rememberedNumber() const
{
    // Nothing remembered yet: the box never had the focus, so the number of
    // the page shown is what comes back.
    if (!m_remembered.isEmpty())
        return m_remembered;
    if (m_root.isSingleMode())
        return QString::number(m_root.pageSelected());
    return QString::number(m_root.spreadPageNumber().value_or(0));
}

bool PageBox::holdsDigits() const
{
    const QString text = display();
    bool digits = !text.isEmpty();
    for (int i = 0; digits && i < std::min<qsizetype>(3, text.size()); ++i)
        digits = text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
    return digits;
}

void PageBox::restoreIfNotDigits()
{
    if (!holdsDigits())
        setDisplay(rememberedNumber());
}

void PageBox::restoreIfInvalid()
{
    const QString text = display();
    if (text.isEmpty() || movie::Value(text).toInt() > totalPage)
        setDisplay(rememberedNumber());
    restoreIfNotDigits();
}

void PageBox::step(int delta)
{
    const double n = displayValue().toNumber();
    const double value = std::isnan(n) ? 0 : n;
    if (delta > 0 && value < totalPage)
        setDisplay(value + 1);
    else if (delta < 0 && value > 0)
        setDisplay(value - 1);
}

void PageBox::startStepping(int delta)
{
    stopStepping();
    m_interval = m_root.player().setInterval(this, stepInterval, [this, delta] { step(delta); });
}

void PageBox::stopStepping()
{
    if (m_interval)
        m_root.player().clearInterval(m_interval);
    m_interval = 0;
}

bool PageBox::go()
{
    // A closed book has no spread to go to; the cover opens by its own turn.
    if (!m_root.isSingleMode() && m_root.isBookClosed())
        return false;
    // Nothing, a sign or letters give way to the number shown before; a
    // number past the book still goes, to its last page.
    restoreIfNotDigits();
    m_root.goToPage(number());
    // The box is left, so the next click on it starts a new number.
    if (m_field->hasFocus())
        m_root.player().setFocus(nullptr);
    return true;
}

PageBar::PageBar(BookRoot &root)
    : Clip(QStringLiteral("utility"))
{
    m_box = attachNew<PageBox>(1, root);
    m_box->setPos(659, 37);
}

QRectF PageBar::bounds() const
{
    return stripArea;
}

void PageBar::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    if (!movie::mayShow(painter, stripArea.adjusted(-1, -1, 1, 1)))
        return;
    QLinearGradient strip(stripArea.topLeft(), stripArea.bottomLeft());
    strip.setColorAt(0, QColor(0x24, 0x33, 0x5c, 235));
    strip.setColorAt(1, QColor(0x16, 0x20, 0x3d, 235));
    painter.fillRect(stripArea, strip);
    painter.setPen(QPen(QColor(0xd9, 0xb2, 0x5f, 160), 0.8));
    painter.drawLine(QPointF(stripArea.left(), stripArea.bottom()), stripArea.bottomRight());
}

} // namespace book
