/*
 * Checks how settings are read from and written to an ini file, and how conversion defaults are
 * built from them for the file list and the monitor. Each test works in a folder of its own: Write
 * replaces the whole ini file, and Load then reads it through a new CSettingsFile, so a test that
 * never calls Write sees the built-in defaults. FreshDefaults holds the record expected from an
 * absent file. The later tests cover password storage, the one-time hand-over of changed defaults
 * and the choice of the folder that holds the file.
 */
#include "app/core/app_state.h"
#include "app/core/conversion_options.h"
#include "app/core/settings_file.h"
#include "tests/platform/scratch_home.h"
#include "tests/support/file_text.h"

#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps the folders apart, and the closing slash is part of the value
        // because the tests append file names to it directly.
        folder = scratch::Root() + "/settings-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        mkdir(folder.c_str(), 0700);
        path = folder + "Settings.ini";
    }

    // The temporary stream truncates the file and closes at the end of the statement, so the text
    // is on disk when Write returns.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string FileText() const { return testsupport::ReadFileText(path); }

    ConversionOptions Load(DefaultsOwner owner, int code = kOutputTypeTif) const
    {
        return LoadConversionDefaults(CSettingsFile(path), owner, code);
    }

    std::string folder;
    std::string path;
};

// Expected record for an absent file under a fixed output type. The type stays at its initial
// value here; with kOutputTypeAny the caller has to set it to 5.
ConversionOptions FreshDefaults()
{
    ConversionOptions o{};
    o.sizetype = "A4";
    o.scolor = "High Color (24bits)";
    o.width = 594;
    o.height = 842;
    o.xdpi = o.ydpi = 120;
    o.pattern = "$F####";
    o.compression = 2;
    o.jpg_pos = o.tif_pos = 75;
    return o;
}

}  // namespace

TEST_F(SettingsTest, AFreshFolderGivesEveryDefault)
{
    const CSettingsFile settings(path);
    struct Number { SettingsNumber key; const char* name; int value; };
    // Each row pairs a key with its literal name in the file as well as its default. A changed
    // name would leave values in existing files unread, so the spelling is checked along with the
    // number.
    const Number numbers[] = {
        {keys::autorun, "autorun", 0}, {keys::winstart, "winstart", 0}, {keys::subdir, "subdir", 0},
        {keys::del_success, "del_success", 0}, {keys::keepsub, "keepsub", 0}, {keys::doto, "doto", 0},
        {keys::runsec, "runsec", 0}, {keys::outMode, "outMode", 0}, {keys::oto, "oto", 0},
        {keys::isSet, "isSet", 0}, {keys::after, "after", 0}, {keys::exists, "exists", 2},
        {keys::priority, "priority", 2}, {keys::log, "log", 0}, {keys::selPages, "selPages", 0},
        {keys::sizecustom, "sizecustom", 0}, {keys::width, "width", 594}, {keys::height, "height", 842},
        {keys::xdpi, "xdpi", 120}, {keys::ydpi, "ydpi", 120}, {keys::rotate, "rotate", 0},
        {keys::rename, "rename", 0}, {keys::type, "type", 5}, {keys::color, "color", 0},
        {keys::compression, "compression", 2}, {keys::multpage, "multpage", 0}, {keys::jpg_pos, "jpg_pos", 75},
        {keys::tif_pos, "tif_pos", 75}, {keys::cmyk, "cmyk", 0},
    };
    for (const auto& n : numbers) {
        EXPECT_STREQ(n.key.key, n.name);
        EXPECT_EQ(settings.Get(n.key), n.value) << n.name;
    }
    // HOME must be set, since a std::string cannot be built from a null pointer. OpenFile and
    // openDir both default to this folder with a slash at its end.
    const std::string home = std::string(std::getenv("HOME")) + "/";
    struct Text { SettingsText key; const char* name; std::string value; };
    // The keys second and counter hold numbers but are read as text, hence the defaults "5" and
    // "0" in quotes.
    const Text texts[] = {
        {keys::input, "input", ""}, {keys::doutput, "doutput", ""}, {keys::second, "second", "5"},
        {keys::output, "output", ""}, {keys::OpenFile, "OpenFile", home}, {keys::openDir, "openDir", home},
        {keys::logpath, "logpath", ""}, {keys::password, "password", ""}, {keys::pagecustom, "pagecustom", ""},
        {keys::sizetype, "sizetype", "A4"}, {keys::pattern, "pattern", "$F####"}, {keys::counter, "counter", "0"},
        {keys::scolor, "scolor", "High Color (24bits)"},
    };
    for (const auto& t : texts) {
        EXPECT_STREQ(t.key.key, t.name);
        EXPECT_EQ(settings.Get(t.key), t.value) << t.name;
    }
    EXPECT_EQ(keys::second.buffer, 32u);

    EXPECT_EQ(Load(DefaultsOwner::FileList), FreshDefaults());
    EXPECT_EQ(Load(DefaultsOwner::Monitor), FreshDefaults());
    // With kOutputTypeAny the default type 5 comes through, whereas the fixed TIF code above
    // leaves the type at its initial value.
    ConversionOptions any = FreshDefaults();
    any.type = 5;
    EXPECT_EQ(Load(DefaultsOwner::FileList, kOutputTypeAny), any);
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "reading never creates the file";
}

TEST_F(SettingsTest, CounterConvertsLikeTheRuntimeButSaturates)
{
    struct Case { const char* text; int counter; };
    // Conversion skips leading blanks and stops at the first character that is no digit, so " 7x"
    // gives 7 and "abc" gives 0. 99999999999 does not fit an int and ends at INT_MAX instead of
    // wrapping.
    const Case cases[] = {{"abc", 0}, {"12", 12}, {" 7x", 7}, {"-3", -3}, {"99999999999", INT_MAX}, {"", 0}};
    for (const auto& c : cases) {
        Write(std::string("[Settings]\ncounter=") + c.text + "\n");
        EXPECT_EQ(Load(DefaultsOwner::FileList).counter, c.counter) << c.text;
    }
}

TEST_F(SettingsTest, ListOutputModeOtherThanOneIsBesideTheSource)
{
    // Created before the file exists and kept through every rewrite, so the loop also shows that
    // values are read from disk at the time of the call.
    const CSettingsFile settings(path);
    // Spelling out the first pair fixes the element type, and the brace lists after it convert to
    // that type.
    for (const auto& [text, mode] : {std::pair{"7", 0}, {"1", 1}, {"0", 0}, {"-1", 0}, {"x", 0}}) {
        Write(std::string("[Settings]\noutMode=") + text + "\n");
        EXPECT_EQ(LoadListOutputMode(settings), mode) << text;
    }
}

TEST_F(SettingsTest, TypeRuleOfTheEditions)
{
    struct Case { const char* stored; int code; int type; int effective; };
    // Under a fixed code the stored type is ignored: "11" with kOutputTypeJpg loads as 0, and the
    // effective type 2 comes from the code. With kOutputTypeAny the stored number counts, up to 51
    // in these rows, while 52 and -1 fall back to 5. Codes 0 and 7 give 0 for both.
    const Case cases[] = {
        {"11", kOutputTypeTif, 0, 5}, {"11", kOutputTypeJpg, 0, 2}, {"11", kOutputTypeAny, 11, 11},
        {"11", 0, 0, 0}, {"11", 7, 0, 0}, {"51", kOutputTypeAny, 51, 51}, {"52", kOutputTypeAny, 5, 5},
        {"-1", kOutputTypeAny, 5, 5}, {"0", kOutputTypeAny, 0, 0},
    };
    for (const auto& c : cases) {
        Write(std::string("[Settings]\ntype=") + c.stored + "\n");
        const ConversionOptions o = Load(DefaultsOwner::FileList, c.code);
        EXPECT_EQ(o.type, c.type) << c.stored << " under " << c.code;
        EXPECT_EQ(GetEffectiveOutputType(o.type, c.code), c.effective) << c.stored << " under " << c.code;
    }
    // The one-argument form takes the code from theApp, which the whole process shares, so it is
    // set back to 0 before the test ends.
    theApp.m_nOutputTypeCode = kOutputTypeTif;
    EXPECT_EQ(GetEffectiveOutputType(0), 5);
    theApp.m_nOutputTypeCode = 0;
}

TEST_F(SettingsTest, CmykReachesOnlyTheMonitor)
{
    Write("[Settings]\ncmyk=1\n");
    // Both owners read the same file; the file list leaves cmyk at 0 although 1 is stored.
    EXPECT_EQ(Load(DefaultsOwner::Monitor).cmyk, 1);
    EXPECT_EQ(Load(DefaultsOwner::FileList).cmyk, 0);
}

TEST_F(SettingsTest, StoredValuesAreTakenAsTheyAre)
{
    // Every value differs from its default, so a field that was not loaded shows up. The lines end
    // in \r\n, and the \r must not become part of texts such as pagecustom.
    Write("[Settings]\r\nselPages=9\r\npagecustom=1,3-4\r\nsizecustom=1\r\nsizetype=Letter\r\nwidth=612\r\n"
          "height=792\r\nxdpi=300\r\nydpi=72\r\nrotate=90\r\nrename=1\r\npattern=$F_##\r\ncounter=12\r\n"
          "color=5\r\nscolor=2 black/white (1bits)\r\ncompression=4\r\nmultpage=1\r\njpg_pos=10\r\ntif_pos=20\r\n");
    const ConversionOptions o = Load(DefaultsOwner::Monitor);
    EXPECT_EQ(o.selPages, 9) << "no range check on load";
    EXPECT_EQ(o.pagecustom, "1,3-4");
    EXPECT_EQ(o.sizecustom, 1);
    EXPECT_EQ(o.sizetype, "Letter");
    EXPECT_EQ(o.width, 612);
    EXPECT_EQ(o.height, 792);
    EXPECT_EQ(o.xdpi, 300);
    EXPECT_EQ(o.ydpi, 72);
    EXPECT_EQ(o.rotate, 90);
    EXPECT_EQ(o.rename, 1);
    EXPECT_EQ(o.pattern, "$F_##");
    EXPECT_EQ(o.counter, 12);
    EXPECT_EQ(o.color, 5);
    EXPECT_EQ(o.scolor, "2 black/white (1bits)");
    EXPECT_EQ(o.compression, 4);
    EXPECT_EQ(o.multpage, 1);
    EXPECT_EQ(o.jpg_pos, 10);
    EXPECT_EQ(o.tif_pos, 20);
}

TEST_F(SettingsTest, TextsLongerThanTheirFieldAreCut)
{
    Write("[Settings]\nsizetype=" + std::string(40, 's') + "\nscolor=" + std::string(70, 'c') +
          "\npattern=" + std::string(300, 'p') + "\npagecustom=" + std::string(300, '1') +
          "\npassword=" + std::string(300, 'w') + "\n");
    const ConversionOptions o = Load(DefaultsOwner::FileList);
    // One place of each buffer goes to the terminator: 40 characters in a field of 32 leave 31, 70
    // leave 63 and 300 leave 255.
    EXPECT_EQ(o.sizetype, std::string(31, 's'));
    EXPECT_EQ(o.scolor, std::string(63, 'c'));
    EXPECT_EQ(o.pattern, std::string(255, 'p'));
    EXPECT_EQ(o.pagecustom, std::string(255, '1'));
    EXPECT_EQ(o.password, std::string(255, 'w'));
    Write("[Settings]\nsecond=" + std::string(40, '9') + "\n");
    EXPECT_EQ(CSettingsFile(path).Get(keys::second), std::string(31, '9'));
}

TEST_F(SettingsTest, APlainPasswordIsStillUsed)
{
    // Text that is not in the protected form is passed on unchanged as the password.
    Write("[Settings]\r\npassword=open sesame\r\n");
    EXPECT_EQ(Load(DefaultsOwner::FileList).password, "open sesame");
}

TEST_F(SettingsTest, TheStoredPasswordIsProtected)
{
    CSettingsFile settings(path);
    // 255 characters is the most the password field holds, so this length must survive protecting
    // and loading without being cut.
    const std::string longest(255, 'k');
    for (const std::string& secret : {std::string("open sesame"), longest}) {
        ASSERT_TRUE(settings.WritePassword(secret));
        const std::string file = FileText();
        // Searching for the first eight characters also catches a file that holds just a piece of
        // the password.
        EXPECT_EQ(file.find(secret.substr(0, 8)), std::string::npos) << file;
        EXPECT_NE(file.find("password="), std::string::npos) << file;
        EXPECT_EQ(Load(DefaultsOwner::FileList).password, secret);
        EXPECT_EQ(Load(DefaultsOwner::Monitor).password, secret);
    }
    ASSERT_TRUE(settings.WritePassword(""));
    // The fallback "x" would come back if the empty password were treated as a missing entry.
    EXPECT_EQ(settings.GetText("password", "x"), "");

    // Damaged protected text is no password, never the sealed text itself.
    ASSERT_TRUE(settings.WritePassword("open sesame"));
    // Sealed text is longer than the password it holds, so a wide limit is passed to get it back
    // whole.
    std::string sealed = settings.GetText("password", "", 4096);
    // Flipping one bit near the end leaves the text looking sealed but no longer matching, and
    // loading must then give an empty password.
    sealed[sealed.size() - 4] ^= 1;
    settings.WriteText("password", sealed);
    EXPECT_EQ(Load(DefaultsOwner::FileList).password, "");
}

TEST_F(SettingsTest, ChangedDefaultsAreHandedOverOnce)
{
    CSettingsFile settings(path);
    int applied = 0;
    const auto apply = [&] { ++applied; };
    // Without the isSet mark nothing is handed over and apply is not called.
    EXPECT_FALSE(HandOverChangedDefaults(settings, apply));
    MarkDefaultsChanged(settings);
    // The fallbacks here and after the hand-over are the opposite of the expected value, so a
    // missing entry cannot pass for a written one.
    EXPECT_EQ(settings.GetInt("isSet", 0), 1);
    EXPECT_TRUE(HandOverChangedDefaults(settings, apply));
    EXPECT_EQ(settings.GetInt("isSet", 1), 0);
    EXPECT_FALSE(HandOverChangedDefaults(settings, apply));
    EXPECT_EQ(applied, 1);
}

TEST_F(SettingsTest, WhereTheSettingsFileLives)
{
    // A program folder that can be written wins over the configuration folder.
    EXPECT_EQ(LocateSettingsFile(folder, folder + "config"), folder + "Settings.ini");
    // A folder below a regular file cannot be written, even by root.
    Write("");
    const std::string config = folder + "config/tessaline/";
    EXPECT_EQ(LocateSettingsFile(path + "/bin/", config), config + "Settings.ini");
    struct stat st {};
    EXPECT_EQ(stat(config.c_str(), &st), 0) << "the configuration folder is made for the first write";
    EXPECT_TRUE(CSettingsFile(config + "Settings.ini").WriteInt("log", 1));

    // An empty log path means the folder of the settings file; a given path gets a closing slash.
    EXPECT_EQ(EffectiveLogFolder("", folder + "Settings.ini"), folder);
    EXPECT_EQ(EffectiveLogFolder("/var/tmp/logs", folder + "Settings.ini"), "/var/tmp/logs/");
}
