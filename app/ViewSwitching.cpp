/*
 * Pure functions over ViewPlaces: each view command takes the current front, rear and map places
 * with the recording's channel count and returns the new places for the main window to lay out.
 * Below two channels ChangeView, MapTab and PictureTab return the places unchanged.
 */
#include "app/ViewSwitching.h"

using enum ViewPlace;

// With the map hidden the pictures swap panes, {front Large, rear Small} giving {front Small, rear
// Large}; with the map shown, only the picture sharing the screen with it changes pane, and the
// other goes Hidden.
ViewPlaces ChangeView(ViewPlaces v, int channelCount)
{
    if (channelCount < 2)
        return v;
    switch (v.map) {
    case Hidden:
        if (v.front == Large) {
            v.front = Small;
            v.rear = Large;
        } else if (v.front == Small) {
            v.front = Large;
            v.rear = Small;
        }
        break;
    case Large:
        if (v.front == Small) {
            v.front = Hidden;
            v.rear = Small;
        } else if (v.rear == Small) {
            v.rear = Hidden;
            v.front = Small;
        }
        break;
    case Small:
        if (v.front == Large) {
            v.front = Hidden;
            v.rear = Large;
        } else if (v.rear == Large) {
            v.rear = Hidden;
            v.front = Large;
        }
        break;
    default:
        break;
    }
    return v;
}

// Example: {front Large, rear Small, map Hidden} gives {Large, Hidden, Small}; the picture that
// held the small pane is hidden.
ViewPlaces MapTab(ViewPlaces v, int channelCount)
{
    if (channelCount < 2)
        return v;
    if (v.map == Large) {
        v.rear = Small;
        v.front = Hidden;
    } else {
        v.map = Small;
        if (v.front == Small)
            v.front = Hidden;
        if (v.rear == Small)
            v.rear = Hidden;
    }
    return v;
}

// Example: {front Large, rear Hidden, map Small} gives {Large, Small, Hidden}.
ViewPlaces PictureTab(ViewPlaces v, int channelCount)
{
    if (channelCount < 2)
        return v;
    if (v.map == Large) {
        v.front = Large;
        v.rear = Small;
    } else if (v.front == Large) {
        v.rear = Small;
    } else if (v.rear == Large) {
        v.front = Small;
    }
    v.map = Hidden;
    return v;
}

ViewPlaces MapLargeOrSmall(ViewPlaces v, int channelCount)
{
    // Example with two channels: {front Small, rear Hidden, map Large} gives {Large, Hidden,
    // Small}.
    if (channelCount >= 2) {
        if (v.map == Large) {
            v.map = Small;
            if (v.front == Small) {
                v.front = Large;
                v.rear = Hidden;
            } else if (v.rear == Small) {
                v.rear = Large;
                v.front = Hidden;
            }
        } else {
            v.map = Large;
            if (v.front == Large) {
                v.front = Small;
                v.rear = Hidden;
            } else if (v.rear == Large) {
                v.rear = Small;
                v.front = Hidden;
            }
        }
    } else if (v.map == Large) {
        v.map = Small;
        v.front = Large;
    } else {
        v.front = Small;
        v.map = Large;
        v.rear = Hidden;
    }
    return v;
}

ViewPlaces ForFullScreen(ViewPlaces v, int channelCount)
{
    return v.map == Large ? MapLargeOrSmall(v, channelCount) : v;
}

TextId MapSizeButtonText(const ViewPlaces& v)
{
    return v.map == Large ? TextId::MapSmaller : TextId::MapLarger;
}
