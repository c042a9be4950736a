#pragma once

#include "res/ControlIds.h"

#include <QRect>
#include <QSize>
#include <vector>

// The main window's geometry in pixels, in one place: the normal layout
// (drawn for the 975 x 635 background), the two picture panes, and the
// full-screen layout computed from the client size. Header-only data, so
// the skin generator's preview uses the same places.

struct ControlPlace {
    MainControlId id;
    QRect rect;
};

// The normal window's size when the background bitmap is missing.
inline constexpr QSize kNormalWindowSize(975, 635);

// The picture panes of the normal layout: the large one, and the small one
// below the list.
inline constexpr QRect kLargePaneRect(4, 64, 640, 360);
inline constexpr QRect kSmallPaneRect(650, 268, 320, 180);

// A view put away at its pane's corner: zero sized, but still alive.
constexpr QRect Collapsed(const QRect& pane)
{
    return QRect(pane.topLeft(), QSize(0, 0));
}

// Every control with a fixed place in the normal layout. PAUSE shares
// PLAY's place; the sliders' bitmaps may give them another size.
inline constexpr ControlPlace kNormalPlaces[] = {
    {IDC_LIST, {650, 65, 320, 178}},
    {IDC_GRAPH, {30, 520, 760, 104}},
    {IDC_SEEK, {92, 432, 410, 14}},
    {IDC_TIME_CURRENT, {25, 433, 56, 14}},
    {IDC_TIME_TOTAL, {495, 433, 56, 14}},
    {IDC_PLAY_SPEED, {551, 433, 29, 14}},
    {IDC_SPEED, {580, 433, 56, 14}},
    {IDC_GPS_TIME, {640, 433, 120, 14}},
    // The title bar's free stretch, between the name and the window buttons.
    {IDC_STATUS, {230, 8, 560, 18}},
    {IDC_OPEN, {28, 473, 19, 17}},
    {IDC_STOP, {87, 474, 15, 17}},
    {IDC_PRE, {137, 473, 31, 17}},
    {IDC_BACK10, {198, 473, 25, 16}},
    {IDC_PLAY, {261, 473, 15, 17}},
    {IDC_PAUSE, {261, 473, 15, 17}},
    {IDC_FORWARD10, {313, 473, 25, 16}},
    {IDC_NEXT, {368, 473, 31, 17}},
    {IDC_ZOOM, {431, 471, 21, 21}},
    {IDC_CAPTURE, {484, 472, 30, 20}},
    {IDC_SETTING, {546, 471, 21, 21}},
    {IDC_MIRROR, {599, 470, 30, 23}},
    {IDC_MUTE, {684, 472, 27, 22}},
    {IDC_VOLUME, {715, 474, 81, 14}},
    {IDC_BRIGHTNESS_SYMBOL, {832, 472, 24, 25}},
    {IDC_BRIGHTNESS, {864, 474, 81, 14}},
    {IDC_MINIMIZE, {898, 5, 25, 25}},
    {IDC_FULLSCREEN, {922, 5, 25, 25}},
    {IDC_CLOSE, {946, 5, 25, 25}},
    {IDC_CHANGE_VIEW, {326, 38, 161, 24}},
    {IDC_MAP_SIZE, {485, 38, 161, 24}},
    {IDC_PICTURE_TAB, {650, 246, 161, 24}},
    {IDC_MAP_TAB, {809, 246, 161, 24}},
    {IDC_FOLDER_DRIVING, {650 + 64 * 0, 38, 65, 24}},
    {IDC_FOLDER_EVENT, {650 + 64 * 1, 38, 65, 24}},
    {IDC_FOLDER_PARKING, {650 + 64 * 2, 38, 65, 24}},
    {IDC_FOLDER_USER, {650 + 64 * 3, 38, 65, 24}},
    {IDC_FOLDER_ALL, {650 + 64 * 4, 38, 65, 24}},
};

// The normal place of a control; an empty rectangle for one without.
constexpr QRect NormalPlaceOf(MainControlId id)
{
    for (const ControlPlace& place : kNormalPlaces)
        if (place.id == id)
            return place.rect;
    return {};
}

// Full screen for a client area of that size: the rectangle both picture
// panes share (1280 x 720 centred when it fits, otherwise all but the
// title and control rows), and the controls that move.
QRect FullScreenPaneRect(QSize client);
std::vector<ControlPlace> FullScreenPlaces(QSize client);
