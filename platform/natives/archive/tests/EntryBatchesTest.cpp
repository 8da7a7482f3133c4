// Which of a zip's planned entries may be extracted together in any order: names that cannot reach one
// another share a batch; a repeated name, a name inside an earlier file or a file at an earlier folder starts
// the next; a link, an entry outside the output folder and a path through a link on disk stand alone.
#include "platform/natives/archive/EntryBatches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"

using namespace Platform::Natives::Archive;
using Kind = Planned::Kind;

namespace {

struct Entry {
    Kind kind;
    const char* key; // "" for an entry that goes outside the output folder
};

struct BatchCase : Vorex::Testing::NamedCase {
    std::vector<Entry> entries;
    std::vector<std::pair<std::size_t, bool>> batches; // Form's answers from 0 on, each from the last end
};

const BatchCase kBatchCases[] = {
    {{"DistinctNamesShareOneBatch"}, {{Kind::File, "a"}, {Kind::Folder, "d"}, {Kind::File, "d/x"}}, {{3, false}}},
    {{"RepeatedNameStartsTheNext"},
     {{Kind::File, "a"}, {Kind::File, "b"}, {Kind::File, "a"}},
     {{2, false}, {3, false}}},
    {{"NameInsideAnEarlierFileStartsTheNext"}, {{Kind::File, "a"}, {Kind::File, "a/b"}}, {{1, false}, {2, false}}},
    {{"FileAtAnEarlierFolderStartsTheNext"}, {{Kind::File, "d/x"}, {Kind::File, "d"}}, {{1, false}, {2, false}}},
    {{"FolderAroundEarlierFilesJoins"}, {{Kind::File, "d/x"}, {Kind::Folder, "d"}}, {{2, false}}},
    {{"SkippedEntriesJoinAnyBatch"}, {{Kind::File, "a"}, {Kind::None, "a"}, {Kind::File, "b"}}, {{3, false}}},
    {{"LinksStandAlone"},
     {{Kind::File, "a"}, {Kind::Symlink, "l"}, {Kind::Hardlink, "h"}, {Kind::File, "b"}},
     {{1, false}, {2, true}, {3, true}, {4, false}}},
    {{"EntryOutsideTheOutputStandsAlone"},
     {{Kind::File, "a"}, {Kind::File, ""}, {Kind::File, "b"}},
     {{1, false}, {2, false}, {3, false}}},
    // "ln" is a link in the output folder (made by the test).
    {{"PathThroughALinkOnDiskStandsAlone"},
     {{Kind::File, "a"}, {Kind::File, "ln/f"}, {Kind::File, "b"}},
     {{1, false}, {2, false}, {3, false}}},
};

class ExtractBatches : public ::testing::TestWithParam<BatchCase> {};

TEST_P(ExtractBatches, EndWhereAnEntryCouldReachAnEarlierOne) {
    Vorex::Testing::TempFolder output;
    std::filesystem::create_directory(output / "real");
    std::filesystem::create_directory_symlink("real", output / "ln");
    std::vector<Planned> plan;
    for (const auto& e : GetParam().entries) {
        Planned p;
        p.index = static_cast<std::int64_t>(plan.size());
        p.name = e.key;
        p.kind = e.kind;
        p.key = e.key;
        p.path = output / e.key;
        plan.push_back(p);
    }
    EntryBatches batches(plan, output.Path());
    std::vector<std::pair<std::size_t, bool>> formed;
    for (std::size_t begin = 0; begin < plan.size() && formed.size() <= plan.size();) {
        formed.push_back(batches.Form(begin));
        begin = formed.back().first;
    }
    EXPECT_EQ(formed, GetParam().batches);
}

INSTANTIATE_TEST_SUITE_P(Plans, ExtractBatches, ::testing::ValuesIn(kBatchCases), Vorex::Testing::CaseName{});

} // namespace
