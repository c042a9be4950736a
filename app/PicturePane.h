#pragma once

#include "media/FrameTarget.h"

#include <QImage>
#include <QWidget>
#include <atomic>
#include <mutex>

// A picture pane of the main window: the player's worker presents frames
// here, the UI thread paints the latest one. The pane keeps a shared copy of
// the frame, not its own pixels: the frame arrives at the pane's size in the
// layout the window paints, so painting is a plain copy to the screen. The worker reads the size
// through atomics and gets 0 x 0 while the pane is hidden or collapsed, so
// it decodes nothing for it.
class PicturePane : public QWidget, public FrameTarget
{
    Q_OBJECT
public:
    explicit PicturePane(QWidget* parent = nullptr);

    // FrameTarget, called on the player's worker.
    void targetSize(int& width, int& height) const override;
    void present(const FrameImage& frame) override;

    // Moves and sizes the pane; an empty rectangle collapses it and drops
    // the picture it held, so an old recording never shows in a new place.
    void place(const QRect& rect);
    void setVisible(bool visible) override;

    // Frames received since construction (for tests and diagnostics).
    int framesPresented() const { return m_framesPresented.load(); }
    // A deep copy of the picture painted next.
    QImage currentImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void publishSize();
    FrameImage latestFrame() const;
    // A QImage over the frame's pixels; valid while the frame is held.
    static QImage wrap(const FrameImage& frame);

    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_framesPresented{0};
    std::atomic<bool> m_repaintQueued{false};
    mutable std::mutex m_frameMutex; // guards m_frame
    FrameImage m_frame;
};
