#include "form1.h"

#include "bookconfig.h"
#include "bridge/shockwaveflash.h"
#include "form2.h"
#include "moviewindowhook.h"
#include "platform/controlerror.h"
#include "platform/messagebox.h"
#include "settings.h"
#include "toolbar/asxtoolbar.h"
#include "twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <cmath>

namespace shell {

namespace {

void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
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
    resize(twips::toPixels(11400), twips::toPixels(8235));

    ShockwaveFlash1 = new bridge::ShockwaveFlash(this);
    placeTwips(ShockwaveFlash1, 0, -100, 11405, 8500);

    asxToolbar1 = new toolbar::AsxToolbar(this);
    asxToolbar1->setObjectName(QStringLiteral("asxToolbar1"));
    asxToolbar1->move(0, 0);
    asxToolbar1->resize(twips::toPixels(8295), twips::toPixels(570));
    asxToolbar1->raise();

    Tarquel = new QMenu(QStringLiteral("Tarquel"), this);
    Tarquel->setObjectName(QStringLiteral("Tarquel"));
    About = Tarquel->addAction(QStringLiteral("關於翻頁電子書"), this, &Form1::showAbout);
    About->setObjectName(QStringLiteral("About"));
    close_ = Tarquel->addAction(QStringLiteral("關閉"), this, &Form1::closeFromMenu);
    close_->setObjectName(QStringLiteral("close"));

    m_hook = new MovieWindowHook(Tarquel, this);
}

Form1::~Form1()
{
    if (m_about)
        delete m_about;
}

QString Form1::temporaryMoviePath()
{
    // TEMP and the identifier are joined as they are ("/tmp" gives
    // "/tmpB19980712007"); without TEMP the system's temporary folder holds it.
    const QString id = QString::fromLatin1(bookconfig::bookId);
    if (!qEnvironmentVariableIsEmpty("TEMP"))
        return qEnvironmentVariable("TEMP") + id;
    return QDir::toNativeSeparators(QDir::tempPath() + QLatin1Char('/')) + id;
}

QString Form1::applicationFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString Form1::presenterPath()
{
    QString path = applicationFolder() + QDir::separator() + QStringLiteral("Review") + QDir::separator()
                   + QStringLiteral("man.hsm");
    return path.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QByteArray Form1::bookMovieResource()
{
    QFile resource(QStringLiteral(":/CUSTOM/101"));
    if (!resource.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The book's movie is missing from the program."));
    return resource.readAll();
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
        fail(QStringLiteral("The movie file %1 cannot be created: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("The movie file %1 cannot be written: %2").arg(path, file.errorString()));
    file.close();
}

void Form1::load()
{
    // 1. The shared flags.
    isDownloadOpen = false;
    isPlaying = false;
    isAnimation = true;

    // 2. The right-click hook on the player's window.
    MovieWindowHook::enumChildWindows(this, [this](QWidget *w, int extra) { return m_hook->findMovieWindow(w, extra); });
    if (m_hook->movieWindow())
        m_hook->hookMovieWindow();

    // 3 and 4. The movie, written out from the program.
    const QString moviePath = temporaryMoviePath();
    writeMovieFile(moviePath);

    // 5. The player loads and starts the book.
    ShockwaveFlash1->setMovie(moviePath);

    // 6. No toolbar until the movie asks for it.
    asxToolbar1->hide();

    // 7 to 9. Sound setting and presenter path, then the matching label.
    const QString sound = readRegString(platform::RegRoot::LocalMachine, bookKeyPath(), QStringLiteral("soundOn"));
    ShockwaveFlash1->SetVariable(QStringLiteral("soundOn"), sound);
    ShockwaveFlash1->SetVariable(QStringLiteral("animationFile"), presenterPath());
    ShockwaveFlash1->TCallLabel(QStringLiteral("/"), sound == QLatin1String("1") ? QStringLiteral("soundOn")
                                                                                  : QStringLiteral("mute"));
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyResizeRule();
}

void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        applyResizeRule();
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
        const int w = twips::fromPixels(outer.width());
        const int h = twips::fromPixels(outer.height());
        ShockwaveFlash1->setWidth(int(float(w - w * 0.01)));
        ShockwaveFlash1->setHeight(int(float(h - h * 0.01)));
        asxToolbar1->setHeight(650);
    } else {
        // The normal window keeps one size: 11520 x 8640 twips outside.
        const QSize frame = frameGeometry().size() - size();
        const QSize wanted(twips::toPixels(11520) - frame.width(), twips::toPixels(8640) - frame.height());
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
    const auto answer = platform::msgBox(this, QStringLiteral("確定要離開電子書嗎 ?"), platform::MsgButtons::YesNo,
                                         platform::MsgIcon::Information, platform::MsgDefault::Second,
                                         QStringLiteral("離開電子書"));
    if (answer != platform::MsgAnswer::Yes)
        return false;
    const QString sound = ShockwaveFlash1->GetVariable(QStringLiteral("soundOn"));
    // Without the right to write, the close goes on all the same.
    writeRegString(platform::RegRoot::LocalMachine, bookKeyPath(), QStringLiteral("soundOn"), sound);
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
}

void Form1::unload()
{
    if (m_about)
        m_about->close();
    if (m_guide)
        m_guide->close();
}

void Form1::showAbout()
{
    if (!m_about)
        m_about = new Form2;
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void Form1::closeFromMenu()
{
    close();
    // Whatever the answer, the about box and the guide go.
    unload();
}

} // namespace shell
