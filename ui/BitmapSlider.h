#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <vector>

// A horizontal slider drawn entirely from bitmaps: a channel (with an
// optional "active" variant shown left of the thumb) and a thumb (with an
// optional variant shown while dragging), each optionally colour-keyed so the
// control blends into the window's background picture.
//
// Moves are reported with the control id: moving() while the thumb is
// dragged to another pixel, moved() when the button comes up and after
// every key move.
class CBitmapSlider : public QWidget
{
    Q_OBJECT
public:
    explicit CBitmapSlider(QWidget* parent = nullptr);

    // A null channel clears the channel and succeeds. An invalid colour
    // means "the colour of the bitmap's pixel at (x, y)". The control takes
    // the channel's size.
    bool SetBitmapChannel(const QImage& channel, const QImage& active = {},
                          bool transparent = false, QColor transColor = {}, int x = 0, int y = 0);
    // Returns false for a null thumb.
    bool SetBitmapThumb(const QImage& thumb, const QImage& active = {}, bool transparent = false,
                        QColor transColor = {}, int x = 0, int y = 0);

    void SetRange(int minimum, int maximum, bool redraw = false);
    void SetRangeMin(int minimum, bool redraw = false);
    void SetRangeMax(int maximum, bool redraw = false);
    int GetRangeMin() const { return m_minimum; }
    int GetRangeMax() const { return m_maximum; }
    // Clamped to the range; emits nothing.
    void SetPos(int position);
    int GetPos() const { return m_position; }
    // Returns the previous page step.
    int SetPageSize(int page);
    int GetPageSize() const { return m_page; }
    void SetDrawFocusRect(bool draw, bool redraw = false);

    void setControlId(int id) { m_controlId = id; }
    int controlId() const { return m_controlId; }

    // x of the thumb centre for a position, and back. With an empty range
    // the thumb sits at the left end.
    int PosToPixel(int position) const;
    int PixelToPos(int pixel) const;

    bool isDragging() const { return m_dragging; }

    // Ticks drawn across the channel at slider positions, each with the
    // tooltip shown when the pointer rests near it.
    struct Mark {
        int position = 0;
        QString tip;
    };
    void setMarks(std::vector<Mark> marks);
    const std::vector<Mark>& marks() const { return m_marks; }
    // The tip of the mark nearest pixel x, within a few pixels; empty if none.
    QString markTipAt(int x) const;
    QSize sizeHint() const override;

signals:
    void moving(int id, int position);
    void moved(int id, int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Pair {
        QImage main;
        QImage active;
    };
    static bool prepare(const QImage& image, const QImage& activeImage, bool transparent,
                        QColor color, int x, int y, Pair& out);
    void dragTo(int pointerX);

    int m_maximum = 100;
    int m_minimum = 0;
    int m_position = 0;
    int m_page = 20;
    int m_width = 0;
    int m_height = 0;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    int m_grabOffset = 0;
    int m_controlId = 0;
    bool m_transparentChannel = false;
    bool m_channelLoaded = false;
    bool m_thumbLoaded = false;
    bool m_dragging = false;
    bool m_drawFocusRect = true;
    std::vector<Mark> m_marks;
    Pair m_channel;
    Pair m_thumb;
};
