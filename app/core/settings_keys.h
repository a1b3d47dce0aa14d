// Every key of [Settings] with its default, so that all readers agree.
#pragma once

#include <cstddef>

// A number key and the value a reader gets when the file does not hold it. The entry's type
// selects the matching CSettingsFile::Get overload.
struct SettingsNumber {
    const char* key;
    int fallback;
};

// A text key. Since buffer counts the closing zero, the default of 256 keeps at most 255 bytes of
// the stored text.
struct SettingsText {
    const char* key;
    const char* fallback;
    size_t buffer = 256;        // read into this many bytes, zero included
    bool homeFallback = false;  // missing: the user's home folder, ending in '/'
};

namespace keys {
// Monitor page.
inline constexpr SettingsNumber autorun{"autorun", 0};
inline constexpr SettingsNumber winstart{"winstart", 0};
inline constexpr SettingsText input{"input", ""};
inline constexpr SettingsText doutput{"doutput", ""};
inline constexpr SettingsNumber subdir{"subdir", 0};
inline constexpr SettingsNumber del_success{"del_success", 0};
inline constexpr SettingsNumber keepsub{"keepsub", 0};
inline constexpr SettingsNumber doto{"doto", 0};
inline constexpr SettingsNumber runsec{"runsec", 0};
// Kept as text although its default is a digit; the buffer of 32 cuts it to 31 bytes.
inline constexpr SettingsText second{"second", "5", 32};
// File list.
inline constexpr SettingsNumber outMode{"outMode", 0};
inline constexpr SettingsText output{"output", ""};
inline constexpr SettingsNumber oto{"oto", 0};
// The empty fallback is not what a reader gets here: homeFallback is true, so a missing key gives
// the home folder.
inline constexpr SettingsText OpenFile{"OpenFile", "", 256, true};
inline constexpr SettingsText openDir{"openDir", "", 256, true};
// MarkDefaultsChanged writes 1; HandOverChangedDefaults acts on exactly 1 and writes 0. A missing
// key reads as 0, so a new file triggers no hand-over.
inline constexpr SettingsNumber isSet{"isSet", 0};
// Options page.
inline constexpr SettingsNumber after{"after", 0};
// A missing key means 2 here, not 0, so choosing 0 has to be written out to take effect.
inline constexpr SettingsNumber exists{"exists", 2};
inline constexpr SettingsNumber priority{"priority", 2};
inline constexpr SettingsNumber log{"log", 0};
inline constexpr SettingsText logpath{"logpath", ""};
// Conversion defaults (ConversionOptions).
inline constexpr SettingsText password{"password", ""};
inline constexpr SettingsNumber selPages{"selPages", 0};
inline constexpr SettingsText pagecustom{"pagecustom", ""};
inline constexpr SettingsNumber sizecustom{"sizecustom", 0};
inline constexpr SettingsText sizetype{"sizetype", "A4"};
// 594 by 842 is close to A4 in points (210 by 297 mm is about 595 by 842), the paper that sizetype
// names by default.
inline constexpr SettingsNumber width{"width", 594};
inline constexpr SettingsNumber height{"height", 842};
inline constexpr SettingsNumber xdpi{"xdpi", 120};
inline constexpr SettingsNumber ydpi{"ydpi", 120};
inline constexpr SettingsNumber rotate{"rotate", 0};
inline constexpr SettingsNumber rename{"rename", 0};
inline constexpr SettingsText pattern{"pattern", "$F####"};
inline constexpr SettingsText counter{"counter", "0"};
inline constexpr SettingsNumber type{"type", 5};
inline constexpr SettingsNumber color{"color", 0};
inline constexpr SettingsText scolor{"scolor", "High Color (24bits)"};
inline constexpr SettingsNumber compression{"compression", 2};
inline constexpr SettingsNumber multpage{"multpage", 0};
inline constexpr SettingsNumber jpg_pos{"jpg_pos", 75};
inline constexpr SettingsNumber tif_pos{"tif_pos", 75};
inline constexpr SettingsNumber cmyk{"cmyk", 0};
}  // namespace keys
