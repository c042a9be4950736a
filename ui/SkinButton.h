#pragma once

#include <QAbstractButton>
#include <QImage>

// An owner-drawn button with its own state bitmaps and full check-box
// behaviour: the check flips only when the left button is released over the
// button (or on the space bar), the pushed look follows the pointer while the
// button is held, and a checked button shows its down bitmap.
class CxSkinButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum Kind { PushButton = 0, CheckBox = 2, RadioButton = 4 };
    enum DrawMode { Copy = 0, Stretch = 1, Tile = 2 };

    explicit CxSkinButton(Kind kind = CheckBox, QWidget* parent = nullptr);

    // Null images mean "none". Without a disabled bitmap the normal one is
    // used. The mask, when given, shapes the button: its black pixels are
    // outside. Does not repaint.
    void SetSkin(const QImage& normal, const QImage& down, const QImage& over = {},
                 const QImage& disabled = {}, const QImage& focus = {}, const QImage& mask = {},
                 int drawMode = Copy, bool border = false, int focusMargin = 0);

    // A push button never stays checked.
    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked; }

    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }
    bool isHot() const { return m_hot; }
    bool isPressed() const { return m_pressed; }
    void setTextColor(QColor color) { m_textColor = color; }
    QSize sizeHint() const override;

signals:
    void checkChanged(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void completeClick();
    void drawSkin(QPainter& painter, const QImage& image, const QRect& rect) const;
    void drawEdge(QPainter& painter, const QRect& rect, bool sunken) const;

    Kind m_kind;
    bool m_checked = false;
    bool m_hot = false;
    bool m_pressed = false;
    QImage m_normal, m_down, m_over, m_disabled, m_focus;
    int m_focusMargin = 0;
    QColor m_textColor;
    bool m_border = false;
    int m_drawMode = Stretch;
};
