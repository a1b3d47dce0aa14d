/*
 * Supplies the layout data of the main window: the controls in dialog units and the pictures that
 * the skin shows. Control ids tie the two halves together, as MainDialogTemplate places a control
 * under an id and PictureOf turns the same id into a picture number. The edition and fixed-entry
 * tables feed both functions, so an id changed there stays consistent between layout and pictures.
 */
#include "app/gui/main_dialog_template.h"

#include <utility>

namespace maindlg {

// The row position matters, because the dialog keeps its edition as a row number. A hover picture
// cannot be computed from the normal one: korval has 172 and 169.
const std::array<Edition, 6> kEditions{{
    {"quessa", 99, 1072, 1073, 170, 171},
    {"korval", 5, 1074, 1075, 172, 169},
    {"lopryn", 2, 1078, 1079, 180, 181},
    {"tarnel", 1, 1076, 1077, 178, 179},
    {"sauvik", 9, 1080, 1081, 182, 175},
    {"nembra", 19, 1082, 1083, 176, 177},
}};

const std::array<EntryPictures, 3> kFixedEntries{{
    {1103, 1104, 186, 185},  // Hot Folder
    {1052, 1053, 164, 163},  // Preferences
    {1021, 1022, 147, 148},  // Help&About
}};

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

constexpr std::pair<int, int> kPictures[] = {
    {kHeader, 139},       {kMenuBackground, 137}, {kLogo, 136},       {kRightEdge, 138},
    {kBottomEdge, 135},   {kMinimize, 130},       {kMinimizeHover, 131}, {kClose, 132},
    {kCloseHover, 133},
};

// Pictures and black frames are made by the window itself.
ControlTemplate Custom(int id, QRect units, bool visible)
{
    return {id, ControlKind::Custom, QString(), units, visible, true};
}

}  // namespace

// An id occurs in at most one of the tables, so the search order does not affect the result. For
// example 1017 is a marker and gives 134, 1075 gives 169, and kPageFrame gives 0.
int PictureOf(int controlId)
{
    for (const auto& [control, picture] : kPictures) {
        if (control == controlId)
            return picture;
    }
    if (controlId >= kFirstMarker && controlId < kFirstMarker + 5)
        return 134;
    for (const Edition& e : kEditions) {
        if (controlId == e.normalControl)
            return e.normalPicture;
        if (controlId == e.hoverControl)
            return e.hoverPicture;
    }
    for (const EntryPictures& e : kFixedEntries) {
        if (controlId == e.normalControl)
            return e.normalPicture;
        if (controlId == e.hoverControl)
            return e.hoverPicture;
    }
    return 0;
}

platform::DialogTemplate MainDialogTemplate()
{
    platform::DialogTemplate t;
    t.id = 102;
    t.units = QSize(515, 326);
    t.design = QSize(773, 530);
    auto& c = t.controls;
    // Later controls lie above earlier ones: the skin first, then the page
    // frame, the menu entries (hover above normal), markers, the window
    // buttons and the caption.
    c.push_back(Custom(kLogo, {0, 191, 113, 135}, true));
    // Spans 35 to 212 vertically, so it covers the top of the logo, which starts at 191. The
    // header, added next, covers its first unit.
    c.push_back(Custom(kMenuBackground, {0, 35, 113, 177}, true));
    c.push_back(Custom(kHeader, {0, 0, 515, 36}, true));
    c.push_back(Custom(kRightEdge, {509, 30, 6, 287}, true));
    c.push_back(Custom(kBottomEdge, {113, 317, 402, 9}, true));
    c.push_back(Custom(kPageFrame, {113, 36, 396, 281}, true));
    for (int k = 0; k < 5; ++k)
        c.push_back(Custom(kFirstHotArea + k, {10, 30 + 30 * k, 90, 20}, false));
    // The entries get an empty rectangle and start hidden; the template itself gives them no
    // place.
    for (const Edition& e : kEditions)
        c.push_back(Custom(e.normalControl, {}, false));
    for (const EntryPictures& e : kFixedEntries)
        c.push_back(Custom(e.normalControl, {}, false));
    for (const Edition& e : kEditions)
        c.push_back(Custom(e.hoverControl, {}, false));
    for (const EntryPictures& e : kFixedEntries)
        c.push_back(Custom(e.hoverControl, {}, false));
    // Markers stand 30 units apart, at 38, 68, 98, 128 and 158, and the first one starts visible.
    for (int k = 0; k < 5; ++k)
        c.push_back(Custom(kFirstMarker + k, {103, 38 + 30 * k, 10, 11}, k == 0));
    c.push_back(Custom(kMinimize, {465, 0, 20, 14}, true));
    c.push_back(Custom(kMinimizeHover, {465, 0, 20, 14}, false));
    c.push_back(Custom(kClose, {485, 0, 20, 14}, true));
    c.push_back(Custom(kCloseHover, {485, 0, 20, 14}, false));
    c.push_back({kCaption, ControlKind::Label, QStringLiteral("Static"), {20, 5, 234, 13}, true, true});
    // Ends at 465, where the minimize button begins, so the two areas do not overlap.
    c.push_back(Custom(kDragBar, {0, 0, 465, 20}, false));
    return t;
}

}  // namespace maindlg
