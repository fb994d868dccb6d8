#pragma once

#include "bookmanifest.h"
#include "movie/clip.h"
#include "movie/moviefile.h"
#include "turnanimation.h"

#include <memory>
#include <optional>

namespace book {

class BookMovie;
class TabColumn;

// The double-page book: frame 1 the closed front cover, 2 to 26 the
// spreads, 27 the closed back cover, with the turn animations over them.
class AllBook : public movie::Clip
{
public:
    using TurnKind = TurnAnimation::Kind;
    static constexpr int frameCount = 27;
    static constexpr int firstSpread = 2;
    static constexpr int lastSpread = frameCount - 1;

    AllBook(BookMovie &root, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest);

    // Page numbers of the spread on a frame.
    static int rightPageOf(int frame) { return (frame - 1) * 2 - 1; }
    static int leftPageOf(int frame) { return (frame - 1) * 2 - 2; }
    static int frameOfPage(int page) { return page / 2 + 2; }
    // What the page box shows on a frame: 0 on the front cover, else the
    // right page, at most the box's total.
    static int pageBoxValueOf(int frame);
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
    // A closed book shows the cover it lies on, an open one neither.
    void showCoversOfFrame();

    // What the reader's keys and wheel ask of the book. Asked while a page
    // turns, the step waits for the turn's end (one step at most waits).
    enum class Step { Next, Previous, First, Last };
    void request(Step step);
    bool hasWaitingStep() const { return m_waiting.has_value(); }
    void dropWaitingStep() { m_waiting.reset(); }
    // Told by a turn animation once it has stopped again.
    void turnEnded();

    // A page's outer edge held down and dragged: the leaf follows the
    // pointer; let go past the middle it turns, short of it it falls back.
    // False from releaseEdge when the press was a plain click.
    void pressEdge(bool forward);
    void dragEdge();
    bool releaseEdge();
    bool isPulling() const { return m_pull && m_pull->pulling && !m_pull->spent; }

    void setRegionLinesVisible(bool visible);
    bool regionLinesVisible() const;
    TabColumn *tabColumn(const QString &name) const;

private:
    void placePages();
    void placeButtons();
    void placeLabels();
    void placeAids();
    void frame1();
    void frame2();
    void frame26();
    void frame27();
    void keyDown(int code);
    void perform(Step step);
    QPointF pointerInBook() const;
    bool mayPull() const;
    void liftOverPageBar(bool over);

    BookMovie &m_root;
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
