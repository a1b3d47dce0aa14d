/*
 * Checks the lookup from output format code to file extension, both through GetFormatExtension and
 * in the table itself.
 */
#include "engine/pdfconv.h"

#include <gtest/gtest.h>
#include <string>

TEST(FormatExtension, TableAndFallbacks)
{
    struct Case { int code; const char* ext; };
    const Case cases[] = {
        {PCFMT_BMP, "bmp"}, {PCFMT_TIF, "tif"}, {PCFMT_WMF, "wmf"}, {PCFMT_JP2, "jp2"},
        {PCFMT_JPC, "jpc"}, {PCFMT_JBG, "jbg"}, {PCFMT_SKA, "ska"}, {PCFMT_EMF, "emf"},
        {PCFMT_VICAR, "VICAR"}, {PCFMT_PTIF, "ptif"}, {PCFMT_AVS, "avs"},
        {0, "bmp"}, {53, "bmp"}, {99, "bmp"}, {-1, "bmp"},
    };
    for (const auto& c : cases) {
        // Filled with x so that a missing terminator or an untouched buffer shows in the
        // comparison.
        char buf[8] = "xxxxxxx";
        GetFormatExtension(c.code, buf);
        EXPECT_STREQ(buf, c.ext) << "code " << c.code;
    }
    GetFormatExtension(PCFMT_TIF, nullptr);  // left alone, no crash
    // Slot 0 is blank in the table, yet GetFormatExtension gives bmp for code 0.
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
