// The settings dialog without its window: what every control holds, which
// controls are enabled and shown, how they answer each other, and what OK
// stores. The dialog copies its widgets into values() before a handler and
// shows the model's state after it.
#pragma once

#include "app/core/conversion_options.h"
#include "app/core/settings_dialog_tables.h"

#include <map>
#include <string>
#include <vector>

// Control ids of the settings dialog.
namespace settings_ids {
constexpr int kPassword = 1070;
constexpr int kAllPages = 1071, kEvenPages = 1127, kOddPages = 1128, kFirstPage = 1129, kLastPage = 1130;
constexpr int kRangePages = 1072, kRangeEdit = 1081;
constexpr int kType = 1077, kColorsLabel = 1095, kColors = 1082;
constexpr int kCompressionLabel = 1094, kQualityLabel = 1123;
constexpr int kNone = 1085, kLzw = 1086, kJpeg = 1091, kPackbits = 1090;
constexpr int kCcittG4 = 1089, kCcittG3 = 1088, kRle = 1087, kZip = 1124;
constexpr int kJpegSlider = 1083, kJpegLabel = 1092, kTiffSlider = 1084, kTiffLabel = 1093;
constexpr int kMultiPage = 1080, kCmyk = 1136;
constexpr int kCustomSize = 1073, kSize = 1138, kWidth = 1074, kHeight = 1075;
constexpr int kXDpi = 1078, kYDpi = 1079, kRotate = 1076;
constexpr int kRename = 1111, kPattern = 1112, kCounter = 1114, kCounterSpin = 1115;
// Radio i of a group stands for the value i.
inline constexpr int kPageRadios[6] = {kAllPages, kEvenPages, kOddPages, kFirstPage, kLastPage, kRangePages};
inline constexpr int kCompressionRadios[8] = {kNone, kLzw, kJpeg, kPackbits, kCcittG4, kCcittG3, kRle, kZip};
}  // namespace settings_ids

// Where OK stores: the [Settings] defaults, or theApp.m_EditOptions for list rows.
constexpr int kSettingsModeFile = 0;
constexpr int kSettingsModeItem = 1;

// The refusals of OK.
inline constexpr const char* kEmptyRangeMessage = "Page Range can not empty, Please check it.";
inline constexpr const char* kEmptyPatternMessage = "Name Pattern can not empty, Please check it.";

// What the controls hold. A list or radio group without a selection holds -1.
struct SettingsDialogValues {
    std::string password;
    int pages = 0;  // PageSelection
    std::string range;
    int type = 0;   // index into typeList
    int color = 0;  // index into colorList
    int compression = 2;  // PCCOMP_*
    int jpegQuality = 0;  // slider positions 0..100
    int tiffQuality = 0;
    bool multiPage = false;
    bool cmyk = false;
    bool customSize = false;
    int size = -1;  // index into kSizeListTexts
    std::string width;
    std::string height;
    int xdpi = -1;  // indices into kDpiListTexts
    int ydpi = -1;
    int rotate = -1;  // index into kRotateListTexts
    bool rename = false;
    std::string pattern;
    std::string counter;
};

// One key that OK stored, with its text ("%d" for numbers).
struct StoredValue {
    std::string key;
    std::string text;
    bool operator==(const StoredValue&) const = default;
};

struct SettingsOkResult {
    bool accepted = false;
    // The warning to show when OK was refused; the dialog then stays open.
    const char* message = nullptr;
    // Every key stored, in order; a refused OK may have stored the range text.
    std::vector<StoredValue> stored;
};

class CSettingsDialogModel {
public:
    // Stores go to the settings file at settingsPath (mode 0) or into
    // editOptions (mode 1).
    CSettingsDialogModel(int outputTypeCode, std::string settingsPath, ConversionOptions& editOptions);
    // The edition, settings file and item record of theApp.
    CSettingsDialogModel();

    void SetOptions(const ConversionOptions& options, const std::string& caption, int mode);
    const std::string& Caption() const { return m_caption; }
    int Mode() const { return m_mode; }

    // Fills the controls from the record and lets the handlers settle them;
    // the record's colour and compression are kept through this.
    void Init();

    // Event handlers; each starts from values() as the widgets hold them.
    void OnPresetPages();
    void OnCustomRange();
    void OnRename();
    void OnCustomSize();
    void OnSizeChange();
    void OnTypeChange();
    void OnColorChange();
    void OnCompressionJpeg();
    void OnCompressionOther();
    void OnMultiPage();
    void OnCmyk();
    // Validates, stores by mode and tells whether the dialog may close.
    SettingsOkResult OnOK();

    SettingsDialogValues& values() { return m_values; }
    const SettingsDialogValues& values() const { return m_values; }
    const std::vector<std::string>& TypeList() const { return m_typeList; }
    const std::vector<std::string>& ColorList() const { return m_colorList; }
    // "%d%%" of a slider position, the text of the label beside it.
    static std::string QualityLabel(int position);

    bool IsEnabled(int id) const;
    bool IsVisible(int id) const;
    // The controls whose state the model decides.
    std::vector<int> ControlIds() const;

private:
    struct Flags {
        bool enabled = true;
        bool visible = true;
    };
    void Enable(int id, bool enabled) { m_flags[id].enabled = enabled; }
    void Show(int id, bool visible) { m_flags[id].visible = visible; }
    void EnableRadio(int compression, bool enabled);
    void EnableTiffSlider(bool enabled);
    // A value pushed into a list or radio group that has no such entry
    // leaves it without a selection.
    void PushMembers();
    void ApplyColorRule(const ColorRule& rule);
    void EnableCounter(bool enabled);
    int EffectiveType() const;
    bool SizeIsCustom() const;
    std::vector<StoredValue> StoreAll(std::vector<StoredValue> stored) const;
    void Commit(const std::vector<StoredValue>& stored);

    int m_outputTypeCode;
    std::string m_settingsPath;
    ConversionOptions& m_editOptions;

    ConversionOptions m_record{};
    std::string m_caption;
    int m_mode = kSettingsModeFile;

    SettingsDialogValues m_values;
    std::vector<std::string> m_typeList;
    std::vector<std::string> m_colorList;
    int m_savedColor = 0;
    int m_savedCompression = 0;
    bool m_initializing = false;
    std::map<int, Flags> m_flags;
};

// Writes what OK stored: into the settings file (numbers as their text, the
// password protected), or into a record (the texts of numbers converted, texts
// cut to their fields; fields not stored keep their values).
void StoreInSettingsFile(const std::vector<StoredValue>& stored, const std::string& settingsPath);
void StoreInRecord(const std::vector<StoredValue>& stored, ConversionOptions& record);
