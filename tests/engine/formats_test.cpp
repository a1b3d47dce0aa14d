#include "engine/pdfconv.h"

#include <gtest/gtest.h>
#include <string>

TEST(FormatExtension, TableAndFallbacks)
{
    struct Case { int code; const char* ext; };
    const Case cases[] = {
        {1, "bmp"}, {6, "tif"}, {10, "wmf"}, {11, "jp2"}, {12, "jpc"}, {16, "jbg"},
        {18, "ska"}, {20, "emf"}, {38, "VICAR"}, {40, "ptif"}, {52, "avs"},
        {0, "bmp"}, {53, "bmp"}, {99, "bmp"}, {-1, "bmp"},
    };
    for (const auto& c : cases) {
        char buf[8] = "xxxxxxx";
        GetFormatExtension(c.code, buf);
        EXPECT_STREQ(buf, c.ext) << "code " << c.code;
    }
    GetFormatExtension(6, nullptr);  // left alone, no crash
    EXPECT_STREQ(FormatExtensionTable[0], "   ");
}

TEST(FormatExtension, EveryCodeHasAnExtension)
{
    for (int code = PCFMT_FIRST; code <= PCFMT_LAST; ++code) {
        const std::string ext = FormatExtensionTable[code];
        EXPECT_FALSE(ext.empty()) << code;
        EXPECT_EQ(ext.find(' '), std::string::npos) << code;
        EXPECT_LE(ext.size(), 5u) << code;
    }
}
