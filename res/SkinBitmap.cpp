/*
 * Loads skin bitmaps and the application icon from Qt resources compiled into this library, first
 * making sure those resources are registered.
 */
#include "res/SkinBitmap.h"

#include <QFile>

// The function-local static runs its initialiser once, on the first call, even when several
// threads call at the same time.
static void initSkinResources()
{
    // The resources live in this static library; referencing them here
    // keeps the linker from dropping them.
    static const bool done = [] {
        Q_INIT_RESOURCE(skin);
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

QImage SkinImage(SkinId id, Language language)
{
    initSkinResources();
    for (const SkinBitmapEntry& entry : kSkinBitmaps) {
        if (entry.id != id)
            continue;
        QString path = QStringLiteral(":/skin/") + QLatin1String(entry.name);
        // A localized entry carries a language suffix: entry NAME loads :/skin/NAME_ko.png or
        // :/skin/NAME_en.png, any other loads :/skin/NAME.png.
        if (entry.localized)
            path += language == Language::Korean ? QStringLiteral("_ko") : QStringLiteral("_en");
        return QImage(path + QStringLiteral(".png"));
    }
    // An id not in the table gives a null image.
    return {};
}

QPixmap SkinBitmap(SkinId id, Language language)
{
    return QPixmap::fromImage(SkinImage(id, language));
}

QIcon AppIcon()
{
    initSkinResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/trailview_%1.png").arg(size), QSize(size, size));
    return icon;
}
