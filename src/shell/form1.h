// SPDX-License-Identifier: MIT
// The main window: the book full-window with the toolbar over it, host of its commands.
#pragma once

#include "audio/downloadhost.h"
#include "audio/playerhost.h"
#include "bridge/moviecommandhost.h"
#include "toolbar/toolbarcommandhost.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <future>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace bridge {
class MovieCommandDispatcher;
class ShockwaveFlash;
} // namespace bridge
namespace help {
class helpForm;
}
namespace toolbar {
class AsxToolbar;
class ToolbarCommands;
} // namespace toolbar

namespace annotations {
class AnnotationCommands;
}
namespace audio {
class player;
class SoundDownload;
} // namespace audio
namespace platform {
class Inet;
}

namespace shell {

class Form2;
class Highlights;
class MovieWindowHook;
class ReadingPlaceFile;

// The main window: plays the book full-window with the toolbar over it,
// and carries the state the other windows share. It serves the movie's
// commands and the toolbar's buttons as their host.
class Form1
    : public QWidget
    , public bridge::MovieCommandHost
    , public toolbar::ToolbarCommandHost
    , public audio::DownloadHost
    , public audio::PlayerHost
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up steps; a failing step throws, and the caller reports it.
    void load();
    // Starts writing the movie file on a worker thread, to be ready when load() needs it;
    // without this load() writes it itself.
    void prepareMovieFile();

    // Where the movie is written: TEMP with the book identifier appended.
    static QString temporaryMoviePath();
    // The folder of the executable, without a trailing separator.
    static QString applicationFolder();
    // The presenter animation, as handed to the movie (backslashes doubled).
    static QString presenterPath();
    // The embedded book movie (resource "CUSTOM" 101).
    static QByteArray bookMovieResource();

    // Menu items.
    void showAbout();
    void closeFromMenu();
    // Another start of the book asked for this window.
    void bringToFront();
    // F11: full screen, and back to the state before it.
    void toggleFullScreen();

    // State shared with the other windows; the download's own is in
    // audio::DownloadHost.
    bool isPlaying = false;
    bool isAnimation = true;

    // Controls.
    toolbar::AsxToolbar *asxToolbar1 = nullptr;
    bridge::ShockwaveFlash *ShockwaveFlash1 = nullptr;
    QMenu *Tarquel = nullptr;
    QAction *About = nullptr;
    QAction *close_ = nullptr; // the menu item "close"
    platform::Inet *Inet1 = nullptr;

    // Popup menus of the toolbar's page buttons.
    QMenu *singlePages = nullptr;
    QAction *leftSingle = nullptr;
    QAction *rightSingle = nullptr;
    QMenu *Notes1 = nullptr;
    QMenu *addNotes1 = nullptr;
    QAction *leftNote = nullptr;
    QAction *rightNote = nullptr;
    QAction *noteAdmin1 = nullptr;
    QMenu *Notes2 = nullptr;
    QAction *addNotes2 = nullptr;
    QAction *noteAdmin2 = nullptr;
    QMenu *Bookmark1 = nullptr;
    QMenu *addBookmark1 = nullptr;
    QAction *leftBookmark = nullptr;
    QAction *rightBookmark = nullptr;
    QAction *bookmarkAdmin1 = nullptr;
    QMenu *Bookmark2 = nullptr;
    QAction *addBookmark2 = nullptr;
    QAction *bookmarkAdmin2 = nullptr;

    MovieWindowHook *hook() const { return m_hook; }
    Form2 *aboutBox() const;
    // The guide window, closed together with the main window.
    void setGuideWindow(QWidget *guide) { m_guide = guide; }
    QWidget *guideWindow() const { return m_guide; }
    help::helpForm *helpWindow() const;

    bridge::MovieCommandDispatcher *dispatcher() const { return m_dispatcher; }

    // Host of the movie's commands.
    QWidget *commandWindow() override { return this; }
    bridge::ShockwaveFlash *moviePlayer() override { return ShockwaveFlash1; }
    void showToolbar(bool visible) override;
    void showOneOfPair(Button shown, Button hidden) override;
    void showButton(Button button, bool visible) override;
    void enableButton(Button button, bool enabled) override;
    QString readSetting(const QString &name) override;
    void writeSetting(const QString &name, const QString &value) override;
    QString programFolder() override { return applicationFolder(); }
    void setMainWindowState(Qt::WindowState state) override;
    void fillPlayerToWindow() override;
    void showGuide() override;
    // Ends the program without the close query; a test replaces it.
    void quit() override;
    void fatal(const QString &what) override;
    void viewNote(const QString &index) override;
    void savePoint(const QString &args) override;
    void deletePoint(const QString &args) override;
    Highlights *highlights() const { return m_highlights; }
    void loadSound(const QString &chapter) override;

    // The sound download.
    void DownloadFile(const QString &strSrcHTTPFile, const QString &strDestSaveFile, short kind);
    audio::SoundDownload *soundDownload() const { return m_sound; }
    void showMainToolbar() override;
    // Plays the chapter's sound movie at `path` in the player window, made
    // anew if it is not open; the download calls it once its file is in place.
    void startPlayer(const QString &path) override;

    // Host of the toolbar's commands.
    toolbar::AsxToolbar *mainToolbar() override { return asxToolbar1; }
    void popupMenu(toolbar::PageMenu menu) override;
    void showHelpWindow() override;
    bool downloadWindowOpen() override { return isDownloadOpen; }

    // Guided reading: the player window and the presenter over the book.
    void playAnimation(bool &state) override;
    void toggleAnimation() override;
    audio::player *playerWindow() const;
    void closeSoundPlayer() override;

    // Opens a menu at the pointer and waits for it; a test replaces it.
    virtual void openPopup(QMenu *menu);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void applyResizeRule();
    // The rule again for a normal window, once the events waiting have been handled.
    void queueResizeRule();
    ReadingPlaceFile readingPlaceFile() const;
    void rememberReadingPlace();
    void writeMovieFile(const QString &path);
    bool queryClose();
    void unload();
    void createPageMenus();
    void runUntrapped(void (toolbar::ToolbarCommands::*command)());
    void holdPlayerFill();
    void fillPlayerNow();
    qint32 GetHTTPFileSize(const QString &url);

    MovieWindowHook *m_hook = nullptr;
    Highlights *m_highlights = nullptr;
    QPointer<Form2> m_about;
    QPointer<QWidget> m_guide;
    QPointer<help::helpForm> m_help;
    QPointer<audio::player> m_player;
    bridge::MovieCommandDispatcher *m_dispatcher = nullptr;
    toolbar::ToolbarCommands *m_toolbarCommands = nullptr;
    std::unique_ptr<annotations::AnnotationCommands> m_annotations;
    audio::SoundDownload *m_sound = nullptr;
    bool m_inResizeRule = false;
    bool m_resizeRuleQueued = false;
    // The movie file being written ahead of load(), and where.
    std::future<void> m_movieFile;
    QString m_moviePath;
    // Whether the stage has been on screen yet.
    bool m_stagePainted = false;
    // The state in which the movie asked the player to fill the window.
    std::optional<Qt::WindowState> m_playerFill;
    // F11: the state to come back to, and the time since a change of it was asked for (invalid
    // once the window manager is done with it).
    Qt::WindowStates m_beforeFullScreen = Qt::WindowMaximized;
    QElapsedTimer m_stateChanging;
};

} // namespace shell
