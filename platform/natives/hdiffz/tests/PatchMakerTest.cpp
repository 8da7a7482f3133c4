// The build-side patch maker over two real trees: which change each file gets, where its bytes go, and the
// manifest that lists them; its diffs are applied by the patcher.
#include "tools/content-builder/PatchMaker.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/nativeload/NativeEntry.h"
#include "platform/natives/hdiffz/tests/PatchFixtures.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/Md5Hex.h"

using Vorex::Testing::RandomBytes;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ReadFileBytes;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;
using Vorex::Tools::ContentBuilder::Md5Hex;
using Vorex::Tools::ContentBuilder::PatchKind;
using Vorex::Tools::ContentBuilder::PatchMakerOptions;
using namespace Vorex::Testing::Patches;
namespace fs = std::filesystem;

TEST(PatchMakerTest, EachFileGetsTheChangeItNeedsAndTheManifestListsThem) {
    TempFolder temp;
    const fs::path dir = temp.Path();
    const Bytes base = RandomBytes(64 * 1024, 1);
    const Bytes big = RandomBytes(200 * 1024, 2);
    // A missing side is std::nullopt, so that tree has no such file at all, while Bytes{} is a
    // file that exists with no bytes. The two must stay apart: emptied.json is expected as a
    // replacement, removed.ab as a deletion.
    struct File {
        const char* path;
        std::optional<Bytes> oldBytes, newBytes;
    } files[] = {
        {"Lua/same.lua", base, base},
        {"Lua/edited.lua", base, Edited(base, 10)},
        {"Bundles/deep/inserted.ab", base, Inserted(base, 100, 50)},
        {"Bundles/added.ab", std::nullopt, base},
        {"Bundles/removed.ab", base, std::nullopt},
        {"Config/emptied.json", base, Bytes{}},
        {"Config/unrelated.bin", RandomBytes(4096, 3), RandomBytes(4096, 4)}, // a diff no smaller than the file
        {"Video/over_limit.bin", big, Edited(big, 5)},                        // old plus new above the limit
    };
    for (const auto& f : files) {
        if (f.oldBytes)
            WriteFile(dir / "old" / f.path, *f.oldBytes);
        if (f.newBytes)
            WriteFile(dir / "new" / f.path, *f.newBytes);
    }
    PatchMakerOptions options;
    // Set so that only the video pair passes it: 200 KiB old plus 200 KiB new is 400 KiB, over
    // 300, while a pair of 64 KiB files comes to about 128 and can still be diffed. Without the
    // limit's effect the video's one changed byte would make a tiny diff.
    options.wholeFileLimit = 300 * 1024;
    options.downloadUrlBase = "https://cdn.example/res/2";
    const auto records = PatchMaker::Make(dir / "old", dir / "new", dir / "out", options);

    // Records are matched to this list by index, so it is in path order, not in the order of the
    // table above. Eight files give seven records: Lua/same.lua is equal in both trees and must
    // get none.
    const std::vector<std::pair<std::string, PatchKind>> expected = {
        {"Bundles/added.ab", PatchKind::New},         {"Bundles/deep/inserted.ab", PatchKind::Diff},
        {"Bundles/removed.ab", PatchKind::Delete},    {"Config/emptied.json", PatchKind::Replace},
        {"Config/unrelated.bin", PatchKind::Replace}, {"Lua/edited.lua", PatchKind::Diff},
        {"Video/over_limit.bin", PatchKind::Replace},
    };
    // Fatal on a mismatch, because the loop below indexes `expected` by the position in `records`.
    ASSERT_EQ(records.size(), expected.size());
    auto library = Platform::NativeLibrary::Load("hdiffz");
    auto byName = VOREX_NATIVE_ENTRY(*library, patch_entry_with_name);
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        SCOPED_TRACE(r.virtualPath);
        EXPECT_EQ(r.virtualPath, expected[i].first);
        EXPECT_EQ(r.patchType, expected[i].second);
        const fs::path newPath = dir / "new" / r.virtualPath;
        switch (r.patchType) {
        case PatchKind::Delete:
            EXPECT_EQ(r.fileMd5, "");
            EXPECT_EQ(r.fileSize, 0);
            EXPECT_EQ(r.downloadUrl, "");
            EXPECT_FALSE(fs::exists(dir / "out" / r.virtualPath));
            // Skips the checks after the switch, which read the file from the new tree; a deleted
            // one has none there.
            continue;
        case PatchKind::Diff: {
            const fs::path out = dir / "applied";
            // Each diff is applied to the same output path, so a failed apply has to end the test
            // here: the comparison below could otherwise read what an earlier record left.
            ASSERT_EQ(byName((dir / "old" / r.virtualPath).c_str(), (dir / "out" / (r.virtualPath + ".patch")).c_str(),
                             out.c_str()),
                      HDIFFZ_OK);
            EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(newPath));
            // A diff goes out under the name with .patch added, and the whole file must not be
            // written beside it.
            EXPECT_FALSE(fs::exists(dir / "out" / r.virtualPath));
            break;
        }
        // New and replaced files are both written whole under their own path.
        default:
            EXPECT_EQ(ReadFileBytes(dir / "out" / r.virtualPath), ReadFileBytes(newPath));
        }
        // For a diff too, the digest, size and address are those of the finished new file: the
        // address carries no .patch ending, and the size is not that of the patch.
        EXPECT_EQ(r.fileMd5, Md5Hex(ReadFileBytes(newPath)));
        EXPECT_EQ(r.fileSize, static_cast<int64_t>(fs::file_size(newPath)));
        EXPECT_EQ(r.downloadUrl, "https://cdn.example/res/2/" + r.virtualPath);
    }

    // The manifest is the JSON the update reads by member name.
    const auto manifest = nlohmann::json::parse(ReadFile(dir / "out" / "diffManifest.json"));
    ASSERT_EQ(manifest.at("diffInfos").size(), records.size());
    // The manifest keeps the order of the returned records, and the kind of change is stored as
    // the enum's number.
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& m = manifest["diffInfos"][i];
        EXPECT_EQ(m.at("virtualPath"), records[i].virtualPath);
        EXPECT_EQ(m.at("fileMd5"), records[i].fileMd5);
        EXPECT_EQ(m.at("patchType"), static_cast<int>(records[i].patchType));
        EXPECT_EQ(m.at("fileSize"), records[i].fileSize);
        EXPECT_EQ(m.at("downloadUrl"), records[i].downloadUrl);
        EXPECT_EQ(m.at("isInFirst"), false);
        EXPECT_EQ(m.at("isInAll"), false);
    }
}

// The link points at a file outside both trees, so following it would carry that file's content
// into the output. a.txt differs between the trees, which gives the maker something to write; the
// output folder's absence after the throw shows that the refusal came first.
TEST(PatchMakerTest, ALinkInATreeIsRefusedBeforeAnythingIsWritten) {
    TempFolder temp;
    const fs::path dir = temp.Path();
    WriteFile(dir / "old/a.txt", "a");
    WriteFile(dir / "new/a.txt", "b");
    WriteFile(dir / "secret.txt", "outside the tree");
    fs::create_symlink(dir / "secret.txt", dir / "new/link.txt");
    EXPECT_THROW(PatchMaker::Make(dir / "old", dir / "new", dir / "out"), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "out"));
}
