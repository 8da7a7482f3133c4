#include "platform/io/FileSystem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// Replaces at once in two folders, sharing their folder syncs: every one returns with its file whole and its
// temporary gone, none waits for ever on a sync that never covers it.
TEST(FileSystem, ReplacesAtOnceInAFolderAllLand) {
    TempFolder dir;
    FileSystem::CreateDirectory(dir / "a");
    FileSystem::CreateDirectory(dir / "b");
    constexpr int kThreads = 8, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string name = std::string(t % 2 ? "a" : "b") + "/f" + std::to_string(t * kEach + i);
                FileSystem::ReplaceAtomically(dir / name, AsBytes("old " + name));
                FileSystem::ReplaceAtomically(dir / name, AsBytes(name));
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            const std::string name = std::string(t % 2 ? "a" : "b") + "/f" + std::to_string(t * kEach + i);
            EXPECT_EQ(ReadFile(dir / name), name);
        }
    EXPECT_EQ(FileSystem::GetFiles(dir.Path(), "*", true).size(), static_cast<std::size_t>(kThreads * kEach));
}

namespace {
// The id of a process that has run and been reaped, so no process of that id runs now.
pid_t DeadProcessId() {
    pid_t child = 0;
    char* argv[] = {const_cast<char*>("true"), nullptr};
    char* env[] = {nullptr};
    EXPECT_EQ(::posix_spawnp(&child, "true", nullptr, nullptr, argv, env), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return child;
}
} // namespace

// A writer killed between its temporary and the rename leaves "<file>.tmp-<pid>-<n>"; the next process's first
// replace in that folder removes the dead writers' temporaries and nothing else.
TEST(FileSystem, AtomicReplaceRemovesDeadWritersTemporaries) {
    TempFolder dir;
    const std::string dead = std::to_string(DeadProcessId());
    const std::string live = std::to_string(::getppid()); // runs as long as this test does
    // This process's own id: an earlier process had it, since this one is writing no such file.
    const std::string self = std::to_string(::getpid());
    WriteFile(dir / "record", "old");
    const std::vector<std::string> removed = {"record.tmp-" + dead + "-0", "other.tmp-" + dead + "-7",
                                              "record.tmp-" + self + "-999999"};
    const std::vector<std::string> kept = {
        "record.tmp-" + live + "-3", // a live writer's
        "record.tmp-x-1",
        "record.tmp-" + dead,
        "record.tmp-" + dead + "-",
        ".tmp-" + dead + "-1",
        "notes.txt",
    };
    for (const auto& name : removed)
        WriteFile(dir / name, "half");
    for (const auto& name : kept)
        WriteFile(dir / name, "keep");
    FileSystem::CreateDirectory(dir / "sub");
    WriteFile(dir / ("sub/record.tmp-" + dead + "-0"), "another folder");

    FileSystem::ReplaceAtomically(dir / "record", AsBytes("new"));

    EXPECT_EQ(ReadFile(dir / "record"), "new");
    for (const auto& name : removed)
        EXPECT_FALSE(FileSystem::Exists(dir / name)) << name;
    for (const auto& name : kept)
        EXPECT_EQ(ReadFile(dir / name), "keep") << name;
    EXPECT_TRUE(FileSystem::Exists(dir / ("sub/record.tmp-" + dead + "-0")));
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
