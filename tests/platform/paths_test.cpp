/*
 * Covers the path helpers: splitting and normalising as text, creating temporary files and folder
 * trees, and finding the temporary and program folders. Folder results end in '/', so callers can
 * append a name directly. The tests on real files start from a path made by MakeTempFile and
 * remove what they created.
 */
#include "platform/core/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace platform;

// The last '/' ends the folder and the last dot after it starts the extension, unless that dot
// begins the name, as in .profile. Joining the three parts gives the input back.
TEST(Paths, SplitPath)
{
    struct Case { const char* path; const char* folder; const char* name; const char* ext; };
    const Case cases[] = {
        {"/a/b/doc.pdf", "/a/b/", "doc", ".pdf"},
        {"doc.tar.gz", "", "doc.tar", ".gz"},
        {"/a/.profile", "/a/", ".profile", ""},
        {"/a/b/", "/a/b/", "", ""},
        {"name", "", "name", ""},
        {"/dir.x/name", "/dir.x/", "name", ""},
    };
    for (const auto& c : cases) {
        const auto p = SplitPath(c.path);
        EXPECT_EQ(p.folder, c.folder) << c.path;
        EXPECT_EQ(p.name, c.name) << c.path;
        EXPECT_EQ(p.extension, c.ext) << c.path;
    }
}

TEST(Paths, FullPathNormalisesWithoutTouchingDisk)
{
    // Step by step: "." and the empty part vanish, ".." takes back c, and /a/b/d remains.
    EXPECT_EQ(FullPath("/a/./b//c/../d"), "/a/b/d");
    EXPECT_EQ(FullPath("/a/b/"), "/a/b/");
    // ".." at the root stays at the root.
    EXPECT_EQ(FullPath("/../.."), "/");
    // A final "." or ".." names a folder without a trailing '/'.
    EXPECT_EQ(FullPath("/a/b/."), "/a/b");
    EXPECT_EQ(FullPath("/a/b/.."), "/a");
    EXPECT_EQ(FullPath("//a//b"), "/a/b");
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(FullPath("no/such/file"), std::string(cwd) + "/no/such/file");
    // An empty path means the current directory, with a slash added.
    EXPECT_EQ(FullPath(""), std::string(cwd) + "/");
    EXPECT_EQ(FullPath("../x/"), std::filesystem::path(cwd).parent_path().string() + "/x/");
}

TEST(Paths, FilesFoldersAndTempFiles)
{
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    std::string path;
    const int fd = MakeTempFile("quil_", ".bmp", path);
    ASSERT_GE(fd, 0);
    // MakeTempFile hands over an open descriptor and an existing file, so the caller closes the
    // one and deletes the other.
    close(fd);
    EXPECT_EQ(path.rfind(TempFolder() + "quil_", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".bmp");
    EXPECT_TRUE(IsRegularFile(path));
    EXPECT_FALSE(IsFolder(path));
    EXPECT_FALSE(IsRegularFile(TempFolder()));
    EXPECT_TRUE(IsFolder(TempFolder()));

    // A folder below a regular file can never be created, even as root.
    EXPECT_FALSE(CreateFolderTree(path + "/sub/dir"));
    const std::string tree = path + ".d/x/y/z";
    EXPECT_TRUE(CreateFolderTree(tree));
    EXPECT_TRUE(IsFolder(tree));
    // A tree that already exists counts as success, with or without the final slash.
    EXPECT_TRUE(CreateFolderTree(tree + "/"));
    char after[4096];
    ASSERT_TRUE(getcwd(after, sizeof after));
    // Building the tree must not change the process's current directory.
    EXPECT_STREQ(cwd, after);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove_all(path + ".d", ignored);
}

TEST(Paths, TempFolderFallsBackWhenTmpdirIsNoFolder)
{
    const char* old = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    // The three values are empty, absent, and existing but not a folder.
    for (const char* value : {"", "/no/such/folder", "/proc/self/exe"}) {
        setenv("TMPDIR", value, 1);
        EXPECT_EQ(TempFolder(), "/tmp/") << value;
    }
    setenv("TMPDIR", "/proc/self", 1);
    EXPECT_EQ(TempFolder(), "/proc/self/");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(Paths, ProgramFolderEndsWithSlash)
{
    const std::string f = ProgramFolder();
    // Stops here on an empty string, since back() needs at least one character.
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back(), '/');
    EXPECT_TRUE(IsFolder(f));
}
