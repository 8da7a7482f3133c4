#include "framework/core/filesystem/VirtualPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/TempFolder.h"

using Vorex::Core::FileSystem::VirtualPath;
using Vorex::Core::FileSystem::VirtualPathRefused;
using Vorex::Testing::TempFolder;

TEST(VirtualPath, CheckRefusesEveryShapeThatCouldLeaveItsRoot) {
    const std::string refused[] = {
        "",   "/etc/passwd", "\\etc\\passwd", "C:/x",     "c:\\x",
        "..", "../x",        "a/../../x",     "a\\..\\x", "a//b",
        "a/", "./a",         "a/./b",         "a/..",     std::string("a\0b", 3),
    };
    for (const auto& path : refused)
        EXPECT_THROW(VirtualPath::Check(path), VirtualPathRefused) << path;
    EXPECT_EQ(VirtualPath::Check("VorexSetting\\a.json"), "VorexSetting/a.json");
    EXPECT_EQ(VirtualPath::Check("a..b/.hidden/x"), "a..b/.hidden/x");
}

TEST(VirtualPath, ResolveStaysUnderItsRootAlsoThroughLinks) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "root/sub");
    std::filesystem::create_directories(temp / "outside");
    std::filesystem::create_directory_symlink(temp / "outside", temp / "root/link");
    std::filesystem::create_directory_symlink(temp / "root/sub", temp / "root/inner");

    EXPECT_EQ(VirtualPath::Resolve(temp / "root", "sub\\x.bin"), temp / "root/sub/x.bin");
    EXPECT_EQ(VirtualPath::Resolve(temp / "root", "inner/x"), temp / "root/inner/x");
    EXPECT_THROW(VirtualPath::Resolve(temp / "root", "link/x"), VirtualPathRefused);
    EXPECT_THROW(VirtualPath::Resolve(temp / "root", "../outside/x"), VirtualPathRefused);
    EXPECT_THROW(VirtualPath::Resolve("", "x"), VirtualPathRefused);
    // Only a link below the root costs a full resolution: one deeper down or on the last part is still caught,
    // and a root reached through a link of its own is no link below it.
    std::filesystem::create_directory_symlink(temp / "outside", temp / "root/sub/deep");
    std::ofstream(temp / "outside/f") << "x";
    std::filesystem::create_symlink(temp / "outside/f", temp / "root/sub/f");
    std::filesystem::create_directory_symlink(temp / "root", temp / "alias");
    EXPECT_THROW(VirtualPath::Resolve(temp / "root", "sub/deep/x"), VirtualPathRefused);
    EXPECT_THROW(VirtualPath::Resolve(temp / "root", "sub/f"), VirtualPathRefused);
    EXPECT_EQ(VirtualPath::Resolve(temp / "alias", "sub/x.bin"), temp / "alias/sub/x.bin");
    EXPECT_THROW(VirtualPath::Resolve(temp / "alias", "link/x"), VirtualPathRefused);

    // Real paths from records must start with the root and a separator; a sibling sharing its prefix is out.
    EXPECT_EQ(VirtualPath::ResolveReal(temp / "root", temp / "root/sub/x"), temp / "root/sub/x");
    EXPECT_THROW(VirtualPath::ResolveReal(temp / "root", temp / "rootX/a"), VirtualPathRefused);
    EXPECT_THROW(VirtualPath::ResolveReal(temp / "root", temp / "root"), VirtualPathRefused);
    EXPECT_THROW(VirtualPath::ResolveReal(temp / "root", temp / "root/../outside/x"), VirtualPathRefused);
    EXPECT_THROW(VirtualPath::ResolveReal(temp / "root", "/etc/passwd"), VirtualPathRefused);
}

TEST(VirtualPath, RefuseEscapeLetsCodeShapedPathsThrough) {
    for (const char* ok : {"x", "/x", "a//b", "a/", "..a/b"})
        EXPECT_NO_THROW(VirtualPath::RefuseEscape(ok)) << ok;
    for (const std::string& bad :
         {std::string(".."), std::string("a/../b"), std::string("a\\..\\b"), std::string("a\0", 2)})
        EXPECT_THROW(VirtualPath::RefuseEscape(bad), VirtualPathRefused) << bad;
}

TEST(VirtualPath, ConfineFollowsLinksOfExistingPartsTheLastOneIncluded) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "root/sub");
    std::filesystem::create_directories(temp / "outside");
    std::filesystem::create_directory_symlink(temp / "outside", temp / "root/link");
    std::filesystem::create_symlink(temp / "outside/f", temp / "root/dangling");
    std::filesystem::create_symlink(temp / "root/sub", temp / "root/inner");
    const std::string root = temp / "root";

    for (const std::string& ok : {root, root + "/", root + "//sub/new/x", root + "/inner/x", root + "/dangling"})
        EXPECT_EQ(VirtualPath::Confine(root, ok), ok) << ok;
    // A dangling link is fine until its target appears outside.
    std::filesystem::create_directories(temp / "outside/f");
    for (const std::string& bad : {root + "/link", root + "/link/new/x", root + "/dangling", temp / "rootX/a",
                                   std::string("/etc/passwd"), root + std::string("/a\0b", 4)})
        EXPECT_THROW(VirtualPath::Confine(root, bad), VirtualPathRefused) << bad;
    EXPECT_THROW(VirtualPath::Confine("", "/x"), VirtualPathRefused);
}

// What Confine says it saw of a path is what a stat of it says, so callers may skip their own; the plain shapes
// are known without one, and a link, a trailing "/" or "." or the root itself are left to the caller.
TEST(VirtualPath, ConfineReportsWhatAStatOfThePathWouldSay) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "root/sub");
    std::ofstream(temp / "root/sub/f.txt") << "x";
    std::filesystem::create_symlink(temp / "root/sub/f.txt", temp / "root/fileLink");
    std::filesystem::create_directory_symlink(temp / "root/sub", temp / "root/folderLink");
    std::filesystem::create_symlink(temp / "root/sub/f.txt", temp / "root/sub/innerLink");
    const std::string root = temp / "root";
    using Seen = VirtualPath::Seen;
    const struct {
        std::string path;
        bool known;
    } cases[] = {
        {root + "/sub/f.txt", true},
        {root + "/sub", true},
        {root + "/sub/none", true},
        {root + "/none/f.txt", true},
        {root + "/sub/f.txt/x", true},
        {root + "//sub/f.txt", true},
        {root + "/sub/f.txt/", false},
        {root + "/sub/.", false},
        {root + "/fileLink", false},
        {root + "/folderLink/f.txt", false},
        {root + "/sub/innerLink", false}, // a link past a folder the walk had already seen
        {root, false},
    };
    for (const auto& c : cases) {
        Seen seen = Seen::Directory;
        EXPECT_EQ(VirtualPath::Confine(root, c.path, seen), c.path);
        EXPECT_EQ(seen != Seen::Unknown, c.known) << c.path;
        if (seen == Seen::Unknown)
            continue;
        std::error_code ec;
        const auto status = std::filesystem::status(c.path, ec);
        const Seen byStat = !std::filesystem::exists(status)        ? Seen::Missing
                            : std::filesystem::is_directory(status) ? Seen::Directory
                                                                    : Seen::NotDirectory;
        EXPECT_EQ(seen, byStat) << c.path;
    }
}
