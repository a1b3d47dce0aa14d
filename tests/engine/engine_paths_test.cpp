/*
 * Runs the engine's path checks, folder creation and program folder lookup against real files in a
 * temporary folder, including null, empty, missing and overlong paths.
 */
#include "engine/engine_paths.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using session_test::TempFolder;
namespace fs = std::filesystem;

TEST(EnginePaths, FileAndFolderTests)
{
    TempFolder tmp;
    std::ofstream(tmp.Path("file.pdf")) << "x";
    fs::create_directory(tmp.Path("folder"));
    fs::create_symlink(tmp.Path("file.pdf"), tmp.Path("link.pdf"));
    // A slash and 259 letters make 260 characters, which must give a plain 0 from both checks.
    const std::string tooLong = "/" + std::string(259, 'a');
    const fs::path cwd = fs::current_path();

    struct Case {
        std::string path;
        int file;
        int folder;
    };
    const Case cases[] = {
        {tmp.Path("file.pdf"), 1, 0},
        {tmp.Path("link.pdf"), 1, 0},
        {tmp.Path("folder"), 0, 1},
        {tmp.Path("folder/"), 0, 1},
        {tmp.Path("missing"), 0, 0},
        {tmp.Path("file.pdf/below"), 0, 0},
        {tooLong, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineFileExists(c.path.c_str()), c.file) << c.path;
        EXPECT_EQ(EngineFolderExists(c.path.c_str()), c.folder) << c.path;
        // Neither check may leave the process in another folder, whatever the answer was.
        EXPECT_EQ(fs::current_path(), cwd) << c.path;
    }
    EXPECT_EQ(EngineFileExists(nullptr), 0);
    EXPECT_EQ(EngineFolderExists(nullptr), 0);

    // Relative paths are taken against the current directory.
    fs::current_path(tmp.Path());
    EXPECT_EQ(EngineFileExists("file.pdf"), 1);
    EXPECT_EQ(EngineFolderExists("folder"), 1);
    // Goes back before tmp goes out of scope; the current directory is shared by the whole
    // process.
    fs::current_path(cwd);
}

TEST(EnginePaths, CreateOutputFoldersMakesEveryLevelUpToTheLastSlash)
{
    TempFolder tmp;
    CreateOutputFolders(tmp.Path("a/b/c/").c_str());
    EXPECT_TRUE(fs::is_directory(tmp.Path("a/b/c")));
    // What follows the last slash counts as a file name: d and d/e are made, page.tif is not.
    CreateOutputFolders(tmp.Path("d/e/page.tif").c_str());
    EXPECT_TRUE(fs::is_directory(tmp.Path("d/e")));
    EXPECT_FALSE(fs::exists(tmp.Path("d/e/page.tif")));
    CreateOutputFolders(tmp.Path("a/b/c/").c_str());  // existing levels are passed over
    EXPECT_TRUE(fs::is_directory(tmp.Path("a/b/c")));
    CreateOutputFolders(nullptr);
    CreateOutputFolders("");
}

TEST(EnginePaths, EngineFolderIsTheProgramFolder)
{
    const std::string text = GetEngineFolder();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '/');
    // On Linux /proc/self/exe links to the running program; canonical resolves links and drops the
    // trailing slash, so both sides compare equal.
    EXPECT_EQ(fs::canonical(text), fs::canonical("/proc/self/exe").parent_path());
}
