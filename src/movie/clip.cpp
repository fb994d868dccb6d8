// SPDX-License-Identifier: MIT
// A movie clip: depths, paths, timeline children, frame actions, transforms and hit tests.
#include "clip.h"

#include "player.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace movie {

namespace {

// Equal, and written alike: 0 and -0 compare equal but need not read alike.
bool sameValue(const Value &a, const Value &b)
{
    return a == b && (!a.isNumber() || std::signbit(a.toNumber()) == std::signbit(b.toNumber()));
}

// Sets a property that the picture shows; true when its value changed.
template<class T>
bool assignLook(T &field, const T &value)
{
    // For plain numbers the comparison is exact, so the smallest move counts as a change, while 0
    // and -0 count as equal here, unlike in sameValue.
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// At least one frame is kept so that moveTo can clamp to 1..m_totalFrames; std::clamp needs a low
// bound no higher than its high one.
Clip::Clip(const QString &name, int totalFrames)
    : m_name(name)
    , m_totalFrames(std::max(1, totalFrames))
{ }

Clip::~Clip()
{
    // Children go first so that none outlives its parent's bookkeeping.
    m_children.clear();
    if (m_player)
        m_player->forget(this);
}

// Recurses up to the clip without a parent, which is written as its level rather than by its own
// name: at level 0, its child "utility" reads "_level0.utility". Outside a player the root's name
// stands instead.
QString Clip::targetPath() const
{
    if (!m_parent)
        return m_player ? QStringLiteral("_level%1").arg(m_player->levelOf(this)) : m_name;
    return m_parent->targetPath() + QLatin1Char('.') + m_name;
}

// Takes ownership of a clip that must not be null, since adopt writes to it at once. The raw
// pointer is taken before the move empties `clip`, and it stays good only as long as the child
// stays in the map.
Clip *Clip::attach(std::unique_ptr<Clip> clip, int depth)
{
    Clip *raw = clip.get();
    removeChildAt(depth);
    m_children[depth] = std::move(clip);
    adopt(raw, depth);
    lookChanged();
    return raw;
}

// Parent, depth and player are set before syncTimeline, so children placed for the current frame
// get the same player through their own adopt. onLoad is handed on before the frame's action, and
// that action reads m_frame when it runs, not now.
void Clip::adopt(Clip *child, int depth)
{
    child->m_parent = this;
    child->m_depth = depth;
    child->setPlayer(m_player);
    child->syncTimeline();
    child->defer([child] { child->onLoad(); });
    child->defer([child] { child->runFrame(child->m_frame); });
}

// Passes the player down the whole subtree. The early return skips the children too, which relies
// on each child having its parent's player, as adopt and this recursion see to.
void Clip::setPlayer(Player *player)
{
    if (m_player == player)
        return;
    if (m_player)
        m_player->forget(this);
    m_player = player;
    if (m_player)
        m_player->remember(this);
    for (auto &[depth, child] : m_children)
        child->setPlayer(player);
}

// Without a player there is nothing to hold the action, so it runs inside this call; code after a
// defer cannot count on it still being pending.
void Clip::defer(Action action)
{
    if (m_player)
        m_player->defer(this, std::move(action));
    else
        action();
}

void Clip::removeChildAt(int depth)
{
    auto it = m_children.find(depth);
    if (it == m_children.end())
        return;
    for (auto &placement : m_placements) {
        // A placement must not keep a pointer to the destroyed child. Once cleared, it also lets
        // syncTimeline make a new instance if the playhead is still in range at its next run.
        if (placement.instance == it->second.get())
            placement.instance = nullptr;
    }
    // Detach before destruction so the child's teardown sees no parent.
    std::unique_ptr<Clip> doomed = std::move(it->second);
    m_children.erase(it);
    doomed.reset();
    lookChanged();
}

// The map is searched by the child's own m_depth, so that field has to match its key; swapDepths
// changes the two together.
void Clip::removeChild(Clip *child)
{
    if (child && child->m_parent == this)
        removeChildAt(child->m_depth);
}

// Names need not be unique: the map runs by depth, so the lowest child of that name wins.
Clip *Clip::child(const QString &name) const
{
    for (const auto &[depth, c] : m_children) {
        if (c->m_name == name)
            return c.get();
    }
    return nullptr;
}

Clip *Clip::childAt(int depth) const
{
    auto it = m_children.find(depth);
    return it == m_children.end() ? nullptr : it->second.get();
}

std::vector<Clip *> Clip::children() const
{
    std::vector<Clip *> out;
    out.reserve(m_children.size());
    for (const auto &[depth, c] : m_children)
        out.push_back(c.get());
    return out;
}

// Extracting the map nodes changes their keys without destroying a clip, so pointers to both stay
// valid. Both nodes are out before either goes back, as an insert at a taken key would fail.
// Swapping 3 with 7 puts the sibling at 3 while m_depth still reads 3, then this clip at 7; with 7
// free, only the second half happens.
void Clip::swapDepths(int depth)
{
    if (!m_parent || depth == m_depth)
        return;
    auto &siblings = m_parent->m_children;
    auto mine = siblings.extract(m_depth);
    auto theirs = siblings.extract(depth);
    if (!theirs.empty()) {
        theirs.key() = m_depth;
        theirs.mapped()->m_depth = m_depth;
        siblings.insert(std::move(theirs));
    }
    mine.key() = depth;
    m_depth = depth;
    siblings.insert(std::move(mine));
    if (m_player)
        m_player->structureChanged();
    lookChanged();
}

// Two clips without parents pass this test too, but the other overload then returns without a
// change.
void Clip::swapDepths(Clip *sibling)
{
    if (sibling && sibling->m_parent == m_parent)
        swapDepths(sibling->m_depth);
}

// Empty parts are skipped, so "a//b" finds what "a/b" does, and an empty path gives this clip
// itself.
Clip *Clip::find(const QString &path) const
{
    const Clip *at = this;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at = at->child(part);
        if (!at)
            return nullptr;
    }
    return const_cast<Clip *>(at);
}

void Clip::placeOnFrames(int from, int to, int depth, Factory make)
{
    m_placements.push_back({from, to, depth, std::move(make)});
    syncTimeline();
}

// Removals are finished before anything is made. With placements for frames 1 to 4 and 5 to 9 at
// one depth, a move from 4 to 5 destroys the first instance before the second factory is called.
void Clip::syncTimeline()
{
    for (auto &placement : m_placements) {
        const bool wanted = m_frame >= placement.from && m_frame <= placement.to;
        if (!wanted && placement.instance) {
            Clip *gone = placement.instance;
            placement.instance = nullptr;
            removeChild(gone);
        }
    }
    for (auto &placement : m_placements) {
        const bool wanted = m_frame >= placement.from && m_frame <= placement.to;
        if (wanted && !placement.instance) {
            auto made = placement.make();
            // A factory may return null: the depth is then left as it is, and the factory is asked
            // again at the next sync in range.
            if (made)
                placement.instance = attach(std::move(made), placement.depth);
        }
    }
}

void Clip::lookChanged() const
{
    if (m_player)
        m_player->lookChanged();
}

void Clip::setPos(qreal x, qreal y)
{
    // Done in a statement of its own because || would skip the second assignment once the first
    // had reported a change. One notice then serves both fields.
    const bool moved = assignLook(m_x, x);
    if (assignLook(m_y, y) || moved)
        lookChanged();
}

void Clip::setScale(qreal xscale, qreal yscale)
{
    const bool scaled = assignLook(m_xscale, xscale);
    if (assignLook(m_yscale, yscale) || scaled)
        lookChanged();
}

void Clip::setAlpha(qreal alpha)
{
    if (assignLook(m_alpha, alpha))
        lookChanged();
}

void Clip::setVisible(bool visible)
{
    if (assignLook(m_visible, visible))
        lookChanged();
}

void Clip::setHitArea(const QRectF &area)
{
    if (assignLook(m_hitArea, area))
        lookChanged();
}

void Clip::setEnabled(bool enabled)
{
    if (assignLook(m_enabled, enabled))
        lookChanged();
}

void Clip::setPlaying(bool playing)
{
    // Whether a clip plays decides whether it paints between frames.
    if (assignLook(m_playing, playing))
        lookChanged();
}

// Only the visible flags count here; a clip with alpha 0 still passes, although paint skips it.
bool Clip::isShownOnStage() const
{
    for (const Clip *c = this; c; c = c->m_parent) {
        if (!c->m_visible)
            return false;
    }
    return true;
}

void Clip::setTotalFrames(int frames)
{
    m_totalFrames = std::max(1, frames);
    m_frame = std::min(m_frame, m_totalFrames);
    lookChanged();
}

void Clip::setFrameLabel(const QString &label, int frame)
{
    m_labels.insert(label, frame);
}

int Clip::frameOfLabel(const QString &label) const
{
    return m_labels.value(label, 0);
}

void Clip::setFrameAction(int frame, Action action)
{
    m_frameActions[frame] = std::move(action);
}

// Reports whether the label is known, not whether anything ran: a labelled frame without an action
// still gives true.
bool Clip::callLabel(const QString &label)
{
    const int frame = frameOfLabel(label);
    if (frame == 0)
        return false;
    runFrame(frame);
    // What a frame's actions change is the book's own business.
    lookChanged();
    return true;
}

void Clip::runFrame(int frame)
{
    // An entry may hold an empty function, and calling one throws, so both the entry and its
    // content are tested.
    auto it = m_frameActions.find(frame);
    if (it != m_frameActions.end() && it->second)
        it->second();
}

// The target is clamped first, so a step past either end changes nothing and does not run the
// frame's action again. m_frame is set before syncTimeline, which reads it to choose the children.
void Clip::moveTo(int frame)
{
    frame = std::clamp(frame, 1, m_totalFrames);
    if (frame == m_frame)
        return;
    m_frame = frame;
    lookChanged();
    syncTimeline();
    // The playhead may move on before this runs: after moves to 5 and then 8, the action of frame
    // 5 finds m_frame at 8 and is dropped.
    defer([this, frame] {
        if (m_frame == frame)
            runFrame(frame);
    });
}

// The playing flag is set before the move, so a frame action that calls play() has the last word
// even when it runs inside moveTo.
void Clip::gotoAndStop(int frame)
{
    setPlaying(false);
    moveTo(frame);
}

void Clip::gotoAndPlay(int frame)
{
    setPlaying(true);
    moveTo(frame);
}

void Clip::nextFrame()
{
    setPlaying(false);
    moveTo(m_frame + 1);
}

void Clip::prevFrame()
{
    setPlaying(false);
    moveTo(m_frame - 1);
}

void Clip::setVariable(const QString &name, const Value &value)
{
    // Text fields show variables, and clips may paint from them.
    auto it = m_variables.find(name);
    if (it == m_variables.end()) {
        m_variables.insert(name, value);
    } else {
        if (sameValue(*it, value))
            return;
        *it = value;
    }
    lookChanged();
}

void Clip::setObjectMember(const QString &name, Object *object)
{
    if (object)
        m_objects.insert(name, object);
    else
        m_objects.remove(name);
    lookChanged();
}

Value Clip::get(const QString &name) const
{
    if (name.startsWith(QLatin1Char('_'))) {
        if (name == QLatin1String("_x"))
            return m_x;
        if (name == QLatin1String("_y"))
            return m_y;
        if (name == QLatin1String("_xscale"))
            return m_xscale;
        if (name == QLatin1String("_yscale"))
            return m_yscale;
        if (name == QLatin1String("_alpha"))
            return m_alpha;
        if (name == QLatin1String("_visible"))
            return m_visible;
        if (name == QLatin1String("_currentframe"))
            return m_frame;
        if (name == QLatin1String("_totalframes") || name == QLatin1String("_framesloaded"))
            return m_totalFrames;
        if (name == QLatin1String("_name"))
            return m_name;
        if (name == QLatin1String("_target"))
            return targetPath();
        // Sizes are measured in the parent's coordinates: bounds 50 wide at an _xscale of 200 give
        // a _width of 100. Other names with an underscore fall through to the variables.
        const QRectF box = localTransform().mapRect(bounds());
        if (name == QLatin1String("_width"))
            return box.width();
        if (name == QLatin1String("_height"))
            return box.height();
    }
    return m_variables.value(name);
}

// Names with a leading underscore are reserved: those not settable here, such as _width or
// _currentframe, give false and are not stored as variables.
bool Clip::set(const QString &name, const Value &value)
{
    if (name.startsWith(QLatin1Char('_'))) {
        if (name == QLatin1String("_x"))
            setPos(value.toNumber(), m_y);
        else if (name == QLatin1String("_y"))
            setPos(m_x, value.toNumber());
        else if (name == QLatin1String("_xscale"))
            setScale(value.toNumber(), m_yscale);
        else if (name == QLatin1String("_yscale"))
            setScale(m_xscale, value.toNumber());
        else if (name == QLatin1String("_alpha"))
            setAlpha(value.toNumber());
        else if (name == QLatin1String("_visible"))
            setVisible(value.isString() ? value.toNumber() != 0 : value.toBool());
        else
            return false;
        return true;
    }
    setVariable(name, value);
    return true;
}

// A child clip hides an object stored under the same name.
Object *Clip::member(const QString &name)
{
    if (Clip *c = child(name))
        return c;
    return m_objects.value(name, nullptr);
}

// Points are scaled first and then moved, so the position itself is not scaled: with x 100 and
// _xscale 50, local 10 lands at 105.
QTransform Clip::localTransform() const
{
    QTransform t;
    t.translate(m_x, m_y);
    t.scale(m_xscale / 100.0, m_yscale / 100.0);
    return t;
}

QTransform Clip::stageTransform() const
{
    QTransform t = localTransform();
    // In Qt's order the left factor applies first, so each ancestor's transform goes on the right,
    // from the nearest outwards.
    for (const Clip *p = m_parent; p; p = p->m_parent)
        t = t * p->localTransform();
    return t;
}

// Walks the tree depth first, own content before children, so "before" and "after" a clip follow
// the painting order. `reached` is shared by the whole walk through the const context and has to
// be false when a painting starts.
void Clip::paint(QPainter &painter, const PaintContext &context) const
{
    if (!m_visible || m_alpha <= 0)
        return;
    // From this clip on, each later visit returns here, before the save, so saves and restores
    // stay paired.
    if (this == context.until)
        context.reached = true;
    if (context.until && context.reached)
        return;
    if (this == context.from)
        context.reached = true;
    painter.save();
    painter.setTransform(localTransform(), true);
    // Opacity multiplies down the tree: a clip at 50 inside a parent at 50 paints at 0.25.
    if (m_alpha < 100)
        painter.setOpacity(painter.opacity() * m_alpha / 100.0);
    // Content before `from` is left out, but its transform and opacity are still applied and its
    // children visited, because `from` may lie below this clip.
    if (!context.from || context.reached)
        paintContent(painter, context);
    for (const auto &[depth, c] : m_children)
        c->paint(painter, context);
    painter.restore();
}

void Clip::paintContent(QPainter &, const PaintContext &) const { }

// onDrag and onEnterFrame do not count, so a clip with only those is no button.
bool Clip::isButton() const
{
    return acceptsFocus() || onPress || onRelease || onReleaseOutside || onRollOver || onRollOut;
}

} // namespace movie
