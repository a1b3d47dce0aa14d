// The main window's layout: controls in dialog units, the picture each
// picture control shows, and the editions with their entry-1 pictures.
#pragma once

#include "platform/gui/dialog_template.h"

#include <array>

namespace maindlg {

// Control ids.
enum : int {
    kHeader = 1000,
    kRightEdge = 1001,
    kBottomEdge = 1002,
    kCaption = 1003,
    kDragBar = 1004,
    kMinimizeHover = 1005,
    kMinimize = 1006,
    kCloseHover = 1007,
    kClose = 1008,
    kPageFrame = 1009,
    kFirstHotArea = 1010,  // 1010..1014
    kFirstMarker = 1015,   // 1015..1019
    kMenuBackground = 1020,
    kLogo = 1121,
};

struct Edition {
    const char* key;
    int outputTypeCode;
    int normalControl, hoverControl;
    int normalPicture, hoverPicture;
};
extern const std::array<Edition, 6> kEditions;

// Normal / hover controls and pictures of entries 2, 3 and 4.
struct EntryPictures {
    int normalControl, hoverControl;
    int normalPicture, hoverPicture;
};
extern const std::array<EntryPictures, 3> kFixedEntries;

platform::DialogTemplate MainDialogTemplate();

// The picture resource a picture control shows; 0 for other controls.
int PictureOf(int controlId);

}  // namespace maindlg
