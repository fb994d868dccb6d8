// SPDX-License-Identifier: MIT
// The page bar across the stage's top and its page box: the number shown, typed or stepped.
#pragma once

#include "movie/clip.h"

namespace movie {
class TextClip;
}

namespace book {

class BookRoot;

// The page box `jump_number` in the page bar: the page number shown (also
// the number the shell reads), typed or stepped by the reader, and the jump
// to it.
class PageBox : public movie::Clip
{
public:
    static constexpr int totalPage = 49;
    static constexpr double stepInterval = 50;

    explicit PageBox(BookRoot &root);

    QString display() const { return variable(QStringLiteral("display")).toText(); }
    movie::Value displayValue() const { return variable(QStringLiteral("display")); }
    void setDisplay(const movie::Value &value) { setVariable(QStringLiteral("display"), value); }
    // The number in the box as an integer (0 when it holds no number).
    int number() const { return displayValue().toInt(); }
    movie::TextClip *field() const { return m_field; }

    // Jumps to the page in the box (the go button; Enter also redraws);
    // false when there was nothing to go to.
    bool go();

protected:
    void onLoad() override;

private:
    void focusIn();
    void focusOut();
    // Tells the book the page the number typed so far goes to.
    void expectTyped();
    QString rememberedNumber() const;
    // The box holds a number: digits, in the places the field has.
    bool holdsDigits() const;
    void restoreIfNotDigits();
    void restoreIfInvalid();
    void step(int delta);
    void startStepping(int delta);
    void stopStepping();

    BookRoot &m_root;
    movie::TextClip *m_field = nullptr;
    QString m_remembered;
    int m_interval = 0;
};

// The page bar `utility` across the top of the stage: a strip and the page box.
class PageBar : public movie::Clip
{
public:
    explicit PageBar(BookRoot &root);
    PageBox *pageBox() const { return m_box; }
    QRectF bounds() const override;

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    PageBox *m_box;
};

} // namespace book
