#include "app/gui/file_list_page.h"

#include "platform/gui/dialog_template.h"

using platform::ControlKind;

const platform::DialogTemplate& CFileListPage::Template()
{
    static const platform::DialogTemplate tmpl = [] {
        platform::DialogTemplate t;
        t.id = 173;
        t.units = QSize(396, 276);
        t.design = QSize(593, 452);
        auto add = [&t](int id, ControlKind kind, const char* text, int x, int y, int w, int h, bool enabled = true) {
            t.controls.push_back({id, kind, QString::fromUtf8(text), QRect(x, y, w, h), true, enabled});
        };
        add(kList, ControlKind::Custom, "", 10, 10, 310, 200);
        add(kAdd, ControlKind::Custom, "Add", 325, 10, 43, 14);
        add(kRemove, ControlKind::Custom, "Remove", 325, 30, 60, 14, false);
        add(kUp, ControlKind::Custom, "Up", 325, 50, 60, 14, false);
        add(kDown, ControlKind::Custom, "Down", 325, 70, 60, 14, false);
        add(kConvert, ControlKind::Custom, "Convert", 325, 175, 60, 35, false);
        add(kOutputGroup, ControlKind::GroupBox, "Output Folder", 95, 215, 290, 60);
        add(kDestination, ControlKind::Edit, "", 105, 247, 215, 12);
        add(kBrowse, ControlKind::PushButton, "...", 325, 247, 24, 12);
        add(kOpen, ControlKind::PushButton, "Open", 350, 247, 30, 12);
        add(kSameFolder, ControlKind::RadioButton, "Save in the same folder as source", 105, 225, 124, 10);
        add(kDestinationFolder, ControlKind::RadioButton, "Save in the destination folder", 105, 235, 134, 10);
        add(kDefaultsGroup, ControlKind::GroupBox, "Default Settings", 10, 215, 80, 60);
        add(kSettings, ControlKind::PushButton, "Settings", 20, 240, 60, 12);
        add(kFolderPerPdf, ControlKind::CheckBox, "Create folder for each PDF", 105, 260, 215, 10);
        add(kListFrame, ControlKind::Label, "", 10, 10, 310, 200);
        add(kEditItem, ControlKind::Custom, "Edit Item", 325, 90, 60, 14, false);
        add(kAddFolder, ControlKind::PushButton, "...", 370, 10, 16, 14);
        return t;
    }();
    return tmpl;
}
