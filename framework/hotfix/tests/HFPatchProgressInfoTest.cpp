// The entry's path indexes: after any run of adds and removals every listed path is found, no removed one is, the
// list keeps its order, and a path already listed is refused with the stated text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/model/HFPatchProgressInfo.h"

namespace {

using namespace Vorex::Framework::Hotfix;

DiffInfo Change(int n) {
    const std::string path = "Bundles/g" + std::to_string(n % 7) + "/a" + std::to_string(n) + ".bundle";
    return DiffInfo(path, PatchType::DIFF, "m" + std::to_string(n), n, "http://x/" + path);
}

std::vector<std::string> Paths(const HFPatchProgressInfo::DiffList& list) {
    std::vector<std::string> paths;
    for (const DiffInfo& d : list)
        paths.push_back(d.virtualPath);
    return paths;
}

// Thousands of paths fill long probe runs, so removals in a scattered order move cells back across runs and the
// wrap-around at the end of the table; a cell left behind or moved wrongly loses or invents a path.
TEST(HFPatchProgressInfoTest, IndexesStayExactThroughAddsAndRemovals) {
    constexpr int kCount = 3000;
    HFPatchProgressInfo entry("1.0.1", PatchSubStep::Patch, {},
                              [](HFPatchProgressInfo::DiffList& unfinished, HFPatchProgressInfo::DiffList&) {
                                  for (int n = 0; n < kCount; ++n)
                                      unfinished.push_back(Change(n));
                              });
    std::map<int, bool> listed; // n -> still in the unfinished list
    for (int n = 0; n < kCount; ++n)
        listed[n] = true;
    for (int round = 0; round < 3; ++round) {
        for (int n = round; n < kCount; n += 3 + round) {
            const bool removed = entry.RemoveUnFinishPatchInfo(Change(n));
            ASSERT_EQ(removed, listed[n]) << n;
            listed[n] = false;
        }
        for (int n = kCount - 1 - round; n >= 0; n -= 11) {
            if (!listed[n]) {
                entry.AddUnFinishPatchInfo(Change(n));
                listed[n] = true;
            }
        }
        for (const auto& [n, in] : listed) {
            const DiffInfo* found = entry.FindUnFinished(Change(n).virtualPath);
            ASSERT_EQ(found != nullptr, in) << n;
            if (found) {
                EXPECT_EQ(*found, Change(n));
            }
        }
        EXPECT_FALSE(entry.RemoveUnFinishPatchInfo(DiffInfo("not/listed", PatchType::NEW)));
        EXPECT_EQ(entry.UnFinishedPatchTaskList().size(),
                  static_cast<std::size_t>(
                      std::count_if(listed.begin(), listed.end(), [](const auto& item) { return item.second; })));
    }
    // Each failed path moves between the lists; the failed list has its own index.
    for (int n = 1; n < kCount; n += 5) {
        if (listed[n])
            continue;
        entry.AddFailedPatchInfo(Change(n));
        EXPECT_TRUE(entry.RemoveFailedPatchInfo(Change(n)));
        EXPECT_FALSE(entry.RemoveFailedPatchInfo(Change(n)));
    }
    EXPECT_TRUE(entry.FailedPatchTaskList().empty());
}

// A few paths in a small table, churned at random for long: probe runs often cross the table's end, so removals
// close gaps across the wrap-around as well.
TEST(HFPatchProgressInfoTest, IndexesStayExactThroughChurnInASmallTable) {
    HFPatchProgressInfo entry("1.0.1", PatchSubStep::Patch, {},
                              [](HFPatchProgressInfo::DiffList&, HFPatchProgressInfo::DiffList&) {});
    constexpr int kPool = 64, kMostListed = 8;
    std::vector<bool> listed(kPool, false);
    int count = 0;
    std::uint32_t seed = 12345;
    for (int step = 0; step < 20000; ++step) {
        seed = seed * 1664525u + 1013904223u;
        const int n = static_cast<int>((seed >> 8) % kPool);
        if (listed[n]) {
            ASSERT_TRUE(entry.RemoveUnFinishPatchInfo(Change(n))) << step;
            listed[n] = false;
            --count;
        } else if (count < kMostListed) {
            entry.AddUnFinishPatchInfo(Change(n));
            listed[n] = true;
            ++count;
        } else {
            ASSERT_FALSE(entry.RemoveUnFinishPatchInfo(Change(n))) << step;
        }
        for (int k = 0; k < kPool; ++k)
            ASSERT_EQ(entry.FindUnFinished(Change(k).virtualPath) != nullptr, listed[k]) << step << " " << k;
    }
}

TEST(HFPatchProgressInfoTest, APathListedTwiceIsRefusedAndTheListKeepsItsOrder) {
    HFPatchProgressInfo entry("1.0.1", PatchSubStep::Patch, {},
                              [](HFPatchProgressInfo::DiffList& unfinished, HFPatchProgressInfo::DiffList&) {
                                  for (int n = 0; n < 40; ++n)
                                      unfinished.push_back(Change(n));
                              });
    for (int n = 0; n < 40; n += 2)
        ASSERT_TRUE(entry.RemoveUnFinishPatchInfo(Change(n)));
    try {
        entry.AddUnFinishPatchInfo(Change(7));
        FAIL() << "a listed path was added again";
    } catch (const HotfixException& e) {
        EXPECT_EQ(e.BaseMessage(), HFPatchProgressInfo::kDuplicatePath + Change(7).virtualPath);
    }
    entry.AddUnFinishPatchInfo(Change(4));
    std::vector<std::string> expected;
    for (int n = 1; n < 40; n += 2)
        expected.push_back(Change(n).virtualPath);
    expected.push_back(Change(4).virtualPath);
    EXPECT_EQ(Paths(entry.UnFinishedPatchTaskList()), expected);

    // A record that lists a path twice is refused when read back.
    EXPECT_THROW(HFPatchProgressInfo("1.0.1", PatchSubStep::Patch, {},
                                     [](HFPatchProgressInfo::DiffList& unfinished, HFPatchProgressInfo::DiffList&) {
                                         unfinished.push_back(Change(1));
                                         unfinished.push_back(Change(2));
                                         unfinished.push_back(Change(1));
                                     }),
                 HotfixException);
    // Also when the two lie far apart in the record.
    EXPECT_THROW(HFPatchProgressInfo("1.0.1", PatchSubStep::Patch, {},
                                     [](HFPatchProgressInfo::DiffList& unfinished, HFPatchProgressInfo::DiffList&) {
                                         for (int n = 0; n < 40; ++n)
                                             unfinished.push_back(Change(n));
                                         unfinished.push_back(Change(1));
                                     }),
                 HotfixException);
}

} // namespace
