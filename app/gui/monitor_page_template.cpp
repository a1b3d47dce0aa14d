/*
 * Describes the monitoring page as a table of control ids, kinds, texts and rectangles in dialog
 * units. The page builds its widgets from it and later finds them again by id, so the numbers must
 * match the enum in the class.
 */
#include "app/gui/monitor_page.h"

#include "platform/gui/dialog_template.h"

// The table is built at the first call and shared afterwards; the returned reference stays valid
// until static objects are destroyed at program exit.
const platform::DialogTemplate& MonitorPageTemplate()
{
    using platform::ControlKind;
    static const platform::DialogTemplate tmpl = [] {
        platform::DialogTemplate t;
        t.id = 189;
        t.units = QSize(396, 276);
        t.design = QSize(593, 452);
        // The page casts controls to the Qt class of their kind, so an Edit or CheckBox entry must
        // keep its kind. The Start button is Custom because the page creates it itself. In both
        // folder rows Browse ends at 305 + 44 = 349 and the small button runs from 355 to 375,
        // inside the group box that ends at 385.
        t.controls = {
            {1023, ControlKind::GroupBox, "Input", QRect(10, 10, 375, 50)},
            {1120, ControlKind::Label, "Input Folder:", QRect(20, 27, 43, 8)},
            {1144, ControlKind::Edit, "", QRect(75, 25, 225, 12)},
            {1153, ControlKind::PushButton, "Browse...", QRect(305, 25, 44, 12)},
            {1154, ControlKind::PushButton, "...", QRect(355, 25, 20, 12)},
            {1145, ControlKind::CheckBox, "Include subfolder", QRect(75, 40, 90, 10)},
            {1146, ControlKind::CheckBox, "Delete source file when success", QRect(170, 40, 185, 10)},
            {1066, ControlKind::GroupBox, "Output", QRect(10, 65, 375, 55)},
            {1122, ControlKind::Label, "Output Folder:", QRect(20, 87, 48, 8)},
            {1147, ControlKind::Edit, "", QRect(75, 85, 225, 12)},
            {1155, ControlKind::PushButton, "Browse...", QRect(305, 85, 44, 12)},
            {1156, ControlKind::PushButton, "...", QRect(355, 85, 20, 12)},
            {1107, ControlKind::CheckBox, "Create folder for each PDF", QRect(75, 100, 110, 10)},
            {1135, ControlKind::CheckBox, "Keep original subfolder", QRect(195, 100, 89, 10)},
            {1024, ControlKind::GroupBox, "Setting", QRect(10, 125, 220, 65)},
            {1149, ControlKind::CheckBox, "Start with windows", QRect(20, 141, 125, 10)},
            {1150, ControlKind::CheckBox, "Auto run at next", QRect(20, 155, 125, 10)},
            {1111, ControlKind::CheckBox, "Monitoring interval", QRect(20, 171, 75, 10)},
            {1161, ControlKind::Edit, "", QRect(105, 170, 30, 12)},
            {1123, ControlKind::Label, "seconds", QRect(145, 171, 27, 8)},
            {1048, ControlKind::GroupBox, "Default Settings", QRect(241, 125, 144, 65)},
            {1106, ControlKind::PushButton, "Settings", QRect(260, 155, 110, 12)},
            {1065, ControlKind::GroupBox, "State", QRect(10, 195, 375, 40)},
            {1112, ControlKind::Label, "", QRect(20, 210, 355, 15)},
            {1159, ControlKind::Custom, "Start", QRect(145, 240, 105, 35)},
        };
        return t;
    }();
    return tmpl;
}
