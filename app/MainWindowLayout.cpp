/*
 * Works out the full-screen geometry from the client size: one rectangle shared by both picture
 * panes, and the places of the controls that move, most measured from the right or bottom edge so
 * they follow the window's size.
 */
#include "app/MainWindowLayout.h"

QRect FullScreenPaneRect(QSize client)
{
    const int W = client.width(), H = client.height();
    // Below 1280 x 829 the pane takes the full width, leaving 29 px above for the title row and 80
    // px below for the controls; 1024 x 768 gives (0, 29, 1024, 659).
    if (W < 1280 || H < 829)
        return QRect(0, 29, W, H - 109);
    // Otherwise 1280 x 720 is centred and moved down 29 px; 1920 x 1080 gives (320, 154, 1280,
    // 720).
    return QRect((W - 1280) / 2, (H - 829) / 2 + 29, 1280, 720);
}

std::vector<ControlPlace> FullScreenPlaces(QSize client)
{
    const int W = client.width(), H = client.height();
    // The transport buttons sit in one row near the bottom right.
    const int row = H - 43;
    return {
        {IDC_CLOSE, {W - 45, 5, 25, 25}},
        {IDC_MINIMIZE, {W - 69, 5, 25, 25}},
        {IDC_RESTORE, {W - 93, 5, 25, 25}},
        {IDC_CHANGE_VIEW, {W - 300, 5, 161, 24}},
        {IDC_NEXT, {W - 112, row, 31, 17}},
        {IDC_FORWARD10, {W - 163, row, 25, 16}},
        {IDC_PLAY, {W - 204, row, 15, 17}},
        {IDC_PAUSE, {W - 204, row, 15, 17}},
        {IDC_BACK10, {W - 265, row, 25, 16}},
        {IDC_PRE, {W - 316, row, 31, 17}},
        {IDC_STOP, {W - 367, row, 15, 17}},
        {IDC_OPEN, {W - 51, row, 19, 17}},
        {IDC_SEEK, {55, H - 50, 390, 14}},
        {IDC_BRIGHTNESS, {W - 165, H - 80, 81, 14}},
        {IDC_BRIGHTNESS_SYMBOL, {W - 199, H - 85, 24, 25}},
        {IDC_VOLUME, {W - 298, H - 80, 81, 14}},
        {IDC_MUTE, {W - 337, H - 85, 27, 22}},
        {IDC_TIME_CURRENT, {55, H - 25, 60, 12}},
        {IDC_TIME_TOTAL, {370, H - 25, 60, 12}},
        {IDC_PLAY_SPEED, {432, H - 25, 36, 12}},
        {IDC_SPEED, {470, H - 25, 60, 12}},
        {IDC_GPS_TIME, {535, H - 25, 120, 12}},
        {IDC_STATUS, {10, 8, W - 320, 18}},
    };
}
