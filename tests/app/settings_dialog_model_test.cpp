/*
 * Drives CSettingsDialogModel without widgets, as a dialog would: a test sets a field of values(),
 * calls the matching handler and then reads lists, visibility, enabled state and values. The
 * fixture loads the options from a Settings.ini in the test's own scratch folder and opens a model
 * on them. OnOK then stores the shown values in that file or in editOptions, depending on the
 * mode, and reports the stored keys in order. What each type and colour should show comes from the
 * tables in settings_dialog_expectations.h, indexed by type and then by colour.
 */
#include "app/core/app_state.h"
#include "app/core/settings_dialog_model.h"
#include "app/core/settings_file.h"
#include "engine/pdfconv.h"
#include "platform/core/data_protection.h"
#include "tests/app/settings_dialog_expectations.h"
#include "tests/platform/scratch_home.h"
#include "tests/support/file_text.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace settings_ids;

namespace {

// The settings file does not exist until an OK writes it, so Defaults first gives the built-in
// values and after an OK the stored ones. editOptions belongs to the fixture because the model is
// given it at construction and fills it on OK in item mode; it has to outlive the model.
class SettingsDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch::Root() + "/dialog-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        mkdir(folder.c_str(), 0700);
        path = folder + "Settings.ini";
    }

    // The defaults of a settings file, as the pages load them.
    ConversionOptions Defaults(int code = kOutputTypeTif) const
    {
        // A new CSettingsFile for each call, so that a call after OK sees the file as OK left it.
        return LoadConversionDefaults(CSettingsFile(path), DefaultsOwner::FileList, code);
    }

    // The code chooses the edition, one type or all of them with kOutputTypeAny, and the mode
    // chooses where OK stores. SetOptions comes before Init, so that the record is in place when
    // Init sets up the shown values and the enabled controls.
    std::unique_ptr<CSettingsDialogModel> Open(const ConversionOptions& o, int code = kOutputTypeTif,
                                               int mode = kSettingsModeFile)
    {
        auto model = std::make_unique<CSettingsDialogModel>(code, path, editOptions);
        model->SetOptions(o, "Default Settings", mode);
        model->Init();
        return model;
    }

    std::string FileText() const { return testsupport::ReadFileText(path); }

    std::string folder;
    std::string path;
    ConversionOptions editOptions{};
};

// Keeps order and duplicates, so tests can compare the order of writing and count how often a key
// was stored.
std::vector<std::string> Keys(const std::vector<StoredValue>& stored)
{
    std::vector<std::string> keys;
    for (const StoredValue& s : stored)
        keys.push_back(s.key);
    return keys;
}

// The compression letters of the radios for which the model answers true.
std::string Radios(const CSettingsDialogModel& m, bool (CSettingsDialogModel::*state)(int) const)
{
    std::string letters;
    // Walking the codes upwards gives the letters in the same order as expect::Canonical, so both
    // sides compare as plain strings: the table's "NLR34" for black and white TIFF reads "NL43R"
    // on either side.
    for (int code = PCCOMP_NONE; code <= PCCOMP_ZIP; ++code) {
        if ((m.*state)(kCompressionRadios[code]))
            letters += expect::kCompressionLetters[code];
    }
    return letters;
}

// Both wrappers pass a member function of the model, so one loop serves the enabled and the
// visible state.
std::string EnabledRadios(const CSettingsDialogModel& m) { return Radios(m, &CSettingsDialogModel::IsEnabled); }
std::string ShownRadios(const CSettingsDialogModel& m) { return Radios(m, &CSettingsDialogModel::IsVisible); }

}  // namespace

// Every type and every entry of its Colors list, chosen by the user after the
// dialog has opened in the edition with every type.
TEST_F(SettingsDialogModelTest, EveryTypeAndColourOfTheTables)
{
    // Stops the test when the table's length differs, because the loop below indexes the table and
    // the model's list up to 52.
    ASSERT_EQ(expect::kTypes.size(), 52u);
    auto m = Open(Defaults(kOutputTypeAny), kOutputTypeAny);
    ASSERT_EQ(m->TypeList().size(), 52u);
    // No row chooses PackBits, so a compression left unchanged shows as it.
    constexpr int kUnchanged = PCCOMP_PACKBITS;
    for (int t = 0; t < 52; ++t) {
        const expect::TypeRow& row = expect::kTypes[t];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m->TypeList()[t], row.name);
        // The choice is put into values() first, since the handler reads it from there;
        // OnTypeChange then replaces the colour list and goes back to colour 0.
        m->values().type = t;
        m->OnTypeChange();
        EXPECT_EQ(m->values().color, 0) << "a type change starts at the first colour";
        EXPECT_EQ(expect::ColourLabels(m->ColorList()), row.colors);
        EXPECT_EQ(m->IsVisible(kColors), row.colorsShown);
        EXPECT_EQ(m->IsVisible(kColorsLabel), row.colorsShown);
        EXPECT_EQ(m->IsVisible(kJpegSlider), row.quality);
        EXPECT_EQ(m->IsVisible(kQualityLabel), row.quality);
        // The group's label goes with its radios: BMP shows no radio and so no label, while GIF
        // shows three radios and the label.
        EXPECT_EQ(m->IsVisible(kCompressionLabel), !std::string(row.shownRadios).empty());
        EXPECT_EQ(ShownRadios(*m), row.shownRadios);
        EXPECT_EQ(m->IsVisible(kTiffSlider), row.tiffSlider);
        EXPECT_EQ(m->IsVisible(kTiffLabel), row.tiffSlider);
        // PTIF does not get the box, although its compressions and slider are much like those of
        // TIF.
        EXPECT_EQ(m->IsVisible(kMultiPage), t == kTypeIndexTif);
        EXPECT_TRUE(m->IsEnabled(kMultiPage));

        // The loop takes its bound from the table and uses it as an index into the colour list, so
        // the sizes must agree before it starts.
        ASSERT_EQ(row.perColor.size(), m->ColorList().size());
        for (size_t i = 0; i < row.perColor.size(); ++i) {
            SCOPED_TRACE("colour " + std::to_string(i));
            // Set again for each colour, so that the default chosen for the previous colour cannot
            // pass for this one's. For BMP the '-' expects PackBits to come back unchanged; for
            // TIF at 24 bits the 'J' expects JPEG in its place.
            m->values().compression = kUnchanged;
            m->values().color = static_cast<int>(i);
            m->OnColorChange();
            const expect::ColorRow& c = row.perColor[i];
            EXPECT_EQ(EnabledRadios(*m), c.enabled);
            const int expected = c.compression == '-' ? kUnchanged : expect::CompressionOf(c.compression);
            EXPECT_EQ(m->values().compression, expected);
            // The slider's enabled state follows the chosen compression, also for types that do
            // not show the slider.
            EXPECT_EQ(m->IsEnabled(kTiffSlider), expected == PCCOMP_JPEG);
            EXPECT_EQ(m->IsEnabled(kTiffLabel), expected == PCCOMP_JPEG);
        }
    }
}

// Opening on a record enables the radios of its own type and colour, as
// choosing them would; the record's compression stays chosen where the type
// has compressions, and the others keep the dialog's own JPEG.
TEST_F(SettingsDialogModelTest, OpeningEnablesTheRadiosOfTheRecordsTypeAndColour)
{
    for (int t = 0; t < 52; ++t) {
        const expect::TypeRow& row = expect::kTypes[t];
        for (size_t i = 0; i < row.perColor.size(); ++i) {
            SCOPED_TRACE(std::string(row.name) + " colour " + std::to_string(i));
            ConversionOptions o = Defaults(kOutputTypeAny);
            o.type = t;
            o.color = static_cast<int>(i);
            o.compression = PCCOMP_PACKBITS;
            auto m = Open(o, kOutputTypeAny);
            // PackBits stays chosen for TIF even at colour 5, where its radio is not enabled. BMP
            // shows no radios, so the record's PackBits gives way to JPEG, and the hidden slider
            // counts as enabled.
            const int compression = std::string(row.shownRadios).empty() ? PCCOMP_JPEG : PCCOMP_PACKBITS;
            EXPECT_EQ(m->values().color, static_cast<int>(i));
            EXPECT_EQ(m->values().compression, compression);
            EXPECT_EQ(EnabledRadios(*m), row.perColor[i].enabled);
            EXPECT_EQ(m->IsEnabled(kTiffSlider), compression == PCCOMP_JPEG);
        }
    }
}

TEST_F(SettingsDialogModelTest, FreshSettingsInTheTiffEdition)
{
    // No settings file exists yet, so all of these are built-in values. TIF is the sole entry of
    // the list and therefore has index 0, not its index among all types.
    auto m = Open(Defaults());
    const SettingsDialogValues& v = m->values();
    EXPECT_EQ(m->TypeList(), std::vector<std::string>{"TIF"});
    EXPECT_EQ(v.type, 0);
    EXPECT_EQ(m->ColorList().size(), 6u);
    EXPECT_EQ(m->ColorList()[v.color], "High Color (24bits)");
    EXPECT_EQ(v.compression, PCCOMP_JPEG);
    EXPECT_EQ(EnabledRadios(*m), "NLJP");
    EXPECT_EQ(ShownRadios(*m), "NLJP43R");
    EXPECT_TRUE(m->IsEnabled(kTiffSlider));
    EXPECT_EQ(v.tiffQuality, 75);
    EXPECT_EQ(CSettingsDialogModel::QualityLabel(v.tiffQuality), "75%");
    EXPECT_TRUE(m->IsVisible(kMultiPage));
    EXPECT_FALSE(v.multiPage);
    EXPECT_TRUE(m->IsEnabled(kRename));
    // Width and height need both the custom size box and the "Custom" entry; the list itself needs
    // just the box. Pattern and counter wait for Rename in the same way, and the range edit for
    // the custom pages radio.
    EXPECT_FALSE(m->IsEnabled(kWidth));
    EXPECT_FALSE(m->IsEnabled(kHeight));
    EXPECT_FALSE(m->IsEnabled(kSize)) << "the size list waits for the custom size box";
    EXPECT_EQ(kSizeListTexts[v.size], std::string("A4"));
    EXPECT_EQ(v.width, "594");
    EXPECT_EQ(v.height, "842");
    EXPECT_EQ(kDpiListTexts[v.xdpi], std::string("120"));
    EXPECT_EQ(kDpiListTexts[v.ydpi], std::string("120"));
    EXPECT_EQ(kRotateListTexts[v.rotate], std::string("0"));
    EXPECT_EQ(v.pages, kPagesAll);
    EXPECT_FALSE(m->IsEnabled(kRangeEdit));
    EXPECT_EQ(v.pattern, "$F####");
    EXPECT_FALSE(m->IsEnabled(kPattern));
    EXPECT_FALSE(m->IsEnabled(kCounter));
    EXPECT_EQ(v.counter, "0");
    EXPECT_FALSE(m->IsVisible(kQualityLabel));
    EXPECT_FALSE(m->IsVisible(kCmyk));
}

// A record that went through a run holds the effective type (5 for TIFF,
// 2 for JPEG); the one-entry list of a fixed edition still shows its type.
TEST_F(SettingsDialogModelTest, FixedEditionShowsItsTypeForARecordThatRan)
{
    // The stored type may be an index among all types or 0. Both must end up as entry 0, because 5
    // or 2 would point past a list of one entry.
    const struct {
        int code;
        int storedType;
        const char* shown;
    } cases[] = {
        {kOutputTypeTif, kTypeIndexTif, "TIF"},
        {kOutputTypeTif, 0, "TIF"},
        {kOutputTypeJpg, kOutputTypeJpg, "JPG"},
    };
    for (const auto& c : cases) {
        ConversionOptions o = Defaults(c.code);
        o.type = c.storedType;
        auto m = Open(o, c.code);
        ASSERT_EQ(m->TypeList().size(), 1u);
        EXPECT_EQ(m->values().type, 0) << c.shown << " with stored type " << c.storedType;
        EXPECT_EQ(m->TypeList()[0], c.shown);
        EXPECT_TRUE(m->IsVisible(kColors)) << c.shown;
    }
}

TEST_F(SettingsDialogModelTest, BlackAndWhiteChoosesCcittG4)
{
    auto m = Open(Defaults());
    // Entry 5 is the last of TIF's six colours, black and white. Its row does not offer JPEG, so
    // the JPEG chosen at opening is replaced by the row's default, and the slider goes off with
    // it.
    m->values().color = 5;
    m->OnColorChange();
    EXPECT_EQ(m->values().compression, PCCOMP_CCITT_G4);
    EXPECT_EQ(EnabledRadios(*m), "NL43R");
    EXPECT_FALSE(m->IsEnabled(kJpeg));
    EXPECT_FALSE(m->IsEnabled(kPackbits));
    EXPECT_FALSE(m->IsEnabled(kTiffSlider));
    // Back to a colour depth that allows JPEG inside TIFF.
    m->values().color = 2;
    // Entry 2 is the 256-level grey, whose default JPEG replaces the CCITT G4 chosen a moment ago.
    m->OnColorChange();
    EXPECT_EQ(m->values().compression, PCCOMP_JPEG);
    EXPECT_TRUE(m->IsEnabled(kTiffSlider));
}

// While the dialog opens, the record's colour and compression win over the
// defaults of the tables; afterwards the tables decide.
TEST_F(SettingsDialogModelTest, TheRecordsColourAndCompressionSurviveOpening)
{
    // In each row the compression differs from the default of its colour, so a default applied
    // during opening would show. At colour 5, for example, the table would choose CCITT G4 while
    // the record holds G3.
    struct Case {
        int color, compression;
        int shownColor, shownCompression;
        bool tiffSlider;
    } cases[] = {
        {0, PCCOMP_NONE, 0, PCCOMP_NONE, false},  // the default for 24 bits would be JPEG
        {5, PCCOMP_CCITT_G3, 5, PCCOMP_CCITT_G3, false},
        {1, PCCOMP_JPEG, 1, PCCOMP_JPEG, true},  // JPEG is not enabled for 256C, yet kept
        {4, PCCOMP_PACKBITS, 4, PCCOMP_PACKBITS, false},
    };
    for (const Case& c : cases) {
        ConversionOptions o = Defaults();
        o.color = c.color;
        o.compression = c.compression;
        auto m = Open(o);
        SCOPED_TRACE(std::to_string(c.color) + "/" + std::to_string(c.compression));
        EXPECT_EQ(m->values().color, c.shownColor);
        EXPECT_EQ(m->values().compression, c.shownCompression);
        EXPECT_EQ(m->IsEnabled(kTiffSlider), c.tiffSlider);
    }

    ConversionOptions o = Defaults(kOutputTypeAny);
    o.type = kTypeIndexTif;
    o.color = 5;
    o.compression = PCCOMP_NONE;
    auto m = Open(o, kOutputTypeAny);
    EXPECT_EQ(m->values().color, 5);
    // The type itself is the same as before; the call alone sets the colour back to 0, and the
    // default for 24 bits then replaces the record's None.
    m->OnTypeChange();
    EXPECT_EQ(m->values().color, 0) << "after opening a type change resets the colour";
    EXPECT_EQ(m->values().compression, PCCOMP_JPEG) << "and the colour's default follows";
}

TEST_F(SettingsDialogModelTest, MultiplePageTakesRenameAway)
{
    ConversionOptions o = Defaults();
    o.rename = 1;
    auto m = Open(o);
    EXPECT_TRUE(m->IsEnabled(kPattern));
    EXPECT_TRUE(m->IsEnabled(kCounter));
    m->values().multiPage = true;
    // The check clears Rename and disables it; pattern, counter and spin button follow Rename and
    // go off with it.
    m->OnMultiPage();
    EXPECT_FALSE(m->values().rename);
    EXPECT_FALSE(m->IsEnabled(kRename));
    EXPECT_FALSE(m->IsEnabled(kPattern));
    EXPECT_FALSE(m->IsEnabled(kCounter));
    EXPECT_FALSE(m->IsEnabled(kCounterSpin));
    m->values().multiPage = false;
    // Gives back the Rename box alone. Pattern and counter stay off because they depend on its
    // check, which was cleared.
    m->OnMultiPage();
    EXPECT_TRUE(m->IsEnabled(kRename));
    EXPECT_FALSE(m->values().rename) << "unchecking gives Rename back, not its check";
    EXPECT_FALSE(m->IsEnabled(kPattern));

    // A record with both opens with rename cleared.
    o.multpage = 1;
    // The record still has rename set from above, since the model changed its own values and not
    // the record it was opened on.
    auto both = Open(o);
    EXPECT_FALSE(both->values().rename);
    EXPECT_FALSE(both->IsEnabled(kRename));

    // Another type hides the box, and a check left in the record takes nothing.
    o = Defaults(kOutputTypeAny);
    // In the edition with every type a record holds the index in the type list, so the engine's
    // format constant has to be translated first.
    o.type = TypeListIndex(PCFMT_BMP);
    o.rename = 1;
    o.multpage = 1;
    auto bmp = Open(o, kOutputTypeAny);
    EXPECT_FALSE(bmp->IsVisible(kMultiPage));
    EXPECT_TRUE(bmp->values().rename);
    EXPECT_TRUE(bmp->IsEnabled(kRename));
    EXPECT_TRUE(bmp->IsEnabled(kPattern));
}

TEST_F(SettingsDialogModelTest, PaperSizesAndCustomSize)
{
    ConversionOptions o = Defaults();
    o.sizecustom = 1;
    // With the box checked the list is enabled, but the selected A4 keeps the width out of the
    // user's hands.
    auto m = Open(o);
    EXPECT_TRUE(m->IsEnabled(kSize));
    EXPECT_FALSE(m->IsEnabled(kWidth));

    // The rows run on one model, so each size has to replace the numbers of the one before. The
    // last row leaves 792 and 1224 in the fields, which the check of "Custom" below relies on; a
    // new row at the end changes what it must expect.
    struct Case {
        const char* size;
        const char* width;
        const char* height;
    } cases[] = {{"Letter", "612", "792"}, {"A4", "594", "842"}, {"A0", "2380", "3368"}, {"A5", "420", "595"},
                 {"B5", "500", "709"},     {"Legal", "612", "1008"}, {"Ledger", "1224", "792"},
                 {"P11x17", "792", "1224"}};
    for (const Case& c : cases) {
        m->values().size = FindPrefix(std::vector<std::string>(kSizeListTexts.begin(), kSizeListTexts.end()), c.size);
        m->OnSizeChange();
        EXPECT_EQ(m->values().width, c.width) << c.size;
        EXPECT_EQ(m->values().height, c.height) << c.size;
        EXPECT_FALSE(m->IsEnabled(kWidth)) << c.size;
        EXPECT_FALSE(m->IsEnabled(kHeight)) << c.size;
    }
    m->values().size = 12;  // "Custom"
    // Choosing "Custom" opens both fields and writes nothing into them, so the user starts from
    // the last size's numbers.
    m->OnSizeChange();
    EXPECT_TRUE(m->IsEnabled(kWidth));
    EXPECT_TRUE(m->IsEnabled(kHeight));
    EXPECT_EQ(m->values().width, "792") << "Custom keeps the numbers";
    EXPECT_EQ(m->values().height, "1224");

    m->values().customSize = false;
    m->OnCustomSize();
    EXPECT_FALSE(m->IsEnabled(kSize));
    EXPECT_FALSE(m->IsEnabled(kWidth));
    // The list kept its entry while the box was clear, so checking the box again is enough to open
    // the fields.
    m->values().customSize = true;
    m->OnCustomSize();
    EXPECT_TRUE(m->IsEnabled(kWidth)) << "Custom still selected";
}

TEST_F(SettingsDialogModelTest, StoredValuesFindTheirEntryByPrefix)
{
    // The first entry that begins with the stored text is chosen, whatever the case of its
    // letters: "letter" finds "Letter". Numbers are compared as text too, so a dpi of 1 finds
    // "100" at index 2. A ydpi of 0 begins no entry and gives -1, while a rotation of 0 finds the
    // entry "0".
    struct Case {
        const char* sizetype;
        int xdpi, ydpi, rotate;
        int size, xdpiIndex, ydpiIndex, rotateIndex;
    } cases[] = {
        {"letter", 120, 120, 0, 8, 3, 3, 0},
        {"Le", 1, 15, 9, 8, 2, 4, 1},       // "Letter" lies above "Legal"; "1" finds "100", "9" finds "90"
        {"custom", 600, 72, 270, 12, 8, 0, 3},
        {"A7", 110, 0, 45, -1, -1, -1, -1},  // no entry shows them
        {"", 300, 500, 180, 0, 6, 7, 2},     // every entry begins with nothing
    };
    for (const Case& c : cases) {
        ConversionOptions o = Defaults();
        o.sizetype = c.sizetype;
        o.xdpi = c.xdpi;
        o.ydpi = c.ydpi;
        o.rotate = c.rotate;
        auto m = Open(o);
        SCOPED_TRACE(c.sizetype);
        EXPECT_EQ(m->values().size, c.size);
        EXPECT_EQ(m->values().xdpi, c.xdpiIndex);
        EXPECT_EQ(m->values().ydpi, c.ydpiIndex);
        EXPECT_EQ(m->values().rotate, c.rotateIndex);
    }
}

TEST_F(SettingsDialogModelTest, PageRadiosEnableTheRangeEditOnlyForARange)
{
    // The loop checks the state that opening gives for each page radio; the lines after it check
    // the same rule through the two handlers, one for the range radio and one for the preset ones.
    for (int pages = kPagesAll; pages <= kPagesCustom; ++pages) {
        ConversionOptions o = Defaults();
        o.selPages = pages;
        auto m = Open(o);
        EXPECT_EQ(m->IsEnabled(kRangeEdit), pages == kPagesCustom) << pages;
    }
    auto m = Open(Defaults());
    m->values().pages = kPagesCustom;
    m->OnCustomRange();
    EXPECT_TRUE(m->IsEnabled(kRangeEdit));
    m->values().pages = kPagesOdd;
    m->OnPresetPages();
    EXPECT_FALSE(m->IsEnabled(kRangeEdit));
}

TEST_F(SettingsDialogModelTest, OkRefusesAnEmptyRangeAndThenAnEmptyPattern)
{
    ConversionOptions o = Defaults();
    o.selPages = kPagesCustom;
    auto m = Open(o);
    // The range is empty in the defaults, so selecting the range radio is enough for OK to refuse.
    SettingsOkResult r = m->OnOK();
    EXPECT_FALSE(r.accepted);
    EXPECT_STREQ(r.message, "Page Range can not empty, Please check it.");
    EXPECT_TRUE(r.stored.empty());
    // The file comes into being with the first stored value, so its absence proves that the
    // refusal came before any writing.
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "nothing stored";

    m->values().range = "2-4";
    m->values().rename = true;
    m->values().pattern.clear();
    r = m->OnOK();
    EXPECT_FALSE(r.accepted);
    EXPECT_STREQ(r.message, "Name Pattern can not empty, Please check it.");
    // The stored list tells what this call wrote, whether or not OK was accepted: the new range is
    // in it although the dialog has to stay open.
    EXPECT_EQ(r.stored, (std::vector<StoredValue>{{"pagecustom", "2-4"}}));
    EXPECT_EQ(FileText(), "[Settings]\npagecustom=2-4\n") << "the range is stored before the pattern is checked";

    m->values().pattern = "$F_##";
    r = m->OnOK();
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.message, nullptr);
}

// Mode 0: the settings file after OK, key by key in the order written.
TEST_F(SettingsDialogModelTest, DefaultsModeWritesTheSettingsFile)
{
    auto m = Open(Defaults());
    // A reference into the model, so the handlers called below see what is set here and their
    // changes show through it.
    SettingsDialogValues& v = m->values();
    v.password = "open sesame";
    v.pages = kPagesCustom;
    v.range = "1,3,5-7";
    v.customSize = true;
    // Entry 8 is "Letter". The handler fills in 612 and 792, and OK stores the entry's text along
    // with both numbers.
    v.size = 8;
    m->OnSizeChange();
    // These are list positions, not values: 6 stands for "300" dpi, 0 for "72" and a rotation of 1
    // for "90" degrees, and OK writes the texts.
    v.xdpi = 6;
    v.ydpi = 0;
    v.rotate = 1;
    v.rename = true;
    v.pattern = "$F_###";
    // The counter is text in the dialog, so the file keeps its leading zeros; loading the file
    // turns it into the number 12.
    v.counter = "0012";
    v.color = 5;
    m->OnColorChange();
    v.multiPage = false;
    v.tiffQuality = 40;
    v.jpegQuality = 90;
    const SettingsOkResult r = m->OnOK();
    ASSERT_TRUE(r.accepted);

    // The two texts that OK checks for being empty come first, then the rest in a fixed order.
    // These 20 keys are the full set for TIF, and ValuesNoEntryShowsAreNotOverwritten counts down
    // from that number.
    const std::vector<std::string> expectedKeys = {
        "pagecustom", "pattern", "password", "selPages", "sizecustom", "sizetype", "width",  "height", "xdpi", "ydpi",
        "rotate",     "rename",  "counter",  "type",     "compression", "multpage", "tif_pos", "jpg_pos", "scolor", "color"};
    EXPECT_EQ(Keys(r.stored), expectedKeys);

    const CSettingsFile file(path);
    std::istringstream lines(FileText());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "[Settings]");
    // The compression 4 and scolor come from choosing colour 5 above. The password's value is left
    // empty here because its stored form is protected, and the loop checks it on its own.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"pagecustom", "1,3,5-7"}, {"pattern", "$F_###"}, {"password", ""}, {"selPages", "5"}, {"sizecustom", "1"},
        {"sizetype", "Letter"},    {"width", "612"},      {"height", "792"}, {"xdpi", "300"},  {"ydpi", "72"},
        {"rotate", "90"},          {"rename", "1"},       {"counter", "0012"}, {"type", "0"},  {"compression", "4"},
        {"multpage", "0"},         {"tif_pos", "40"},     {"jpg_pos", "90"},
        {"scolor", "2 black/white (1bits)"}, {"color", "5"}};
    // Reads the file in step with the table, so a missing or misplaced key fails at its own row,
    // and the read after the loop catches an extra one.
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(std::getline(lines, line)) << key;
        // Splits at the first '=', so a value that contains the sign itself stays whole.
        const size_t eq = line.find('=');
        EXPECT_EQ(line.substr(0, eq), key);
        if (key == "password") {
            const std::string stored = line.substr(eq + 1);
            EXPECT_TRUE(platform::IsProtectedText(stored)) << stored;
            // No part of the plain password may be readable in the file, while GetPassword has to
            // give it back unchanged.
            EXPECT_EQ(stored.find("sesame"), std::string::npos);
            EXPECT_EQ(file.GetPassword(), "open sesame");
        } else {
            EXPECT_EQ(line.substr(eq + 1), value) << key;
        }
    }
    EXPECT_FALSE(std::getline(lines, line)) << "no further key: " << line;

    // The pages load exactly what the dialog showed.
    const ConversionOptions back = Defaults();
    EXPECT_EQ(back.counter, 12);
    EXPECT_EQ(back.width, 612);
    EXPECT_EQ(back.password, "open sesame");
}

// Mode 1: the record gets the shown settings, numbers from their texts; what
// a type does not store keeps the previous Edit Item's value.
TEST_F(SettingsDialogModelTest, ItemModeWritesTheEditRecord)
{
    // Set before the dialog opens, to values the dialog would not store by itself, so that the
    // checks at the end can tell a field left alone from one written with a default.
    editOptions.multpage = 1;
    editOptions.tif_pos = 33;
    editOptions.color = 4;
    editOptions.scolor = "16 Grayscale (4bits)";
    editOptions.cmyk = 0;

    ConversionOptions o = Defaults(kOutputTypeAny);
    // For WMF, OK leaves the multi-page, TIFF quality and colour fields of the record as they
    // were. Compression and jpg_pos must still hold the dialog's values, although WMF does not
    // show those controls.
    o.type = TypeListIndex(PCFMT_WMF);
    // Filled in so that the check for an empty e.path means something: the path of the row being
    // edited must not reach the Edit Item record.
    o.path = "/data/a.pdf";
    auto m = Open(o, kOutputTypeAny, kSettingsModeItem);
    SettingsDialogValues& v = m->values();
    v.customSize = true;
    // Entry 12 is "Custom", which leaves width and height to the texts set below.
    v.size = 12;
    m->OnSizeChange();
    // The record holds numbers, so the text is converted as decimal: "0612" gives 612, where
    // reading it as octal would give 394. The counter "007" becomes 7 in the same way.
    v.width = "0612";
    v.height = "0";
    v.counter = "007";
    v.password = "pw";
    // The page selection stays at its default here, so the text has no effect on the pages, yet it
    // is stored as typed.
    v.range = "ignored unless a range";
    ASSERT_TRUE(m->OnOK().accepted);

    const ConversionOptions& e = editOptions;
    EXPECT_EQ(e.width, 612) << "a leading zero is stored as the plain number";
    EXPECT_EQ(e.height, 0);
    EXPECT_EQ(e.counter, 7);
    EXPECT_EQ(e.password, "pw") << "the record holds the plain password";
    EXPECT_EQ(e.pagecustom, "ignored unless a range");
    EXPECT_EQ(e.sizetype, "Custom");
    EXPECT_EQ(e.sizecustom, 1);
    EXPECT_EQ(e.xdpi, 120);
    EXPECT_EQ(e.ydpi, 120);
    EXPECT_EQ(e.rotate, 0);
    EXPECT_EQ(e.type, TypeListIndex(PCFMT_WMF));
    EXPECT_EQ(e.compression, PCCOMP_JPEG);
    EXPECT_EQ(e.jpg_pos, 75);
    EXPECT_EQ(e.pattern, "$F####");
    // Not stored for a metafile type, nor ever the row's own fields.
    EXPECT_EQ(e.multpage, 1);
    EXPECT_EQ(e.tif_pos, 33);
    EXPECT_EQ(e.color, 4);
    EXPECT_EQ(e.scolor, "16 Grayscale (4bits)");
    EXPECT_EQ(e.path, "");
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "item mode leaves the settings file alone";
}

// A value that no entry of a list or radio group shows is left as it was:
// OK never stores another entry's text or -1 in its place.
TEST_F(SettingsDialogModelTest, ValuesNoEntryShowsAreNotOverwritten)
{
    // Each case changes the default record so that something has no matching entry, and names the
    // keys that OK must then leave out. A colour beyond the list costs two keys, since scolor is
    // the text and color the index of the same entry.
    struct Case {
        const char* name;
        void (*change)(ConversionOptions&);
        std::vector<std::string> unstored;
    } cases[] = {
        {"lists", [](ConversionOptions& o) { o.sizetype = "A7"; o.xdpi = 110; o.ydpi = 0; o.rotate = 45; },
         {"sizetype", "xdpi", "ydpi", "rotate"}},
        {"page selection", [](ConversionOptions& o) { o.selPages = 9; }, {"selPages"}},
        {"automatic compression", [](ConversionOptions& o) { o.compression = PCCOMP_AUTO; }, {"compression"}},
        {"colour beyond the list", [](ConversionOptions& o) { o.color = 8; }, {"scolor", "color"}},
    };
    for (const Case& c : cases) {
        ConversionOptions o = Defaults();
        c.change(o);
        auto m = Open(o, kOutputTypeTif, kSettingsModeItem);
        const SettingsOkResult r = m->OnOK();
        // A value without an entry is no reason to refuse OK; it just goes unstored.
        ASSERT_TRUE(r.accepted) << c.name;
        const std::vector<std::string> keys = Keys(r.stored);
        for (const std::string& key : c.unstored)
            EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << c.name << ": " << key;
        // Guards the other side as well: no further key may be dropped. The four lists leave 16
        // keys, the page selection and the compression 19 each, and the colour 18.
        EXPECT_EQ(keys.size(), 20 - c.unstored.size()) << c.name;
    }
}

TEST_F(SettingsDialogModelTest, SlidersHoldZeroToHundredAndTheCaptionIsCut)
{
    ConversionOptions o = Defaults();
    o.jpg_pos = 150;
    o.tif_pos = -4;
    // Built here rather than through Open, which passes a fixed short caption. The order is the
    // same: SetOptions, then Init.
    CSettingsDialogModel m(kOutputTypeTif, path, editOptions);
    m.SetOptions(o, std::string(600, 'c'), kSettingsModeFile);
    m.Init();
    // Values outside 0 to 100 move to the nearer end, so 150 shows as 100 and -4 as 0.
    EXPECT_EQ(m.values().jpegQuality, 100);
    EXPECT_EQ(m.values().tiffQuality, 0);
    // The length is counted in bytes: of the 600 given, 511 remain.
    EXPECT_EQ(m.Caption().size(), 511u);
}
