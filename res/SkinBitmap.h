#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The skin of the main window, by the bitmap resource ids the controls are
// built with. Bitmaps that carry words exist in Korean and in English;
// `korean` picks one (the others are the same in both languages).
// Unknown ids give a null image.
QImage SkinImage(int id, bool korean);
QPixmap SkinBitmap(int id, bool korean);

// Tooltip of an icon control of the main window, by control id; empty for
// controls without one.
QString ControlTooltip(int controlId, bool korean);

// The application icon at 16 to 256 pixels.
QIcon AppIcon();
