#pragma once

#include "movie/clip.h"

namespace book {

// The page box `jump_number` in the page bar: the page number shown, which is
// also the number the shell reads, and the highest page the box accepts.
class PageBox : public movie::Clip
{
public:
    static constexpr int totalPage = 49;

    PageBox();

    QString display() const { return variable(QStringLiteral("display")).toText(); }
    movie::Value displayValue() const { return variable(QStringLiteral("display")); }
    void setDisplay(const movie::Value &value) { setVariable(QStringLiteral("display"), value); }
    // The number in the box as an integer (0 when it holds no number).
    int number() const { return displayValue().toInt(); }
};

// The page bar `utility` across the top of the stage: a strip and the page box.
class PageBar : public movie::Clip
{
public:
    PageBar();
    PageBox *pageBox() const { return m_box; }
    QRectF bounds() const override;

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    PageBox *m_box;
};

} // namespace book
