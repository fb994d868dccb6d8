// SPDX-License-Identifier: MIT
// The main window: layout and full screen, menus, the movie's and toolbar's commands, downloads.
#include "form1.h"

#include "annotations/annotationcommands.h"
#include "audio/animationcontrol.h"
#include "audio/player.h"
#include "audio/sounddownload.h"
#include "bookconfig.h"
#include "bridge/moviecommanddispatcher.h"
#include "bridge/shockwaveflash.h"
#include "eventwait.h"
#include "fatalerror.h"
#include "form2.h"
#include "help/helpfonts.h"
#include "help/helpform.h"
#include "help/leftform.h"
#include "highlights.h"
#include "movie/moviefile.h"
#include "moviewindowhook.h"
#include "platform/controlerror.h"
#include "platform/inet.h"
#include "platform/messagebox.h"
#include "platform/twips.h"
#include "printcommand.h"
#include "readingplacefile.h"
#include "settings.h"
#include "toolbar/asxtoolbar.h"
#include "toolbar/toolbarcommands.h"

#include <QByteArrayView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QResource>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <exception>
#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#endif

namespace shell {

namespace {

// How long a window manager may take to carry out a full-screen change.
constexpr int fullScreenSettleMs = 1000;

void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(platform::twips::rect(left, top, width, height));
}

[[noreturn]] void fail(const QString &what)
{
    throw platform::ControlError(what);
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(bookconfig::bookTitle));
    resize(platform::twips::size(11400, 8235));

    ShockwaveFlash1 = new bridge::ShockwaveFlash(this);
    placeTwips(ShockwaveFlash1, 0, -100, 11405, 8500);
    // Keys go to the book: the arrows turn its pages from the start.
    setFocusProxy(ShockwaveFlash1);

    asxToolbar1 = new toolbar::AsxToolbar(this);
    asxToolbar1->setObjectName(QStringLiteral("asxToolbar1"));
    asxToolbar1->move(0, 0);
    asxToolbar1->resize(platform::twips::size(8295, 570));
    asxToolbar1->raise();
    // Hidden from the start: nothing the book opens at start shows it.
    asxToolbar1->hide();

    Tarquel = new QMenu(QStringLiteral("Tarquel"), this);
    Tarquel->setObjectName(QStringLiteral("Tarquel"));
    About = Tarquel->addAction(QStringLiteral("關於翻頁電子書"), this, &Form1::showAbout);
    About->setObjectName(QStringLiteral("About"));
    close_ = Tarquel->addAction(QStringLiteral("關閉"), this, &Form1::closeFromMenu);
    close_->setObjectName(QStringLiteral("close"));
    // The book's own items keep their places; printing and the highlighter
    // follow them. The print command lives as long as the window.
    Tarquel->addSeparator();
    auto *print = new PrintCommand(*ShockwaveFlash1, this);
    Tarquel->addAction(print->action());

    m_hook = new MovieWindowHook(Tarquel, this);

    // Highlights kept beside the movie's stores, one file per book.
    m_highlights = new Highlights(*this, QString::fromUtf8(bookconfig::bookId), this);
    m_highlights->addTo(Tarquel);
    addAction(m_highlights->action());
    Inet1 = new platform::Inet(this);
    Inet1->setObjectName(QStringLiteral("Inet1"));
    m_sound = new audio::SoundDownload(*this, *Inet1, this);
    connect(Inet1, &platform::Inet::StateChanged, m_sound, &audio::SoundDownload::StateChanged);

    createPageMenus();

    m_dispatcher = new bridge::MovieCommandDispatcher(*this, this);
    connect(ShockwaveFlash1, &bridge::ShockwaveFlash::FSCommand, m_dispatcher,
            &bridge::MovieCommandDispatcher::FSCommand);
    connect(ShockwaveFlash1, &bridge::ShockwaveFlash::firstPaint, this,
            [this] { m_stagePainted = true; });
    m_toolbarCommands = new toolbar::ToolbarCommands(*this, this);
    connect(asxToolbar1, &toolbar::AsxToolbar::ButtonClick, m_toolbarCommands,
            &toolbar::ToolbarCommands::ButtonClick);
    connect(leftSingle, &QAction::triggered, this,
            [this] { runUntrapped(&toolbar::ToolbarCommands::leftSingle); });
    connect(rightSingle, &QAction::triggered, this,
            [this] { runUntrapped(&toolbar::ToolbarCommands::rightSingle); });

    // Help from any state of the book, the closed cover included, where the toolbar is hidden.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("helpShortcut"));
    connect(help, &QShortcut::activated, this, &Form1::showHelpWindow);
    auto *fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
    fullScreen->setObjectName(QStringLiteral("fullScreenShortcut"));
    connect(fullScreen, &QShortcut::activated, this, &Form1::toggleFullScreen);
}

void Form1::toggleFullScreen()
{
    Qt::WindowStates wanted = Qt::WindowFullScreen;
    if (windowState() & Qt::WindowFullScreen)
        wanted = m_beforeFullScreen;
    else
        m_beforeFullScreen = windowState() & ~Qt::WindowMinimized;
    m_stateChanging.start();
    setWindowState(wanted);
    // Once the window manager is done, the state asked for holds and the resize rule applies.
    QTimer::singleShot(fullScreenSettleMs, this, [this, wanted] {
        m_stateChanging.invalidate();
        if (windowState() != wanted && !(windowState() & Qt::WindowMinimized))
            setWindowState(wanted);
        applyResizeRule();
    });
}

void Form1::paintEvent(QPaintEvent *event)
{
    // The margin the player leaves round itself belongs to the book: its stage colour, so the
    // window has no light edge.
    QPainter painter(this);
    // The movie counts from the moment it is read: its first frame may already open the guide
    // over this window, before the player has finished loading it.
    const QColor stage = ShockwaveFlash1->player().hasMovie()
        ? ShockwaveFlash1->player().backgroundColor()
        : palette().color(QPalette::Window);
    painter.fillRect(event->rect(), stage);
}

void Form1::createPageMenus()
{
    const auto menu = [this](QMenu *parentMenu, const char *name, const QString &caption) {
        auto *m = parentMenu ? parentMenu->addMenu(caption) : new QMenu(caption, this);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    const auto item = [](QMenu *parentMenu, const char *name, const QString &caption) {
        QAction *action = parentMenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };

    singlePages = menu(nullptr, "singlePages", QStringLiteral("singlePage"));
    leftSingle = item(singlePages, "leftSingle", QStringLiteral("左頁"));
    rightSingle = item(singlePages, "rightSingle", QStringLiteral("右頁"));

    Notes1 = menu(nullptr, "Notes1", QStringLiteral("Note"));
    addNotes1 = menu(Notes1, "addNotes1", QStringLiteral("新增註解"));
    leftNote = item(addNotes1, "leftNote", QStringLiteral("左頁"));
    rightNote = item(addNotes1, "rightNote", QStringLiteral("右頁"));
    noteAdmin1 = item(Notes1, "noteAdmin1", QStringLiteral("註解管理"));

    Notes2 = menu(nullptr, "Notes2", QStringLiteral("Note"));
    addNotes2 = item(Notes2, "addNotes2", QStringLiteral("新增註解"));
    noteAdmin2 = item(Notes2, "noteAdmin2", QStringLiteral("註解管理"));

    Bookmark1 = menu(nullptr, "Bookmark1", QStringLiteral("Bookmark"));
    addBookmark1 = menu(Bookmark1, "addBookmark1", QStringLiteral("新增書籤"));
    leftBookmark = item(addBookmark1, "leftBookmark", QStringLiteral("左頁"));
    rightBookmark = item(addBookmark1, "rightBookmark", QStringLiteral("右頁"));
    bookmarkAdmin1 = item(Bookmark1, "bookmarkAdmin1", QStringLiteral("書籤管理"));

    Bookmark2 = menu(nullptr, "Bookmark2", QStringLiteral("Bookmark"));
    addBookmark2 = item(Bookmark2, "addBookmark2", QStringLiteral("新增書籤"));
    bookmarkAdmin2 = item(Bookmark2, "bookmarkAdmin2", QStringLiteral("書籤管理"));

    // The bookmark and note items open their dialogs over the book.
    m_annotations = std::make_unique<annotations::AnnotationCommands>(*ShockwaveFlash1, this);
    using Commands = annotations::AnnotationCommands;
    const std::pair<QAction *, void (Commands::*)()> commands[] = {
        {leftBookmark, &Commands::leftBookmark},    {rightBookmark, &Commands::rightBookmark},
        {addBookmark2, &Commands::addBookmark2},    {bookmarkAdmin1, &Commands::bookmarkAdmin},
        {bookmarkAdmin2, &Commands::bookmarkAdmin}, {leftNote, &Commands::leftNote},
        {rightNote, &Commands::rightNote},          {addNotes2, &Commands::addNotes2},
        {noteAdmin1, &Commands::noteAdmin},         {noteAdmin2, &Commands::noteAdmin},
    };
    for (const auto &[action, command] : commands)
        connect(action, &QAction::triggered, this,
                [this, command = command] { (m_annotations.get()->*command)(); });
}

void Form1::viewNote(const QString &index)
{
    m_annotations->viewNote(index);
}

void Form1::loadSound(const QString &chapter)
{
    m_sound->loadSound(chapter);
}

void Form1::DownloadFile(const QString &strSrcHTTPFile, const QString &strDestSaveFile, short kind)
{
    m_sound->DownloadFile(strSrcHTTPFile, strDestSaveFile, kind);
}

qint32 Form1::GetHTTPFileSize(const QString &url)
{
    return m_sound->GetHTTPFileSize(url);
}

void Form1::showMainToolbar()
{
    asxToolbar1->setVisible(true);
}

namespace {

toolbar::AsxToolbar::ButtonIndex indexOf(bridge::MovieCommandHost::Button button)
{
    using Button = bridge::MovieCommandHost::Button;
    using Bar = toolbar::AsxToolbar;
    switch (button) {
    case Button::zoomIn:
        return Bar::zoomIn;
    case Button::zoomOut:
        return Bar::zoomOut;
    case Button::singlePage:
        return Bar::singlePage;
    case Button::doublePage:
        return Bar::doublePage;
    case Button::mute:
        return Bar::mute;
    case Button::soundOn:
        return Bar::soundOn;
    case Button::regionLine:
        return Bar::regionLine;
    case Button::regionLine2:
        return Bar::regionLine2;
    }
    Q_UNREACHABLE();
}

} // namespace

void Form1::showToolbar(bool visible)
{
    asxToolbar1->setVisible(visible);
}

void Form1::showOneOfPair(Button shown, Button hidden)
{
    asxToolbar1->setButtonVisible(indexOf(shown), true);
    asxToolbar1->setButtonVisible(indexOf(hidden), false);
}

void Form1::showButton(Button button, bool visible)
{
    asxToolbar1->setButtonVisible(indexOf(button), visible);
}

void Form1::enableButton(Button button, bool enabled)
{
    const short index = indexOf(button);
    asxToolbar1->Button(index).setEnabled(enabled);
    asxToolbar1->UpdateButton(index);
    asxToolbar1->UpdateBar();
}

void Form1::runUntrapped(void (toolbar::ToolbarCommands::*command)())
{
    // A failure here is not the toolbar's to pass over: it ends the program.
    try {
        (m_toolbarCommands->*command)();
    } catch (const platform::ControlError &e) {
        fatal(e.message());
    } catch (const std::exception &e) {
        fatal(QString::fromLocal8Bit(e.what()));
    }
}

Form1::~Form1()
{
    if (m_about)
        delete m_about;
}

QString Form1::temporaryMoviePath()
{
    // TEMP and the identifier are joined as they are ("/tmp" gives
    // "/tmpB19980712007"). Without TEMP the movie goes into a folder of the
    // reader's own: in the shared temporary folder another user's copy would
    // stand in the way and could not be replaced.
    const QString id = QString::fromLatin1(bookconfig::bookId);
    if (!qEnvironmentVariableIsEmpty("TEMP"))
        return qEnvironmentVariable("TEMP") + id;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    return QDir::toNativeSeparators(folder + QLatin1Char('/')) + id;
}

QString Form1::applicationFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString Form1::presenterPath()
{
    QString path = applicationFolder() + QDir::separator() + QStringLiteral("Review")
        + QDir::separator() + QStringLiteral("man.hsm");
    return path.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QByteArray Form1::bookMovieResource()
{
    const QResource resource(QStringLiteral(":/CUSTOM/101"));
    if (!resource.isValid())
        fail(QStringLiteral("The book's movie is missing from the program."));
    // The movie is stored as it is: its bytes are the program's own pages,
    // not a copy in memory.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                       qsizetype(resource.size()));
    return resource.uncompressedData();
}

void Form1::writeMovieFile(const QString &path)
{
    if (QFileInfo(path).isSymLink() || QFile::exists(path)) {
        if (!QFile::remove(path))
            fail(QStringLiteral("The old movie file %1 cannot be deleted.").arg(path));
    }
    const QByteArray bytes = bookMovieResource();
    // Created afresh and exclusively: a link planted at the path after the
    // delete makes this fail instead of writing wherever the link points.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(QStringLiteral("The movie file %1 cannot be created: %2")
                 .arg(path, file.errorString()));
    // Copied by the kernel from the program's file where it can be, so the
    // program's pages holding the movie are never read in.
    QString why;
    if (!movie::MovieFile::writeBytes(
            file.handle(), reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), &why))
        fail(QStringLiteral("The movie file %1 cannot be written: %2").arg(path, why));
    file.close();
}

void Form1::prepareMovieFile()
{
    if (m_movieFile.valid())
        return;
    m_moviePath = temporaryMoviePath();
    try {
        m_movieFile
            = std::async(std::launch::async, [this, path = m_moviePath] { writeMovieFile(path); });
    } catch (const std::system_error &) {
        // No thread to be had: load() writes it.
    }
}

void Form1::load()
{
    // What the other windows read of this one starts from the same state at every start.
    isDownloadOpen = false;
    isPlaying = false;
    isAnimation = true;

    // The movie has no right-click menu of its own; the hook gives its window ours.
    MovieWindowHook::enumChildWindows(
        this, [this](QWidget *w, int extra) { return m_hook->findMovieWindow(w, extra); });
    if (m_hook->movieWindow())
        m_hook->hookMovieWindow();

    // The player reads the book from a file, written afresh so no older copy is played.
    QString moviePath;
    if (m_movieFile.valid()) {
        m_movieFile.get(); // what failed there fails here
        moviePath = m_moviePath;
    } else {
        moviePath = temporaryMoviePath();
        writeMovieFile(moviePath);
    }

    // Loading starts the book; its first frame asks for the settings.
    ShockwaveFlash1->setMovie(moviePath);
    update(); // the margin takes the stage's colour

    // No toolbar until the movie asks for it: the book decides when the bar may cover it.
    asxToolbar1->hide();

    // The book opens with the sound as the reader left it, and knows where the presenter
    // lies for guided reading.
    const QString sound
        = readRegString(platform::RegRoot::LocalMachine, bookKeyPath(), QStringLiteral("soundOn"));
    ShockwaveFlash1->SetVariable(QStringLiteral("soundOn"), sound);
    ShockwaveFlash1->SetVariable(QStringLiteral("animationFile"), presenterPath());
    ShockwaveFlash1->TCallLabel(QStringLiteral("/"),
                                sound == QLatin1String("1") ? QStringLiteral("soundOn")
                                                            : QStringLiteral("mute"));

    // The marker lines the reader kept, named to the movie once start-up is
    // over; the movie looks for the name every tenth of a second.
    QTimer::singleShot(0, m_highlights, &Highlights::handOver);
    // Where the reader left off: the book still opens on its cover and turns there once opened.
    // Nothing is handed over when there is no place, so the steps above stay the whole start.
    if (resumeReadingOn()) {
        const QString place = readingPlaceFile().load();
        if (!place.isEmpty())
            ShockwaveFlash1->SetVariable(QStringLiteral("resumePlace"), place);
    }
}

ReadingPlaceFile Form1::readingPlaceFile() const
{
    return ReadingPlaceFile(ShockwaveFlash1->player().storeDirectory());
}

void Form1::rememberReadingPlace()
{
    if (!resumeReadingOn())
        return;
    QString place;
    try {
        place = ShockwaveFlash1->GetVariable(QStringLiteral("readingPlace"));
    } catch (const platform::ControlError &) {
        return; // a movie that keeps no place
    }
    // A book never opened in this run leaves the place from before.
    if (!place.isEmpty())
        readingPlaceFile().save(place);
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyResizeRule();
    holdPlayerFill();
}

void Form1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Back from maximised, the window manager puts the normal frame round the
    // window after the resize: the window moves, and only now does the outer
    // size show what the frame added.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        applyResizeRule();
        holdPlayerFill();
    }
}

// The window manager may change the frame round the window after the last
// move or resize the window has seen: the outer size changes, and the window
// is told only through a property of its own (on X, _NET_FRAME_EXTENTS).
// Any change of a property of the window applies the rule again, after Qt has
// taken the change in.
bool Form1::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#if __has_include(<xcb/xcb.h>)
    if (eventType == QByteArrayView("xcb_generic_event_t")) {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            queueResizeRule();
    }
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

void Form1::queueResizeRule()
{
    if (m_resizeRuleQueued)
        return;
    m_resizeRuleQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resizeRuleQueued = false;
            if (!(windowState()
                  & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
                applyResizeRule();
                holdPlayerFill();
            }
        },
        Qt::QueuedConnection);
}

void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        applyResizeRule();
        holdPlayerFill();
    }
}

void Form1::applyResizeRule()
{
    if (m_inResizeRule)
        return;
    m_inResizeRule = true;
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) {
        // Nothing changes while minimised.
    } else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        const QRect outer = frameGeometry();
        const int w = platform::twips::fromPixels(outer.width());
        const int h = platform::twips::fromPixels(outer.height());
        ShockwaveFlash1->setWidth(int(float(w - w * 0.01)));
        ShockwaveFlash1->setHeight(int(float(h - h * 0.01)));
        asxToolbar1->setHeight(650);
    } else if (m_stateChanging.isValid()) {
        // Between full screen and maximised the window manager passes through the normal
        // state; giving the window its small size then would keep it there.
    } else {
        // The normal window keeps one size: 11520 x 8640 twips outside.
        // The frame as the window system has it now: the widget's own copy
        // is renewed only when the window moves or changes its size.
        QSize frame = frameGeometry().size() - size();
        if (const QWindow *handle = windowHandle()) {
            const QMargins margins = handle->frameMargins();
            frame = QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
        }
        const QSize wanted = platform::twips::size(11520, 8640) - frame;
        if (size() != wanted)
            resize(wanted);
        ShockwaveFlash1->setWidth(11405);
        ShockwaveFlash1->setHeight(8500);
        asxToolbar1->setHeight(485);
    }
    m_inResizeRule = false;
}

bool Form1::queryClose()
{
    const auto answer = platform::msgBox(
        this, QStringLiteral("確定要離開電子書嗎 ?"), platform::MsgButtons::YesNo,
        platform::MsgIcon::Information, platform::MsgDefault::Second, QStringLiteral("離開電子書"));
    if (answer != platform::MsgAnswer::Yes)
        return false;
    const QString sound = ShockwaveFlash1->GetVariable(QStringLiteral("soundOn"));
    // Without the right to write, the close goes on all the same.
    writeRegString(platform::RegRoot::LocalMachine, bookKeyPath(), QStringLiteral("soundOn"),
                   sound);
    rememberReadingPlace();
    return true;
}

void Form1::closeEvent(QCloseEvent *event)
{
    bool allowed = false;
    try {
        allowed = queryClose();
    } catch (const platform::ControlError &e) {
        // Reading the sound setting failed: the player is gone, close anyway.
        allowed = true;
    }
    if (!allowed) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
    // The help window belongs to the main window and goes with it.
    if (m_help)
        m_help->close();
}

void Form1::unload()
{
    if (m_about)
        m_about->close();
    if (m_guide)
        m_guide->close();
}

void Form1::savePoint(const QString &args)
{
    m_highlights->savePoint(args);
}

void Form1::deletePoint(const QString &args)
{
    m_highlights->deletePoint(args);
}

void Form1::showAbout()
{
    if (!m_about)
        m_about = new Form2;
    // Window managers offer to minimise it whatever its flags say; About
    // always brings it back as it was.
    if (m_about->isMinimized())
        m_about->setWindowState(m_about->windowState() & ~Qt::WindowMinimized);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void Form1::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Form1::closeFromMenu()
{
    close();
    // Whatever the answer, the about box and the guide go.
    unload();
}

} // namespace shell

namespace shell {

namespace {

Qt::WindowState stateOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return Qt::WindowMinimized;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

} // namespace

QString Form1::readSetting(const QString &name)
{
    return readRegString(platform::RegRoot::LocalMachine, bookKeyPath(), name);
}

void Form1::writeSetting(const QString &name, const QString &value)
{
    writeRegString(platform::RegRoot::LocalMachine, bookKeyPath(), name, value);
}

void Form1::setMainWindowState(Qt::WindowState state)
{
    setWindowState(state);
}

void Form1::fillPlayerToWindow()
{
    m_playerFill = stateOf(windowState());
    holdPlayerFill();
}

void Form1::fillPlayerNow()
{
    const QSize outer = frameGeometry().size();
    ShockwaveFlash1->setWidth(platform::twips::fromPixels(outer.width()));
    ShockwaveFlash1->setHeight(platform::twips::fromPixels(outer.height()));
}

// A window manager carries out a state change after the request, and every
// resize it causes runs the resize rule again. The player's full size that
// the movie asked for is put back after each of those passes, for as long as
// the window stays in that state; in the normal state only until the window
// has arrived at its one size.
void Form1::holdPlayerFill()
{
    if (!m_playerFill)
        return;
    const Qt::WindowState state = stateOf(windowState());
    if (state != *m_playerFill) {
        m_playerFill.reset();
        return;
    }
    fillPlayerNow();
    if (state == Qt::WindowNoState && frameGeometry().size() == platform::twips::size(11520, 8640))
        m_playerFill.reset();
}

void Form1::showGuide()
{
    if (m_guide && m_guide->isVisible())
        throw platform::ControlError(
            QStringLiteral("The guide window is already shown and cannot be shown modally."));
    // The guide a new reader gets at start opens over the book's window: the stage goes on
    // screen first, so the window is not left blank while the guide's pages are laid out.
    if (!m_stagePainted && ShockwaveFlash1->isVisible()) {
        // The movie is still starting: no key or click may reach it before the guide's
        // modality holds them off.
        waitUntil([this] { return windowHandle() && windowHandle()->isExposed(); }, 1000,
                  QEventLoop::ExcludeUserInputEvents);
        // The margin round the stage as well: it too stays on screen under the guide.
        repaint();
    }
    QPointer<help::leftForm> guide = new help::leftForm(&saveShowHelp, this);
    setGuideWindow(guide);
    guide->exec();
    delete guide.data();
    help::releaseFontPages();
}

void Form1::quit()
{
    // Every event loop ends, the modal ones included. Before the main loop
    // has started, the queued call ends it as soon as it runs.
    QCoreApplication::exit(0);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void Form1::fatal(const QString &what)
{
    fatalError(this, what);
}

void Form1::popupMenu(toolbar::PageMenu menu)
{
    switch (menu) {
    case toolbar::PageMenu::singlePages:
        openPopup(singlePages);
        break;
    case toolbar::PageMenu::Notes1:
        openPopup(Notes1);
        break;
    case toolbar::PageMenu::Notes2:
        openPopup(Notes2);
        break;
    case toolbar::PageMenu::Bookmark1:
        openPopup(Bookmark1);
        break;
    case toolbar::PageMenu::Bookmark2:
        openPopup(Bookmark2);
        break;
    }
}

void Form1::openPopup(QMenu *menu)
{
    menu->exec(QCursor::pos());
}

Form2 *Form1::aboutBox() const
{
    return m_about;
}

help::helpForm *Form1::helpWindow() const
{
    return m_help;
}

void Form1::showHelpWindow()
{
    // One help window: while it is open the button brings it forward.
    if (!m_help) {
        m_help = new help::helpForm(resumeReadingOn(), &saveResumeReading, this);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

} // namespace shell

namespace shell {

// Guided reading.

void Form1::startPlayer(const QString &path)
{
    // A window closed while one of its movie's commands still ran waits,
    // hidden, to be deleted: the new chapter gets a window of its own.
    if (m_player && m_player->isClosing())
        m_player = nullptr;
    if (!m_player)
        m_player = new audio::player(*this, this);
    // A new chapter replaces the movie in the open window. A file that
    // cannot be played leaves no window behind; the failure goes on to the
    // caller.
    try {
        m_player->ShockwaveFlash1->setMovie(path);
    } catch (const platform::ControlError &) {
        m_player->close();
        throw;
    }
    m_player->ShockwaveFlash1->SetVariable(QStringLiteral("playSound"), QStringLiteral("true"));
    m_player->ShockwaveFlash1->TCallLabel(QStringLiteral("/"), QStringLiteral("showPlayer"));
    m_player->show();
}

void Form1::playAnimation(bool &state)
{
    audio::AnimationControl(isPlaying, isAnimation, *ShockwaveFlash1).playAnimation(state);
}

void Form1::toggleAnimation()
{
    audio::AnimationControl(isPlaying, isAnimation, *ShockwaveFlash1).toggleAnimation();
}

audio::player *Form1::playerWindow() const
{
    return m_player;
}

void Form1::closeSoundPlayer()
{
    if (m_player)
        m_player->close();
}

} // namespace shell
