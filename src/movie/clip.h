// SPDX-License-Identifier: MIT
// A movie clip: its timeline, variables, display list of children and their painting.
#pragma once

#include "object.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace movie {

class Player;
class Clip;

struct PaintContext
{
    // Progress from the current logical frame toward the next, 0 to 1: lets
    // animations paint smoothly between the movie's ticks.
    double phase = 0;
    // A part of the stage's painting only: with `from`, what is painted from
    // that clip on; with `until`, what is painted before it.
    const Clip *from = nullptr;
    const Clip *until = nullptr;
    mutable bool reached = false; // `from` or `until` has come
    // The player's clock, in ms, at the moment painted, for what moves by
    // the clock rather than by frames: the look taken at a frame and the
    // painting after it, on a worker, show one moment. Read from the clock
    // when not told.
    std::optional<double> now;
};

// A movie clip: an instance on the display list with its own timeline, its
// variables and its children by depth.
class Clip : public Object
{
public:
    using Action = std::function<void()>;
    using Factory = std::function<std::unique_ptr<Clip>()>;

    explicit Clip(const QString &name = {}, int totalFrames = 1);
    ~Clip() override;
    Clip(const Clip &) = delete;
    Clip &operator=(const Clip &) = delete;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Clip *parent() const { return m_parent; }
    Player *player() const { return m_player; }
    int depth() const { return m_depth; }
    // "_level0.utility.jump_number"
    QString targetPath() const;

    // Display list. Attaching at a taken depth replaces the clip there.
    Clip *attach(std::unique_ptr<Clip> clip, int depth);
    template<class T, class... Args>
    T *attachNew(int depth, Args &&...args)
    {
        return static_cast<T *>(attach(std::make_unique<T>(std::forward<Args>(args)...), depth));
    }
    void removeChild(Clip *child);
    void removeChildAt(int depth);
    Clip *child(const QString &name) const;
    Clip *childAt(int depth) const;
    std::vector<Clip *> children() const; // lowest depth first
    // Calls `f` with each child, lowest depth first, without gathering them.
    template<class F>
    void forEachChild(F &&f) const
    {
        for (const auto &entry : m_children)
            f(entry.second.get());
    }
    // Exchanges depths with the sibling at `depth` (or moves there if free).
    void swapDepths(int depth);
    void swapDepths(Clip *sibling);
    // Finds a clip by a path of instance names below this clip ("a/b").
    Clip *find(const QString &path) const;

    // Timeline-placed children exist while the playhead is within [from, to],
    // like the frames of an authored timeline; they are made anew on entry.
    void placeOnFrames(int from, int to, int depth, Factory make);

    // Display properties.
    qreal x() const { return m_x; }
    qreal y() const { return m_y; }
    void setPos(qreal x, qreal y);
    qreal xscale() const { return m_xscale; }
    qreal yscale() const { return m_yscale; }
    void setScale(qreal xscale, qreal yscale);
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    bool isShownOnStage() const; // visible, and every ancestor too

    // Timeline.
    int currentFrame() const { return m_frame; }
    int totalFrames() const { return m_totalFrames; }
    void setTotalFrames(int frames);
    bool isPlaying() const { return m_playing; }
    void setFrameLabel(const QString &label, int frame);
    int frameOfLabel(const QString &label) const; // 0 when unknown
    void setFrameAction(int frame, Action action);
    // Runs the actions of a labelled frame without moving the playhead.
    bool callLabel(const QString &label);
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    void play() { setPlaying(true); }
    void stop() { setPlaying(false); }
    void nextFrame();
    void prevFrame();

    // Variables and named objects.
    Value variable(const QString &name) const { return m_variables.value(name); }
    void setVariable(const QString &name, const Value &value);
    bool hasVariable(const QString &name) const { return m_variables.contains(name); }
    // Exposes typed data under a member name; the object must outlive the clip.
    void setObjectMember(const QString &name, Object *object);

    Value get(const QString &name) const override;
    bool set(const QString &name, const Value &value) override;
    Object *member(const QString &name) override;

    // Geometry and painting.
    QTransform localTransform() const;
    QTransform stageTransform() const; // this clip's coordinates to its level's stage
    void paint(QPainter &painter, const PaintContext &context) const;
    // True while the clip draws something new between the movie's frames
    // (a page turn does; a frame-by-frame animation does not).
    virtual bool paintsBetweenFrames() const { return false; }
    // True while the clip moves over art that stays still below it (a leaf
    // turning over a spread): the player then keeps what lies below in one
    // picture and paints only this clip and what lies above over it.
    virtual bool movesOverStill() const { return false; }
    // Own bounds in local coordinates, for _width/_height and hit tests.
    virtual QRectF bounds() const { return m_hitArea; }

    // Pointer handling: a clip with a handler is a button.
    Action onPress, onRelease, onReleaseOutside, onRollOver, onRollOut;
    // Run when the pointer moves while this button is held down.
    Action onDrag;
    void setHitArea(const QRectF &area);
    virtual bool isButton() const;
    bool isEnabled() const { return m_enabled; }
    // True while the pointer is over this button (set by the player).
    bool isHovered() const { return m_hovered; }
    void setEnabled(bool enabled);
    virtual bool hitTest(const QPointF &local) const { return m_hitArea.contains(local); }

    // Run each tick while the clip is on stage (the player's enterFrame).
    Action onEnterFrame;

    // Keyboard focus, for input fields.
    virtual bool acceptsFocus() const { return false; }
    virtual void focusChanged(bool focused) { Q_UNUSED(focused); }
    virtual void keyInput(int keyCode, const QString &text)
    {
        Q_UNUSED(keyCode);
        Q_UNUSED(text);
    }

    // Tells the player that this clip may paint differently from now on.
    // Every setter of the engine that changes a clip's look calls it; a clip
    // that paints from state of its own calls it where that state changes,
    // or its change is not shown until something else changes.
    void lookChanged() const;

protected:
    // The clip's own art in local coordinates, under its children.
    virtual void paintContent(QPainter &painter, const PaintContext &context) const;
    // Runs once when the clip is placed, after the action that placed it.
    virtual void onLoad() { }
    // Runs the actions attached to a frame; the default runs setFrameAction's.
    virtual void runFrame(int frame);

private:
    friend class Player;
    void moveTo(int frame);
    void syncTimeline();
    void adopt(Clip *child, int depth);
    void setPlayer(Player *player);
    void defer(Action action);
    void setPlaying(bool playing);

    struct Placement
    {
        int from, to, depth;
        Factory make;
        Clip *instance = nullptr;
    };

    QString m_name;
    Clip *m_parent = nullptr;
    Player *m_player = nullptr;
    int m_depth = 0;
    std::map<int, std::unique_ptr<Clip>> m_children;
    std::vector<Placement> m_placements;
    QHash<QString, Value> m_variables;
    QHash<QString, Object *> m_objects;
    std::map<int, Action> m_frameActions;
    QHash<QString, int> m_labels;
    qreal m_x = 0, m_y = 0, m_xscale = 100, m_yscale = 100, m_alpha = 100;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_hovered = false;
    int m_frame = 1;
    int m_totalFrames = 1;
    bool m_playing = false;
    QRectF m_hitArea;
};

} // namespace movie
