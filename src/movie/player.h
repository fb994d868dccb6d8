// SPDX-License-Identifier: MIT
// The movie player without a window: levels, clock, display list, input, painting, sounds, stores.
#pragma once

#include "clip.h"
#include "clock.h"
#include "damage.h"
#include "localstore.h"
#include "moviefile.h"
#include "object.h"
#include "paintcache.h"
#include "printjob.h"
#include "sound.h"
#include "stripes.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSemaphore>
#include <QSizeF>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>

class QPainter;

namespace movie {

class Player;

// Builds the root clip of a movie of one kind (the book, a sound movie, a
// frame animation). Movie files carry data; their behaviour is registered here.
using Runtime = std::function<std::unique_ptr<Clip>(Player &, std::shared_ptr<MovieFile>)>;

// Property numbers of the player's property query.
enum class Property {
    X = 0,
    Y = 1,
    XScale = 2,
    YScale = 3,
    CurrentFrame = 4,
    TotalFrames = 5,
    Alpha = 6,
    Visible = 7,
    Width = 8,
    Height = 9,
    Rotation = 10,
    Target = 11,
    FramesLoaded = 12,
    Name = 13,
};

// The movie player without a window: levels of loaded movies, the clock,
// the display list, input, painting, sounds and local stores. A widget shows
// it; a test drives it directly.
class Player : public QObject
{
    Q_OBJECT
public:
    explicit Player(QObject *parent = nullptr);
    ~Player() override;

    static void registerRuntime(const QString &kind, Runtime runtime);

    // Loads a movie onto a level; level 0 replaces everything. False and a
    // reason when the file cannot be loaded or its kind is unknown.
    bool loadMovie(const QString &path, int level = 0, QString *error = nullptr);
    void unloadMovie(int level);
    bool hasMovie() const { return level(0) != nullptr; }
    Clip *level(int number) const;
    std::shared_ptr<MovieFile> movieFile(int level) const;
    int levelOf(const Clip *root) const;

    // The operations the shell relies on. Values cross as text.
    bool setVariable(const QString &path, const QString &value);
    std::optional<QString> getVariable(const QString &path);
    // Runs a labelled frame of the target timeline at once; false when the
    // target or the label does not exist.
    bool callLabel(const QString &target, const QString &label);
    std::optional<QString> property(const QString &target, int property);
    Object *resolveTarget(const QString &target);

    // Sent by the movie: the host's FSCommand.
    void fscommand(const QString &command, const QString &args);

    // Time.
    Clock &clock() { return m_clock; }
    void step(int frames = 1) { m_clock.step(frames); }
    void advanceTime(double ms) { m_clock.advance(ms); }
    bool hasPlayingClips() const;
    // True while any clip on stage paints between frames: the view then
    // repaints at the display's rate.
    bool paintsBetweenFrames() const;
    // Progress from the last frame toward the next, 0 to 1, for painting
    // now or `aheadMs` from now.
    double framePhase(double aheadMs = 0) const;
    // Runs at once what falls due within `aheadMs` of real time (the
    // movie's next frame, an interval), so that a picture painted ahead for
    // that moment shows it. The movie's time runs ahead of real time until
    // then. A stopped clock runs nothing.
    void runDueWithin(double aheadMs);

    // Interval timers: the action runs every `ms` of movie time while its
    // owner lives, until cleared.
    int setInterval(Clip *owner, double ms, Clip::Action action);
    void clearInterval(int id);

    // Work done between events, one piece at a time, such as decoding the
    // pictures a reader will need next; dropped when a new movie loads.
    void whenIdle(Clip::Action job);
    // Runs every idle job now, and waits for the pictures they decode ahead
    // (tests, benchmarks).
    void runIdleJobs();

    // Keyboard focus of the movie's input fields.
    Clip *focus() const;
    void setFocus(Clip *clip);

    // Input, in stage coordinates.
    void pointerMove(const QPointF &stagePos);
    void pointerPress(const QPointF &stagePos);
    void pointerRelease(const QPointF &stagePos);
    QPointF pointerPos() const { return m_pointer; }
    // True while the pointer is over a button (the hand cursor shows then).
    bool isOverButton() const { return m_hover && isAlive(m_hover); }
    // Key codes are the player's (37 left, 39 right, 13 enter); see keycodes.h.
    void keyPress(int keyCode, const QString &text = {});
    void keyRelease(int keyCode);
    // True while the key is held down (shift for Shift+Space, say).
    bool isKeyDown(int keyCode) const { return m_keysDown.count(keyCode) != 0; }
    // Forgets every held key, as when the window loses the keyboard.
    void releaseKeys() { m_keysDown.clear(); }
    // Listeners live as long as their owner clip.
    using KeyListener = std::function<void(int keyCode, const QString &text)>;
    void addKeyListener(Clip *owner, KeyListener onKeyDown);
    int keyListenerCount() const { return int(m_keyListeners.size()); }
    using KeyUpListener = std::function<void(int keyCode)>;
    void addKeyUpListener(Clip *owner, KeyUpListener onKeyUp);

    // Pointer listeners hear every press, move and release on the stage,
    // whatever lies under the pointer, before any button does; they live as
    // long as their owner clip or until removed.
    struct PointerListener
    {
        std::function<void()> onDown, onMove, onUp;
    };
    int addPointerListener(Clip *owner, PointerListener listener);
    // A listener that changed the picture asks for it to be drawn now; a
    // pointer move alone draws nothing.
    void updateAfterEvent() { m_redrawRequested = true; }
    void removePointerListener(int id);
    // The system pointer over the stage; a movie may hide it and draw its own.
    bool isPointerHidden() const { return m_pointerHidden; }
    void setPointerHidden(bool hidden);

    // The mouse wheel, in notches: positive away from the reader (up),
    // fractions from fine-grained wheels and touchpads.
    void wheel(double notches);
    using WheelListener = std::function<void(double notches)>;
    void addWheelListener(Clip *owner, WheelListener onWheel);
    // The button held down, if any.
    Clip *pressedButton() const;

    // Stage and painting ("show all": uniform scale, centred, letterboxed).
    QSizeF stageSize() const { return m_stageSize; }
    QColor backgroundColor() const { return m_background; }
    QTransform showAllTransform(const QSizeF &viewport) const;
    // The size the stage is about to be painted at, told before the movie
    // loads, so that it can ready its first pictures at that size meanwhile.
    void setViewportHint(const QSizeF &viewport, qreal devicePixelRatio);
    // The device transform of the stage at that size, if one was told.
    std::optional<QTransform> deviceTransformHint() const;
    void paint(QPainter &painter, const QSizeF &viewport);
    QImage renderImage(const QSize &size, qreal devicePixelRatio = 1);
    // The device pixels of a frame at `viewport` that the stage paints on;
    // beyond them, only the background colour shows. A frame may cover just
    // these: its offset() tells where it lies in the viewport's device
    // pixels, and paintInto and paintChanges paint it there.
    QRect stagePixels(const QSizeF &viewport, qreal devicePixelRatio) const;
    // Paints the stage into `frame` (whose device pixel ratio it keeps) in
    // stripes on the pool's threads while the caller waits (see PoolCrew::run),
    // exactly as paintChanges paints them.
    void paintInto(QImage &frame, const QSizeF &viewport);
    // Brings `frame` up to date by painting only what changed since the
    // last call (everything at the first call, or when the frame's size
    // changed or the painting was forgotten). Returns what changed, in the
    // viewport's coordinates (what was painted besides it came out as it
    // was); empty when nothing changed. What moves between frames is
    // painted as it will be `aheadMs` from now, when the frame is to be on
    // screen. Many changes are painted in stripes at once on the pool's
    // threads, while the caller waits.
    QRegion paintChanges(QImage &frame, const QSizeF &viewport, double aheadMs = 0);
    // The next paintChanges paints the whole frame.
    void forgetPainting()
    {
        m_painted.reset();
        m_below.clear();
    }
    // Something that may change the picture happened: a clip moved, showed,
    // hid, changed its frame, picture, text or any state it paints from, or
    // an input, a call from the shell or an idle job ran. Until the next
    // call, with nothing painting between frames, paintChanges records
    // nothing: a still picture costs nothing to keep. (A tick or an
    // interval counts only through the changes its actions make.)
    void lookChanged() { ++m_looks; }
    // True when paintChanges would look at the stage again: something
    // changed since its last recording, a clip paints between frames, or
    // one did at that recording.
    bool hasChangesToPaint() const;
    // How many times paintChanges recorded the stage.
    int recordings() const { return m_recordings; }
    // Text the movie will draw at the stage's scale in clips not on stage
    // yet (a page number as the cover opens): made ready on every painting
    // thread, and at their own scale for the fields on stage in that font,
    // once the stage stands still after a painting.
    void expectText(const QFont &font, const QString &letters);

    // Sound: the global volume (0 to 100) and the sound output.
    int globalVolume() const { return m_volume; }
    void setGlobalVolume(int volume);
    void playSound(const QString &path);
    void setSoundOutput(std::unique_ptr<SoundOutput> output);

    // Local stores ("shared objects") by name, in one folder per player.
    LocalStore &localStore(const QString &name);
    void setStoreDirectory(const QString &directory);
    QString storeDirectory() const { return m_storeDirectory; }

    // Opens an address in the desktop's browser or mail program.
    void openUrl(const QUrl &url);

    // Printing goes through the host's print jobs; without a host there is
    // no printer, and a movie's print job never starts.
    void setPrintJobFactory(PrintJobFactory factory) { m_printJobs = std::move(factory); }
    std::unique_ptr<PrintJob> newPrintJob() const { return m_printJobs ? m_printJobs() : nullptr; }

    // The movie's global object.
    VariableObject &globals() { return m_globals; }

    // Runs an action after the current one, as the player runs frame
    // scripts and load handlers; dropped if its owner is gone by then.
    void defer(Clip *owner, Clip::Action action);
    // Runs deferred actions until none is left.
    void drain();
    bool isAlive(const Clip *clip) const { return m_alive.count(clip) != 0; }

signals:
    void command(const QString &command, const QString &args);
    // The picture may have changed: a tick, an input or a call ran.
    void changed();

private:
    friend class Clip;
    void remember(const Clip *clip)
    {
        m_alive.insert(clip);
        structureChanged();
    }
    // The display list gained, lost or reordered clips.
    void structureChanged()
    {
        ++m_structure;
        ++m_looks;
    }
    void forget(const Clip *clip);
    void tick();
    void onAdvanced(double now);
    Clip *buttonAt(const QPointF &stagePos) const;
    void endAction();
    void paintStage(QPainter &painter, const QSizeF &viewport, const PaintContext &context);
    // The clock's moment for a painting and the look taken before it,
    // `aheadMs` from now.
    PaintContext moment(double aheadMs = 0) const;
    // Runs the pointer listeners' handler of one kind; false when there are none.
    bool notifyPointerListeners(std::function<void()> PointerListener::*handler);

    struct Level
    {
        std::shared_ptr<MovieFile> file;
        std::unique_ptr<Clip> root;
    };
    std::map<int, Level> m_levels;
    Clock m_clock;
    std::unordered_set<const Clip *> m_alive;
    std::deque<std::pair<const Clip *, Clip::Action>> m_deferred;
    int m_actionDepth = 0;
    QSizeF m_stageSize {800, 600};
    QSizeF m_viewportHint;
    qreal m_ratioHint = 1;
    QColor m_background {Qt::white};
    int m_volume = 100;
    std::unique_ptr<SoundOutput> m_sound;
    QString m_storeDirectory;
    PrintJobFactory m_printJobs;
    std::map<QString, std::unique_ptr<LocalStore>> m_stores;
    VariableObject m_globals;
    struct KeyListenerEntry
    {
        const Clip *owner;
        KeyListener onKeyDown;
    };
    std::vector<KeyListenerEntry> m_keyListeners;
    std::vector<std::pair<const Clip *, KeyUpListener>> m_keyUpListeners;
    std::unordered_set<int> m_keysDown;
    struct PointerListenerEntry
    {
        int id;
        const Clip *owner;
        PointerListener listener;
    };
    std::vector<PointerListenerEntry> m_pointerListeners;
    int m_nextPointerListener = 1;
    bool m_pointerHidden = false;
    bool m_redrawRequested = false;
    struct WheelListenerEntry
    {
        const Clip *owner;
        WheelListener onWheel;
    };
    std::vector<WheelListenerEntry> m_wheelListeners;
    struct Interval
    {
        int id;
        const Clip *owner;
        double every;
        double due;
        Clip::Action action;
    };
    std::vector<Interval> m_intervals;
    int m_nextInterval = 1;
    double m_nextFrameAt = 0;
    double m_lastFrameAt = 0;
    const Clip *m_focus = nullptr;
    std::deque<Clip::Action> m_idle;
    static constexpr int idleRetry = 20; // ms between looks while something moves
    QTimer m_idleTimer;
    QPointF m_pointer {-1, -1};
    // What the last paintChanges drew, to tell the next one what changed.
    struct Painted
    {
        QRect pixels; // of the viewport, that the frame covers
        qreal ratio;
        QSizeF viewport;
        std::vector<DrawCall> calls;
        quint64 looks;
        bool betweenFrames;
    };
    std::optional<Painted> m_painted;
    // Draws the text expected (expectText), and the fields on stage in its
    // fonts, once on this thread and on each thread that paints, off the
    // painting's path (TextClip::prepareLettering).
    void prepareLettering();
    void prepareLetteringWhenStill();
    bool m_letteringQueued = false;
    std::vector<std::pair<QFont, QString>> m_textToCome;
    // Told after each run of it on the pool's threads; the player waits for
    // every run it started before it goes.
    std::shared_ptr<QSemaphore> m_letteringRuns = std::make_shared<QSemaphore>();
    int m_letteringStarted = 0;
    StillBelow m_below;
    // Device pixels of the stage kept below a moving clip ahead of it, at most, each frame.
    static constexpr qint64 fillAheadPixels = 250'000;
    // Device pixels of a frame's changes worth a thread of their own, and
    // the most threads a frame is painted on at once.
    static constexpr qint64 pixelsPerThread = 100'000;
    static constexpr int maxThreads = 12;
    // The stripes every painting of a frame of that size keeps to, and the
    // most threads they are painted on at once.
    static StripeGrid stripeGrid(const QSizeF &viewport, qreal ratio);
    static int mostThreads();
    // The clip shown on stage that moves over still art, if any.
    const Clip *movingClip() const;
    quint64 m_looks = 0;
    int m_recordings = 0;
    // The value of m_looks at which nothing painted between frames.
    mutable std::optional<quint64> m_stillAt;
    // Every clip of every level, parents before children, lowest depth
    // first, as the last tick found them; good while m_structure is still
    // m_tickOrderOf.
    quint64 m_structure = 0;
    std::vector<Clip *> m_tickOrder;
    std::optional<quint64> m_tickOrderOf;
    const Clip *m_hover = nullptr;
    const Clip *m_pressed = nullptr;
};

} // namespace movie
