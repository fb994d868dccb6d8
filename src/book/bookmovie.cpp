#include "bookmovie.h"

#include "allbook.h"
#include "geometry.h"
#include "movie/imageclip.h"
#include "movie/player.h"

#include <QPainter>
#include <algorithm>

namespace book {

namespace {

// The labelled frames of the root timeline, from frame 5 on, in order.
const char *const labels[] = {
    "addNote",       "deleteNote",     "deleteAllNote", "editNote",       "addBookmark",
    "deleteBookmark", "deleteAllBookmark", "indexPage", "singleLeft",     "singleRight",
    "doublePage",    "singleZoomIn",   "singleZoomOut", "zoomIn",         "zoomOut",
    "regionLine",    "mute",           "soundOn",       "LoadingSound",   "playAnimation",
    "startPlay",     "stopAnimation",  "stopMan",       "discuss",        "service",
    "tarquelWebsite", "notes",         "bookmark",
};
constexpr int firstLabelFrame = 5;

} // namespace

BookMovie::BookMovie(movie::Player &player, std::shared_ptr<movie::MovieFile> file, const BookManifest &manifest)
    : Clip(QString(), frameCount)
    , m_player(player)
    , m_file(std::move(file))
    , m_manifest(manifest)
{
    defineLabels();
    setFrameAction(1, [this] { frame1(); });
}

BookMovie::~BookMovie() = default;

AllBook *BookMovie::allBook() const
{
    return static_cast<AllBook *>(child(QStringLiteral("all_book")));
}

void BookMovie::fscommand(const QString &command, const QString &args)
{
    m_player.fscommand(command, args);
}

void BookMovie::defineLabel(const QString &label, Action action)
{
    // Each label keeps its own frame, so frame numbers never shift as the
    // movie grows; a label without actions is not defined at all.
    const auto found = std::find_if(std::begin(labels), std::end(labels),
                                    [&](const char *l) { return label == QLatin1String(l); });
    Q_ASSERT(found != std::end(labels));
    const int frame = firstLabelFrame + int(found - std::begin(labels));
    setFrameLabel(label, frame);
    setFrameAction(frame, std::move(action));
}

void BookMovie::defineLabels()
{
    defineLabel(QStringLiteral("mute"), [this] { mute(); });
    defineLabel(QStringLiteral("soundOn"), [this] { soundOn(); });
}

void BookMovie::frame1()
{
    setVariable(QStringLiteral("bookNo"), m_manifest.id);
    setVariable(QStringLiteral("printer"), false);
    if (!m_initialized)
        initialize();
    stop();
}

void BookMovie::initialize()
{
    m_initialized = true;
    auto *book = attachNew<AllBook>(1, m_file, m_manifest);
    book->setPos(geometry::allBookPos.x(), geometry::allBookPos.y());
}

void BookMovie::mute()
{
    m_player.setGlobalVolume(0);
    fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("mute"));
    setVariable(QStringLiteral("soundOn"), 0);
}

void BookMovie::soundOn()
{
    m_player.setGlobalVolume(soundOnVolume);
    fscommand(QStringLiteral("hsmok.Toolbar"), QStringLiteral("soundOn"));
    setVariable(QStringLiteral("soundOn"), 1);
}

void BookMovie::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    const QRectF stage(QPointF(0, 0), m_player.stageSize());
    const QImage background = m_file->image(m_manifest.background, movie::ImageClip::deviceSize(painter, stage));
    if (!background.isNull())
        painter.drawImage(stage, background);
}

void registerBookRuntime()
{
    movie::Player::registerRuntime(QStringLiteral("book"),
                                   [](movie::Player &player, std::shared_ptr<movie::MovieFile> file)
                                       -> std::unique_ptr<movie::Clip> {
                                       BookManifest manifest;
                                       if (!BookManifest::parse(file->manifest(), manifest))
                                           return nullptr;
                                       return std::make_unique<BookMovie>(player, std::move(file), manifest);
                                   });
}

} // namespace book
