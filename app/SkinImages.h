#pragma once

#include <QIcon>
#include <QImage>

// The skin's bitmaps by resource id (null when the id is unknown) and the
// application icon.
QImage SkinBitmap(int id);
QIcon SkinIcon();
