/*
 * Loads the skin's bitmaps and icon from Qt resource paths.
 */
#include "SkinImages.h"

QImage SkinBitmap(int id)
{
    return QImage(QString(":/skin/%1.png").arg(id));
}

QIcon SkinIcon()
{
    return QIcon(":/skin/icon.png");
}
