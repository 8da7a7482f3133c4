// Batches of files made durable together: each batch is reported once, with one result per file, and a file
// whose sync fails is the only one of its batch reported failed, also in a batch larger than the syncs that
// run at once; the syncs of every barrier share the process's budget, oldest batch first. Real files in a
// temporary folder.
#include "platform/natives/httpdownloader/DurabilityBarrier.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/natives/httpdownloader/SyncBudget.h"

#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"

using namespace VorexHttpDl;
using Vorex::Testing::TempFolder;

namespace {

struct BarrierCase : Vorex::Testing::NamedCase {
    int files;
    int unsyncable; // index of a descriptor that cannot be synced (opened with O_PATH), or -1
};

const BarrierCase kBarrierCases[] = {
    {{"FewFiles"}, 3, -1},
    {{"FewFilesOneUnsyncable"}, 3, 1},
    // More than the syncs that run at once: the later ones wait for room.
    {{"ManyFiles"}, 300, -1},
    {{"ManyFilesOneUnsyncableAfterTheFirstSlots"}, 300, 280},
};

class Barrier : public ::testing::TestWithParam<BarrierCase> {};

TEST_P(Barrier, ReportsEachBatchOnceWithTheResultOfEachFile) {
    TempFolder temp;
    std::vector<int> fds, single;
    for (int i = 0; i <= GetParam().files; ++i) {
        std::string path = temp / ("f" + std::to_string(i));
        Vorex::Testing::WriteFile(path, std::string(1000 + i, 'x'));
        int fd = ::open(path.c_str(), (i == GetParam().unsyncable ? O_PATH : O_RDWR) | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path;
        (i < GetParam().files ? fds : single).push_back(fd);
    }
    std::map<std::uint64_t, std::vector<int>> reported;
    {
        DurabilityBarrier barrier;
        barrier.Submit(7, fds);
        barrier.Submit(8, single);
        EXPECT_EQ(barrier.Pending(), 2u);
        for (int reaps = 0; barrier.Pending() > 0 && reaps < 100; ++reaps)
            for (auto& done : barrier.Reap(true))
                EXPECT_TRUE(reported.emplace(done.batch, std::move(done.errors)).second) << "batch " << done.batch;
        EXPECT_EQ(barrier.Pending(), 0u);
        EXPECT_TRUE(barrier.Reap(false).empty());
    }
    ASSERT_EQ(reported.size(), 2u);
    ASSERT_EQ(reported[7].size(), fds.size());
    for (int i = 0; i < GetParam().files; ++i)
        EXPECT_EQ(reported[7][i], i == GetParam().unsyncable ? EBADF : 0) << "file " << i;
    EXPECT_EQ(reported[8], std::vector<int>{0});
    for (int fd : fds)
        ::close(fd);
    ::close(single[0]);
}

INSTANTIATE_TEST_SUITE_P(Batches, Barrier, ::testing::ValuesIn(kBarrierCases), Vorex::Testing::CaseName{});

// `count` small files of their own, opened for syncing.
std::vector<int> OpenFiles(const TempFolder& temp, const std::string& prefix, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        std::string path = temp / (prefix + std::to_string(i));
        Vorex::Testing::WriteFile(path, std::string(500 + i, 'y'));
        fds.push_back(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    }
    return fds;
}

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// While every sync of the process's budget is held elsewhere no barrier starts one; room given back goes to the
// barrier whose batch was handed in first (its descriptor wakes, the later one's does not), and each batch then
// ends with its own files.
TEST(BarrierBudget, WaitsForRoomAndHandsItToTheOldestBatchFirst) {
    TempFolder temp;
    auto& budget = SyncBudget::Process();
    int holder = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto all = budget.Limit();
    ASSERT_EQ(budget.Take(all, SyncBudget::NextAge(), holder), all); // nothing else of this test process syncs
    auto older = OpenFiles(temp, "a", 3), later = OpenFiles(temp, "b", 3);
    DurabilityBarrier first, second;
    if (first.WakeFd() < 0)
        GTEST_SKIP() << "no io_uring here: batches are synced within Submit";
    first.Submit(1, older);
    second.Submit(1, later);
    EXPECT_TRUE(first.Reap(false).empty());
    EXPECT_TRUE(second.Reap(false).empty());
    EXPECT_FALSE(Readable(first.WakeFd()));

    budget.Give(1);
    EXPECT_TRUE(Readable(first.WakeFd()));
    EXPECT_FALSE(Readable(second.WakeFd()));
    EXPECT_TRUE(second.Reap(false).empty()); // the older batch waits: the later one may not take its room
    budget.Give(all - 1);
    for (auto* barrier : {&first, &second}) {
        std::vector<DurabilityBarrier::Done> done;
        while (done.empty())
            done = barrier->Reap(true);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].errors, std::vector<int>(3, 0));
    }
    budget.Withdraw(holder);
    ::close(holder);
    for (int fd : older)
        ::close(fd);
    for (int fd : later)
        ::close(fd);
}

// Barriers of several threads submitting many batches at once: never more syncs run than the budget allows, and
// each batch is reported once with the result of each of its files.
TEST(BarrierBudget, ManyBarriersAtOnceStayWithinTheBudgetAndReportTheirOwnFiles) {
    TempFolder temp;
    constexpr int kThreads = 6, kBatches = 4, kFiles = 40, kUnsyncableThread = 3, kUnsyncableFile = 7;
    std::vector<std::map<std::uint64_t, std::vector<int>>> reported(kThreads);
    std::vector<std::vector<int>> fds(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kBatches * kFiles; ++i) {
            std::string path = temp / ("t" + std::to_string(t) + "f" + std::to_string(i));
            Vorex::Testing::WriteFile(path, std::string(300 + i, 'z'));
            bool unsyncable = t == kUnsyncableThread && i == kUnsyncableFile;
            fds[t].push_back(::open(path.c_str(), (unsyncable ? O_PATH : O_RDWR) | O_CLOEXEC));
        }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            DurabilityBarrier barrier;
            for (int b = 0; b < kBatches; ++b) {
                barrier.Submit(b + 1, std::vector<int>(fds[t].begin() + b * kFiles, fds[t].begin() + (b + 1) * kFiles));
                for (auto& done : barrier.Reap(false))
                    reported[t].emplace(done.batch, std::move(done.errors));
            }
            while (barrier.Pending() > 0)
                for (auto& done : barrier.Reap(true))
                    reported[t].emplace(done.batch, std::move(done.errors));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(SyncBudget::Process().Peak(), SyncBudget::Process().Limit());
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(reported[t].size(), static_cast<std::size_t>(kBatches)) << "thread " << t;
        for (int b = 0; b < kBatches; ++b) {
            std::vector<int> expected(kFiles, 0);
            if (t == kUnsyncableThread && b == 0)
                expected[kUnsyncableFile] = EBADF;
            EXPECT_EQ(reported[t][b + 1], expected) << "thread " << t << " batch " << b + 1;
        }
        for (int fd : fds[t])
            ::close(fd);
    }
}

} // namespace
