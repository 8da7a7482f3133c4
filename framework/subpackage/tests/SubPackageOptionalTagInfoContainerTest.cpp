// The optional-tag container: the description loaded whole, tag files read on demand (once, under the lock,
// also from two threads), missing and mismatched tag files, lookups over tags, JSON text.
#include <gtest/gtest.h>

#include <thread>

#include "framework/core/base/TextFormat.h"
#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"
#include "framework/subpackage/container/detail/CatalogueEntries.h"
#include "framework/subpackage/tests/SubpackageFixture.h"
#include "platform/log/Log.h"

namespace {

using namespace Vorex::Testing::SubpackageTest;
using Vorex::Framework::Asset::Subpackage::SubPackageBundleInfo;
using Vorex::Framework::Asset::Subpackage::SubPackageOptionalTagInfoContainer;
using Vorex::Framework::Asset::Subpackage::SubPackageResFileInfoPtr;
using Container = SubPackageOptionalTagInfoContainer;
using Strings = std::vector<std::string>;
using Platform::LogLevel;
using Vorex::Testing::TempFolder;

// Optional tags "a" and "b" sharing "shared"; "Lua\\x.lua" another file of "b"; "req" a required tag.
CB::SubpackageBuildDescription OptionalBuild() {
    // Tag "a" holds 4 + 7 = 11 bytes and tag "b" 7 + 3 = 10, with "shared" in both. "req" has only
    // a tag that is not listed as optional, so the optional container must not find it. The counts
    // and sizes in the tests below rest on these four entries.
    CB::SubpackageBuildDescription d;
    d.optionalTags = {"a", "b"};
    d.resources = {
        {"req", TextBytes("required"), true, {"base"}},
        {"onlyA", TextBytes("aaaa"), true, {"a"}},
        {"shared", TextBytes("shared!"), true, {"a", "b"}},
        {"Lua\\x.lua", TextBytes("x=1"), false, {"b"}},
    };
    return d;
}

class OptionalContainerTest : public SubpackageFixture {
protected:
    // Goes through the public loader, with the empty default standing for the file names that have
    // no level prefix.
    std::shared_ptr<Container> Load(const std::string& level = "") {
        return Container::LoadSubPackageOptionalTagInfoContainer(level);
    }
};

TEST_F(OptionalContainerTest, DescriptionAndLazyTagFiles) {
    StartWith(CB::SubpackageBuilder::Build(OptionalBuild()));
    const auto c = Load();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->OptionalTags, (Strings{"a", "b"}));
    std::shared_ptr<Strings> tags;
    ASSERT_TRUE(c->TryGetTagsContainsRes("shared", tags));
    EXPECT_EQ(*tags, (Strings{"a", "b"})) << "a name under two tags maps to both, in order";
    ASSERT_TRUE(c->TryGetTagsContainsRes("Lua/x.lua", tags)) << "names are normalised";
    // Compares pointers: the dictionary handed out refers to the same tag lists as the container,
    // so a change to one of these lists would show in both.
    EXPECT_EQ(c->GetOptionalResFile2TagsDic().at("shared"), c->resFile2Tags.At("shared")) << "lists are shared";

    // The fixture counts file reads. Taking the count after the load leaves out the description,
    // so the difference shows the tag files alone.
    const int before = reads.load();
    SubPackageResFileInfoPtr info;
    ASSERT_TRUE(c->TryGetResFileInfo("shared", info));
    EXPECT_EQ(reads.load(), before + 1) << "only tag a is read: it holds the name";
    // The record comes from the file of tag "a" and carries only that tag, although the
    // description maps the name to both.
    EXPECT_EQ(*info->Tags, (Strings{"a"}));
    EXPECT_EQ(info->FileSize(), 7u);

    std::shared_ptr<SubPackageBundleInfo> bundle;
    EXPECT_FALSE(c->TryGetOptionalBundleInfo("Lua/x.lua", bundle)) << "another file is no bundle";
    EXPECT_TRUE(c->TryGetResFileInfo("Lua/x.lua", info));
    EXPECT_TRUE(c->TryGetOptionalBundleInfo("onlyA", bundle));
    EXPECT_FALSE(c->TryGetResFileInfo("req", info)) << "required resources are not optional";

    // Two resources under each tag, less the shared one: 2 + 2 - 1 = 3.
    EXPECT_EQ(c->GetResFileCount({"a", "b"}), 3) << "a shared resource counts once";
    // The order of the tags asked for decides, not their order in the description: with "b" first,
    // the record read from the file of "b" wins.
    EXPECT_EQ(c->GetBundleInfoDic({"b", "a"}).at("shared")->Tags->front(), "b") << "the earlier tag's record";
    EXPECT_EQ(c->GetTagInfoData("a")->AllFileSize(), 4 + 7);

    const auto data = c->GetTagInfoData("a");
    const auto names = data->GetResFileNames();
    EXPECT_EQ(*names, (Strings{"onlyA", "shared"}));
    // Pointer equality again: the name list is built once and handed out a second time.
    EXPECT_EQ(data->GetResFileNames(), names) << "the same list while nothing changed";

    EXPECT_TRUE(c->ContainsTag("b"));
    EXPECT_FALSE(c->ContainsTag(""));
    EXPECT_FALSE(c->ContainsTag("  "));
}

TEST_F(OptionalContainerTest, ALevelReadsItsOwnFiles) {
    auto d = OptionalBuild();
    // The level prefixes the description and every tag file alike, so a load without it finds no
    // description.
    d.level = "hd";
    StartWith(CB::SubpackageBuilder::Build(d));
    EXPECT_EQ(Container::GetDescFilePath("hd"), "VorexSetting/hd_SubpackageOptionalTagDescInfo.txt");
    EXPECT_EQ(Container::GetOptionalTagInfoFilePath("a", "hd"), "VorexSetting/hd_SubpackageOptionalTagInfo_a.txt");
    EXPECT_EQ(Container::GetOptionalTagInfoFilePath("a", ""), "VorexSetting/SubpackageOptionalTagInfo_a.txt");
    const auto c = Load("hd");
    EXPECT_EQ(c->GetResFileCount({"b"}), 2);

    Platform::LogCapture log;
    // A missing description gives an empty container with an error line, not a null pointer.
    EXPECT_TRUE(Load("")->OptionalTags.empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, Container::kDescMissing));
}

TEST_F(OptionalContainerTest, TwoThreadsAskingForOneTagReadItOnce) {
    StartWith(CB::SubpackageBuilder::Build(OptionalBuild()));
    const auto c = Load();
    const int before = reads.load();
    // Each thread writes its own variable and both are joined before either is read, so the test
    // itself needs no lock.
    Container::OptionalTagInfoPtr first, second;
    std::thread t1([&] { first = c->GetTagInfoData("b"); });
    std::thread t2([&] { second = c->GetTagInfoData("b"); });
    t1.join();
    t2.join();
    // Both callers must get the same record. With a difference of one read below, this shows that
    // the later caller waited for the first result or found it cached.
    EXPECT_EQ(first, second);
    EXPECT_EQ(reads.load(), before + 1);
    EXPECT_EQ(first->ResFileList.size(), 2u);

    c->DisposeTagData("b");
    // The old record is still held by "first", so the new one cannot take its address and the
    // comparison is reliable.
    EXPECT_NE(c->GetTagInfoData("b"), first) << "read again after DisposeTagData";
    EXPECT_EQ(reads.load(), before + 2);
    EXPECT_EQ(first->ResFileList.size(), 2u) << "a record handed out stays valid";
}

TEST_F(OptionalContainerTest, AMissingTagFileIsCachedEmptyUntilDisposed) {
    auto built = CB::SubpackageBuilder::Build(OptionalBuild());
    // Removes only the tag's file. The description still lists "b", so the tag is known but its
    // data is absent.
    std::erase_if(built.catalogues, [](const auto& f) { return f.name == "SubpackageOptionalTagInfo_b.txt"; });
    StartWith(built);
    const auto c = Load();
    Platform::LogCapture log;
    const std::string line =
        std::string(Container::kTagFileMissing) + "\"VorexSetting/SubpackageOptionalTagInfo_b.txt\"";
    // Asked twice on purpose: the empty record is cached after the first miss, so the second call
    // neither looks again nor logs again.
    EXPECT_TRUE(c->GetTagInfoData("b")->ResFileList.empty());
    EXPECT_TRUE(c->GetTagInfoData("b")->ResFileList.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Has(LogLevel::Error, line));
    // Disposing drops the cached empty record too. This is how a tag file that arrives later gets
    // picked up; here the file is still absent, so a second error is logged.
    c->DisposeTagData("b");
    c->GetTagInfoData("b");
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(OptionalContainerTest, AMismatchedInnerTagGivesAnEmptyRecord) {
    auto built = CB::SubpackageBuilder::Build(OptionalBuild());
    const auto tagA = std::find_if(built.catalogues.begin(), built.catalogues.end(),
                                   [](const auto& f) { return f.name == "SubpackageOptionalTagInfo_a.txt"; });
    // The buffer is well formed, and only the tag inside it differs from the tag in the file name.
    // The check of the two must refuse it, as the bytes alone give no reason to.
    tagA->bytes = FlatcBuffer("OptionalTagInfoFB", R"({ Tag: "z", ResFileInfos: [ { Name: "onlyA", Size: 1 } ],
                                                        ChunkNames: ["c"] })");
    StartWith(built);
    Platform::LogCapture log;
    EXPECT_TRUE(Load()->GetTagInfoData("a")->ResFileList.empty());
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        std::string(Container::kTagMismatchBegin) + "a" + Container::kTagMismatchMiddle + "z"));
}

TEST_F(OptionalContainerTest, TagIndexDefaultsToTheFirstTagAndOutOfRangeIsSkipped) {
    // The first item leaves out TagIndex, which reads as 0 and so means "first". With two tags, 2
    // is one past the end and -1 lies before the start. "y" stands only under those two, so it
    // must not be found at all.
    const auto desc = FlatcBuffer("OptionalSubpackageInfoFB", R"({ OptionalTags: ["first", "second"],
      Tag2ResNames: [ { ResNames: ["x"] }, { TagIndex: 2, ResNames: ["y"] }, { TagIndex: -1, ResNames: ["y"] },
                      { TagIndex: 1, ResNames: ["x"] } ] })");
    StartWith({}, {SettingFile("SubpackageOptionalTagDescInfo.txt", desc)});
    Platform::LogCapture log;
    const auto c = Load();
    std::shared_ptr<Strings> tags;
    ASSERT_TRUE(c->TryGetTagsContainsRes("x", tags));
    EXPECT_EQ(*tags, (Strings{"first", "second"}));
    EXPECT_FALSE(c->TryGetTagsContainsRes("y", tags));
    // One error for each index out of range; the valid items around them still load.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(OptionalContainerTest, HostileTagFilesAndUnsafeTags) {
    auto built = CB::SubpackageBuilder::Build(OptionalBuild());
    for (auto& f : built.catalogues)
        if (f.name == "SubpackageOptionalTagInfo_a.txt")
            f.bytes.resize(f.bytes.size() / 2);
    StartWith(built);
    const auto c = Load();
    Platform::LogCapture log;
    EXPECT_TRUE(c->GetTagInfoData("a")->ResFileList.empty()) << "a truncated tag file reads as missing";
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, Container::kTagFileMissing));
    // The failure of tag "a" does not touch tag "b".
    EXPECT_EQ(c->GetTagInfoData("b")->ResFileList.size(), 2u);

    const int before = reads.load();
    // The tag would become part of a file name, so it is refused before any read, and the caller
    // still gets an empty record.
    EXPECT_TRUE(c->GetTagInfoData("../b")->ResFileList.empty());
    EXPECT_EQ(reads.load(), before) << "an unsafe tag names no file";
    EXPECT_TRUE(log.Has(LogLevel::Error, Vorex::Core::FormatNumbered(
                                             Vorex::Framework::Asset::Subpackage::detail::kUnsafeName, {"../b"})));
    Platform::LogCapture levelLog;
    EXPECT_TRUE(Load("../x")->OptionalTags.empty());
    // A refused level logs a single line; no second line about a missing description follows it.
    EXPECT_EQ(levelLog.Count(LogLevel::Error), 1u);
}

TEST_F(OptionalContainerTest, ToJsonHoldsLoadedTagsAndTheDescription) {
    StartWith(CB::SubpackageBuilder::Build(OptionalBuild()));
    const auto c = Load();
    // Only "b" is loaded, so the JSON must hold that tag's data and leave out "a".
    c->GetTagInfoData("b");
    const std::string json = c->ToJson();
    TempFolder out;
    Platform::FileSystem::WriteAllBytes(out / "o.json", TextBytes(json));
    // Python parses the text, which proves that it is valid JSON, and prints the loaded tags
    // beside the description's list for "b", whose order must be kept.
    const std::string script = "import json,sys; d=json.load(open(sys.argv[1])); "
                               "print(sorted(d['OptionalTagInfos']), d['OptionalPackageInfo']['tag2ResNames']['b'])";
    EXPECT_EQ(CommandOutput("python3 -c \"" + script + "\" " + (out / "o.json")), "['b'] ['shared', 'Lua/x.lua']\n");
}

} // namespace
