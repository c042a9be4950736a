#include "res/SkinBitmap.h"

#include "res/skin/skin_ids.h"

#include <QFile>
#include <QHash>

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

QImage SkinImage(int id, bool korean)
{
    initSkinResources();
    for (const SkinBitmapEntry& entry : kSkinBitmaps) {
        if (entry.id != id)
            continue;
        QString path = QStringLiteral(":/skin/") + QLatin1String(entry.name);
        if (entry.localized)
            path += korean ? QStringLiteral("_ko") : QStringLiteral("_en");
        return QImage(path + QStringLiteral(".png"));
    }
    return {};
}

QPixmap SkinBitmap(int id, bool korean)
{
    return QPixmap::fromImage(SkinImage(id, korean));
}

QString ControlTooltip(int controlId, bool korean)
{
    struct Tip {
        int id;
        const char* korean;
        const char* english;
    };
    static const Tip tips[] = {
        {1000, "최소화", "Minimise"},
        {1001, "닫기", "Close"},
        {1002, "재생 위치", "Position"},
        {1004, "음량", "Volume"},
        {1005, "이전 파일", "Previous recording"},
        {1006, "재생", "Play"},
        {1007, "정지", "Stop"},
        {1008, "다음 파일", "Next recording"},
        {1009, "10초 뒤로", "Back 10 seconds"},
        {1010, "10초 앞으로", "Forward 10 seconds"},
        {1012, "열기", "Open"},
        {1016, "블랙박스 설정", "Recorder settings"},
        {1017, "화면 캡처", "Capture pictures"},
        {1018, "전체 화면", "Full screen"},
        {1023, "음소거", "Mute"},
        {1025, "원래 크기", "Restore size"},
        {1097, "화면 전환", "Switch view"},
        {1101, "지도 크게/작게", "Map large / small"},
        {1112, "밝기", "Brightness"},
        {1120, "일시정지", "Pause"},
        {1121, "돋보기", "Magnifier"},
        {1236, "후방 영상 좌우 반전", "Mirror the rear picture"},
        {1237, "밝기", "Brightness"},
    };
    for (const Tip& tip : tips)
        if (tip.id == controlId)
            return QString::fromUtf8(korean ? tip.korean : tip.english);
    return {};
}

QIcon AppIcon()
{
    initSkinResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/trailview_%1.png").arg(size), QSize(size, size));
    return icon;
}
