#pragma once

// Screen magnifier: a small always-on-top tool window that shows the part of
// the screen around the mouse cursor twice enlarged, refreshed 25 times a
// second. It works on a copy of the whole primary screen, so it needs nothing
// from the playback engine.

#include <QBasicTimer>
#include <QDialog>
#include <QImage>

// Source rectangle of one magnifier tick, in screen pixels.
struct ZoomSource {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where to copy from: a client area of clientW x clientH shows a source of
// (clientW / factor) x (clientH / factor) centred on the cursor, pushed back
// inside a screen of screenW x screenH (left and top first, then right and
// bottom, so a source wider than the screen starts at a negative x).
ZoomSource zoomSourceRect(int screenW, int screenH, int clientW, int clientH, int cursorX,
                          int cursorY, int factor = 2);

// Screen grabbing needs X11; on a Wayland session run through XWayland (when
// it is there) unless the user picked a platform. Call before the
// QApplication is constructed.
void preferXcbOnWayland();

class CZoomDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kLeft = 850;
    static constexpr int kTop = 465;
    static constexpr int kWidth = 425;
    static constexpr int kHeight = 330;
    static constexpr int kTickMs = 40;
    static constexpr QRgb kOwnAreaColour = 0xff969696;

    explicit CZoomDlg(QWidget* parent = nullptr);
    ~CZoomDlg() override;

    // One press of the zoom button: place the window at its fixed spot, show
    // it and (re)start the refresh. An open window is reused, not duplicated.
    void showAtHome();

    // One refresh: grab the screen, grey out our own area, magnify around the
    // cursor. Public so that tests can run it without waiting for the timer.
    void zoomTick();

    bool isRefreshing() const { return m_timer.isActive(); }
    // The picture the last tick produced (client-sized).
    QImage currentPicture() const { return m_picture; }
    ZoomSource lastSource() const { return m_lastSource; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_zoomFactor = 2;
    QBasicTimer m_timer;
    QImage m_picture;
    ZoomSource m_lastSource;
};
