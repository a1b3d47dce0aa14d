#include "app/core/settings_dialog_model.h"

#include "app/core/app_state.h"
#include "app/core/field_text.h"
#include "app/core/settings_file.h"
#include "engine/pdfconv.h"
#include "platform/core/ini_store.h"

#include <algorithm>
#include <iterator>
#include <utility>

using namespace settings_ids;

namespace {

constexpr size_t kCaptionWidth = 512;

std::vector<std::string> Texts(const auto& entries)
{
    return std::vector<std::string>(entries.begin(), entries.end());
}

const std::vector<std::string>& SizeList()
{
    static const std::vector<std::string> list = Texts(kSizeListTexts);
    return list;
}

const std::vector<std::string>& DpiList()
{
    static const std::vector<std::string> list = Texts(kDpiListTexts);
    return list;
}

const std::vector<std::string>& RotateList()
{
    static const std::vector<std::string> list = Texts(kRotateListTexts);
    return list;
}

int IndexOrNone(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count ? index : -1;
}

// The radio of each compression code (PCCOMP_NONE .. PCCOMP_ZIP).
int RadioOf(int compression) { return kCompressionRadios[compression]; }

}  // namespace

CSettingsDialogModel::CSettingsDialogModel(int outputTypeCode, std::string settingsPath, ConversionOptions& editOptions)
    : m_outputTypeCode(outputTypeCode), m_settingsPath(std::move(settingsPath)), m_editOptions(editOptions)
{
    for (int id : {kPassword, kRangeEdit, kType, kColorsLabel, kColors, kCompressionLabel, kQualityLabel, kJpegSlider,
                   kJpegLabel, kTiffSlider, kTiffLabel, kMultiPage, kCmyk, kCustomSize, kSize, kWidth, kHeight, kXDpi,
                   kYDpi, kRotate, kRename, kPattern, kCounter, kCounterSpin})
        m_flags[id] = Flags{};
    for (int id : kPageRadios)
        m_flags[id] = Flags{};
    for (int id : kCompressionRadios)
        m_flags[id] = Flags{};
    // As the dialog's template has them.
    m_flags[kTiffSlider].enabled = false;
    m_flags[kTiffLabel].enabled = false;
    m_flags[kCmyk].visible = false;
}

CSettingsDialogModel::CSettingsDialogModel()
    : CSettingsDialogModel(theApp.m_nOutputTypeCode, theApp.m_szSettingsPath, theApp.m_EditOptions)
{
}

void CSettingsDialogModel::SetOptions(const ConversionOptions& options, const std::string& caption, int mode)
{
    m_record = options;
    m_caption = CutToField(caption, kCaptionWidth);
    m_mode = mode;
}

void CSettingsDialogModel::Init()
{
    m_initializing = true;
    const ConversionOptions& r = m_record;
    SettingsDialogValues& v = m_values;
    v = SettingsDialogValues{};

    v.password = r.password;
    v.pages = r.selPages;
    v.range = r.pagecustom;
    v.customSize = r.sizecustom != 0;
    v.size = FindPrefix(SizeList(), r.sizetype);
    v.width = std::to_string(r.width);
    v.height = std::to_string(r.height);
    v.xdpi = FindPrefix(DpiList(), std::to_string(r.xdpi));
    v.ydpi = FindPrefix(DpiList(), std::to_string(r.ydpi));
    v.rotate = FindPrefix(RotateList(), std::to_string(r.rotate));
    v.rename = r.rename != 0;
    v.pattern = r.pattern.empty() ? std::string(keys::pattern.fallback) : r.pattern;
    v.counter = std::to_string(r.counter);

    if (m_outputTypeCode == kOutputTypeTif)
        m_typeList = {"TIF"};
    else if (m_outputTypeCode == kOutputTypeJpg)
        m_typeList = {"JPG"};
    else
        m_typeList = Texts(kTypeListTexts);

    // A fixed edition's one entry is its type, also for a record that a run
    // left holding the effective type.
    v.type = m_typeList.size() == 1 ? 0 : r.type;
    m_savedColor = r.color;
    m_savedCompression = r.compression;
    v.multiPage = r.multpage != 0;
    v.cmyk = false;
    // The sliders hold 0..100 whatever the record says.
    v.jpegQuality = std::clamp(r.jpg_pos, 0, 100);
    v.tiffQuality = std::clamp(r.tif_pos, 0, 100);

    PushMembers();
    OnRename();
    if (v.pages >= kPagesAll && v.pages <= kPagesLast)
        OnPresetPages();
    else if (v.pages == kPagesCustom)
        OnCustomRange();
    OnCustomSize();
    OnTypeChange();
    OnCmyk();
    m_initializing = false;
}

void CSettingsDialogModel::PushMembers()
{
    SettingsDialogValues& v = m_values;
    v.type = IndexOrNone(v.type, m_typeList.size());
    v.color = IndexOrNone(v.color, m_colorList.size());
    v.pages = IndexOrNone(v.pages, std::size(kPageRadios));
    v.compression = IndexOrNone(v.compression, std::size(kCompressionRadios));
}

int CSettingsDialogModel::EffectiveType() const
{
    return GetEffectiveOutputType(m_values.type, m_outputTypeCode);
}

bool CSettingsDialogModel::SizeIsCustom() const
{
    return m_values.size >= 0 && EqualsNoCase(kSizeListTexts[m_values.size], "custom");
}

void CSettingsDialogModel::EnableRadio(int compression, bool enabled) { Enable(RadioOf(compression), enabled); }

void CSettingsDialogModel::EnableTiffSlider(bool enabled)
{
    Enable(kTiffSlider, enabled);
    Enable(kTiffLabel, enabled);
}

void CSettingsDialogModel::EnableCounter(bool enabled)
{
    Enable(kCounter, enabled);
    Enable(kCounterSpin, enabled);
}

void CSettingsDialogModel::OnPresetPages() { Enable(kRangeEdit, false); }

void CSettingsDialogModel::OnCustomRange() { Enable(kRangeEdit, true); }

void CSettingsDialogModel::OnRename()
{
    Enable(kPattern, m_values.rename);
    EnableCounter(m_values.rename);
}

void CSettingsDialogModel::OnCustomSize()
{
    Enable(kWidth, false);
    Enable(kHeight, false);
    if (!m_values.customSize) {
        Enable(kSize, false);
        return;
    }
    Enable(kSize, true);
    if (SizeIsCustom()) {
        Enable(kWidth, true);
        Enable(kHeight, true);
    }
}

void CSettingsDialogModel::OnSizeChange()
{
    if (SizeIsCustom()) {
        Enable(kWidth, true);
        Enable(kHeight, true);
        return;
    }
    Enable(kWidth, false);
    Enable(kHeight, false);
    int width = 0, height = 0;
    if (m_values.size >= 0 && PaperSizeFor(kSizeListTexts[m_values.size], width, height)) {
        m_values.width = std::to_string(width);
        m_values.height = std::to_string(height);
    }
}

void CSettingsDialogModel::OnTypeChange()
{
    for (int id : {kQualityLabel, kJpegSlider, kJpegLabel, kCompressionLabel, kTiffSlider, kTiffLabel, kMultiPage})
        Show(id, false);
    for (int id : kCompressionRadios)
        Show(id, false);

    const int t = EffectiveType();
    const TypeLayout layout = TypeLayoutFor(t);
    m_colorList.clear();
    for (int c : layout.colors)
        m_colorList.push_back(kColorTexts[c]);
    Show(kColorsLabel, layout.colorsShown);
    Show(kColors, layout.colorsShown);
    Show(kQualityLabel, layout.qualityShown);
    Show(kJpegSlider, layout.qualityShown);
    Show(kJpegLabel, layout.qualityShown);
    Show(kCompressionLabel, layout.compressionShown);
    for (int code = PCCOMP_NONE; code <= PCCOMP_ZIP; ++code)
        Show(RadioOf(code), (layout.radiosShown & CompressionBit(code)) != 0);
    Show(kTiffSlider, layout.tiffSliderShown);
    Show(kTiffLabel, layout.tiffSliderShown);
    Show(kMultiPage, layout.multiPageShown);

    m_values.color = m_initializing ? m_savedColor : 0;
    if (t == kTypeIndexTif && m_values.multiPage) {
        m_values.rename = false;
        Enable(kRename, false);
    } else {
        Enable(kRename, true);
    }
    PushMembers();
    OnRename();
    OnColorChange();
}

void CSettingsDialogModel::ApplyColorRule(const ColorRule& rule)
{
    for (int code = PCCOMP_NONE; code <= PCCOMP_ZIP; ++code) {
        if (rule.enabled & CompressionBit(code))
            EnableRadio(code, true);
    }
    if (rule.defaultCompression)
        m_values.compression = m_initializing ? m_savedCompression : *rule.defaultCompression;
}

void CSettingsDialogModel::OnColorChange()
{
    for (int code : {PCCOMP_PACKBITS, PCCOMP_JPEG, PCCOMP_RLE, PCCOMP_CCITT_G3, PCCOMP_CCITT_G4, PCCOMP_ZIP})
        EnableRadio(code, false);
    EnableTiffSlider(false);
    ApplyColorRule(ColorRuleFor(EffectiveType(), m_values.color));
    PushMembers();
    if (m_values.compression == PCCOMP_JPEG)
        OnCompressionJpeg();
}

void CSettingsDialogModel::OnCompressionJpeg() { EnableTiffSlider(true); }

void CSettingsDialogModel::OnCompressionOther() { EnableTiffSlider(false); }

void CSettingsDialogModel::OnMultiPage()
{
    // The box is shown for TIFF only; a check left over from TIFF must not
    // hold Rename for another type.
    if (m_values.multiPage && EffectiveType() == kTypeIndexTif) {
        m_values.rename = false;
        OnRename();
        Enable(kRename, false);
    } else {
        Enable(kRename, true);
    }
}

void CSettingsDialogModel::OnCmyk()
{
    if (m_values.cmyk) {
        for (int id : kCompressionRadios)
            Enable(id, false);
        EnableTiffSlider(false);
        for (int id : {kColors, kMultiPage, kRename, kPattern})
            Enable(id, false);
        EnableCounter(false);
        PushMembers();
        return;
    }
    EnableRadio(PCCOMP_NONE, true);
    EnableRadio(PCCOMP_LZW, true);
    Enable(kColors, true);
    Enable(kMultiPage, true);
    for (int code : {PCCOMP_PACKBITS, PCCOMP_JPEG, PCCOMP_RLE, PCCOMP_CCITT_G3, PCCOMP_CCITT_G4, PCCOMP_ZIP})
        EnableRadio(code, false);
    EnableTiffSlider(false);
    // The effective type's own row: the TIFF rows for every type would leave
    // a GIF's RLE or an MNG's Zip disabled on opening.
    ApplyColorRule(ColorRuleFor(EffectiveType(), m_values.color));
    OnMultiPage();
    PushMembers();
    if (m_values.compression == PCCOMP_JPEG)
        EnableTiffSlider(true);
}

SettingsOkResult CSettingsDialogModel::OnOK()
{
    SettingsOkResult result;
    const SettingsDialogValues& v = m_values;
    const std::string range = CutToField(v.range, kPageCustomWidth);
    if (v.pages == kPagesCustom && range.empty()) {
        result.message = kEmptyRangeMessage;
        return result;
    }
    result.stored.push_back({keys::pagecustom.key, range});
    Commit(result.stored);

    if (v.rename && v.pattern.empty()) {
        result.message = kEmptyPatternMessage;
        return result;
    }
    const std::vector<StoredValue> rest = StoreAll({});
    Commit(rest);
    result.stored.insert(result.stored.end(), rest.begin(), rest.end());
    result.accepted = true;
    return result;
}

std::vector<StoredValue> CSettingsDialogModel::StoreAll(std::vector<StoredValue> s) const
{
    const SettingsDialogValues& v = m_values;
    const auto number = [&](const SettingsNumber& key, int value) { s.push_back({key.key, std::to_string(value)}); };
    // A list or radio group without a selection stores nothing, so the value
    // that no entry showed stays as it was.
    const auto selected = [&](const auto& key, int index, const std::vector<std::string>& entries) {
        if (index >= 0)
            s.push_back({key.key, entries[index]});
    };
    const auto index = [&](const SettingsNumber& key, int value) {
        if (value >= 0)
            number(key, value);
    };

    s.push_back({keys::pattern.key, CutToField(v.pattern, kPatternWidth)});
    s.push_back({keys::password.key, CutToField(v.password, kPasswordWidth)});
    index(keys::selPages, v.pages);
    number(keys::sizecustom, v.customSize ? 1 : 0);
    selected(keys::sizetype, v.size, SizeList());
    s.push_back({keys::width.key, v.width});
    s.push_back({keys::height.key, v.height});
    selected(keys::xdpi, v.xdpi, DpiList());
    selected(keys::ydpi, v.ydpi, DpiList());
    selected(keys::rotate, v.rotate, RotateList());
    number(keys::rename, v.rename ? 1 : 0);
    s.push_back({keys::counter.key, v.counter});
    index(keys::type, v.type);
    index(keys::compression, v.compression);

    const int e = EffectiveType();
    if (e == kTypeIndexTif) {
        number(keys::multpage, v.multiPage ? 1 : 0);
        number(keys::tif_pos, v.tiffQuality);
    }
    number(keys::jpg_pos, v.jpegQuality);
    // Metafiles have no colour depth to keep.
    if (e != TypeListIndex(PCFMT_EMF) && e != TypeListIndex(PCFMT_WMF) && v.color >= 0) {
        selected(keys::scolor, v.color, m_colorList);
        number(keys::color, v.color);
    }
    return s;
}

void CSettingsDialogModel::Commit(const std::vector<StoredValue>& stored)
{
    if (m_mode == kSettingsModeItem)
        StoreInRecord(stored, m_editOptions);
    else
        StoreInSettingsFile(stored, m_settingsPath);
}

std::string CSettingsDialogModel::QualityLabel(int position) { return std::to_string(position) + "%"; }

bool CSettingsDialogModel::IsEnabled(int id) const
{
    const auto it = m_flags.find(id);
    return it == m_flags.end() || it->second.enabled;
}

bool CSettingsDialogModel::IsVisible(int id) const
{
    const auto it = m_flags.find(id);
    return it == m_flags.end() || it->second.visible;
}

std::vector<int> CSettingsDialogModel::ControlIds() const
{
    std::vector<int> ids;
    for (const auto& [id, flags] : m_flags)
        ids.push_back(id);
    return ids;
}

void StoreInSettingsFile(const std::vector<StoredValue>& stored, const std::string& settingsPath)
{
    CSettingsFile file(settingsPath);
    for (const StoredValue& s : stored) {
        if (s.key == keys::password.key)
            file.WritePassword(s.text);
        else
            file.WriteText(s.key, s.text);
    }
}

void StoreInRecord(const std::vector<StoredValue>& stored, ConversionOptions& record)
{
    struct Text {
        const char* key;
        std::string ConversionOptions::*field;
        size_t width;
    };
    static const Text kTexts[] = {
        {keys::pagecustom.key, &ConversionOptions::pagecustom, kPageCustomWidth},
        {keys::pattern.key, &ConversionOptions::pattern, kPatternWidth},
        {keys::password.key, &ConversionOptions::password, kPasswordWidth},
        {keys::sizetype.key, &ConversionOptions::sizetype, kSizeTypeWidth},
        {keys::scolor.key, &ConversionOptions::scolor, kColorTextWidth},
    };
    struct Number {
        const char* key;
        int ConversionOptions::*field;
    };
    static const Number kNumbers[] = {
        {keys::selPages.key, &ConversionOptions::selPages}, {keys::sizecustom.key, &ConversionOptions::sizecustom},
        {keys::width.key, &ConversionOptions::width},       {keys::height.key, &ConversionOptions::height},
        {keys::xdpi.key, &ConversionOptions::xdpi},         {keys::ydpi.key, &ConversionOptions::ydpi},
        {keys::rotate.key, &ConversionOptions::rotate},     {keys::rename.key, &ConversionOptions::rename},
        {keys::counter.key, &ConversionOptions::counter},   {keys::type.key, &ConversionOptions::type},
        {keys::compression.key, &ConversionOptions::compression},
        {keys::multpage.key, &ConversionOptions::multpage}, {keys::tif_pos.key, &ConversionOptions::tif_pos},
        {keys::jpg_pos.key, &ConversionOptions::jpg_pos},   {keys::color.key, &ConversionOptions::color},
    };
    for (const StoredValue& s : stored) {
        for (const Text& t : kTexts) {
            if (s.key == t.key)
                record.*t.field = CutToField(s.text, t.width);
        }
        for (const Number& n : kNumbers) {
            if (s.key == n.key)
                record.*n.field = platform::ParseLeadingInt(s.text);
        }
    }
}
