#include "platform/io/FileSystem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "platform/io/IOException.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::AsBytes;
using Vorex::Testing::ReadFile;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

TEST(FileSystem, WildcardPatterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.txt", "*", true},     {"a.txt", "*.txt", true},   {"a.txt.bak", "*.txt", false},
        {"a.txt", "?.txt", true}, {"ab.txt", "?.txt", false}, {"abc", "a*c", true},
        {"abcbc", "a*bc", true},  {"ac", "a*?c", false},      {"[x].txt", "[x].*", true},
        {"", "*", true},          {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FileSystem, ListsFilesAndFoldersByPatternAndDepth) {
    TempFolder dir;
    FileSystem::CreateDirectory(dir / "x/y");
    for (const char* f : {"a.txt", "b.bin", "x/c.txt", "x/y/d.txt"})
        WriteFile(dir / f, "1");
    std::filesystem::create_directory_symlink(dir / "x", dir / "link"); // not followed

    EXPECT_EQ(FileSystem::GetFiles(dir.Path(), "*.txt", false), std::vector<std::string>{dir / "a.txt"});
    EXPECT_EQ(FileSystem::GetFiles(dir.Path(), "*.txt", true),
              (std::vector<std::string>{dir / "a.txt", dir / "x/c.txt", dir / "x/y/d.txt"}));
    EXPECT_EQ(FileSystem::GetDirectories(dir.Path(), "*", true),
              (std::vector<std::string>{dir / "link", dir / "x", dir / "x/y"}));
    EXPECT_THROW(FileSystem::GetFiles(dir / "missing"), DirectoryNotFoundException);
}

TEST(FileSystem, CreateAndDeleteFolders) {
    TempFolder dir;
    FileSystem::CreateDirectory(dir / "a/b/c");
    FileSystem::CreateDirectory(dir / "a/b/c"); // again: no error
    EXPECT_TRUE(FileSystem::DirectoryExists(dir / "a/b/c"));
    WriteFile(dir / "file", "x");
    EXPECT_THROW(FileSystem::CreateDirectory(dir / "file"), IOException);
    EXPECT_THROW(FileSystem::CreateDirectory(dir / "file/sub"), IOException);

    EXPECT_THROW(FileSystem::DeleteDirectory(dir / "a"), IOException); // not empty
    TempFolder outside;
    WriteFile(outside / "precious", "keep");
    std::filesystem::create_directory_symlink(outside.Path(), dir / "a/b/out");
    FileSystem::DeleteDirectory(dir / "a", true);
    EXPECT_FALSE(FileSystem::DirectoryExists(dir / "a"));
    EXPECT_EQ(ReadFile(outside / "precious"), "keep"); // the link was removed, not followed
    EXPECT_THROW(FileSystem::DeleteDirectory(dir / "a"), DirectoryNotFoundException);

    FileSystem::Delete(dir / "nothing"); // a missing file is no error...
    EXPECT_THROW(FileSystem::Delete(dir / "nofolder/nothing"), DirectoryNotFoundException); // ...a missing folder is
}

TEST(FileSystem, MoveAndCopyRespectOverwrite) {
    TempFolder dir;
    WriteFile(dir / "src", "new");
    WriteFile(dir / "dst", "old");
    for (bool move : {false, true}) {
        try {
            move ? FileSystem::Move(dir / "src", dir / "dst") : FileSystem::Copy(dir / "src", dir / "dst");
            ADD_FAILURE() << "an existing target was replaced without overwrite";
        } catch (const IOException& e) {
            EXPECT_EQ(e.HResult(), HResult::FileExists);
        }
        EXPECT_EQ(ReadFile(dir / "src"), "new");
        EXPECT_EQ(ReadFile(dir / "dst"), "old");
    }
    EXPECT_THROW(FileSystem::Copy(dir / "src", dir / "src", true), IOException); // would empty it
    EXPECT_EQ(ReadFile(dir / "src"), "new");
    FileSystem::Copy(dir / "src", dir / "copy");
    EXPECT_EQ(ReadFile(dir / "copy"), "new");
    FileSystem::Move(dir / "src", dir / "dst", true);
    EXPECT_EQ(ReadFile(dir / "dst"), "new");
    EXPECT_FALSE(FileSystem::Exists(dir / "src"));
    EXPECT_THROW(FileSystem::Move(dir / "src", dir / "x"), FileNotFoundException);
    EXPECT_THROW(FileSystem::Copy(dir / "dst", dir / "no/such/x"), DirectoryNotFoundException);
}

TEST(FileSystem, WholeFilesAndAtomicReplace) {
    TempFolder dir;
    FileSystem::WriteAllBytes(dir / "f", AsBytes("first"));
    FileSystem::ReplaceAtomically(dir / "f", AsBytes("second"));
    auto bytes = FileSystem::ReadAllBytes(dir / "f");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");
    EXPECT_EQ(FileSystem::GetFiles(dir.Path()), std::vector<std::string>{dir / "f"});
    EXPECT_THROW(FileSystem::ReadAllBytes(dir / "missing"), FileNotFoundException);
    EXPECT_THROW(FileSystem::ReplaceAtomically(dir / "no/f", AsBytes("x")), DirectoryNotFoundException);
}

TEST(FileSystem, FreeSpaceComesFromStatvfs) {
    TempFolder dir;
    struct statvfs st {};
    ASSERT_EQ(::statvfs(dir.Path().c_str(), &st), 0);
    std::int64_t expected = static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
    std::int64_t free = FileSystem::FreeSpace(dir.Path());
    EXPECT_NEAR(static_cast<double>(free), static_cast<double>(expected), 64.0 * 1024 * 1024); // others write too
    EXPECT_GE(FileSystem::TotalSpace(dir.Path()), free);
    EXPECT_THROW(FileSystem::FreeSpace(dir / "missing"), DirectoryNotFoundException);
}
