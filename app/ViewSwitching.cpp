#include "app/ViewSwitching.h"

ViewPlaces ChangeView(ViewPlaces v, int channelCount)
{
    if (channelCount < 2)
        return v;
    switch (v.map) {
    case kHidden:
        if (v.front == kLargePane) {
            v.front = kSmallPane;
            v.rear = kLargePane;
        } else if (v.front == kSmallPane) {
            v.front = kLargePane;
            v.rear = kSmallPane;
        }
        break;
    case kLargePane:
        if (v.front == kSmallPane) {
            v.front = kHidden;
            v.rear = kSmallPane;
        } else if (v.rear == kSmallPane) {
            v.rear = kHidden;
            v.front = kSmallPane;
        }
        break;
    case kSmallPane:
        if (v.front == kLargePane) {
            v.front = kHidden;
            v.rear = kLargePane;
        } else if (v.rear == kLargePane) {
            v.rear = kHidden;
            v.front = kLargePane;
        }
        break;
    default:
        break;
    }
    return v;
}

ViewPlaces MapTab(ViewPlaces v, int channelCount)
{
    if (channelCount < 2)
        return v;
    if (v.map == kLargePane) {
        v.rear = kSmallPane;
        v.front = kHidden;
    } else {
        v.map = kSmallPane;
        if (v.front == kSmallPane)
            v.front = kHidden;
        if (v.rear == kSmallPane)
            v.rear = kHidden;
    }
    return v;
}

ViewPlaces PictureTab(ViewPlaces v, int channelCount)
{
    if (channelCount < 2)
        return v;
    if (v.map == kLargePane) {
        v.front = kLargePane;
        v.rear = kSmallPane;
    } else if (v.front == kLargePane) {
        v.rear = kSmallPane;
    } else if (v.rear == kLargePane) {
        v.front = kSmallPane;
    }
    v.map = kHidden;
    return v;
}

ViewPlaces MapLargeOrSmall(ViewPlaces v, int channelCount)
{
    if (channelCount >= 2) {
        if (v.map == kLargePane) {
            v.map = kSmallPane;
            if (v.front == kSmallPane) {
                v.front = kLargePane;
                v.rear = kHidden;
            } else if (v.rear == kSmallPane) {
                v.rear = kLargePane;
                v.front = kHidden;
            }
        } else {
            v.map = kLargePane;
            if (v.front == kLargePane) {
                v.front = kSmallPane;
                v.rear = kHidden;
            } else if (v.rear == kLargePane) {
                v.rear = kSmallPane;
                v.front = kHidden;
            }
        }
    } else if (v.map == kLargePane) {
        v.map = kSmallPane;
        v.front = kLargePane;
    } else {
        v.front = kSmallPane;
        v.map = kLargePane;
        v.rear = kHidden;
    }
    return v;
}

ViewPlaces ForFullScreen(ViewPlaces v, int channelCount)
{
    return v.map == kLargePane ? MapLargeOrSmall(v, channelCount) : v;
}

const char* MapSizeButtonText(const ViewPlaces& v)
{
    return v.map == kLargePane ? "지도 작게보기" : "지도 크게보기";
}
