#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;

namespace bridge {
class ShockwaveFlash;
}
namespace toolbar {
class AsxToolbar;
}

namespace shell {

class Form2;
class MovieWindowHook;

// The main window: plays the book full-window with the toolbar over it,
// and carries the state the other windows share.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up steps; a failing step throws, and the caller reports it.
    void load();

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

    // State shared with the other windows.
    bool isDownloadOpen = false;
    bool isPlaying = false;
    bool isAnimation = true;
    bool endDownload = false;
    bool isStartDownload = false;
    QString chapterPath;
    QString chapterTemp;

    // Controls.
    toolbar::AsxToolbar *asxToolbar1 = nullptr;
    bridge::ShockwaveFlash *ShockwaveFlash1 = nullptr;
    QMenu *Tarquel = nullptr;
    QAction *About = nullptr;
    QAction *close_ = nullptr; // the menu item "close"

    MovieWindowHook *hook() const { return m_hook; }
    Form2 *aboutBox() const { return m_about; }
    // The guide window, closed together with the main window.
    void setGuideWindow(QWidget *guide) { m_guide = guide; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applyResizeRule();
    void writeMovieFile(const QString &path);
    bool queryClose();
    void unload();

    MovieWindowHook *m_hook = nullptr;
    QPointer<Form2> m_about;
    QPointer<QWidget> m_guide;
    bool m_inResizeRule = false;
};

} // namespace shell
