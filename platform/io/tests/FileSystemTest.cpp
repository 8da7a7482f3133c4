#include "platform/io/FileSystem.h"

#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/io/IOException.h"
#include "platform/io/ReplaceBatch.h"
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

namespace {
// Files big enough that a missing sync or a torn write shows in their bytes.
std::string Content(int i) {
    return std::string(40000 + i * 977, static_cast<char>('a' + i % 26));
}
} // namespace

// One file of a batch fails its rename (a folder stands under its name): it alone reports the error and leaves
// no temporary; every other file is reported done whole under its name, and the old ones are replaced.
TEST(ReplaceBatch, AFailedFileFailsAloneAndTheOthersLandWhole) {
    TempFolder dir;
    FileSystem::CreateDirectory(dir / "blocked");
    WriteFile(dir / "blocked/inside", "kept");
    WriteFile(dir / "f3", "old");
    constexpr int kFiles = 12;
    std::vector<std::shared_ptr<const FileSystem::PendingReplace>> pending;
    for (int i = 0; i < kFiles; ++i)
        pending.push_back(FileSystem::ReplaceAtomicallyInBatch(
            i == 5 ? dir / "blocked" : dir / ("f" + std::to_string(i)), AsBytes(Content(i))));
    for (int i = 0; i < kFiles; ++i) {
        pending[i]->Wait();
        if (i == 5) {
            EXPECT_NE(pending[i]->Error().find("blocked"), std::string::npos) << pending[i]->Error();
            continue;
        }
        EXPECT_EQ(pending[i]->Error(), "") << i;
        EXPECT_EQ(ReadFile(dir / ("f" + std::to_string(i))), Content(i)) << i;
    }
    EXPECT_EQ(ReadFile(dir / "blocked/inside"), "kept");
    EXPECT_EQ(FileSystem::GetFiles(dir.Path()).size(), static_cast<std::size_t>(kFiles - 1)); // no temporary left
    // A temporary that cannot be written raises at once, as ReplaceAtomically does.
    EXPECT_THROW(FileSystem::ReplaceAtomicallyInBatch(dir / "no/f", AsBytes("x")), DirectoryNotFoundException);
}

namespace {
// What the folder-sync hook sees: the files of the batch being committed, and the syncs so far.
struct HookState {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<const FileSystem::PendingReplace>> batch;
    int syncs = 0;
    bool restSubmitted = false;
    int doneTooEarly = 0;
};
HookState* g_hook = nullptr;

void AfterFolderSync(const std::string&) {
    std::unique_lock lock(g_hook->mutex);
    for (const auto& pending : g_hook->batch)
        g_hook->doneTooEarly += pending->IsDone() ? 1 : 0;
    if (++g_hook->syncs == 1) { // hold the first batch until every other file waits for the next one
        g_hook->changed.notify_all();
        g_hook->changed.wait(lock, [] { return g_hook->restSubmitted; });
    }
}
} // namespace

// Files written while a batch commits wait for the next one, which syncs their folder once for all of them; no
// file is reported done before the folder sync of its batch has ended.
TEST(ReplaceBatch, FilesWrittenTogetherShareOneFolderSyncAndAreDoneOnlyAfterIt) {
    TempFolder dir;
    HookState state;
    g_hook = &state;
    FileSystem::TestHooks::SetAfterBatchFolderSync(&AfterFolderSync);
    constexpr int kFiles = 40;
    std::vector<std::shared_ptr<const FileSystem::PendingReplace>> all;
    {
        std::unique_lock lock(state.mutex);
        all.push_back(FileSystem::ReplaceAtomicallyInBatch(dir / "f0", AsBytes(Content(0))));
        state.batch = all;
        state.changed.wait(lock, [&] { return state.syncs == 1; });
        state.batch.clear();
        for (int i = 1; i < kFiles; ++i) {
            all.push_back(FileSystem::ReplaceAtomicallyInBatch(dir / ("f" + std::to_string(i)), AsBytes(Content(i))));
            state.batch.push_back(all.back());
        }
        state.restSubmitted = true;
        state.changed.notify_all();
    }
    for (const auto& pending : all)
        pending->Wait();
    FileSystem::TestHooks::SetAfterBatchFolderSync(nullptr);
    g_hook = nullptr;
    EXPECT_EQ(state.syncs, 2);
    EXPECT_EQ(state.doneTooEarly, 0);
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_EQ(all[i]->Error(), "") << i;
        EXPECT_EQ(ReadFile(dir / ("f" + std::to_string(i))), Content(i)) << i;
    }
}
