// The resource record: its 32-bit range arithmetic, the download-parameter view, save paths by kind, tags.
#include <gtest/gtest.h>

#include <memory>

#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

namespace {

using namespace Vorex::Framework::Asset::Subpackage;
using Bridge::AssetsBridge;
using Bridge::CoreBridge;
using Strings = std::vector<std::string>;

// Tests the record without a real package: the path bridges are replaced by functions that return
// fixed texts, so each expected path shows which bridge was asked. The bridges are shared by the
// whole process, hence the reset on both sides of each test.
class SubPackageResFileInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the bridges are set, so that the reset cannot undo them.
        Vorex::Testing::FreshProcess();
        CoreBridge::OuterPackage::InitGetRootPath([] { return std::string("/root/OuterPackage/"); });
        CoreBridge::OuterPackage::InitGetRealPath([](const std::string& p) { return "/root/OuterPackage/" + p; });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePathParts([](const std::string& ab) {
            return Strings{"Bundles/Android/", ab};
        });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundlePathParts([](const std::string& ab) {
            return Strings{"/root/OuterPackage/", "Bundles/Android/", ab};
        });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundleOuterPackagePath(
            [](const std::string& ab) { return "/root/OuterPackage/Bundles/Android/" + ab; });
        // Returns "ref" instead of a real folder, so that the overload filling a caller's list can
        // be told apart from the one returning a new list.
        AssetsBridge::AssetBundleUtils::InitGetAssetBundlePathPartsRef([](const std::string& ab, Strings& parts) {
            parts = {"ref", ab};
        });
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(SubPackageResFileInfoTest, RangeArithmeticIsUnsigned32Bit) {
    SubPackageOtherInfo record("a.txt", -5, 50, "chunk_0", 100);
    // The end is inclusive: 100 + 50 - 1 = 149, and the size is worked back as 149 - 100 + 1 = 50.
    EXPECT_EQ(record.ChunkTo, 149u);
    EXPECT_EQ(record.FileSize(), 50u);
    EXPECT_EQ(record.GetFrom(), 100);
    EXPECT_EQ(record.GetTo(), 149);
    EXPECT_EQ(record.GetCRC32(), -5);
    EXPECT_EQ(record.GetRelativeUrlPath(), "chunk_0") << "the chunk file is fetched, not the resource's name";
    EXPECT_TRUE(record.GetMD5().empty());

    // An empty resource ends one before it starts, at 99, which gives the size 99 - 100 + 1 = 0.
    SubPackageBundleInfo empty("b", 0, 0, "chunk_0", 100);
    EXPECT_EQ(empty.ChunkTo, 99u);
    EXPECT_EQ(empty.FileSize(), 0u);
    SubPackageBundleInfo atZero("c", 0, 0, "chunk_0", 0);
    // At offset 0 the end wraps below zero to 4294967295, and adding one wraps the size back to 0.
    // This holds only while the sums stay unsigned and 32 bits wide. ChunkTo alone therefore
    // cannot tell an empty record from one whose last byte is at 4294967295.
    EXPECT_EQ(atZero.ChunkTo, 4294967295u);
    EXPECT_EQ(atZero.FileSize(), 0u);
}

TEST_F(SubPackageResFileInfoTest, SavePathsByKind) {
    SubPackageBundleInfo bundle("ui", 1, 10, "chunk_0", 0);
    SubPackageOtherInfo other("Lua/main.lua", 1, 10, "chunk_0", 0);
    SubPackageResFileInfo base("x", 1, 10, "chunk_0", 0);

    EXPECT_TRUE(bundle.IsBundle());
    EXPECT_FALSE(other.IsBundle());
    EXPECT_FALSE(base.IsBundle());
    EXPECT_EQ(bundle.GetSavePath(), (Strings{"Bundles/Android/", "ui"})) << "relative parts, not the absolute path";
    EXPECT_EQ(other.GetSavePath(), (Strings{"Lua/main.lua"}));
    // The base kind has nowhere to be saved: it gives an empty list, an empty path and no parts,
    // where the two derived kinds give real ones.
    EXPECT_TRUE(base.GetSavePath().empty());
    EXPECT_EQ(bundle.SavePath(), "/root/OuterPackage/Bundles/Android/ui");
    EXPECT_EQ(other.SavePath(), "/root/OuterPackage/Lua/main.lua");
    EXPECT_EQ(base.SavePath(), "");
    EXPECT_EQ(other.SavePathParts(), (Strings{"/root/OuterPackage/", "Lua/main.lua"}));
    EXPECT_FALSE(base.SavePathParts().has_value());

    Strings parts;
    // The overload that fills a list asks the bridge made for it, so the old content of the list
    // does not matter.
    bundle.SavePathParts(parts);
    EXPECT_EQ(parts, (Strings{"ref", "ui"}));
}

TEST_F(SubPackageResFileInfoTest, SavePathPartsReusesOnlyATwoElementArray) {
    SubPackageOtherInfo other("a/b.txt", 1, 10, "chunk_0", 0);
    Strings two{"x", "y"};
    // Remembers where the elements lie, to show that the call writes into the same storage.
    const auto* storage = two.data();
    other.SavePathParts(two);
    EXPECT_EQ(two.data(), storage) << "a two-element array is reused";
    EXPECT_EQ(two, (Strings{"/root/OuterPackage/", "a/b.txt"}));

    // A list that is too short or too long must end up with exactly two parts, with nothing left
    // over from before.
    for (Strings parts : {Strings{}, Strings{"1", "2", "3"}}) {
        other.SavePathParts(parts);
        EXPECT_EQ(parts, (Strings{"/root/OuterPackage/", "a/b.txt"}));
    }
}

TEST_F(SubPackageResFileInfoTest, TagsAndTexts) {
    Platform::LogCapture log;
    SubPackageBundleInfo bundle("ui", -1, 16, "chunk_1", 32);
    // Without tags the list is absent, and its text is a fixed placeholder with an error logged on
    // every call, not just the first.
    EXPECT_FALSE(bundle.Tags.has_value());
    EXPECT_EQ(bundle.TagToString(), SubPackageResFileInfo::kUnknownTag);
    EXPECT_EQ(bundle.TagToString(), SubPackageResFileInfo::kUnknownTag);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 2u) << "one error line per call";
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, SubPackageResFileInfo::kUnknownTagError));

    bundle.AddTag("a");
    bundle.AddTag("b");
    EXPECT_EQ(bundle.TagToString(), "a,b");
    bundle.AddTag("a");
    // Tags are not checked for repeats when added, so a caller that needs each tag once must see
    // to that itself.
    EXPECT_EQ(bundle.Tags->size(), 3u) << "a tag may stand twice";
    EXPECT_EQ(bundle.ToString(),
              "BundleName: ui BundleCrc32: -1 BundleSize: 16 Tag:a,b,a ChunkFile: chunk_1 ChunkFrom: 32");
}

// The tag list reads as the optional list it stands for, in the order added; lists that share a tag's text (and
// so its one-tag list) stay apart when one of them grows.
TEST(TagListTest, ReadsAsAnOptionalListInTheOrderAdded) {
    TagList tags;
    EXPECT_FALSE(tags);
    EXPECT_TRUE(tags.empty());
    // An absent list gives the fallback; once a tag is added, the same call gives the real tags.
    EXPECT_EQ(tags.value_or(Strings{"fallback"}), Strings{"fallback"});
    EXPECT_FALSE(tags.ToOptional().has_value());

    tags.Add("first-tag-longer-than-inline-text");
    EXPECT_TRUE(tags);
    EXPECT_EQ(tags.value_or(Strings{"fallback"}), Strings{"first-tag-longer-than-inline-text"});
    tags.Add("b");
    tags.Add("c");
    EXPECT_EQ(*tags, (Strings{"first-tag-longer-than-inline-text", "b", "c"}));
    EXPECT_EQ(tags->back(), "c");
    EXPECT_EQ(Strings(tags.rbegin(), tags.rend()), (Strings{"c", "b", "first-tag-longer-than-inline-text"}));

    // Growing the copy must leave the original at three tags, although both held the same texts
    // until then.
    TagList copy = tags;
    copy.Add("d");
    EXPECT_EQ(tags.size(), 3u) << "a copy owns its tags";
    EXPECT_EQ(*copy.ToOptional(), (Strings{"first-tag-longer-than-inline-text", "b", "c", "d"}));
    TagList moved = std::move(copy);
    EXPECT_EQ(moved.size(), 4u);
    // Being empty after a move is part of what this type promises, so the test reads the
    // moved-from list on purpose.
    EXPECT_FALSE(copy) << "a list moved from is absent"; // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(copy.empty());

    const auto shared = std::make_shared<const std::string>("shared");
    TagList a, b;
    // Both lists start from the same text object, and then each gets a different second tag. If
    // the one-tag list were shared and changed in place, "own" would appear in the first list or
    // "other" in the second.
    a.Add(shared);
    b.Add(shared);
    b.Add("own");
    a.Add(std::make_shared<const std::string>("other"));
    EXPECT_EQ(*a, (Strings{"shared", "other"}));
    EXPECT_EQ(*b, (Strings{"shared", "own"}));
}

TEST_F(SubPackageResFileInfoTest, PathPrefixHandleIsKeptAsGiven) {
    auto record = std::make_shared<SubPackageOtherInfo>("a", 0, 1, "c", 0);
    // Sets the handle through the download interface and reads it back from the record, so both
    // must see one stored value. It starts at 0.
    Vorex::Core::Service::Http::IHttpDownloadParam& param = *record;
    EXPECT_EQ(param.GetPathPrefixHandle(), 0);
    param.SetPathPrefixHandle(7);
    EXPECT_EQ(record->GetPathPrefixHandle(), 7);
}

} // namespace
