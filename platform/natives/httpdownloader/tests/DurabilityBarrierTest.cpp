// Batches of files made durable together: each batch is reported once, with one result per file, and a file
// whose sync fails is the only one of its batch reported failed, also in a batch larger than the syncs that
// run at once. Real files in a temporary folder.
#include "platform/natives/httpdownloader/DurabilityBarrier.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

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
    // More than the 256 syncs that run at once: the later ones wait for a free slot.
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

} // namespace
