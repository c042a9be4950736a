#pragma once

#include <QImage>

// Colour-keyed transparency for the skin: every pixel of exactly the key
// colour (alpha ignored) becomes fully transparent, all others stay opaque.
QImage keyedImage(const QImage& source, QRgb key);
