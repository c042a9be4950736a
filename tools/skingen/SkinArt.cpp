/*
 * Draws every bitmap of a dark window skin with Qt from one table, kBitmapDefs. Each entry gives
 * an id, name, size, kind, glyph, state, place on the window and captions. render() looks up an
 * entry by id and draws the window background, the logo or a control. A control is drawn over the
 * piece of background beneath it and then keyed, so pixels it left unchanged become black, the
 * see-through colour; tabs and checks stay opaque, and bitmaps() reports this as a transparency
 * flag. renderSheet() places two composed windows, one Korean and playing and one English just
 * after start-up, above a contact sheet of every bitmap.
 */
#include "tools/skingen/SkinArt.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace skin
{
namespace
{

// One dark palette for the whole window.
const QColor kBody(0x0e, 0x10, 0x13);
const QColor kFrame(0x2b, 0x30, 0x38);
const QColor kTitle(0x17, 0x1a, 0x1f);
const QColor kPanel(0x15, 0x18, 0x1d);
const QColor kPanelBorder(0x26, 0x2b, 0x32);
const QColor kPane(0x07, 0x08, 0x0a);
const QColor kGlyph(0xd5, 0xda, 0xe0);
const QColor kDim(0x4a, 0x50, 0x58);
const QColor kAccent(0x39, 0xa7, 0xf0);
const QColor kAccentDark(0x1b, 0x4e, 0x74);
const QColor kPressBack(0x2a, 0x30, 0x38);
const QColor kWhite(0xf4, 0xf6, 0xf8);

// Kind picks how renderControl draws a bitmap and whether it is keyed. Art picks the glyph that
// drawArt draws, and State picks the colours.
enum class Kind { Background, Glyph, Title, Text, Tab, Check, Channel, Thumb, Symbol, Thin, Logo };
enum class Art {
    None,
    Play,
    Pause,
    Stop,
    Prev,
    Next,
    Back10,
    Fwd10,
    Open,
    Capture,
    Settings,
    Zoom,
    Mirror,
    Mute,
    Brightness,
    Minimise,
    FullScreen,
    Restore,
    Close,
    ChangeView,
    MapSize
};
enum class State { Normal, Pressed, Disabled };

// x and y place the bitmap on the 975 by 635 background, and -1 means it has no fixed place.
// active selects the accent variant of a channel or thin bar and the alpha variant of the logo.
struct BitmapDef {
    int id;
    const char* name;
    int w, h;
    Kind kind;
    Art art;
    State state;
    int x, y;
    const char* korean;
    const char* english;
    bool active;
};

// Short names used by the table and its macros.
constexpr State N = State::Normal, P = State::Pressed, D = State::Disabled;

// Three states of one control: normal, pressed (or checked), disabled.
#define TRIPLE(id, base, w, h, kind, art, x, y, ko, en)                                            \
    {id, base "_normal", w, h, kind, art, N, x, y, ko, en, false},                                 \
        {id + 1, base "_pressed", w, h, kind, art, P, x, y, ko, en, false},                        \
    {                                                                                              \
        id + 2, base "_disabled", w, h, kind, art, D, x, y, ko, en, false                          \
    }
// Tabs are always 161 by 24 with no glyph; the variant named checked uses the Pressed state.
#define TAB(id, base, x, y, ko, en)                                                                \
    {id, base "_normal", 161, 24, Kind::Tab, Art::None, N, x, y, ko, en, false},                   \
        {id + 1, base "_checked", 161, 24, Kind::Tab, Art::None, P, x, y, ko, en, false},          \
    {                                                                                              \
        id + 2, base "_disabled", 161, 24, Kind::Tab, Art::None, D, x, y, ko, en, false            \
    }

// Each TRIPLE or TAB takes three consecutive ids in the order normal, pressed, disabled. For
// example, capture at 425 fills 425 to 427, so the next entry starts at 428. Lookup searches the
// table, so entry order only decides the order of the contact sheet.
const BitmapDef kBitmapDefs[] = {
    TRIPLE(417, "folder_all", 65, 24, Kind::Text, Art::None, 906, 38, "전체보기", "All"),
    {420, "slider_thumb", 14, 14, Kind::Thumb, Art::None, N, -1, -1, nullptr, nullptr, false},
    {421, "background", 975, 635, Kind::Background, Art::None, N, 0, 0, nullptr, nullptr, false},
    {422, "short_channel", 81, 14, Kind::Channel, Art::None, N, 715, 474, nullptr, nullptr, false},
    {423, "short_channel_active", 81, 14, Kind::Channel, Art::None, N, 715, 474, nullptr, nullptr,
     true},
    {424, "brightness_symbol", 24, 25, Kind::Symbol, Art::Brightness, N, 832, 472, nullptr, nullptr,
     false},
    TRIPLE(425, "capture", 30, 20, Kind::Glyph, Art::Capture, 484, 472, nullptr, nullptr),
    TRIPLE(428, "map_size", 161, 24, Kind::Text, Art::MapSize, 485, 38, "지도 크게/작게",
           "Map size"),
    TRIPLE(431, "change_view", 161, 24, Kind::Text, Art::ChangeView, 326, 38, "화면 전환",
           "Switch view"),
    TRIPLE(434, "close", 25, 25, Kind::Title, Art::Close, 946, 5, nullptr, nullptr),
    TRIPLE(437, "folder_event", 65, 24, Kind::Text, Art::None, 714, 38, "이벤트녹화", "Event"),
    TRIPLE(440, "full_screen", 25, 25, Kind::Title, Art::FullScreen, 922, 5, nullptr, nullptr),
    {443, "seek_channel", 390, 14, Kind::Channel, Art::None, N, 92, 432, nullptr, nullptr, false},
    {444, "seek_channel_active", 390, 14, Kind::Channel, Art::None, N, 92, 432, nullptr, nullptr,
     true},
    TRIPLE(445, "folder_manual", 65, 24, Kind::Text, Art::None, 842, 38, "수동녹화", "Manual"),
    TAB(448, "map_tab", 809, 246, "지도", "Map"),
    TRIPLE(451, "minimise", 25, 25, Kind::Title, Art::Minimise, 898, 5, nullptr, nullptr),
    TRIPLE(454, "mirror", 30, 23, Kind::Check, Art::Mirror, 599, 470, nullptr, nullptr),
    TRIPLE(457, "folder_parking", 65, 24, Kind::Text, Art::None, 778, 38, "모션녹화", "Parking"),
    TRIPLE(460, "next", 31, 17, Kind::Glyph, Art::Next, 368, 473, nullptr, nullptr),
    TRIPLE(463, "folder_driving", 65, 24, Kind::Text, Art::None, 650, 38, "상시녹화", "Driving"),
    TRIPLE(466, "open", 19, 17, Kind::Glyph, Art::Open, 28, 473, nullptr, nullptr),
    {469, "play_normal", 15, 17, Kind::Glyph, Art::Play, N, 261, 473, nullptr, nullptr, false},
    {470, "pause_normal", 15, 17, Kind::Glyph, Art::Pause, N, 261, 473, nullptr, nullptr, false},
    {471, "play_disabled", 15, 17, Kind::Glyph, Art::Play, D, 261, 473, nullptr, nullptr, false},
    TRIPLE(472, "previous", 31, 17, Kind::Glyph, Art::Prev, 137, 473, nullptr, nullptr),
    TAB(475, "picture_tab", 650, 246, "영상", "Video"),
    TRIPLE(478, "back_10s", 25, 16, Kind::Glyph, Art::Back10, 198, 473, nullptr, nullptr),
    TRIPLE(481, "forward_10s", 25, 16, Kind::Glyph, Art::Fwd10, 313, 473, nullptr, nullptr),
    TRIPLE(484, "settings", 21, 21, Kind::Glyph, Art::Settings, 546, 471, nullptr, nullptr),
    {487, "thin_channel", 81, 3, Kind::Thin, Art::None, N, -1, -1, nullptr, nullptr, false},
    {488, "thin_channel_active", 81, 3, Kind::Thin, Art::None, N, -1, -1, nullptr, nullptr, true},
    TRIPLE(489, "stop", 17, 16, Kind::Glyph, Art::Stop, 87, 474, nullptr, nullptr),
    {492, "logo", 102, 92, Kind::Logo, Art::None, N, -1, -1, nullptr, nullptr, false},
    {493, "logo_alpha", 102, 92, Kind::Logo, Art::None, N, -1, -1, nullptr, nullptr, true},
    {494, "mute_checked", 27, 22, Kind::Check, Art::Mute, P, 684, 472, nullptr, nullptr, false},
    {495, "mute_normal", 27, 22, Kind::Check, Art::Mute, N, 684, 472, nullptr, nullptr, false},
    TRIPLE(496, "zoom", 21, 21, Kind::Glyph, Art::Zoom, 431, 471, nullptr, nullptr),
    TRIPLE(502, "restore", 25, 25, Kind::Title, Art::Restore, -1, -1, nullptr, nullptr),
};

// Linear search. An unknown id returns a zeroed entry: id 0, null name and captions, and kind
// Background, the first enumerator, so render() draws the background for it.
const BitmapDef& bitmapDefOf(int id)
{
    for (const BitmapDef& s : kBitmapDefs)
        if (s.id == id)
            return s;
    static const BitmapDef none{};
    return none;
}

// Sizes are set in pixels, so captions line up with the bitmaps' pixel grid; the korean flag does
// not change the font.
QFont captionFont(bool korean, int pixelSize, bool bold = true)
{
    (void)korean; // NanumSquare carries both scripts
    QFont font(QStringLiteral("NanumSquare"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void fillPath(QPainter& p, const QPainterPath& path, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// Closing the subpath joins the last point back to the first.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// What a glyph is drawn with: its colour, the colour behind it (for
// cut-outs) and its bitmap's size. Glyphs are drawn in the bitmap's own
// pixel coordinates.
struct Ink {
    QColor c;
    QColor hole;
    double w, h;
};

// A radius of 0 gives square corners.
QPainterPath rects(std::initializer_list<QRectF> parts, double radius = 0)
{
    QPainterPath path;
    for (const QRectF& r : parts)
        radius > 0 ? path.addRoundedRect(r, radius, radius) : path.addRect(r);
    return path;
}

void drawPlay(QPainter& p, Art, const Ink& k)
{
    // Coordinates are pixels of the 15 by 17 play bitmap; every glyph below is likewise drawn in
    // its own bitmap's pixels.
    fillPath(p, polygon({{3.0, 2.5}, {3.0, 14.5}, {13.0, 8.5}}), k.c);
}

void drawPause(QPainter& p, Art, const Ink& k)
{
    fillPath(p, rects({{3, 3, 3.5, 11}, {8.5, 3, 3.5, 11}}), k.c);
}

void drawStop(QPainter& p, Art, const Ink& k)
{
    // The control shows only the left 15 columns of the bitmap.
    fillPath(p, rects({{2.5, 2.5, 10, 10}}, 1.5), k.c);
}

// Builds "previous": a bar and two triangles pointing left. Winding fill makes the touching
// triangles fill as one shape. For next, the path is mirrored by x → w − x, so in the 31-wide
// bitmap the bar at 6 to 8.2 moves to 22.8 to 25.
void drawSkip(QPainter& p, Art art, const Ink& k)
{
    QPainterPath path;
    path.addRect(6, 3, 2.2, 11);
    path.addPath(polygon({{16.5, 3}, {16.5, 14}, {8.5, 8.5}}));
    path.addPath(polygon({{24.5, 3}, {24.5, 14}, {16.5, 8.5}}));
    path.setFillRule(Qt::WindingFill);
    if (art == Art::Next)
        path = QTransform(-1, 0, 0, 1, k.w, 0).map(path);
    fillPath(p, path, k.c);
}

// Back puts the triangle at 1.5 to 7.5 pointing left and "10" in the box from 8 to 25. Forward
// puts the text in 0 to 17 and the triangle at 17.5 to 23.5 pointing right.
void drawStep10(QPainter& p, Art art, const Ink& k)
{
    const bool back = art == Art::Back10;
    const double tx = back ? 1.5 : 17.5;
    QPainterPath tri = back ? polygon({{tx + 6, 3}, {tx + 6, 13}, {tx, 8}})
                            : polygon({{tx, 3}, {tx, 13}, {tx + 6, 8}});
    fillPath(p, tri, k.c);
    QFont font = captionFont(false, 10);
    p.setFont(font);
    p.setPen(k.c);
    p.drawText(QRectF(back ? 8 : 0, 0, 17, k.h), Qt::AlignCenter, QStringLiteral("10"));
}

void drawOpen(QPainter& p, Art, const Ink& k)
{
    // The folder's back and tab are drawn darker, and the front flap is then laid over them in the
    // full colour.
    QPainterPath back;
    back.moveTo(1.5, 3);
    back.lineTo(7, 3);
    back.lineTo(8.5, 4.8);
    back.lineTo(17.5, 4.8);
    back.lineTo(17.5, 14.5);
    back.lineTo(1.5, 14.5);
    back.closeSubpath();
    fillPath(p, back, k.c.darker(135));
    fillPath(p, polygon({{1.5, 14.5}, {4, 7.5}, {18.5, 7.5}, {16.5, 14.5}}), k.c);
}

void drawCapture(QPainter& p, Art, const Ink& k)
{
    QPainterPath body;
    body.addRoundedRect(3.5, 5.5, 23, 12.5, 2.5, 2.5);
    body.addRoundedRect(10.5, 3, 9, 4, 1.2, 1.2);
    body.setFillRule(Qt::WindingFill);
    fillPath(p, body, k.c);
    // The lens is cut out by painting in the hole colour: a hole-coloured ring, a glyph-coloured
    // lens inside it, and a small hole-coloured dot at the top right.
    p.setBrush(k.hole);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(15, 11.8), 4.6, 4.6);
    p.setBrush(k.c);
    p.drawEllipse(QPointF(15, 11.8), 2.6, 2.6);
    p.setBrush(k.hole);
    p.drawEllipse(QPointF(23.2, 8), 1.1, 1.1);
}

void drawSettings(QPainter& p, Art, const Ink& k)
{
    const QPointF centre(10.5, 10.5);
    QPainterPath gear;
    gear.addEllipse(centre, 6.4, 6.4);
    // Eight teeth, each a rounded rectangle from 9.6 to 4.6 above the centre, turned in 45° steps
    // so each overlaps the disc of radius 6.4. simplified() merges them into one outline.
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(-1.7, -9.6, 3.4, 5, 0.8, 0.8);
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(i * 45.0);
        gear.addPath(t.map(tooth));
    }
    gear.setFillRule(Qt::WindingFill);
    fillPath(p, gear.simplified(), k.c);
    // The pen is still off from fillPath, so the axle hole has no edge.
    p.setBrush(k.hole);
    p.drawEllipse(centre, 2.9, 2.9);
}

void drawZoom(QPainter& p, Art, const Ink& k)
{
    // A ring, then a round-capped handle from its lower right, then a plus inside the ring.
    p.setPen(QPen(k.c, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8.8, 8.8), 5.6, 5.6);
    p.setPen(QPen(k.c, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.3, 13.3), QPointF(18, 18));
    p.setPen(QPen(k.c, 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6.1, 8.8), QPointF(11.5, 8.8));
    p.drawLine(QPointF(8.8, 6.1), QPointF(8.8, 11.5));
}

void drawMirror(QPainter& p, Art, const Ink& k)
{
    // A filled and an outlined triangle point away from each other on either side of a dashed line
    // at x 15.
    fillPath(p, polygon({{4, 11.5}, {12.5, 5.5}, {12.5, 17.5}}), k.c);
    p.setPen(QPen(k.c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(polygon({{26, 11.5}, {17.5, 5.5}, {17.5, 17.5}}));
    p.setPen(QPen(k.c, 1.2, Qt::DashLine));
    p.drawLine(QPointF(15, 3), QPointF(15, 20));
}

void drawSpeaker(QPainter& p, Art, const Ink& k)
{
    // Only the speaker body is drawn here; renderControl adds the waves or the cross for the mute
    // states.
    QPainterPath speaker;
    speaker.addRect(4.5, 8.5, 3.5, 5);
    speaker.addPath(polygon({{8, 8.5}, {13, 4.5}, {13, 17.5}, {8, 13.5}}));
    speaker.setFillRule(Qt::WindingFill);
    fillPath(p, speaker, k.c);
    p.setBrush(Qt::NoBrush);
}

void drawBrightness(QPainter& p, Art, const Ink& k)
{
    const QPointF centre(12, 12.5);
    p.setPen(Qt::NoPen);
    p.setBrush(k.c);
    p.drawEllipse(centre, 4.2, 4.2);
    p.setPen(QPen(k.c, 1.7, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Eight rays at 45° steps, each running from 6.8 to 9.6 from the centre, clear of the disc
        // of radius 4.2.
        const double a = i * M_PI / 4;
        p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * 6.8,
                   centre + QPointF(std::cos(a), std::sin(a)) * 9.6);
    }
}

void drawMinimise(QPainter& p, Art, const Ink& k)
{
    p.setPen(QPen(k.c, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(7.5, 16), QPointF(17.5, 16));
}

// Four corner brackets, pointing out (full screen) or in (restore).
void drawCorners(QPainter& p, Art art, const Ink& k)
{
    p.setPen(QPen(k.c, 1.8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const bool out = art == Art::FullScreen;
    // Bit 0 of corner picks the right side and bit 1 the bottom; sx and sy point the arms back
    // toward the middle. For the top left, full screen draws an L with its corner at (7, 7).
    // Restore moves that corner to (11, 11) with arms going left and up, so the bracket points in.
    const double lo = 7, hi = 18, arm = 4;
    for (int corner = 0; corner < 4; ++corner) {
        const double sx = corner & 1 ? -1 : 1, sy = corner & 2 ? -1 : 1;
        const QPointF tip(corner & 1 ? hi : lo, corner & 2 ? hi : lo);
        QPainterPath path;
        if (out) {
            path.moveTo(tip + QPointF(sx * arm, 0));
            path.lineTo(tip);
            path.lineTo(tip + QPointF(0, sy * arm));
        } else {
            const QPointF inner = tip + QPointF(sx * arm, sy * arm);
            path.moveTo(inner - QPointF(sx * arm, 0));
            path.lineTo(inner);
            path.lineTo(inner - QPointF(0, sy * arm));
        }
        p.drawPath(path);
    }
}

void drawClose(QPainter& p, Art, const Ink& k)
{
    p.setPen(QPen(k.c, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(17, 17));
    p.drawLine(QPointF(17, 8), QPointF(8, 17));
}

// Two opposed arrows: swap the panes.
void drawChangeView(QPainter& p, Art, const Ink& k)
{
    p.setPen(QPen(k.c, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 9), QPointF(24, 9));
    p.drawLine(QPointF(12, 15), QPointF(24, 15));
    fillPath(p, polygon({{24, 6}, {28, 9}, {24, 12}}), k.c);
    fillPath(p, polygon({{12, 12}, {8, 15}, {12, 18}}), k.c);
}

// A folded map.
void drawMapSize(QPainter& p, Art, const Ink& k)
{
    QPainterPath map =
        polygon({{8, 7}, {13, 5.5}, {18, 7}, {23, 5.5}, {23, 17}, {18, 18.5}, {13, 17}, {8, 18.5}});
    fillPath(p, map, k.c);
    p.setPen(QPen(k.hole, 1.0));
    p.drawLine(QPointF(13, 6), QPointF(13, 16.5));
    p.drawLine(QPointF(18, 7.5), QPointF(18, 18));
}

// The glyph of an icon button. `hole` is the colour behind the glyph, used
// for cut-outs.
void drawArt(QPainter& p, Art art, QSizeF size, const QColor& c, const QColor& hole)
{
    // Ink carries the bitmap size for glyphs that depend on it, such as the mirrored next.
    const Ink k{c, hole, size.width(), size.height()};
    switch (art) {
    case Art::Play:
        return drawPlay(p, art, k);
    case Art::Pause:
        return drawPause(p, art, k);
    case Art::Stop:
        return drawStop(p, art, k);
    case Art::Prev:
    case Art::Next:
        return drawSkip(p, art, k);
    case Art::Back10:
    case Art::Fwd10:
        return drawStep10(p, art, k);
    case Art::Open:
        return drawOpen(p, art, k);
    case Art::Capture:
        return drawCapture(p, art, k);
    case Art::Settings:
        return drawSettings(p, art, k);
    case Art::Zoom:
        return drawZoom(p, art, k);
    case Art::Mirror:
        return drawMirror(p, art, k);
    case Art::Mute:
        return drawSpeaker(p, art, k);
    case Art::Brightness:
        return drawBrightness(p, art, k);
    case Art::Minimise:
        return drawMinimise(p, art, k);
    case Art::FullScreen:
    case Art::Restore:
        return drawCorners(p, art, k);
    case Art::Close:
        return drawClose(p, art, k);
    case Art::ChangeView:
        return drawChangeView(p, art, k);
    case Art::MapSize:
        return drawMapSize(p, art, k);
    case Art::None:
        return;
    }
}

// Pixels left as they were on the background become the see-through black;
// no drawn pixel may be black by accident.
QImage keyOut(const QImage& drawn, const QImage& under)
{
    // Comparisons mask with 0xFFFFFF, so the alpha byte is ignored.
    QImage out = drawn.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* base = reinterpret_cast<const QRgb*>(under.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == (base[x] & 0xFFFFFF))
                line[x] = qRgb(0, 0, 0);
            else if ((line[x] & 0xFFFFFF) == 0)
                line[x] = qRgb(1, 1, 1);
        }
    }
    return out;
}

// Declared here because underlay calls it before its definition.
QImage background();

// What lies under a control on the background.
QImage underlay(const BitmapDef& s)
{
    // A bitmap with no place gets a solid underlay: the panel colour for the thumb, black for
    // everything else.
    if (s.x < 0) {
        QImage image(s.w, s.h, QImage::Format_RGB32);
        image.fill(s.kind == Kind::Thumb ? kPanel : QColor(0, 0, 0));
        return image;
    }
    // The background is drawn once, on first use, and reused for every control.
    static const QImage bg = background();
    return bg.copy(s.x, s.y, s.w, s.h).convertToFormat(QImage::Format_RGB32);
}

void drawMark(QPainter& p, QRectF r);

QImage renderControl(const BitmapDef& s, bool korean)
{
    // under stays untouched so keyOut can compare the drawing against it.
    const QImage under = underlay(s);
    QImage image = under.copy();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, s.w, s.h);
    const bool pressed = s.state == State::Pressed, disabled = s.state == State::Disabled;
    // Normal glyphs are light, pressed ones accent blue, and disabled ones dim.
    const QColor glyph = disabled ? kDim : (pressed ? kAccent : kGlyph);

    switch (s.kind) {
    case Kind::Glyph: {
        // The pixel at the centre stands in for the colour behind the glyph.
        QColor hole = under.pixelColor(s.w / 2, s.h / 2);
        if (pressed) {
            p.setPen(Qt::NoPen);
            p.setBrush(kPressBack);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            hole = kPressBack;
            // A pressed glyph sits on a rounded back, shifted half a pixel down and right.
            p.translate(0.5, 0.5);
        }
        drawArt(p, s.art, r.size(), glyph, hole);
        break;
    }
    case Kind::Title: {
        // Sampled near the corner, outside the circle a pressed button draws.
        QColor hole = under.pixelColor(2, 2);
        QColor c = disabled ? kDim : kGlyph;
        if (pressed) {
            // Only close gets a red circle when pressed; the other title buttons share the press
            // colour.
            const QColor back = s.art == Art::Close ? QColor(0xc4, 0x3c, 0x3c) : kPressBack;
            p.setPen(Qt::NoPen);
            p.setBrush(back);
            p.drawEllipse(QPointF(12.5, 12.5), 11.5, 11.5);
            c = kWhite;
            hole = back;
        }
        drawArt(p, s.art, r.size(), c, hole);
        break;
    }
    case Kind::Text: {
        const QColor fill = pressed
                                ? kAccentDark
                                : (disabled ? QColor(0x12, 0x14, 0x17) : QColor(0x1d, 0x22, 0x28));
        const QColor edge =
            pressed ? kAccent : (disabled ? QColor(0x1f, 0x23, 0x28) : QColor(0x33, 0x39, 0x42));
        const QColor text = pressed ? kWhite : (disabled ? kDim : kGlyph);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // Pressed buttons shift both the glyph and the caption one pixel down and right.
        if (pressed)
            p.translate(1, 1);
        QRectF textRect = r;
        // With a glyph, the caption box runs from x 30 to 8 pixels short of the right edge,
        // leaving the left side to the glyph.
        if (s.art != Art::None) {
            drawArt(p, s.art, r.size(), pressed ? kWhite : (disabled ? kDim : kAccent), fill);
            textRect.setLeft(30);
            textRect.setRight(s.w - 8);
        }
        // The 161-wide buttons get 12-pixel captions; the 65-wide folder buttons get 11.
        p.setFont(captionFont(korean, s.w > 100 ? 12 : 11));
        p.setPen(text);
        p.drawText(textRect, Qt::AlignCenter, QString::fromUtf8(korean ? s.korean : s.english));
        break;
    }
    case Kind::Tab: {
        const QColor fill =
            pressed ? QColor(0x20, 0x26, 0x2e) : (disabled ? QColor(0x10, 0x12, 0x15) : kPanel);
        p.fillRect(r, fill);
        p.setPen(QPen(kPanelBorder, 1));
        p.drawLine(QPointF(0.5, 0), QPointF(0.5, s.h));
        p.drawLine(QPointF(s.w - 0.5, 0), QPointF(s.w - 0.5, s.h));
        // A checked tab has a 2-pixel accent bar on top; the others have a 1-pixel border at the
        // bottom.
        if (pressed)
            p.fillRect(QRectF(0, 0, s.w, 2), kAccent);
        else
            p.fillRect(QRectF(0, s.h - 1, s.w, 1), kPanelBorder);
        p.setFont(captionFont(korean, 12));
        p.setPen(pressed ? kWhite : (disabled ? kDim : QColor(0x9a, 0xa2, 0xab)));
        p.drawText(r.adjusted(0, 1, 0, 0), Qt::AlignCenter,
                   QString::fromUtf8(korean ? s.korean : s.english));
        break;
    }
    case Kind::Check: {
        // Drawn opaque with the button's own edge around it.
        p.fillRect(r, pressed ? kAccentDark : (disabled ? QColor(0x10, 0x12, 0x15) : kPanel));
        const QColor c = pressed ? kWhite : (disabled ? kDim : kGlyph);
        // Check art uses the panel colour for its cut-outs.
        drawArt(p, s.art, r.size(), c, kPanel);
        if (s.art == Art::Mute) {
            if (pressed) {
                p.setPen(QPen(QColor(0xff, 0x6b, 0x61), 1.8, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(16, 8), QPointF(22, 14));
                p.drawLine(QPointF(22, 8), QPointF(16, 14));
            } else {
                p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
                p.setBrush(Qt::NoBrush);
                // Qt angles are in sixteenths of a degree, so each arc starts at −50° and spans
                // 100°, giving two waves to the right of the speaker.
                p.drawArc(QRectF(10, 7, 8, 8), -50 * 16, 100 * 16);
                p.drawArc(QRectF(8, 4, 14, 14), -50 * 16, 100 * 16);
            }
        }
        break;
    }
    case Kind::Channel: {
        p.setPen(Qt::NoPen);
        p.setBrush(s.active ? kAccent : QColor(0x34, 0x3a, 0x42));
        // A 4-pixel rounded bar across the middle of the 14-pixel height.
        p.drawRoundedRect(QRectF(0.5, 5, s.w - 1, 4), 2, 2);
        break;
    }
    case Kind::Thumb: {
        p.setPen(QPen(kAccent, 1.6));
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(7, 7), 5.6, 5.6);
        break;
    }
    case Kind::Symbol:
        drawArt(p, s.art, r.size(), kGlyph, kPanel);
        break;
    case Kind::Thin:
        p.fillRect(QRectF(0, 1, s.w, 1), s.active ? kAccent : QColor(0x34, 0x3a, 0x42));
        break;
    case Kind::Logo:
    case Kind::Background:
        break;
    }
    p.end();
    // Tabs and checks are returned opaque, which matches their false trans flag in bitmaps();
    // every other kind is keyed.
    if (s.kind == Kind::Tab || s.kind == Kind::Check)
        return image;
    return keyOut(image, under);
}

// The application's mark: a trail leading to a position marker.
void drawMark(QPainter& p, QRectF r)
{
    // Positions are fractions of the width, so the mark scales with r; at() uses the width for
    // both axes.
    const double s = r.width();
    auto at = [&](double x, double y) {
        return QPointF(r.left() + x * s, r.top() + y * s);
    };
    QPainterPath tile;
    tile.addRoundedRect(r, s * 0.22, s * 0.22);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x2a, 0x36, 0x46));
    g.setColorAt(1, QColor(0x10, 0x15, 0x1c));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(tile);

    QPainterPath trail;
    trail.moveTo(at(0.16, 0.90));
    trail.cubicTo(at(0.30, 0.62), at(0.68, 0.78), at(0.58, 0.50));
    // The trail pen is a tenth of the size but never under 1.5 pixels, so it still shows in the
    // 20-pixel title mark.
    p.setPen(QPen(QColor(0xf5, 0xb3, 0x35), std::max(1.5, s * 0.10), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trail);

    // Position pin.
    const QPointF head = at(0.58, 0.34);
    const double radius = s * 0.20;
    QPainterPath pin;
    pin.addEllipse(head, radius, radius);
    // The pin is a circle with a triangle below it, tapering to a point at 0.66 of the size;
    // simplified() joins the two into one shape.
    pin.addPath(polygon({head + QPointF(-radius * 0.72, radius * 0.62),
                         head + QPointF(radius * 0.72, radius * 0.62), at(0.58, 0.66)}));
    pin.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(pin.simplified());
    p.setBrush(QColor(0x10, 0x15, 0x1c));
    // The inner dot uses the tile's dark colour, so it reads as a hole.
    p.drawEllipse(head, radius * 0.42, radius * 0.42);
}

void panel(QPainter& p, QRectF r, const QColor& fill, double radius = 4)
{
    p.setPen(QPen(kPanelBorder, 1));
    p.setBrush(fill);
    // The half-pixel inset puts the 1-pixel border on whole pixels.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QImage background()
{
    // Same 975 by 635 size as the background entry, and the space in which the table's places are
    // given.
    QImage image(975, 635, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Window body and frame.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0.5, 0.5, 974, 634), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(kBody);
    p.drawPath(frame);
    p.save();
    // Clipping to the frame makes the title band follow the rounded top corners.
    p.setClipPath(frame);
    p.fillRect(QRectF(0, 0, 975, 34), kTitle);
    p.fillRect(QRectF(0, 34, 975, 1), kFrame);
    p.restore();
    // The frame edge is drawn last, so it lies over the title band.
    p.setPen(QPen(kFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);

    // Title: mark and name.
    drawMark(p, QRectF(10, 7, 20, 20));
    p.setFont(captionFont(false, 14));
    p.setPen(QColor(0xe3, 0xe7, 0xec));
    p.drawText(QRectF(38, 0, 300, 34), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Vantrel Trailview"));
    p.setFont(captionFont(false, 11, false));
    p.setPen(QColor(0x7d, 0x85, 0x8f));
    p.drawText(QRectF(170, 1, 200, 34), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kestro"));

    // Picture panes and list: quiet wells.
    panel(p, QRectF(3, 63, 642, 362), kPane, 2);
    panel(p, QRectF(649, 64, 322, 180), QColor(0, 0, 0), 2);
    panel(p, QRectF(649, 269, 322, 180), kPane, 2);
    // A faint mark where no picture is shown.
    p.setOpacity(0.10);
    drawMark(p, QRectF(292, 212, 64, 64));
    drawMark(p, QRectF(794, 342, 32, 32));
    p.setOpacity(1);

    // Seek strip and control bar.
    panel(p, QRectF(4, 428, 641, 24), kPanel);
    panel(p, QRectF(4, 458, 967, 48), kPanel);
    p.setPen(QPen(kPanelBorder, 1));
    // Vertical separators between groups of buttons in the control bar.
    for (double x : {416.5, 582.5, 668.5, 816.5})
        p.drawLine(QPointF(x, 468), QPointF(x, 497));

    // Graph well and its legend (x blue, y yellow, z red as the graph draws them).
    panel(p, QRectF(4, 512, 967, 118), kPanel);
    p.setPen(QPen(kPanelBorder, 1));
    p.setBrush(QColor(1, 0, 0));
    // The graph area is a bordered rectangle inside the graph well, with the legend to its right.
    p.drawRect(QRectF(29.5, 519.5, 761, 105));
    p.setFont(captionFont(false, 11));
    p.setPen(QColor(0x8b, 0x93, 0x9c));
    p.drawText(QRectF(808, 526, 150, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("G-SENSOR"));
    const struct {
        const char* axis;
        QColor colour;
    } axes[] = {{"X", QColor(0, 0, 255)}, {"Y", QColor(255, 255, 0)}, {"Z", QColor(255, 0, 0)}};
    for (int i = 0; i < 3; ++i) {
        const double y = 562 + i * 20;
        p.setPen(QPen(axes[i].colour, 2));
        p.drawLine(QPointF(810, y), QPointF(834, y));
        p.setPen(QColor(0xc0, 0xc6, 0xcd));
        p.drawText(QRectF(842, y - 9, 40, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(axes[i].axis));
    }
    return image;
}

QImage logoImage(bool alpha)
{
    // With alpha the logo lies on transparency; without it, on black.
    QImage image(102, 92, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? Qt::transparent : Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A 56-pixel mark centred at the top, with the name in the 24-pixel band below it.
    drawMark(p, QRectF(23, 4, 56, 56));
    p.setFont(captionFont(false, 15));
    p.setPen(kWhite);
    p.drawText(QRectF(0, 64, 102, 24), Qt::AlignCenter, QStringLiteral("Trailview"));
    return image;
}

} // namespace

const std::vector<Bitmap>& bitmaps()
{
    // Built once, on the first call. trans is true for exactly the kinds renderControl keys; Tab,
    // Check, Background and Logo are false. An entry counts as localized when it has a Korean
    // caption.
    static const std::vector<Bitmap> list = [] {
        std::vector<Bitmap> out;
        for (const BitmapDef& s : kBitmapDefs) {
            const bool trans = s.kind == Kind::Glyph || s.kind == Kind::Title ||
                               s.kind == Kind::Text || s.kind == Kind::Symbol ||
                               s.kind == Kind::Channel || s.kind == Kind::Thumb;
            out.push_back({s.id, QString::fromLatin1(s.name), QSize(s.w, s.h), s.korean != nullptr,
                           QPoint(s.x, s.y), trans});
        }
        return out;
    }();
    return list;
}

bool loadFonts()
{
    const char* files[] = {"NanumSquareR.ttf", "NanumSquareB.ttf"};
    bool ok = true;
    // &= does not short-circuit, so both fonts are always tried, and ok ends false if either one
    // fails.
    for (const char* file : files)
        ok &= QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/nanum/") +
                                                file) >= 0;
    return ok;
}

QImage render(const Bitmap& bitmap, bool korean)
{
    const BitmapDef& s = bitmapDefOf(bitmap.id);
    QImage image;
    // The background is drawn afresh here, not taken from underlay's stored copy.
    if (s.kind == Kind::Background)
        image = background();
    else if (s.kind == Kind::Logo)
        return s.active ? logoImage(true) : logoImage(false).convertToFormat(QImage::Format_RGB888);
    else
        image = renderControl(s, korean);
    // Converting to RGB888 drops alpha; keyed pixels reach the file as pure black.
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage renderLogo(bool alpha)
{
    return logoImage(alpha);
}

QImage renderIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The mark fills the whole square, and the corners outside its rounded tile stay transparent.
    drawMark(p, QRectF(0, 0, size, size));
    return image;
}

} // namespace skin

namespace skin
{
namespace
{

struct Placed {
    int id;
    QRect rect; // the control's place and size in the window
    // Whether pure black pixels of the bitmap become transparent when placed.
    bool keyed;
};

// Finds the bitmap by id in bitmaps() and renders it; an unknown id gives a null image.
QImage keyedBitmap(int id, bool korean, bool keyed)
{
    for (const Bitmap& b : bitmaps()) {
        if (b.id != id)
            continue;
        QImage image = render(b, korean).convertToFormat(QImage::Format_ARGB32);
        if (keyed) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == 0)
                        line[x] = 0;
            }
        }
        return image;
    }
    return {};
}

// The main window as it looks with its controls, drawn the way the controls
// draw themselves: unscaled from the top-left corner, clipped to the control.
QImage composeWindow(bool korean, bool startUp)
{
    QImage window = background().convertToFormat(QImage::Format_ARGB32);
    QPainter p(&window);
    auto put = [&](int id, QRect rect, bool keyed) {
        p.save();
        // The clip cuts a bitmap wider than its control: the 17-wide stop bitmap shows only in its
        // 15-pixel rect.
        p.setClipRect(rect);
        p.drawImage(rect.topLeft(), keyedBitmap(id, korean, keyed));
        p.restore();
    };
    // startUp picks between states. It chooses play 469 or pause 470; normal or pressed mirror
    // (454/455), mute (495/494) and event folder (437/438); disabled or normal view buttons
    // (433/431, 430/428) and map tab (450/448); and a disabled or checked picture tab (477/476).
    // Tabs and checks are placed unkeyed because they render opaque.
    const Placed controls[] = {
        {466, {28, 473, 19, 17}, true},
        {489, {87, 474, 15, 17}, true},
        {472, {137, 473, 31, 17}, true},
        {478, {198, 473, 25, 16}, true},
        {startUp ? 469 : 470, {261, 473, 15, 17}, true},
        {481, {313, 473, 25, 16}, true},
        {460, {368, 473, 31, 17}, true},
        {496, {431, 471, 21, 21}, true},
        {425, {484, 472, 30, 20}, true},
        {484, {546, 471, 21, 21}, true},
        {startUp ? 454 : 455, {599, 470, 30, 23}, false},
        {startUp ? 495 : 494, {684, 472, 27, 22}, false},
        {424, {832, 472, 24, 25}, true},
        {451, {898, 5, 25, 25}, true},
        {440, {922, 5, 25, 25}, true},
        {434, {946, 5, 25, 25}, true},
        {startUp ? 433 : 431, {326, 38, 161, 24}, true},
        {startUp ? 430 : 428, {485, 38, 161, 24}, true},
        {startUp ? 477 : 476, {650, 246, 161, 24}, false},
        {startUp ? 450 : 448, {809, 246, 161, 24}, false},
        {463, {650, 38, 65, 24}, true},
        {startUp ? 437 : 438, {714, 38, 65, 24}, true},
        {457, {778, 38, 65, 24}, true},
        {445, {842, 38, 65, 24}, true},
        {417, {906, 38, 65, 24}, true},
    };
    for (const Placed& c : controls)
        put(c.id, c.rect, c.keyed);

    // Sliders: active channel left of the thumb centre, the thumb on top.
    const struct {
        int channel, active, x, y, width;
        double fraction;
    } sliders[] = {{443, 444, 92, 432, 390, startUp ? 0.0 : 0.35},
                   {422, 423, 715, 474, 81, 0.5},
                   {422, 423, 864, 474, 81, 0.5}};
    for (const auto& s : sliders) {
        // The thumb is 14 wide, so its centre stays 7 pixels inside either end. The 390-wide seek
        // bar at 0.35 gives 7 + int(0.35 × 376) = 138; an 81-wide bar at 0.5 gives 7 + 33 = 40.
        const int centre = 7 + int(s.fraction * (s.width - 14));
        // The plain channel covers from the centre rightward; the active one, clipped, covers from
        // the left edge to the centre.
        put(s.channel, {s.x + centre, s.y, s.width - centre, 14}, true);
        p.save();
        p.setClipRect(QRect(s.x, s.y, centre, 14));
        p.drawImage(QPoint(s.x, s.y), keyedBitmap(s.active, korean, true));
        p.restore();
        // The thumb's 14-pixel square is centred on the slider position.
        put(420, {s.x + centre - 7, s.y, 14, 14}, true);
    }

    // Labels as the window colours them.
    QFont font(QStringLiteral("NanumSquare"));
    // Labels use the same face as the captions, but at normal weight.
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(25, 433, 56, 14), Qt::AlignLeft | Qt::AlignVCenter,
               startUp ? QStringLiteral("00:00:00") : QStringLiteral("00:01:05"));
    p.drawText(QRect(495, 433, 56, 14), Qt::AlignLeft | Qt::AlignVCenter,
               startUp ? QStringLiteral("00:00:00") : QStringLiteral("00:03:00"));
    // The speed label is drawn in red.
    p.setPen(QColor(255, 0, 0));
    p.drawText(QRect(580, 433, 56, 14), Qt::AlignLeft | Qt::AlignVCenter,
               startUp ? QStringLiteral("Km/h") : QStringLiteral("18Km/h"));
    return window;
}

} // namespace

QImage renderSheet()
{
    // margin surrounds the sheet; gap separates the two windows.
    const int margin = 16, gap = 24;
    // Contact sheet cells: every bitmap, words in both languages.
    struct Cell {
        QImage image;
        QString label;
    };
    std::vector<Cell> cells;
    for (const Bitmap& b : bitmaps()) {
        // 421 is the background, which already shows inside both windows.
        if (b.id == 421)
            continue;
        // Captioned bitmaps get one cell per language.
        if (b.localized) {
            cells.push_back({render(b, true), QStringLiteral("%1 %2 ko").arg(b.id).arg(b.name)});
            cells.push_back({render(b, false), QStringLiteral("%1 %2 en").arg(b.id).arg(b.name)});
        } else {
            cells.push_back({b.id == 493 ? renderLogo(true) : render(b, false),
                             QStringLiteral("%1 %2").arg(b.id).arg(b.name)});
        }
    }
    // Two 975-wide windows side by side: 2 × 16 + 2 × 975 + 24 = 2006 pixels.
    const int width = margin * 2 + 975 * 2 + gap;
    QFont labelFont(QStringLiteral("NanumSquare"));
    labelFont.setPixelSize(11);
    const QFontMetrics metrics(labelFont);

    // Flow layout.
    std::vector<QPoint> at;
    // Cells start below the windows, at 2 × 16 + 635 + 24 = 691.
    int x = margin, y = margin * 2 + 635 + 24, rowHeight = 0;
    for (const Cell& c : cells) {
        // A cell is as wide as its image or its label, whichever is wider, plus 18; the 22 pixels
        // below the image hold the label.
        const int w = std::max(c.image.width(), metrics.horizontalAdvance(c.label)) + 18;
        const int h = c.image.height() + 22;
        // A cell that would cross the right margin starts a new row, placed below the tallest cell
        // of the current row.
        if (x + w > width - margin) {
            x = margin;
            y += rowHeight;
            rowHeight = 0;
        }
        at.push_back({x, y});
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    // The sheet ends one margin below the last row.
    QImage sheet(width, y + rowHeight + margin, QImage::Format_RGB32);
    sheet.fill(QColor(0x3a, 0x3d, 0x42));
    QPainter p(&sheet);
    p.setFont(labelFont);
    p.setPen(QColor(0xe0, 0xe0, 0xe0));
    p.drawText(QPoint(margin, margin + 2),
               QStringLiteral("한국어: playing, picture tab and mirror/mute checked"));
    p.drawText(QPoint(margin + 975 + gap, margin + 2),
               QStringLiteral("English: right after start-up (view buttons and tabs disabled)"));
    // Both windows sit 10 pixels below their headings.
    p.drawImage(margin, margin + 10, composeWindow(true, false));
    p.drawImage(margin + 975 + gap, margin + 10, composeWindow(false, true));
    for (size_t i = 0; i < cells.size(); ++i) {
        // The label's baseline is 11 pixels below the cell top, and the image starts 16 pixels
        // down, just under the label.
        p.drawText(at[i] + QPoint(0, 11), cells[i].label);
        p.drawImage(at[i] + QPoint(0, 16), cells[i].image);
    }
    return sheet;
}

} // namespace skin
