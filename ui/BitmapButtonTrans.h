#pragma once

#include <QAbstractButton>
#include <QImage>

// A push button drawn from state bitmaps (normal, pressed, focused, disabled)
// with one colour left out, so irregular shapes sit cleanly on the window's
// background picture. An optional hover bitmap replaces the state bitmap
// while the pointer is over the button.
class CBitmapButtonTrans : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CBitmapButtonTrans(QWidget* parent = nullptr);

    // Null images leave their slot empty. The button takes the size of the
    // normal bitmap.
    void LoadBitmaps(const QImage& normal, const QImage& selected = {}, const QImage& focused = {},
                     const QImage& disabled = {});
    // The colour that is never drawn; takes effect on the next paint.
    void SetTransColor(QColor color);
    QColor transColor() const { return m_transColor; }
    void SetHoverBitmap(const QImage& hover);

    bool isHot() const { return m_hot; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    enum Slot { Normal, Selected, Focused, Disabled, Hover, SlotCount };
    const QImage& keyed(Slot slot) const;
    void setHot(bool hot);

    QImage m_bitmaps[SlotCount];
    // Bitmaps with the transparent colour turned into alpha, rebuilt when
    // the colour or the bitmap changes.
    mutable QImage m_keyed[SlotCount];
    mutable QRgb m_keyedColor[SlotCount] = {};
    QColor m_transColor{255, 0, 255};
    bool m_hot = false;
};
