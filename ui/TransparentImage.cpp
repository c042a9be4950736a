/*
 * Makes an ARGB32 copy where pixels whose RGB equals the key become transparent zero and all
 * others are forced opaque.
 */
#include "ui/TransparentImage.h"

QImage keyedImage(const QImage& source, QRgb key)
{
    if (source.isNull())
        return {};
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    // The key's alpha is ignored.
    const QRgb rgbKey = key & 0x00FFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] & 0x00FFFFFF) == rgbKey)
                line[x] = 0;
            else
                line[x] |= 0xFF000000;
        }
    }
    return out;
}
