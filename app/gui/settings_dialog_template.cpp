#include "app/gui/settings_dialog_template.h"

#include "app/core/settings_dialog_model.h"

using namespace settings_ids;
using platform::ControlKind;

platform::DialogTemplate SettingsDialogTemplate()
{
    platform::DialogTemplate t;
    t.id = 183;
    t.title = "Default Settings";
    t.units = QSize(432, 279);
    // Base units 6 x 13 pixels, as the other templates at the dialog font.
    t.design = QSize(648, 453);
    const auto label = [](const char* text, QRect r) { return platform::ControlTemplate{0, ControlKind::Label, text, r}; };
    const auto group = [](const char* text, QRect r) { return platform::ControlTemplate{0, ControlKind::GroupBox, text, r}; };
    t.controls = {
        group("PDF", {7, 3, 205, 30}),
        label("Password", {14, 17, 36, 8}),
        {kPassword, ControlKind::Edit, "", {52, 15, 152, 13}},

        group("Page Range", {7, 36, 205, 52}),
        {kAllPages, ControlKind::RadioButton, "All Pages", {14, 48, 62, 10}},
        {kEvenPages, ControlKind::RadioButton, "Even pages", {78, 48, 62, 10}},
        {kOddPages, ControlKind::RadioButton, "Odd pages", {142, 48, 62, 10}},
        {kFirstPage, ControlKind::RadioButton, "First page", {14, 60, 62, 10}},
        {kLastPage, ControlKind::RadioButton, "Last page", {78, 60, 62, 10}},
        {kRangePages, ControlKind::RadioButton, "Range(1,3,5-7,-5,9-)", {14, 73, 98, 10}},
        {kRangeEdit, ControlKind::Edit, "", {114, 71, 90, 13}},

        group("", {7, 96, 205, 95}),
        label("Type", {14, 104, 30, 8}),
        {kType, ControlKind::ComboBox, "", {46, 101, 60, 14}},
        {kMultiPage, ControlKind::CheckBox, "Multiple page", {116, 103, 90, 10}},
        {kColorsLabel, ControlKind::Label, "Colors", {14, 121, 30, 8}},
        {kColors, ControlKind::ComboBox, "", {46, 118, 110, 14}},
        {kCmyk, ControlKind::CheckBox, "CMYK come out", {160, 120, 48, 10}, false},
        {kCompressionLabel, ControlKind::Label, "Compression", {14, 137, 80, 8}},
        {kQualityLabel, ControlKind::Label, "Quality", {14, 137, 80, 8}},
        {kNone, ControlKind::RadioButton, "None", {14, 149, 52, 10}},
        {kLzw, ControlKind::RadioButton, "LZW", {66, 149, 52, 10}},
        {kJpeg, ControlKind::RadioButton, "JPEG", {118, 149, 46, 10}},
        {kPackbits, ControlKind::RadioButton, "Packbits", {164, 149, 46, 10}},
        {kCcittG4, ControlKind::RadioButton, "CCITT G4", {14, 161, 52, 10}},
        {kCcittG3, ControlKind::RadioButton, "CCITT G3", {66, 161, 52, 10}},
        {kRle, ControlKind::RadioButton, "RLE", {118, 161, 46, 10}},
        {kZip, ControlKind::RadioButton, "Zip", {164, 149, 46, 10}},
        {kJpegSlider, ControlKind::Custom, "", {12, 148, 150, 14}},
        {kJpegLabel, ControlKind::Label, "75%", {166, 151, 30, 8}},
        {kTiffSlider, ControlKind::Custom, "", {12, 174, 150, 14}, true, false},
        {kTiffLabel, ControlKind::Label, "75%", {166, 177, 30, 8}, true, false},

        group("", {218, 8, 207, 47}),
        {kCustomSize, ControlKind::CheckBox, "Custom Image Size (10-5000pixel)", {224, 3, 160, 10}},
        label("Size", {226, 21, 24, 8}),
        {kSize, ControlKind::ComboBox, "", {254, 18, 62, 14}},
        label("Width", {226, 38, 24, 8}),
        {kWidth, ControlKind::Edit, "", {254, 36, 40, 13}},
        label("Height", {304, 38, 26, 8}),
        {kHeight, ControlKind::Edit, "", {332, 36, 40, 13}},

        group("Image DPI", {218, 58, 140, 30}),
        label("X-DPI", {224, 72, 24, 8}),
        {kXDpi, ControlKind::ComboBox, "", {250, 69, 40, 14}},
        label("Y-DPI", {294, 72, 22, 8}),
        {kYDpi, ControlKind::ComboBox, "", {316, 69, 38, 14}},
        group("Rotate", {362, 58, 63, 30}),
        {kRotate, ControlKind::ComboBox, "", {368, 69, 51, 14}},

        group("", {218, 96, 207, 95}),
        {kRename, ControlKind::CheckBox, "Rename", {224, 91, 50, 10}},
        label("Name Pattern", {226, 107, 56, 8}),
        {kPattern, ControlKind::Edit, "", {284, 105, 134, 13}},
        label("Starting counter", {226, 124, 64, 8}),
        {kCounter, ControlKind::Edit, "", {292, 122, 30, 13}},
        {kCounterSpin, ControlKind::Custom, "", {322, 122, 10, 13}},
        label("# = one digit, number", {336, 124, 84, 8}),
        label("$F = File name", {226, 140, 100, 8}),
        label("Examples:", {226, 156, 46, 8}),
        label("Placeholder", {280, 156, 56, 8}),
        label("Result", {344, 156, 56, 8}),
        label("$F###", {280, 170, 56, 8}),
        label("example000", {344, 170, 60, 8}),

        group("", {7, 194, 418, 62}),
        label("$F = File name (without extension)", {14, 203, 144, 8}),
        label("$N = File name (with extension)", {14, 213, 144, 8}),
        label("$O = File extension", {14, 223, 144, 8}),
        label("$T = File Type", {14, 233, 144, 8}),
        label("$S = File Size", {14, 243, 144, 8}),
        label("$K = File Size (KB)", {164, 203, 120, 8}),
        label("$C = Created Date", {164, 213, 120, 8}),
        label("$A = Accessed Date", {164, 223, 120, 8}),
        label("$I = Modified Date", {164, 233, 120, 8}),
        label("$U = Current system date", {164, 243, 120, 8}),
        label("$Y = Year", {294, 203, 120, 8}),
        label("$M = Month", {294, 213, 120, 8}),
        label("$D = Day", {294, 223, 120, 8}),

        {1, ControlKind::DefPushButton, "OK", {318, 260, 50, 14}},
        {2, ControlKind::PushButton, "Cancel", {375, 260, 50, 14}},
    };
    return t;
}
