// The entry's path indexes: after any run of adds and removals every listed path is found, no removed one is, the
// list keeps its order, and a path already listed is refused with the stated text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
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
    for (const ListedChange& d : list)
        paths.emplace_back(d.VirtualPath());
    return paths;
}

// Thousands of paths fill long probe runs, so removals in a scattered order move cells back across runs and the
// wrap-around at the end of the table; a cell left behind or moved wrongly loses or invents a path.
TEST(HFPatchProgressInfoTest, IndexesStayExactThroughAddsAndRemovals) {
    constexpr int kCount = 3000;
    HFPatchProgressInfo entry("1.0.1", PatchSubStep::Patch, {},
                              [](HFPatchProgressInfo::ListFill& unfinished, HFPatchProgressInfo::ListFill&) {
                                  for (int n = 0; n < kCount; ++n)
                                      unfinished.Append(Change(n));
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
            const ListedChange* found = entry.FindUnFinished(Change(n).virtualPath);
            ASSERT_EQ(found != nullptr, in) << n;
            if (found) {
                EXPECT_EQ(found->ToDiffInfo(), Change(n));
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
                              [](HFPatchProgressInfo::ListFill&, HFPatchProgressInfo::ListFill&) {});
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
                              [](HFPatchProgressInfo::ListFill& unfinished, HFPatchProgressInfo::ListFill&) {
                                  for (int n = 0; n < 40; ++n)
                                      unfinished.Append(Change(n));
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
                                     [](HFPatchProgressInfo::ListFill& unfinished, HFPatchProgressInfo::ListFill&) {
                                         unfinished.Append(Change(1));
                                         unfinished.Append(Change(2));
                                         unfinished.Append(Change(1));
                                     }),
                 HotfixException);
    // Of several repeated paths, the first repeat in the record's order is the one named, whatever their hashes.
    for (const std::vector<int>& record : {std::vector<int>{0, 1, 2, 3, 2, 1, 0}, std::vector<int>{3, 2, 1, 0, 0, 1, 2},
                                           std::vector<int>{5, 9, 5, 9}, std::vector<int>{9, 5, 9, 5}}) {
        std::string named;
        try {
            HFPatchProgressInfo read("1.0.1", PatchSubStep::Patch, {},
                                     [&](HFPatchProgressInfo::ListFill& unfinished, HFPatchProgressInfo::ListFill&) {
                                         for (const int n : record)
                                             unfinished.Append(Change(n));
                                     });
        } catch (const HotfixException& e) {
            named = e.BaseMessage();
        }
        std::set<int> seen;
        int firstRepeat = -1;
        for (const int n : record)
            if (!seen.insert(n).second && firstRepeat < 0)
                firstRepeat = n;
        EXPECT_EQ(named, HFPatchProgressInfo::kDuplicatePath + Change(firstRepeat).virtualPath) << record[0];
    }
    // Also when the two lie far apart in the record.
    EXPECT_THROW(HFPatchProgressInfo("1.0.1", PatchSubStep::Patch, {},
                                     [](HFPatchProgressInfo::ListFill& unfinished, HFPatchProgressInfo::ListFill&) {
                                         for (int n = 0; n < 40; ++n)
                                             unfinished.Append(Change(n));
                                         unfinished.Append(Change(1));
                                     }),
                 HotfixException);
}

} // namespace

namespace {

using namespace Vorex::Framework::Hotfix;

// Every listed change, texts and all, as an owning copy in list order.
std::vector<DiffInfo> Listed(const HFPatchProgressInfo::DiffList& list) {
    std::vector<DiffInfo> copies;
    for (const ListedChange& d : list)
        copies.push_back(d.ToDiffInfo());
    return copies;
}

// A listed change's texts view the entry's store: a list filled with copies, then grown one change at a time past
// its first block, merged into, moved to the failed list and cut back, must still read every text as given. A store
// that moved or reused a block under earlier views, or laid a change's three texts out wrongly, reads another text.
TEST(HFPatchProgressInfoTest, ListedTextsStayExactWhileTheStoreGrowsAndTheListsChange) {
    const auto change = [](int n) {
        // Lengths vary (and one MD5 is empty) so that each change's three texts start at a different offset.
        return DiffInfo("Res/" + std::string(static_cast<std::size_t>(n % 13), 'p') + std::to_string(n),
                        PatchType::DIFF, n % 5 == 0 ? std::string() : "md5-" + std::to_string(n * 7), n,
                        "https://cdn/" + std::string(static_cast<std::size_t>(n % 29), 'u') + std::to_string(n));
    };
    constexpr int kRead = 50, kAdded = 3000;
    HFPatchProgressInfo entry("1.0.1", PatchSubStep::Patch, {},
                              [&](HFPatchProgressInfo::ListFill& unfinished, HFPatchProgressInfo::ListFill& failed) {
                                  for (int n = 0; n < kRead; ++n)
                                      unfinished.Append(change(n));
                                  failed.Append(change(90001));
                              });
    std::vector<DiffInfo> unfinished, failed{change(90001)};
    for (int n = 0; n < kRead; ++n)
        unfinished.push_back(change(n));
    ASSERT_EQ(Listed(entry.UnFinishedPatchTaskList()), unfinished);

    for (int n = kRead; n < kRead + kAdded; ++n) {
        entry.AddUnFinishPatchInfo(change(n));
        unfinished.push_back(change(n));
    }
    // A merge turns a recorded DIFF into NEW in place and appends a tagged change; flags and tags come back whole.
    DiffInfo tagged = change(90002);
    tagged.referenceTags = {"tagA", "tagB"};
    tagged.isInAll = true;
    DiffInfo renewed = change(3);
    renewed.patchType = PatchType::NEW;
    renewed.fileMd5 = "another md5";
    entry.AddPatchInfo({renewed, tagged});
    unfinished[3].patchType = PatchType::NEW; // the recorded MD5 stays
    unfinished.push_back(tagged);
    // Failing moves a change to the failed list; finishing takes changes out.
    for (int n = 0; n < kRead + kAdded; n += 7) {
        ASSERT_TRUE(entry.RemoveUnFinishPatchInfo(change(n)));
        if (n % 2)
            entry.AddFailedPatchInfo(change(n));
    }
    std::erase_if(unfinished, [&](const DiffInfo& d) {
        for (int n = 0; n < kRead + kAdded; n += 7)
            if (d.virtualPath == change(n).virtualPath)
                return true;
        return false;
    });
    for (int n = 0; n < kRead + kAdded; n += 7)
        if (n % 2)
            failed.push_back(change(n));
    EXPECT_EQ(Listed(entry.UnFinishedPatchTaskList()), unfinished);
    EXPECT_EQ(Listed(entry.FailedPatchTaskList()), failed);
    for (const DiffInfo& d : unfinished) {
        const ListedChange* found = entry.FindUnFinished(d.virtualPath);
        ASSERT_NE(found, nullptr) << d.virtualPath;
        EXPECT_EQ(found->FileMd5(), d.fileMd5);
        EXPECT_EQ(found->DownloadUrl(), d.downloadUrl);
    }
}

} // namespace
