#pragma once

#include "res/Language.h"
#include "res/skin/skin_ids.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

// No bitmap: SkinImage gives a null image for it.
constexpr SkinId kNoSkin = SkinId{};

// The skin of the main window, by the bitmap ids the controls are built
// with. Bitmaps that carry words exist in Korean and in English; the
// language picks one (the others are the same in both languages). Unknown
// ids give a null image.
QImage SkinImage(SkinId id, Language language);
QPixmap SkinBitmap(SkinId id, Language language);

// The application icon at 16 to 256 pixels.
QIcon AppIcon();
