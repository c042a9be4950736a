#pragma once

#include "res/StringTable.h"

// Which pane shows the front picture, the rear picture and the map, and how
// the view commands of the main window move them. Plain values, so the
// transitions are checked without a window.

// The main window's two layouts.
enum class ViewMode { Normal = 1, FullScreen = 2 };

// Place of one view: hidden, in the large pane or in the small pane.
enum class ViewPlace { Hidden = 0, Large = 1, Small = 2 };

struct ViewPlaces {
    ViewPlace front = ViewPlace::Hidden;
    ViewPlace rear = ViewPlace::Hidden;
    ViewPlace map = ViewPlace::Hidden;
    bool operator==(const ViewPlaces&) const = default;
};

// Swaps the two pictures, the map staying put; needs two channels.
ViewPlaces ChangeView(ViewPlaces v, int channelCount);
// Map tab: the map into the small pane (or, while it is large, the rear
// picture); needs two channels.
ViewPlaces MapTab(ViewPlaces v, int channelCount);
// Picture tab: the second picture into the small pane, the map hidden;
// needs two channels.
ViewPlaces PictureTab(ViewPlaces v, int channelCount);
// The map and the picture in the large pane trade places; a picture that
// was in the small pane is hidden while the map is large.
ViewPlaces MapLargeOrSmall(ViewPlaces v, int channelCount);
// Full screen shows no map: a large map gives the large pane to a picture.
ViewPlaces ForFullScreen(ViewPlaces v, int channelCount);

// Text of the map-size button for the model.
TextId MapSizeButtonText(const ViewPlaces& v);
