#include "app/core/conversion_options.h"

#include "app/core/app_state.h"
#include "app/core/field_text.h"
#include "app/core/settings_file.h"

int GetEffectiveOutputType(int type, int outputTypeCode)
{
    switch (outputTypeCode) {
    case kOutputTypeAny:
        return type;
    case kOutputTypeTif:
        return kOutputTypeTif;
    case kOutputTypeJpg:
        return kOutputTypeJpg;
    default:
        return 0;
    }
}

int GetEffectiveOutputType(int type)
{
    return GetEffectiveOutputType(type, theApp.m_nOutputTypeCode);
}

ConversionOptions LoadConversionDefaults(const CSettingsFile& settings, DefaultsOwner owner, int outputTypeCode)
{
    ConversionOptions o{};
    const auto text = [&](const SettingsText& key, size_t width) { return CutToField(settings.Get(key), width); };

    o.password = CutToField(settings.GetPassword(), kPasswordWidth);
    o.selPages = settings.Get(keys::selPages);
    o.pagecustom = text(keys::pagecustom, kPageCustomWidth);
    o.sizecustom = settings.Get(keys::sizecustom);
    o.sizetype = text(keys::sizetype, kSizeTypeWidth);
    o.width = settings.Get(keys::width);
    o.height = settings.Get(keys::height);
    o.xdpi = settings.Get(keys::xdpi);
    o.ydpi = settings.Get(keys::ydpi);
    o.rotate = settings.Get(keys::rotate);
    o.rename = settings.Get(keys::rename);
    o.pattern = text(keys::pattern, kPatternWidth);
    o.counter = platform::ParseLeadingInt(settings.Get(keys::counter));

    // Only the edition with every type keeps a stored type; the others write one type.
    if (outputTypeCode == kOutputTypeAny) {
        o.type = settings.Get(keys::type);
        if (o.type < kTypeIndexFirst || o.type > kTypeIndexLast)
            o.type = keys::type.fallback;
    } else {
        o.type = 0;
    }

    o.color = settings.Get(keys::color);
    o.scolor = text(keys::scolor, kColorTextWidth);
    o.compression = settings.Get(keys::compression);
    o.multpage = settings.Get(keys::multpage);
    o.jpg_pos = settings.Get(keys::jpg_pos);
    o.tif_pos = settings.Get(keys::tif_pos);
    o.cmyk = owner == DefaultsOwner::Monitor ? settings.Get(keys::cmyk) : 0;
    return o;
}
