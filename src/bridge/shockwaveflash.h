// SPDX-License-Identifier: MIT
// The movie player control: a movie shown full-size, with the calls the windows make on it.
#pragma once

#include "framepacer.h"
#include "movie/player.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class QMenu;

namespace bridge {

// The movie player control: shows a movie full-size in "show all" scaling
// and offers the operations the windows use. Every failing call raises
// platform::ControlError.
class ShockwaveFlash : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Movie READ Movie WRITE setMovie)

public:
    explicit ShockwaveFlash(QWidget *parent = nullptr);
    ~ShockwaveFlash() override;

    // Full path of the movie file; setting it loads and starts that movie.
    QString Movie() const { return m_movie; }
    void setMovie(const QString &path);

    void SetVariable(const QString &name, const QString &value);
    QString GetVariable(const QString &path);
    void TCallLabel(const QString &target, const QString &label);
    QString TGetProperty(const QString &target, int property);

    // Container size in twips.
    int Width() const;
    int Height() const;
    void setWidth(int twips);
    void setHeight(int twips);

    movie::Player &player() { return m_player; }
    // Real-time clock on (the default) or off for tests that step by hand.
    void setClockRunning(bool running);

signals:
    void FSCommand(const QString &command, const QString &args);
    // The movie's first picture has just been put on the widget.
    void firstPaint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void requireMovie(const char *operation) const;
    QPointF toStage(const QPointF &widgetPos) const;
    void onChanged();
    // Paints what changed into the frame and asks for just that on screen.
    void refresh();
    // While something moves between frames: paints the next frame ahead,
    // for the moment it is due on screen, and hands it over then.
    void nextFrame();
    void armFrameTimer(FramePacer::Clock::time_point at);
    // Puts the region on screen now; returns when it is expected there.
    FramePacer::Clock::time_point handOver(const QRegion &region);
    std::int64_t devicePixelsOf(const QRegion &region) const;
    // The frame at the widget's size; false when it had to be made anew.
    bool fitFrame();
    void updateCursor();

    movie::Player m_player;
    QString m_movie;
    QTimer m_frameTimer;
    FramePacer m_pacer;
    bool m_clockWanted = true;
    QMenu *m_contextMenu = nullptr;
    QImage m_frame; // the stage as last painted; only what changes is painted again
    bool m_refreshQueued = false;
    bool m_firstPaintSent = false;
    int m_widthTwips = -1;
    int m_heightTwips = -1;
};

} // namespace bridge
