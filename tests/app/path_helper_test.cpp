/*
 * Checks CPathHelper against real files and folders in a scratch tree, and its after-run action
 * against a recording power backend. The fixture gives each test a folder named after the test and
 * remembers the current directory, which teardown compares. The AfterAction test works without the
 * fixture: its hooks count exits and collect opened folders, and each code's effect is read from
 * these two records and the backend's call list.
 */
#include "app/core/after_action.h"
#include "tests/platform/fake_power_actions.h"
#include "app/core/path_helper.h"
#include "platform/core/paths.h"
#include "tests/platform/scratch_home.h"

#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Defined in scratch_env.cpp, which installs this same object as the power backend while the
// program's static objects are set up; the declaration has to match that definition.
RecordingPowerActions& TestPower();

namespace {

std::string Cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

class PathHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash lets the tests append names directly, as in base + "a/b/".
        base = scratch::Root() + "/paths-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        mkdir(base.c_str(), 0700);
        cwd = Cwd();
    }
    // A test that changes the directory itself has to change it back before it ends, or this check
    // fails.
    void TearDown() override { EXPECT_EQ(Cwd(), cwd) << "the current directory never changes"; }

    std::string MakeFile(const std::string& name)
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(base + name) << "x";
        return base + name;
    }

    CPathHelper helper;
    std::string base;
    std::string cwd;
};

}  // namespace

TEST_F(PathHelperTest, FilesBesideTheProgram)
{
    // An empty name gives the folder alone, with its slash, so full paths are formed by plain
    // appending.
    const std::string folder = helper.GetFileBesideProgram("");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder, platform::ProgramFolder());
    EXPECT_EQ(helper.GetFileBesideProgram("Settings.ini"), folder + "Settings.ini");
    // The name alone already has kMaxPath characters. The answer is empty because a shortened path
    // would name a different file.
    EXPECT_EQ(helper.GetFileBesideProgram(std::string(kMaxPath, 'n')), "") << "never a cut path";
}

TEST_F(PathHelperTest, CreateFoldersMakesWhatEndsInASlash)
{
    // What follows the last slash is taken as a file name: "a/b/" makes both folders, "c/d" makes
    // c alone.
    helper.CreateFolders(base + "a/b/");
    EXPECT_TRUE(platform::IsFolder(base + "a/b"));
    helper.CreateFolders(base + "c/d");
    EXPECT_TRUE(platform::IsFolder(base + "c"));
    EXPECT_FALSE(platform::IsFolder(base + "c/d")) << "the last part is a file name";

    std::ofstream(base + "a/b/keep") << "data";
    helper.CreateFolders(base + "a/b/");
    EXPECT_TRUE(helper.FileExists(base + "a/b/keep")) << "an existing tree is left alone";

    // The last slash here is the one that ends base, so all of "e\f\" counts as a file name in a
    // folder that already exists, and nothing is made.
    helper.CreateFolders(base + "e\\f\\");
    EXPECT_FALSE(platform::IsFolder(base + "e")) << "a backslash separates nothing";
    EXPECT_FALSE(platform::IsFolder(base + "e\\f\\"));

    helper.CreateFolders("");
    std::string longPath = base;
    while (longPath.size() < kMaxPath)
        longPath += "long/";
    // A path of kMaxPath bytes or more is ignored as a whole; not even its first "long" folder is
    // made. The empty text above just has to return.
    helper.CreateFolders(longPath);
    EXPECT_FALSE(platform::IsFolder(base + "long"));

    // Below a regular file nothing can be made; the helper just goes on.
    const std::string file = MakeFile("file");
    helper.CreateFolders(file + "/x/y/");
    EXPECT_TRUE(helper.FileExists(file));
}

TEST_F(PathHelperTest, AFolderIsNotAFile)
{
    const std::string file = MakeFile("doc.pdf");
    mkdir((base + "dir").c_str(), 0700);
    // A fifo is neither a folder nor a regular file, so it shows that FileExists asks for more
    // than "exists and is no folder".
    mkfifo((base + "fifo").c_str(), 0600);

    EXPECT_TRUE(helper.FileExists(file));
    EXPECT_FALSE(helper.FileExists(base + "dir"));
    EXPECT_FALSE(helper.FileExists(base + "missing.pdf"));
    EXPECT_FALSE(helper.FileExists(base + "fifo"));
    EXPECT_FALSE(helper.FileExists(""));

    EXPECT_TRUE(helper.FolderExists(base + "dir"));
    EXPECT_TRUE(helper.FolderExists(base + "dir/"));
    EXPECT_FALSE(helper.FolderExists(file));
    EXPECT_FALSE(helper.FolderExists(base + "missing"));
    EXPECT_TRUE(helper.FolderExists("")) << "empty text is the current directory";
}

TEST_F(PathHelperTest, RelativeNamesAreTakenFromTheCurrentDirectory)
{
    MakeFile("rel.pdf");
    mkdir((base + "sub").c_str(), 0700);
    ASSERT_EQ(chdir(base.c_str()), 0);
    const std::string inside = Cwd();
    // The answers are collected here and checked after the directory is restored, so that no
    // failing check can leave later tests in the scratch folder.
    const bool file = helper.FileExists("rel.pdf");
    const bool folder = helper.FolderExists("sub");
    const bool notFolder = helper.FolderExists("rel.pdf");
    const std::string after = Cwd();
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_TRUE(file);
    EXPECT_TRUE(folder);
    EXPECT_FALSE(notFolder);
    EXPECT_EQ(after, inside);
}

TEST_F(PathHelperTest, DefaultOutputFolderIsInTheHomeFolder)
{
    EXPECT_EQ(helper.GetDefaultOutputFolder("/Tessaline/"), std::string(std::getenv("HOME")) + "/Quillmar/Tessaline/");
    // Copied into a string, because the setenv below may replace the memory that getenv points to.
    const std::string saved = std::getenv("HOME");
    // With "/" as home, plain joining would give "//Quillmar/"; one slash is expected.
    setenv("HOME", "/", 1);
    EXPECT_EQ(helper.GetDefaultOutputFolder("/Tessaline/"), "/Quillmar/Tessaline/");
    setenv("HOME", saved.c_str(), 1);
}

TEST(AfterAction, EveryCodeAgainstTheRecordingBackend)
{
    std::vector<std::string> opened;
    int exits = 0;
    // Both hooks refer to locals of this test, so they have to be replaced before it returns,
    // which the last lines do.
    SetOpenOutputHook([&](const std::string& folder) { opened.push_back(folder); });
    SetExitProgramHook([&] { ++exits; });

    struct Case { int code; const char* folder; std::vector<std::string> power; int exits; std::vector<std::string> opened; };
    // Codes 1 to 4 reach the power backend, 5 the exit hook and 6 the open hook. Code 0 and the
    // values outside 1 to 6 do nothing, and neither does 6 without a folder.
    const Case cases[] = {
        {0, "/out/", {}, 0, {}},
        {1, "/out/", {"PowerOff"}, 0, {}},
        {2, "/out/", {"Suspend"}, 0, {}},
        {3, "/out/", {"Reboot"}, 0, {}},
        {4, "/out/", {"TerminateSession"}, 0, {}},
        {5, "/out/", {}, 1, {}},
        {6, "/out/", {}, 0, {"/out/"}},
        {6, "", {}, 0, {}},
        {7, "/out/", {}, 0, {}},
        {-1, "/out/", {}, 0, {}},
        {100, "/out/", {}, 0, {}},
        {INT_MIN, "/out/", {}, 0, {}},
    };
    const CPathHelper helper;
    for (const auto& c : cases) {
        // The backend is one object shared by the whole program, so calls left by earlier cases or
        // tests are dropped first.
        TestPower().calls.clear();
        opened.clear();
        exits = 0;
        helper.DoAfterAction(c.code, c.folder);
        EXPECT_EQ(TestPower().calls, c.power) << "code " << c.code;
        EXPECT_EQ(exits, c.exits) << "code " << c.code;
        EXPECT_EQ(opened, c.opened) << "code " << c.code << " folder '" << c.folder << "'";
    }

    // Without a hook "Exit Program" does nothing rather than ending the process from a worker.
    SetExitProgramHook({});
    // Returning from this call is the whole check.
    helper.DoAfterAction(kAfterExitProgram, "/out/");
    SetOpenOutputHook([](const std::string&) {});
}
