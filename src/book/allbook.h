// SPDX-License-Identifier: MIT
// The double-page book all_book: the covers, the 25 spreads and the turns between them.
#pragma once

#include "bookmanifest.h"
#include "movie/moviefile.h"
#include "spreadbook.h"
#include "turnanimation.h"

#include <memory>
#include <optional>

namespace book {

class BookRoot;
class TabColumn;

// The double-page book: frame 1 the closed front cover, 2 to 26 the
// spreads, 27 the closed back cover, with the turn animations over them.
class AllBook : public SpreadBook
{
public:
    using TurnKind = TurnAnimation::Kind;

    AllBook(BookRoot &root, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest);

    // The turn for a jump of d = current frame - target frame.
    static std::optional<TurnKind> turnForDistance(int d);

    // Turns to the spread on `frame`: the animation chosen by distance (or
    // the one given) plays over the new spread.
    void jumpTo(int frame, std::optional<TurnKind> kind = std::nullopt);
    TurnAnimation *animation(TurnKind kind) const;
    bool isTurning() const;

    // What the spreads' buttons and the arrow keys do.
    void next();
    void previous();
    void openFrontCover();
    void closeToFrontCover();
    void closeToBackCover();
    void reopenFromBackCover();
    void singlePage(bool left);

    // What the reader's keys and wheel ask of the book. Asked while a page
    // turns, the step waits for the turn's end (one step at most waits).
    enum class Step { Next, Previous, First, Last };
    void request(Step step);
    bool hasWaitingStep() const { return m_waiting.has_value(); }
    void dropWaitingStep() { m_waiting.reset(); }

    // A page's outer edge held down and dragged: the leaf follows the
    // pointer; let go past the middle it turns, short of it it falls back.
    // False from releaseEdge when the press was a plain click.
    void pressEdge(bool forward);
    void dragEdge();
    bool releaseEdge();
    bool isPulling() const { return m_pull && m_pull->pulling && !m_pull->spent; }

    TabColumn *tabColumn(const QString &name) const;

private:
    // A step asked for during a turn is taken once the turn has stopped.
    void carryOnWaitingStep();
    void placePages();
    void placeButtons();
    void placeLabels();
    void placeAids();
    // The frame scripts of the covers and of the first and last spreads.
    void onFrontCover();
    void onFirstSpread();
    void onLastSpread();
    void onBackCover();
    void keyDown(int code);
    void perform(Step step);
    QPointF pointerInBook() const;
    bool mayPull() const;
    void liftOverPageBar(bool over);

    BookRoot &m_root;
    std::shared_ptr<movie::MovieFile> m_file;
    BookManifest m_manifest;
    bool m_listening = false;
    std::optional<Step> m_waiting;
    struct Pull
    {
        bool forward;
        int frame;
        QPointF pressedAt; // the book's coordinates
        QPointF corner;
        bool pulling = false;
        bool spent = false;
    };
    std::optional<Pull> m_pull;
};

} // namespace book
