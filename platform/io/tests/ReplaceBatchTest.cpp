#include "platform/io/ReplaceBatch.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::AsBytes;
using Vorex::Testing::ReadFile;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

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
