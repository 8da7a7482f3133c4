// The debug core over real id and favourites files under a temporary data folder: line parsing, the duplicate id,
// lookups by path and name, the card labels, the menu tree and visible rows, and the favourites file kept in step.
#include "artcode-debug/shader-debug/ShaderDebug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <regex>

#include "artcode-debug/shader-debug/DebugIdMenu.h"
#include "artcode-debug/shader-debug/ShaderDebugData.h"
#include "artcode-debug/tests/EngineFixture.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/PrivateMount.h"

namespace ArtCode::TATools {
namespace {

namespace fs = std::filesystem;
using Platform::LogLevel;

// Each test supplies its own ids, by writing IdFile or setting autoGenAsset, before it loads them
// through LoadIdFile or InitIfNeed.
class ShaderDebugTest : public Testing::EngineFixture {
protected:
    // The text goes over byte for byte, so carriage returns and line feeds reach the parser as
    // written.
    static std::shared_ptr<Platform::TextAsset> Asset(const std::string& text) {
        return std::make_shared<Platform::TextAsset>("ids", std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(ShaderDebugTest, IdLinesFollowThePattern) {
    const struct {
        const char* line;
        bool matches;
        std::int32_t id;
        const char* path;
    } rows[] = {
        {"  12   Lighting/GI/Diffuse", true, 12, "Lighting/GI/Diffuse"},
        {"7 Surface/Albedo  ", true, 7, "Surface/Albedo  "},  // trailing blanks kept
        {"8\tSurface/Normal\r", true, 8, "Surface/Normal\r"}, // and a trailing carriage return
        {"9 a b", true, 9, "a b"},
        {"2147483647 Max", true, 2147483647, "Max"},
        {"2147483648 TooBig", false, 0, ""},
        {"12Lighting", false, 0, ""},
        {"Lighting 12", false, 0, ""},
        {"-3 Negative", false, 0, ""},
        {"", false, 0, ""},
        {"5 ", false, 0, ""},
        {"5  ", true, 5, " "}, // the greedy blanks give their last one back to the path
    };
    // Id and path are compared only when a line was both expected to parse and did, so a wrong
    // verdict is reported once and the loop goes on to the next row.
    for (const auto& r : rows) {
        const auto parsed = ShaderDebug::ParseIdLine(r.line);
        EXPECT_EQ(parsed.has_value(), r.matches) << '"' << r.line << '"';
        if (parsed && r.matches) {
            EXPECT_EQ(parsed->first, r.id) << r.line;
            EXPECT_EQ(parsed->second, r.path) << r.line;
        }
    }
}

// The hand-written matcher against the pattern itself, on well-formed and malformed lines: it must take exactly the
// lines the pattern takes (an id that does not fit 32 bits aside) with the same id and path. The pattern's "." is
// written as [^\n], as the file's pattern means it (a carriage return matches it).
TEST_F(ShaderDebugTest, MatcherTakesTheLinesThePatternTakes) {
    // The path group is greedy and takes trailing blanks itself, leaving nothing for the last \s*,
    // which is why the blanks belong to the path. For "5   " the \s+ first takes all three blanks,
    // then gives one back, so the path is a single blank; "5 " has none to give and fails.
    const std::regex pattern(R"(^\s*(\d+)\s+([^\n]+)\s*$)");
    // Two of the strings are written in two pieces because the letter after the hex escape, A or
    // B, would be read as another hex digit. The last one states its length of 5, since a plain
    // literal would end at the zero byte.
    const std::string lines[] = {"  12   Lighting/GI/Diffuse",
                                 "7 Surface/Albedo  ",
                                 "8\tSurface/Normal\r",
                                 "9 a b",
                                 "\t\t42\t\tA\tB\t",
                                 " 1 \r",
                                 "1\r\r",
                                 "1 \r",
                                 "\v3\fX",
                                 "3",
                                 " 3",
                                 "03 Lead",
                                 "0 Zero",
                                 "2147483647 Max",
                                 "2147483648 TooBig",
                                 "4294967296 Wrap",
                                 "99999999999999999999 Long",
                                 "12 /",
                                 "12 \\",
                                 "x1 A",
                                 "1x A",
                                 "-3 Negative",
                                 "+3 Plus",
                                 " ",
                                 "\r",
                                 "",
                                 "5 ",
                                 "5  ",
                                 "5   ",
                                 "5 \t",
                                 "１ Wide",
                                 "1 中文/路径",
                                 "1\xC2\xA0"
                                 "A",
                                 "# generated",
                                 "12Lighting",
                                 "Lighting 12",
                                 "1 A\x01"
                                 "B",
                                 std::string("1 A\0B", 5)};
    for (const auto& line : lines) {
        std::smatch match;
        std::optional<std::pair<std::int32_t, std::string>> expected;
        if (std::regex_search(line, match, pattern)) {
            const long long id = std::strtoll(match[1].str().c_str(), nullptr, 10);
            // Up to ten digits fit a long long, so the comparison with 2147483647 is exact.
            // "4294967296" has ten digits and fails it, though cut to 32 bits it would pass as id
            // 0; the twenty-digit id is already stopped by its length.
            if (match[1].length() <= 10 && id <= std::numeric_limits<std::int32_t>::max())
                expected = std::make_pair(static_cast<std::int32_t>(id), match[2].str());
        }
        const auto parsed = ShaderDebug::ParseIdLine(line);
        // This has to be an ASSERT: the lines below read `expected`, which holds nothing when only
        // the parser accepted the line.
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << '"' << line << '"';
        if (parsed) {
            EXPECT_EQ(parsed->first, expected->first) << line;
            EXPECT_EQ(parsed->second, expected->second) << line;
        }
    }
}

TEST_F(ShaderDebugTest, FileLoadsWithBackslashesSkippedLinesAndNames) {
    // Mixes both line ends, backslashes, an unreadable line and trailing blanks. Six lines with
    // one skipped give the five entries checked below. "X" ends two paths and so is a shared name,
    // while "Diffuse" is unique.
    Write(IdFile(), "  12   Lighting\\GI\\Diffuse\r\nnot an id line\n5 A/X\r\n6 B/X\n0 Zero/Output\n3 Tail/Name  \n");
    ShaderDebug::LoadIdFile();
    const auto* ids = ShaderDebug::GetIdToPath();
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->entries.size(), 5u);
    EXPECT_EQ(*ids->PathOf(12), "Lighting/GI/Diffuse");
    EXPECT_EQ(*ids->PathOf(5), "A/X"); // the file's line ends are not part of the path
    EXPECT_EQ(ShaderDebug::GetMenuName(*ids->PathOf(3)), "Name  ");

    ShaderDebug::ShowId("A/X");
    EXPECT_EQ(ShaderDebug::GetId(), 5);
    // No path reads "Diffuse", so this one is found by its output name.
    ShaderDebug::ShowId("Diffuse");
    EXPECT_EQ(ShaderDebug::GetId(), 12);
    // As a full path, id 0 is found like the others. The id shown before was 12, so reading 0
    // proves that the call took effect.
    ShaderDebug::ShowId("Zero/Output");
    EXPECT_EQ(ShaderDebug::GetId(), 0);
    const struct {
        const char* text;
        std::string error;
    } failures[] = {{"X", ShaderDebug::Ambiguous("X")},
                    {"Output", ShaderDebug::Ambiguous("Output")}, // id 0 reads as ambiguous
                    {"Nope", ShaderDebug::NotFound("Nope")}};
    // A call that returns normally must fail the test too, hence the ADD_FAILURE after it.
    for (const auto& f : failures) {
        try {
            ShaderDebug::ShowId(f.text);
            ADD_FAILURE() << f.text;
        } catch (const ShaderDebugError& e) {
            EXPECT_EQ(e.what(), f.error);
        }
    }
    // Spells the message out in full: the loop above takes its expected text from Ambiguous itself
    // and would not notice a change of wording.
    EXPECT_EQ(ShaderDebug::Ambiguous("X"),
              "配置文件 Packages/com.vexa.elvora-framework.renderer/Tools/AutoGen/AutoGen.info 中存在多个名字为 X "
              "的路径，请改用完整路径");
    ShaderDebug::UnloadIdFile();
    // The same path was found before the unload, so the error comes from the missing ids and not
    // from the path.
    EXPECT_THROW(ShaderDebug::ShowId("A/X"), ShaderDebugError);
}

TEST_F(ShaderDebugTest, AssetTextSplitsAtLineFeedsAndKeepsCarriageReturns) {
    // The "\r" before the line feed becomes part of the first path, unlike in a file, where it
    // belongs to the line end. The last line has no line feed and still counts.
    ShaderDebug::autoGenAsset = Asset("1 Group/One\r\n2 Group/Two");
    ShaderDebug::LoadIdFile(); // the asset, not the (missing) file
    EXPECT_EQ(*ShaderDebug::GetIdToPath()->PathOf(1), "Group/One\r");
    EXPECT_EQ(*ShaderDebug::GetIdToPath()->PathOf(2), "Group/Two");
}

TEST_F(ShaderDebugTest, MissingFileAndRepeatedIdFailTheLoad) {
    try {
        ShaderDebug::LoadIdFile();
        ADD_FAILURE();
    } catch (const ShaderDebugError& e) {
        // The message carries the full location under the data folder, so this also checks how the
        // relative path is joined to it.
        EXPECT_EQ(e.what(), "文件'" + IdFile().string() + "'不存在");
    }
    Write(IdFile(), "4 A/B\n4 C/D\n");
    try {
        ShaderDebug::LoadIdFile();
        ADD_FAILURE();
    } catch (const ShaderDebugError& e) {
        // The std::string matters: with two plain character pointers EXPECT_EQ would compare
        // addresses instead of text.
        EXPECT_EQ(e.what(), std::string("An item with the same key has already been added. Key: 4"));
    }
    // Neither load succeeded, so not even "4 A/B", read before the repeat, is available.
    EXPECT_EQ(ShaderDebug::GetIdToPath(), nullptr);
}

// Ids that fill their range and ids spread over it are indexed in different ways; both find the same entries, miss
// the ids around them and refuse a repeated id.
TEST_F(ShaderDebugTest, DenseAndSpreadIdsFindTheSameEntries) {
    // With 11 the four ids lie between 0 and 13; with 2000000000 the same number of ids spans two
    // billion values.
    for (const std::int32_t far : {11, 2000000000}) {
        const std::string text = "10 A/P\n" + std::to_string(far) + " A/Q\n13 B/P\n0 Zero\n";
        const auto ids = ShaderDebug::ParseIds(text, true);
        ASSERT_EQ(ids->entries.size(), 4u) << far;
        EXPECT_EQ(*ids->PathOf(10), "A/P") << far;
        EXPECT_EQ(*ids->PathOf(far), "A/Q") << far;
        EXPECT_EQ(*ids->PathOf(13), "B/P") << far;
        EXPECT_EQ(*ids->PathOf(0), "Zero") << far;
        // For the near set, -1 and 14 lie just outside the range and 1 and 12 are gaps in it;
        // 2147483647 is the largest id a line can hold.
        for (const std::int32_t missing : {-1, 1, 12, 14, 2147483647})
            EXPECT_EQ(ids->PathOf(missing), nullptr) << far << " " << missing;
        try {
            // Id 7 is new and 13 repeats the third line, so the message must name 13, not merely
            // the first id added here.
            ShaderDebug::ParseIds(text + "7 C/R\n13 C/S\n", true);
            ADD_FAILURE() << far;
        } catch (const ShaderDebugError& e) {
            EXPECT_EQ(e.what(), ShaderDebug::DuplicateKey(13)) << far;
        }
    }
}

TEST_F(ShaderDebugTest, GlobalsFollowInitEnableAndTheRange) {
    Write(IdFile(), "1 A\n");
    int changed = 0;
    // The callback captures the local counter by reference, so it must not be called after this
    // test has ended.
    ShaderDebug::onShaderDebugEnabledChanged = [&] { ++changed; };
    // Switching on sets the keyword and calls the callback once, yet it neither loads ids nor
    // counts as initialising; InitIfNeed must still do its full work afterwards.
    ShaderDebug::Enable(true); // not initialised yet: the parameters first, no ids
    EXPECT_TRUE(ShaderDebug::IsEnabled());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(ShaderDebug::GetIdToPath(), nullptr);
    EXPECT_FALSE(ShaderDebug::IsInited());
    ShaderDebug::InitIfNeed();
    EXPECT_TRUE(ShaderDebug::IsInited());
    EXPECT_NE(ShaderDebug::GetIdToPath(), nullptr);
    const auto table = Platform::ShaderGlobals::GetVectorArray(Platform::Shader::PropertyToID("_PseudoColorTable"));
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 13u);
    // Each hex digit is divided by 15 and alpha is 1: 2, 2, 7 become about 0.133, 0.133 and 0.467.
    EXPECT_EQ((*table)[2], (Platform::Vector4{2 / 15.0f, 2 / 15.0f, 7 / 15.0f, 1})); // "227"
    ShaderDebug::Enable(false);
    EXPECT_FALSE(ShaderDebug::IsEnabled());

    ShaderDebug::ShowId(7);
    EXPECT_EQ(ShaderDebug::GetId(), 7);
    // Writes the global directly, past ShowId, so the next line shows that GetId reads the shader
    // state and not a stored copy. Rounding halves away from zero would give 3 here.
    Platform::ShaderGlobals::SetFloat(Platform::Shader::PropertyToID("_DebugId"), 2.5f);
    EXPECT_EQ(ShaderDebug::GetId(), 2); // ties to even
    ShaderDebug::SetViewMode(ShaderDebug::ViewMode::PseudoColor);
    EXPECT_EQ(ShaderDebug::GetViewMode(), ShaderDebug::ViewMode::PseudoColor);
    ShaderDebug::SetRGBAMask(ShaderDebug::R | ShaderDebug::A);
    // R is 1 and A is 8, which together make 9.
    EXPECT_EQ(ShaderDebug::GetRGBAMask(), 9);
    EXPECT_THROW(RenderUtils::Hex2Color("ffff"), std::invalid_argument);
}

TEST_F(ShaderDebugTest, CardLabelsSpanTheRangeAndFollowItsChanges) {
    // The first and last of the 13 labels stand for values outside the range. The 11 between them
    // run from minimum to maximum in ten equal steps, here of 0.1.
    ShaderDebug::SetViewRange(0, 1);
    EXPECT_EQ(ShaderDebug::GetPseudoColorLabels(),
              (std::vector<std::string>{"<0", "=0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1",
                                        ">1"}));
    // The step is now 40 / 10 = 4, so the label after "=-20" is -20 + 4 = -16. The labels were
    // already built for 0 to 1, so this also shows that a new range replaces them.
    ShaderDebug::SetViewRange(-20, 20);
    const auto& labels = ShaderDebug::GetPseudoColorLabels();
    EXPECT_EQ(labels.front(), "<-20");
    EXPECT_EQ(labels[2], "-16");
    EXPECT_EQ(labels.back(), ">20");
}

TEST_F(ShaderDebugTest, MenuTreeHasFoldersFirstAndRowsNumberOnlyWhatIsExpanded) {
    // Id 15 gives an output the same path as the folder that ids 12, 13 and 14 need, so both must
    // exist side by side.
    Write(IdFile(), "1 Top\n12 Lighting/GI/Diffuse\n13 Lighting/Ambient\n14 Lighting/GI/Specular\n15 Lighting\n");
    ShaderDebug::InitIfNeed();
    ShaderDebugData data;
    data.BuildTree();
    const auto& root = *data.debugIdMenu.tree;
    EXPECT_EQ(root.name, "调试输出");
    ASSERT_EQ(root.folders.size(), 1u);
    const auto& lighting = *root.folders[0];
    EXPECT_EQ(lighting.path, "Lighting");
    // Ids 12 and 14 share Lighting/GI, which must become one folder and not two.
    ASSERT_EQ(lighting.folders.size(), 1u);
    EXPECT_EQ(lighting.folders[0]->path, "Lighting/GI");
    ASSERT_EQ(root.items.size(), 2u); // "Top" and the output named like the folder
    EXPECT_EQ(root.items[1]->path, "Lighting");

    // Rows: root expanded, everything else collapsed.
    ASSERT_NE(data.tree, nullptr);
    EXPECT_EQ(data.tree->Height, 4); // root, folder Lighting, Top, output Lighting
    EXPECT_EQ(data.GetDataAtIndex(1)->Path(), "Lighting");
    // Two rows have the path "Lighting"; only hasId tells the folder from the output.
    EXPECT_FALSE(data.GetDataAtIndex(1)->node->hasId);
    EXPECT_EQ(data.GetDataAtIndex(2)->Name(), "Top");
    // A number past the last row gives the root, not null.
    EXPECT_EQ(data.GetDataAtIndex(99), data.tree);

    FieldData* folder = data.GetDataAtIndex(1);
    folder->IsExpanded = true;
    // Setting IsExpanded alone changes neither heights nor numbers; they follow only with this
    // call.
    data.UpdateTree();
    EXPECT_EQ(data.tree->Height, 6); // + GI, Ambient
    EXPECT_EQ(data.GetDataAtIndex(2)->Path(), "Lighting/GI");
    EXPECT_EQ(data.GetDataAtIndex(3)->Path(), "Lighting/Ambient");
    // GI is child 0 although Ambient has a lower id than Specular, because subfolders are placed
    // before outputs.
    folder->childern[0]->IsExpanded = true;
    data.UpdateTree();
    // Diffuse and Specular add two rows to the six, and they push Ambient from row 3 down to row
    // 5.
    EXPECT_EQ(data.tree->Height, 8);
    EXPECT_EQ(data.GetDataAtIndex(3)->Name(), "Diffuse");
    EXPECT_EQ(data.GetDataAtIndex(4)->Name(), "Specular");
    EXPECT_EQ(data.GetDataAtIndex(5)->Name(), "Ambient");
    // Collapsing the folder hides its whole subtree; expanding again restores the child's own state.
    folder->IsExpanded = false;
    data.UpdateTree();
    EXPECT_EQ(data.tree->Height, 4);
    folder->IsExpanded = true;
    data.UpdateTree();
    EXPECT_EQ(data.tree->Height, 8);

    data.SetSelectedData(data.GetDataFromID(14));
    EXPECT_EQ(ShaderDebug::GetId(), 14);
    EXPECT_EQ(data.GetDataFromID(99), nullptr);
    data.debugIdMenu.MarkCurretSelect(14);
    // The four are the output Specular, its folders GI and Lighting, and the root.
    EXPECT_EQ(data.debugIdMenu.isSelectedOrAncestors.size(), 4u);
    // An id without an output clears the earlier marks instead of leaving them in place.
    data.debugIdMenu.MarkCurretSelect(99);
    EXPECT_TRUE(data.debugIdMenu.isSelectedOrAncestors.empty());
}

TEST_F(ShaderDebugTest, AMenuThatCannotBeBuiltLeavesNoRows) {
    ShaderDebugData data;
    // The capture has to exist before BuildTree runs, since the error is logged inside that call.
    Platform::LogCapture log;
    data.BuildTree(); // nothing loaded
    EXPECT_TRUE(log.Has(LogLevel::Error, "错误"));
    EXPECT_EQ(data.debugIdMenu.error, ShaderDebug::NotLoaded());
    EXPECT_EQ(data.tree, nullptr);
    // The fallback to the root gives null here, so callers must check the result even for row 0.
    EXPECT_EQ(data.GetDataAtIndex(0), nullptr);
}

TEST_F(ShaderDebugTest, FavouritesFileIsRewrittenOnLoadAndOnEveryChange) {
    Write(IdFile(), "1 A/One\n2 A/Two\n3 B/Three\n");
    // Of the five lines, "Gone/Path" has no id and "A" is only a folder, so three remain. The
    // "\r\n" counts as a line end, which lets the second "A/Two" match.
    Write(FavoriteFile(), "A/Two\nGone/Path\nA\nA/Two\r\nB/Three\n");
    ShaderDebug::InitIfNeed();
    ShaderDebugData data;
    data.BuildTree();
    ASSERT_EQ(data.Favorites.size(), 3u); // the repeat twice, the stale and folder paths dropped
    EXPECT_EQ(data.Favorites[0]->Path(), "A/Two");
    EXPECT_EQ(data.Favorites[1]->Path(), "A/Two");
    EXPECT_TRUE(data.Favorites[0]->IsFavorited);
    // The rewrite uses a bare line feed throughout, so the carriage return is gone as well.
    EXPECT_EQ(Read(FavoriteFile()), "A/Two\nA/Two\nB/Three\n");

    data.SetFavorite(*data.GetDataFromID(1), true);
    // The new favourite goes to the end, in order of choice and not of id.
    EXPECT_EQ(Read(FavoriteFile()), "A/Two\nA/Two\nB/Three\nA/One\n");
    data.SetFavorite(*data.GetDataFromID(2), false); // the first occurrence only
    EXPECT_EQ(Read(FavoriteFile()), "A/Two\nB/Three\nA/One\n");
}

TEST_F(ShaderDebugTest, NoFavouritesFileMeansNoneAndAnAssetIsReadWithoutWriting) {
    Write(IdFile(), "1 A/One\n2 A/Two\n");
    ShaderDebug::InitIfNeed();
    ShaderDebugData data;
    data.BuildTree();
    EXPECT_TRUE(data.Favorites.empty());
    // Loading stops before the save when there is no file, so it does not create an empty one.
    EXPECT_FALSE(fs::exists(FavoriteFile()));
    ShaderDebug::debugFavoriteAsset = Asset("A/One\nA/Nope\n");
    // Building again on the same object replaces the rows, so pointers taken from the first build
    // must not be used after this.
    data.BuildTree();
    ASSERT_EQ(data.Favorites.size(), 1u);
    EXPECT_FALSE(fs::exists(FavoriteFile()));
}

TEST_F(ShaderDebugTest, AnUnwritableFavouritesFileKeepsTheListInMemory) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // Writing the id file also creates the folder that it shares with the favourites file and that
    // the mount below needs.
    Write(IdFile(), "1 A/One\n2 A/Two\n");
    const auto folder = FavoriteFile().parent_path();
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(folder.string(), "size=1m", false);
    // Where the mount cannot be made, the test is skipped and not failed.
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // The file must be written between mounting and the switch to read-only; earlier it would be
    // hidden by the mount, later it could not be written.
    Write(FavoriteFile(), "A/One\n");
    ASSERT_TRUE(mount.RemountReadOnly()) << mount.Error();
    ShaderDebug::autoGenAsset = Asset("1 A/One\n2 A/Two\n"); // the id file sits under the read-only mount too
    ShaderDebug::InitIfNeed();
    ShaderDebugData data;
    Platform::LogCapture log;
    data.BuildTree(); // the rewrite on load fails
    // The favourites are filled before the save is tried, so its failure costs nothing in memory.
    ASSERT_EQ(data.Favorites.size(), 1u);
    data.SetFavorite(*data.GetDataFromID(2), true);
    EXPECT_EQ(data.Favorites.size(), 2u);
    EXPECT_TRUE(data.GetDataFromID(2)->IsFavorited);
    // One error comes from the rewrite on load and one from SetFavorite.
    EXPECT_GE(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, ShaderDebugData::kSaveFailed));
    // The old content is still whole: a failed save leaves the file as it was.
    EXPECT_EQ(Read(FavoriteFile()), "A/One\n");
}

} // namespace
} // namespace ArtCode::TATools
