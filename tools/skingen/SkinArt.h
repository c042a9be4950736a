#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

// The skin of the main window: every bitmap by resource id, drawn with
// QPainter from vector shapes and text.
namespace skin
{

struct Bitmap {
    int id;
    QString name; // what it shows, e.g. "play_normal"
    QSize size;
    bool localized;      // carries words: a Korean and an English version
    QPoint place;        // where it sits on the background; (-1, -1) nowhere
    bool transparentKey; // black pixels are see-through when drawn
};

// All bitmaps in id order.
const std::vector<Bitmap>& bitmaps();

// Loads the Nanum fonts; false when they are missing.
bool loadFonts();

// Draws one bitmap; `korean` selects the language of the words.
QImage render(const Bitmap& bitmap, bool korean);

// The application icon at one size.
QImage renderIcon(int size);

// A preview: the background with every control placed on it in both
// languages, and all bitmaps with their ids.
QImage renderSheet();

// The 102 x 92 logo; with alpha when asked.
QImage renderLogo(bool alpha);

} // namespace skin
