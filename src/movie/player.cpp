// SPDX-License-Identifier: MIT
// The movie player: levels, frames and intervals, input, painting and the calls the shell makes.
#include "player.h"

#include "frameanimation.h"
#include "imagecache.h"
#include "logging.h"
#include "path.h"
#include "textclip.h"

#include <QDesktopServices>
#include <QPainter>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <mutex>

namespace movie {

namespace {

QHash<QString, Runtime> &runtimes()
{
    // Frame animations need nothing of their own, so every player knows them.
    static QHash<QString, Runtime> table {
        {QStringLiteral("animation"),
         [](Player &, std::shared_ptr<MovieFile> file) -> std::unique_ptr<Clip> {
             return FrameAnimation::create(std::move(file));
         }}};
    return table;
}

const char *propertyName(int property)
{
    static const char *const names[]
        = {"_x",       "_y",     "_xscale", "_yscale",   "_currentframe", "_totalframes",  "_alpha",
           "_visible", "_width", "_height", "_rotation", "_target",       "_framesloaded", "_name"};
    if (property < 0 || property >= int(std::size(names)))
        return nullptr;
    return names[property];
}

void collect(Clip *clip, std::vector<Clip *> &out)
{
    out.push_back(clip);
    clip->forEachChild([&out](Clip *c) { collect(c, out); });
}

// True when `test` holds for a clip of the tree; stops at the first.
template<class Test>
bool anyInTree(const Clip *clip, const Test &test)
{
    if (test(clip))
        return true;
    bool found = false;
    clip->forEachChild([&](const Clip *c) { found = found || anyInTree(c, test); });
    return found;
}

} // namespace

Player::Player(QObject *parent)
    : QObject(parent)
    , m_storeDirectory(LocalStore::defaultDirectory())
{
    connect(&m_clock, &Clock::advanced, this, &Player::onAdvanced);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (m_idle.empty())
            return;
        // A job may take a good part of a frame: none runs while something
        // moves between the movie's frames, so no repaint of it waits.
        if (paintsBetweenFrames()) {
            m_idleTimer.start(idleRetry);
            return;
        }
        auto job = std::move(m_idle.front());
        m_idle.pop_front();
        job();
        lookChanged();
        if (!m_idle.empty())
            m_idleTimer.start(0);
    });
}

Player::~Player()
{
    // What it drew with may go with it.
    m_letteringRuns->acquire(m_letteringStarted);
    // Sounds first: a movie file is let go only when nothing plays from it.
    if (m_sound)
        m_sound->stop();
    m_deferred.clear();
    m_levels.clear();
}

void Player::registerRuntime(const QString &kind, Runtime runtime)
{
    runtimes()[kind] = std::move(runtime);
}

bool Player::loadMovie(const QString &path, int levelNumber, QString *error)
{
    auto file = MovieFile::open(path, error);
    if (!file)
        return false;
    const Runtime runtime = runtimes().value(file->kind());
    if (!runtime) {
        if (error)
            *error = QStringLiteral("unknown kind of movie: ") + file->kind();
        qCWarning(lcMovie) << "no runtime for movie kind" << file->kind();
        return false;
    }

    if (levelNumber == 0) {
        if (m_sound)
            m_sound->stop();
        m_deferred.clear();
        m_levels.clear();
        m_globals.clear();
        m_stores.clear();
        m_hover = m_pressed = m_focus = nullptr;
        m_intervals.clear();
        m_pointerListeners.clear();
        m_pointerHidden = false;
        m_keysDown.clear();
        m_idle.clear();
        const QJsonObject stage = file->manifest().value(QLatin1String("stage")).toObject();
        m_stageSize = QSizeF(stage.value(QLatin1String("width")).toDouble(800),
                             stage.value(QLatin1String("height")).toDouble(600));
        m_background = QColor(
            stage.value(QLatin1String("backgroundColor")).toString(QStringLiteral("#ffffff")));
        m_clock.setFrameRate(file->frameRate());
        m_nextFrameAt = m_clock.now() + m_clock.frameInterval();
        m_lastFrameAt = m_clock.now();
        m_clock.wakeAt(m_nextFrameAt);
    } else {
        unloadMovie(levelNumber);
    }

    std::unique_ptr<Clip> root = runtime(*this, file);
    if (!root) {
        if (error)
            *error = QStringLiteral("the movie could not be built");
        return false;
    }
    Clip *raw = root.get();
    raw->setName(QStringLiteral("_level%1").arg(levelNumber));
    m_levels[levelNumber] = Level {file, std::move(root)};
    raw->setPlayer(this);
    raw->syncTimeline();
    defer(raw, [raw] { raw->onLoad(); });
    defer(raw, [raw] { raw->runFrame(raw->currentFrame()); });
    drain();
    structureChanged();
    emit changed();
    return true;
}

void Player::unloadMovie(int levelNumber)
{
    auto it = m_levels.find(levelNumber);
    if (it == m_levels.end())
        return;
    Level doomed = std::move(it->second);
    m_levels.erase(it);
    if (m_sound && doomed.file)
        m_sound->stop(doomed.file->resourcePrefix());
    doomed.root.reset();
    structureChanged();
    emit changed();
}

Clip *Player::level(int number) const
{
    auto it = m_levels.find(number);
    return it == m_levels.end() ? nullptr : it->second.root.get();
}

std::shared_ptr<MovieFile> Player::movieFile(int number) const
{
    auto it = m_levels.find(number);
    return it == m_levels.end() ? nullptr : it->second.file;
}

int Player::levelOf(const Clip *root) const
{
    for (const auto &[number, level] : m_levels) {
        if (level.root.get() == root)
            return number;
    }
    return -1;
}

Object *Player::resolveTarget(const QString &target)
{
    const auto path = Path::target(target);
    if (!path)
        return nullptr;
    Object *at = level(path->level);
    for (const QString &part : path->objects) {
        if (!at)
            return nullptr;
        at = at->member(part);
    }
    return at;
}

bool Player::setVariable(const QString &pathText, const QString &value)
{
    const auto path = Path::variable(pathText);
    if (!path)
        return false;
    Object *at = level(path->level);
    for (const QString &part : path->objects) {
        if (!at)
            return false;
        at = at->member(part);
    }
    if (!at || !at->set(path->member, Value(value)))
        return false;
    drain();
    // The variable may belong to a list or another object a clip paints.
    lookChanged();
    emit changed();
    return true;
}

std::optional<QString> Player::getVariable(const QString &pathText)
{
    const auto path = Path::variable(pathText);
    if (!path)
        return std::nullopt;
    Object *at = level(path->level);
    for (const QString &part : path->objects) {
        if (!at)
            return std::nullopt;
        at = at->member(part);
    }
    if (!at)
        return std::nullopt;
    return at->get(path->member).toBridgeText();
}

bool Player::callLabel(const QString &target, const QString &label)
{
    auto *clip = dynamic_cast<Clip *>(resolveTarget(target));
    if (!clip || clip->frameOfLabel(label) == 0)
        return false;
    clip->callLabel(label);
    drain();
    lookChanged();
    emit changed();
    return true;
}

std::optional<QString> Player::property(const QString &target, int property)
{
    auto *clip = dynamic_cast<Clip *>(resolveTarget(target));
    const char *name = propertyName(property);
    if (!clip || !name)
        return std::nullopt;
    return clip->get(QString::fromLatin1(name)).toBridgeText();
}

void Player::fscommand(const QString &command, const QString &args)
{
    emit this->command(command, args);
}

void Player::defer(Clip *owner, Clip::Action action)
{
    m_deferred.emplace_back(owner, std::move(action));
}

void Player::drain()
{
    // A runaway chain of frame scripts must not hang the reader's window.
    int budget = 100000;
    while (!m_deferred.empty()) {
        auto [owner, action] = std::move(m_deferred.front());
        m_deferred.pop_front();
        if (owner && !isAlive(owner))
            continue;
        action();
        if (--budget == 0) {
            qCWarning(lcMovie) << "too many chained frame actions; the rest are dropped";
            m_deferred.clear();
        }
    }
}

void Player::onAdvanced(double now)
{
    const double frame = m_clock.frameInterval();
    // After a long stall of real time (a modal dialog, a suspended machine)
    // go on from now rather than racing through every missed frame.
    if (m_clock.isRunning()) {
        if (now - m_nextFrameAt > 4 * frame)
            m_nextFrameAt = now - frame / 2;
        for (auto &interval : m_intervals) {
            if (now - interval.due > 4 * interval.every)
                interval.due = now;
        }
    }
    for (;;) {
        double next = m_nextFrameAt;
        Interval *due = nullptr;
        for (auto &interval : m_intervals) {
            if (interval.due < next) {
                next = interval.due;
                due = &interval;
            }
        }
        if (next > now + 1e-6) {
            m_clock.wakeAt(next);
            break;
        }
        if (due) {
            due->due += due->every;
            const int id = due->id;
            const Clip *owner = due->owner;
            auto action = due->action;
            if (isAlive(owner))
                action();
            else
                clearInterval(id);
            drain();
            emit changed();
        } else {
            m_lastFrameAt = m_nextFrameAt;
            m_nextFrameAt += frame;
            tick();
        }
    }
}

void Player::runDueWithin(double aheadMs)
{
    if (!m_clock.isRunning())
        return;
    double next = m_nextFrameAt;
    for (const auto &interval : m_intervals)
        next = std::min(next, interval.due);
    if (next <= m_clock.preciseNow(aheadMs))
        m_clock.advance(std::max(next, m_clock.preciseNow()) - m_clock.now());
}

double Player::framePhase(double aheadMs) const
{
    const double phase = (m_clock.preciseNow(aheadMs) - m_lastFrameAt) / m_clock.frameInterval();
    return std::clamp(phase, 0.0, 1.0);
}

int Player::setInterval(Clip *owner, double ms, Clip::Action action)
{
    const int id = m_nextInterval++;
    const double due = m_clock.now() + std::max(1.0, ms);
    m_intervals.push_back({id, owner, std::max(1.0, ms), due, std::move(action)});
    // The clock sleeps until the first thing due, which may now be this.
    double first = m_nextFrameAt;
    for (const auto &interval : m_intervals)
        first = std::min(first, interval.due);
    m_clock.wakeAt(first);
    return id;
}

void Player::clearInterval(int id)
{
    std::erase_if(m_intervals, [id](const Interval &i) { return i.id == id; });
}

void Player::whenIdle(Clip::Action job)
{
    // Painting may run on a worker thread (paintInto) and ask for work from
    // there; the queue and its timer belong to the player's thread, so the
    // request is posted to it.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, job = std::move(job)]() mutable { whenIdle(std::move(job)); },
            Qt::QueuedConnection);
        return;
    }
    m_idle.push_back(std::move(job));
    if (!m_idleTimer.isActive())
        m_idleTimer.start(0);
}

void Player::runIdleJobs()
{
    while (!m_idle.empty()) {
        auto job = std::move(m_idle.front());
        m_idle.pop_front();
        job();
        lookChanged();
    }
    for (const auto &[number, lvl] : m_levels) {
        if (lvl.file)
            lvl.file->imageCache().waitForDecodes();
    }
}

Clip *Player::focus() const
{
    return m_focus && isAlive(m_focus) ? const_cast<Clip *>(m_focus) : nullptr;
}

void Player::setFocus(Clip *clip)
{
    Clip *old = focus();
    if (old == clip)
        return;
    m_focus = clip;
    if (old)
        old->focusChanged(false);
    if (clip)
        clip->focusChanged(true);
    lookChanged();
}

void Player::tick()
{
    // The clips of the display list as it stands now, walked again only
    // when it has changed since the last tick.
    std::vector<Clip *> clips;
    clips.swap(m_tickOrder);
    if (m_tickOrderOf != m_structure) {
        clips.clear();
        for (auto &[number, lvl] : m_levels)
            collect(lvl.root.get(), clips);
    }
    m_tickOrderOf.reset();
    const quint64 structure = m_structure;
    // While the list has not changed, every clip in it is alive.
    auto alive = [&](const Clip *clip) {
        return m_structure == structure || isAlive(clip);
    };
    for (Clip *clip : clips) {
        if (!alive(clip) || !clip->isPlaying())
            continue;
        // A playing timeline loops back to its first frame at its end.
        const int next = clip->currentFrame() < clip->totalFrames() ? clip->currentFrame() + 1 : 1;
        clip->moveTo(next);
    }
    for (Clip *clip : clips) {
        if (alive(clip) && clip->onEnterFrame)
            clip->onEnterFrame();
    }
    drain();
    if (m_structure == structure) {
        m_tickOrder = std::move(clips);
        m_tickOrderOf = structure;
    }
    emit changed();
}

bool Player::hasPlayingClips() const
{
    return std::any_of(m_levels.begin(), m_levels.end(), [](const auto &entry) {
        return anyInTree(entry.second.root.get(),
                         [](const Clip *c) { return c->isPlaying() && c->totalFrames() > 1; });
    });
}

bool Player::paintsBetweenFrames() const
{
    // A clip starts to paint between frames only through a change that
    // tells the player (it plays, moves or is pulled), so while nothing has
    // changed a still stage stays still.
    if (m_stillAt == m_looks)
        return false;
    const bool any = std::any_of(m_levels.begin(), m_levels.end(), [](const auto &entry) {
        return anyInTree(entry.second.root.get(), [](const Clip *c) {
            return c->paintsBetweenFrames() && c->isShownOnStage();
        });
    });
    if (any)
        m_stillAt.reset();
    else
        m_stillAt = m_looks;
    return any;
}

bool Player::hasChangesToPaint() const
{
    return !m_painted || m_painted->looks != m_looks || m_painted->betweenFrames
        || paintsBetweenFrames();
}

namespace {

Clip *findButton(Clip *clip, const QPointF &stagePos)
{
    if (!clip->isVisible())
        return nullptr;
    const auto children = clip->children();
    // Topmost first. NOLINTNEXTLINE(modernize-loop-convert): clang 14 cannot read views::reverse
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Clip *hit = findButton(*it, stagePos))
            return hit;
    }
    if (clip->isButton() && clip->isEnabled()) {
        bool invertible = false;
        const QTransform toLocal = clip->stageTransform().inverted(&invertible);
        if (invertible && clip->hitTest(toLocal.map(stagePos)))
            return clip;
    }
    return nullptr;
}

} // namespace

Clip *Player::buttonAt(const QPointF &stagePos) const
{
    // Highest level first. NOLINTNEXTLINE(modernize-loop-convert): as in findButton
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
        if (Clip *hit = findButton(it->second.root.get(), stagePos))
            return hit;
    }
    return nullptr;
}

void Player::forget(const Clip *clip)
{
    m_alive.erase(clip);
    structureChanged();
    // A clip made later at the same address must not inherit these.
    std::erase_if(m_pointerListeners,
                  [clip](const PointerListenerEntry &e) { return e.owner == clip; });
    std::erase_if(m_keyUpListeners, [clip](const auto &e) { return e.first == clip; });
}

bool Player::notifyPointerListeners(std::function<void()> PointerListener::*handler)
{
    std::erase_if(m_pointerListeners,
                  [this](const PointerListenerEntry &e) { return !isAlive(e.owner); });
    if (m_pointerListeners.empty())
        return false;
    // A handler may add or remove listeners, or end its own owner.
    const auto listeners = m_pointerListeners;
    for (const auto &entry : listeners) {
        const bool stillThere
            = std::any_of(m_pointerListeners.begin(), m_pointerListeners.end(),
                          [&](const PointerListenerEntry &e) { return e.id == entry.id; });
        if (stillThere && isAlive(entry.owner) && entry.listener.*handler)
            (entry.listener.*handler)();
    }
    return true;
}

int Player::addPointerListener(Clip *owner, PointerListener listener)
{
    const int id = m_nextPointerListener++;
    m_pointerListeners.push_back({id, owner, std::move(listener)});
    return id;
}

void Player::removePointerListener(int id)
{
    std::erase_if(m_pointerListeners, [id](const PointerListenerEntry &e) { return e.id == id; });
}

void Player::setPointerHidden(bool hidden)
{
    if (m_pointerHidden == hidden)
        return;
    m_pointerHidden = hidden;
    lookChanged();
    emit changed();
}

Clip *Player::pressedButton() const
{
    return m_pressed && isAlive(m_pressed) ? const_cast<Clip *>(m_pressed) : nullptr;
}

void Player::pointerMove(const QPointF &stagePos)
{
    // Clips may paint at the pointer (the marker pen), or pull at it.
    if (stagePos != m_pointer)
        lookChanged();
    m_pointer = stagePos;
    m_redrawRequested = false;
    if (notifyPointerListeners(&PointerListener::onMove)) {
        drain();
        if (m_redrawRequested)
            emit changed();
        m_redrawRequested = false;
    }
    if (Clip *held = pressedButton(); held && held->onDrag) {
        held->onDrag();
        drain();
        emit changed();
    }
    Clip *over = buttonAt(stagePos);
    if (over != m_hover) {
        const Clip *old = m_hover;
        m_hover = over;
        lookChanged();
        if (old && isAlive(old)) {
            auto *clip = const_cast<Clip *>(old);
            clip->m_hovered = false;
            if (clip->onRollOut)
                clip->onRollOut();
        }
        if (over) {
            over->m_hovered = true;
            if (over->onRollOver)
                over->onRollOver();
        }
        drain();
        emit changed();
    }
}

void Player::pointerPress(const QPointF &stagePos)
{
    m_pointer = stagePos;
    lookChanged();
    notifyPointerListeners(&PointerListener::onDown);
    drain();
    Clip *hit = buttonAt(stagePos);
    m_pressed = hit;
    // A press anywhere but on the focused field takes the focus away.
    if (hit != focus())
        setFocus(hit && hit->acceptsFocus() ? hit : nullptr);
    if (hit && hit->onPress)
        hit->onPress();
    drain();
    emit changed();
}

void Player::pointerRelease(const QPointF &stagePos)
{
    m_pointer = stagePos;
    lookChanged();
    notifyPointerListeners(&PointerListener::onUp);
    drain();
    const Clip *pressed = m_pressed;
    m_pressed = nullptr;
    if (pressed && isAlive(pressed)) {
        auto *clip = const_cast<Clip *>(pressed);
        if (buttonAt(stagePos) == clip) {
            if (clip->onRelease)
                clip->onRelease();
        } else if (clip->onReleaseOutside) {
            clip->onReleaseOutside();
        }
    }
    drain();
    emit changed();
}

void Player::addKeyListener(Clip *owner, KeyListener onKeyDown)
{
    m_keyListeners.push_back({owner, std::move(onKeyDown)});
}

void Player::keyPress(int keyCode, const QString &text)
{
    if (keyCode != 0)
        m_keysDown.insert(keyCode);
    std::erase_if(m_keyListeners, [this](const KeyListenerEntry &e) { return !isAlive(e.owner); });
    if (Clip *field = focus())
        field->keyInput(keyCode, text);
    const auto listeners = m_keyListeners;
    for (const auto &entry : listeners) {
        if (isAlive(entry.owner))
            entry.onKeyDown(keyCode, text);
    }
    drain();
    lookChanged();
    emit changed();
}

void Player::addKeyUpListener(Clip *owner, KeyUpListener onKeyUp)
{
    m_keyUpListeners.emplace_back(owner, std::move(onKeyUp));
}

void Player::keyRelease(int keyCode)
{
    m_keysDown.erase(keyCode);
    std::erase_if(m_keyUpListeners, [this](const auto &e) { return !isAlive(e.first); });
    if (m_keyUpListeners.empty())
        return;
    const auto listeners = m_keyUpListeners;
    for (const auto &[owner, onKeyUp] : listeners) {
        if (isAlive(owner))
            onKeyUp(keyCode);
    }
    drain();
    lookChanged();
    emit changed();
}

void Player::addWheelListener(Clip *owner, WheelListener onWheel)
{
    m_wheelListeners.push_back({owner, std::move(onWheel)});
}

void Player::wheel(double notches)
{
    std::erase_if(m_wheelListeners,
                  [this](const WheelListenerEntry &e) { return !isAlive(e.owner); });
    const auto listeners = m_wheelListeners;
    for (const auto &entry : listeners) {
        if (isAlive(entry.owner))
            entry.onWheel(notches);
    }
    drain();
    lookChanged();
    emit changed();
}

QTransform Player::showAllTransform(const QSizeF &viewport) const
{
    const qreal scale = std::min(viewport.width() / m_stageSize.width(),
                                 viewport.height() / m_stageSize.height());
    QTransform t;
    t.translate((viewport.width() - m_stageSize.width() * scale) / 2,
                (viewport.height() - m_stageSize.height() * scale) / 2);
    t.scale(scale, scale);
    return t;
}

void Player::setViewportHint(const QSizeF &viewport, qreal devicePixelRatio)
{
    m_viewportHint = viewport;
    m_ratioHint = devicePixelRatio;
}

std::optional<QTransform> Player::deviceTransformHint() const
{
    if (m_viewportHint.isEmpty() || !(m_ratioHint > 0))
        return std::nullopt;
    return showAllTransform(m_viewportHint) * QTransform::fromScale(m_ratioHint, m_ratioHint);
}

PaintContext Player::moment(double aheadMs) const
{
    PaintContext context;
    context.phase = framePhase(aheadMs);
    context.now = m_clock.preciseNow(aheadMs);
    return context;
}

void Player::paint(QPainter &painter, const QSizeF &viewport)
{
    paintStage(painter, viewport, moment());
}

void Player::paintStage(QPainter &painter, const QSizeF &viewport, const PaintContext &context)
{
    if (!context.from)
        painter.fillRect(QRectF(QPointF(0, 0), viewport), m_background);
    if (m_levels.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(showAllTransform(viewport), true);
    // Within whatever the caller clips to (what changed, when only that is
    // painted).
    painter.setClipRect(QRectF(QPointF(0, 0), m_stageSize), Qt::IntersectClip);
    for (const auto &[number, lvl] : m_levels)
        lvl.root->paint(painter, context);
    painter.restore();
}

QImage Player::renderImage(const QSize &size, qreal devicePixelRatio)
{
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    paint(painter, QSizeF(size));
    painter.end();
    return image;
}

namespace {

// The pixels of a frame within the viewport's.
QRect pixelsOf(const QImage &frame)
{
    return {frame.offset(), frame.size()};
}

// A painter on a view of a frame's pixels (or of the picture kept below a
// moving clip), in the viewport's logical units.
void placeOnFrame(QPainter &painter, const QImage &frame)
{
    painter.translate(-QPointF(frame.offset()) / frame.devicePixelRatio());
}

// Paints every stripe of `work` on its threads at once, each stripe with a
// painter of its own on a view of its own of the frame's pixels.
void paintStripes(PoolCrew &crew, const StripeGrid::Work &work, const QImage &frame,
                  const SharedPixels &pixels,
                  const std::function<void(QPainter &, const QRect &)> &paint)
{
    crew.run(int(work.stripes.size()), work.threads, [&](int i) {
        QImage view = pixels.view();
        QPainter painter(&view);
        placeOnFrame(painter, frame);
        paint(painter, work.stripes[i]);
    });
}

} // namespace

StripeGrid Player::stripeGrid(const QSizeF &viewport, qreal ratio)
{
    return {int(std::ceil(viewport.height())), ratio};
}

int Player::mostThreads()
{
    return std::min(maxThreads, QThreadPool::globalInstance()->maxThreadCount());
}

QRect Player::stagePixels(const QSizeF &viewport, qreal devicePixelRatio) const
{
    const QTransform device
        = showAllTransform(viewport) * QTransform::fromScale(devicePixelRatio, devicePixelRatio);
    return device.mapRect(QRectF(QPointF(0, 0), m_stageSize))
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), (viewport * devicePixelRatio).toSize()));
}

void Player::paintInto(QImage &frame, const QSizeF &viewport)
{
    // The moment reads the clock, which lives on this thread.
    const PaintContext context = moment();
    // In the stripes that every painting of a frame keeps to.
    const qreal ratio = frame.devicePixelRatio();
    const StripeGrid grid = stripeGrid(viewport, ratio);
    const StripeGrid::Work work
        = grid.workOf(StillBelow::logicalOf(pixelsOf(frame), ratio).boundingRect(), pixelsPerThread,
                      mostThreads());
    PoolCrew crew(work.threads);
    const SharedPixels pixels(frame);
    paintStripes(crew, work, frame, pixels, [&](QPainter &painter, const QRect &stripe) {
        painter.setClipRect(stripe);
        paintStage(painter, viewport, context);
    });
}

const Clip *Player::movingClip() const
{
    const Clip *found = nullptr;
    for (const auto &[number, lvl] : m_levels) {
        anyInTree(lvl.root.get(), [&found](const Clip *c) {
            if (c->movesOverStill() && c->isShownOnStage())
                found = c;
            return found != nullptr;
        });
        if (found)
            break;
    }
    return found;
}

QRegion Player::paintChanges(QImage &frame, const QSizeF &viewport, double aheadMs)
{
    const qreal ratio = frame.devicePixelRatio();
    const QRect whole = pixelsOf(frame);
    const bool sameFrame = m_painted && m_painted->pixels == whole && m_painted->ratio == ratio
        && m_painted->viewport == viewport;
    // Nothing changed since the last look and nothing moves between frames
    // (nor did at that look, which may have caught a turn's last moment):
    // the picture is as it was, without walking the stage to see.
    const bool betweenFrames = paintsBetweenFrames();
    if (sameFrame && m_painted->looks == m_looks && !betweenFrames && !m_painted->betweenFrames)
        return {};
    // While the stage moves, or at a new size, much is to be painted: the
    // pool's threads wake while it is told what. Otherwise they are called
    // only if something is.
    std::optional<PoolCrew> calledAhead;
    if (betweenFrames || !sameFrame)
        calledAhead.emplace(mostThreads());
    auto crewOf = [&calledAhead](const StripeGrid::Work &work) -> PoolCrew & {
        if (!calledAhead)
            calledAhead.emplace(work.threads);
        return *calledAhead;
    };
    const quint64 looks = m_looks;
    const bool hadBetweenFrames = m_painted && m_painted->betweenFrames;
    ++m_recordings;
    // One moment for the look and for the painting.
    const PaintContext context = moment(aheadMs);
    // While a clip moves over still art, what lies below it and what it and
    // the rest paint are told apart: the first is kept in one picture.
    const Clip *mover = movingClip();
    PaintContext below = context, above = context;
    below.until = mover;
    above.from = mover;
    DrawingRecorder recorder(frame, (viewport * ratio).toSize());
    auto record = [&](const PaintContext &part) {
        part.reached = false;
        QPainter painter(&recorder);
        paintStage(painter, viewport, part);
    };
    std::vector<DrawCall> calls;
    std::vector<DrawCall> belowCalls;
    if (mover) {
        record(below);
        belowCalls = recorder.takeCalls();
        record(above);
        calls = belowCalls;
        std::vector<DrawCall> rest = recorder.takeCalls();
        calls.insert(calls.end(), rest.begin(), rest.end());
    } else {
        record(context);
        calls = recorder.takeCalls();
        m_below.clear();
    }
    QRegion device;
    if (!sameFrame)
        device = whole;
    else
        device = damageBetween(m_painted->calls, calls) & whole;
    m_painted = Painted {whole, ratio, viewport, std::move(calls), looks, betweenFrames};
    // A new size draws the text at a new scale, and text fields come with
    // what a turn or a jump brings on stage.
    if ((!sameFrame || (hadBetweenFrames && !betweenFrames)) && !m_letteringQueued) {
        m_letteringQueued = true;
        QTimer::singleShot(0, this, &Player::prepareLetteringWhenStill);
    }
    // What is kept below the moving clip goes where the art below changed.
    const QRect stagePx = stagePixels(viewport, ratio) & whole;
    const bool kept = mover && m_below.fit(frame, viewport, stagePx, std::move(belowCalls));
    if (device.isEmpty())
        return {};
    // A ragged region costs the raster engine more per pixel than its few
    // extra pixels would: a region that fills most of its bounds is painted
    // as those bounds.
    if (device.rectCount() > 1) {
        const QRect bounds = device.boundingRect();
        if (areaOf(device) * 3 >= qint64(bounds.width()) * bounds.height() * 2)
            device = bounds;
    }
    // In the painter's units; a fractional ratio rounds outward, which only
    // repaints a few unchanged pixels the same again. Painted in bands under
    // a clip of one rectangle each: the raster engine blends under a ragged
    // clip by other means than under a rectangle, and only so does what is
    // painted come out as a whole repaint would.
    QRegion logical = StillBelow::logicalOf(device, ratio);
    // Painted in the stripes of the frame's grid that every painting of it
    // keeps to, on several threads at once: each stripe with views of its
    // own of the pictures it paints and its own copy of the moment.
    const StripeGrid grid = stripeGrid(viewport, ratio);
    const int most = mostThreads();
    const SharedPixels framePixels(frame);
    auto fresh = [](PaintContext part) {
        part.reached = false;
        return part;
    };
    // Bands as wide as the whole region (a ragged clip also makes the raster
    // engine stroke an antialiased line many times slower); what they take
    // in beyond the region comes out as it was, so only what changed is
    // handed over: a turn's first frame mostly changes much more than its
    // leaf, and each frame of it has to reach the screen on time.
    QRegion changed = logical;
    logical = StillBelow::bandsOf(logical);
    if (!kept) {
        const StripeGrid::Work work = grid.workOf(logical, pixelsPerThread, most);
        paintStripes(crewOf(work), work, frame, framePixels,
                     [&](QPainter &painter, const QRect &stripe) {
                         const QRegion bands = logical & stripe;
                         for (const QRect &band : bands) {
                             painter.setClipRect(band);
                             paintStage(painter, viewport, fresh(context));
                         }
                     });
        // What lies below a moving clip is kept from its next frame on.
        return changed;
    }
    QRegion missing = StillBelow::bandsOf(m_below.missing(logical));
    // Ahead of the clip, a few more rows of the stage each frame, so that
    // no one frame of it has to paint much below it at once.
    qint64 budget = fillAheadPixels;
    for (const QRect &r : missing)
        budget -= qint64(r.width() * ratio) * qint64(r.height() * ratio);
    const QRect stage = StillBelow::logicalOf(stagePx, ratio).boundingRect();
    if (const QRegion ahead = m_below.missing(QRegion(stage) - missing);
        budget > 0 && !ahead.isEmpty() && stage.width() > 0) {
        const int rows = std::max(1, int(budget / (stage.width() * ratio * ratio)));
        missing += QRect(stage.left(), ahead.boundingRect().top(), stage.width(), rows) & stage;
    }
    // A stripe's rows of what is kept below the clip are filled first, then
    // its rows of the frame are painted over them: no stripe reads or
    // writes a row of another.
    const SharedPixels belowPixels(m_below.image());
    const StripeGrid::Work work = grid.workOf(logical + missing, pixelsPerThread, most);
    crewOf(work).run(int(work.stripes.size()), work.threads, [&](int i) {
        const QRect stripe = work.stripes[i];
        if (const QRegion fill = missing & stripe; !fill.isEmpty()) {
            QImage belowView = belowPixels.view();
            QPainter painter(&belowView);
            placeOnFrame(painter, m_below.image());
            for (const QRect &band : fill) {
                painter.setClipRect(band);
                paintStage(painter, viewport, fresh(below));
            }
        }
        QImage frameView = framePixels.view();
        QPainter painter(&frameView);
        placeOnFrame(painter, frame);
        const QRegion bands = logical & stripe;
        for (const QRect &band : bands) {
            painter.setClipRect(band);
            m_below.drawUnder(painter);
            paintStage(painter, viewport, fresh(above));
        }
    });
    m_below.keep(missing);
    return changed;
}

namespace {

// The letters drawn already at each font and scale, in this process: the
// font caches they filled last as long as their threads, the program's.
std::vector<TextClip::Lettering> notDrawnYet(const std::map<QString, TextClip::Lettering> &wanted)
{
    static std::mutex lock;
    static QHash<QString, QSet<char32_t>> drawn;
    const std::lock_guard guard(lock);
    std::vector<TextClip::Lettering> fresh;
    for (const auto &[key, lettering] : wanted) {
        QSet<char32_t> &done = drawn[key];
        QList<char32_t> letters;
        for (const char32_t letter : lettering.letters.toUcs4()) {
            if (!done.contains(letter)) {
                done.insert(letter);
                letters.append(letter);
            }
        }
        if (!letters.isEmpty())
            fresh.push_back({lettering.font, lettering.scale,
                             QString::fromUcs4(letters.constData(), letters.size())});
    }
    return fresh;
}

} // namespace

void Player::expectText(const QFont &font, const QString &letters)
{
    m_textToCome.emplace_back(font, letters);
}

void Player::prepareLetteringWhenStill()
{
    // Not while anything moves, nor while the pool is busy (pictures being
    // scaled): the threads it runs on paint the frames, and each of its runs
    // waits with its thread for the others to have one.
    if (paintsBetweenFrames() || QThreadPool::globalInstance()->activeThreadCount() > 0) {
        QTimer::singleShot(idleRetry, this, &Player::prepareLetteringWhenStill);
        return;
    }
    m_letteringQueued = false;
    prepareLettering();
}

void Player::prepareLettering()
{
    if (!m_painted)
        return;
    const QTransform view = showAllTransform(m_painted->viewport)
        * QTransform::fromScale(m_painted->ratio, m_painted->ratio);
    std::map<QString, TextClip::Lettering> wanted;
    const auto keyOf = [](const QFont &font, const QTransform &scale) {
        return font.key()
            + QStringLiteral("@%1,%2,%3,%4")
                  .arg(scale.m11())
                  .arg(scale.m12())
                  .arg(scale.m21())
                  .arg(scale.m22());
    };
    const auto want = [&](const QFont &font, const QTransform &scale, const QString &letters) {
        TextClip::Lettering &lettering = wanted[keyOf(font, scale)];
        if (lettering.letters.isEmpty())
            lettering = {font, scale, {}};
        lettering.letters += letters;
    };
    const QTransform stageScale(view.m11(), view.m12(), view.m21(), view.m22(), 0, 0);
    for (const auto &[font, letters] : m_textToCome)
        want(font, stageScale, letters);
    // The same letters in the fields on stage that use those fonts, at the
    // scale each is drawn at. Only those fonts: every thread holds its own
    // copy of each face it has drawn, and a large face on every thread would
    // take more memory than a thread that draws it once loses in time.
    for (const auto &[number, lvl] : m_levels) {
        anyInTree(lvl.root.get(), [&](const Clip *clip) {
            const auto *text = dynamic_cast<const TextClip *>(clip);
            if (!text || !text->isShownOnStage())
                return false;
            const auto expected
                = std::find_if(m_textToCome.begin(), m_textToCome.end(),
                               [&](const auto &entry) { return entry.first == text->font(); });
            if (expected == m_textToCome.end())
                return false;
            const QTransform device = text->stageTransform() * view;
            const QTransform scale(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
            want(text->font(), scale, expected->second + text->text().left(64));
            return false;
        });
    }
    const std::vector<TextClip::Lettering> fresh = notDrawnYet(wanted);
    if (fresh.empty())
        return;
    // Here for the look taken of each frame, and on every painting thread.
    TextClip::prepareLettering(fresh);
    m_letteringStarted += runOnEveryThread(
        [fresh, runs = m_letteringRuns] {
            TextClip::prepareLettering(fresh);
            runs->release();
        },
        std::chrono::milliseconds(20));
}

void Player::setGlobalVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    lookChanged();
    if (m_sound)
        m_sound->setVolume(m_volume);
}

void Player::playSound(const QString &path)
{
    if (path.isEmpty())
        return;
    if (!m_sound)
        m_sound = std::make_unique<EffectSoundOutput>();
    m_sound->play(path, m_volume);
}

void Player::setSoundOutput(std::unique_ptr<SoundOutput> output)
{
    m_sound = std::move(output);
}

LocalStore &Player::localStore(const QString &name)
{
    auto &slot = m_stores[name];
    if (!slot)
        slot = std::make_unique<LocalStore>(m_storeDirectory, name);
    return *slot;
}

void Player::setStoreDirectory(const QString &directory)
{
    m_storeDirectory = directory;
    m_stores.clear();
}

void Player::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace movie
