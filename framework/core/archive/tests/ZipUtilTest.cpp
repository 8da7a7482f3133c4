#include "framework/core/archive/ZipUtil.h"

#include <gtest/gtest.h>

#include "framework/core/archive/tests/ArchiveTestSupport.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/base/VorexException.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/TempFolder.h"

using namespace Vorex::Core;
using namespace Vorex::Testing;

namespace {

struct PackCase {
    const char* name;
    bool trailingSeparator;
    UseZip64 zip64;
};

void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.name;
}

const PackCase kPackCases[] = {
    {"NoTrailingSeparator", false, UseZip64::Dynamic},
    {"TrailingSeparator", true, UseZip64::Dynamic},
    {"Zip64On", false, UseZip64::On},
    {"Zip64Off", true, UseZip64::Off},
};

class ZipUtilRoundTrip : public ::testing::TestWithParam<PackCase> {};

// Packing names entries relative to the folder however it is spelt, so the archive unpacks to the same tree,
// and an independent tool reads it too.
TEST_P(ZipUtilRoundTrip, UnpacksToTheSameTree) {
    const PackCase& c = GetParam();
    TempFolder temp;
    const auto tree = SampleTree();
    WriteTree(temp / "src", tree);
    const std::string arc = temp / "packed.zip";
    ZipUtil::ZipFileFromDirectory(temp / (c.trailingSeparator ? "src/" : "src"), arc, c.zip64);

    const auto names = EntryNames(arc);
    ASSERT_EQ(names.size(), tree.size());
    for (const auto& name : names)
        EXPECT_TRUE(tree.count(name)) << name;
    // Files of subfolders come before the files of the folders above them.
    const auto top = std::find(names.begin(), names.end(), "top.txt");
    const auto deep = std::find(names.begin(), names.end(), "sub/deeper/noise.bin");
    const auto mid = std::find(names.begin(), names.end(), "sub/x.txt");
    EXPECT_LT(deep, mid);
    EXPECT_LT(mid, top);

    ZipUtil::ExtractFileFormZipArchive(arc, temp / "out/");
    EXPECT_EQ(TreeOf(temp / "out"), tree);
    if (HaveTool("unzip")) {
        EXPECT_TRUE(Shell("unzip -tq " + arc));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ZipUtilRoundTrip, ::testing::ValuesIn(kPackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZipUtil, InvalidFileTypesAreLeftOut) {
    TempFolder temp;
    WriteTree(temp / "src", {{"a.png", "png"}, {"a.png.meta", "m"}, {"sub/b.meta", "m"}, {"sub/c.txt", "c"}});
    ZipUtil::ZipFileFromDirectoryExceptInvalidFileTypes(temp / "src", temp / "a.zip", {".meta", ""});
    auto names = EntryNames(temp / "a.zip");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "sub/c.txt"}));
}

TEST(ZipUtil, EmptyTreesGiveValidEmptyArchives) {
    TempFolder temp;
    fs::create_directories(temp / "empty");
    fs::create_directories(temp / "onlysub/inner");
    for (const char* folder : {"empty", "onlysub"}) {
        const std::string arc = temp / (std::string(folder) + ".zip");
        ZipUtil::ZipFileFromDirectory(temp / folder, arc);
        ASSERT_TRUE(fs::exists(arc)) << folder;
        EXPECT_TRUE(EntryNames(arc).empty()) << folder;
        EXPECT_NO_THROW(ZipUtil::ExtractFileFormZipArchive(arc, temp / "out/"));
    }
}

TEST(ZipUtil, PackingFailureIsLoggedNotRaised) {
    TempFolder temp;
    Platform::LogCapture log;
    const std::string src = temp / "missing";
    const std::string dest = temp / "a.zip";
    EXPECT_NO_THROW(ZipUtil::ZipFileFromDirectory(src, dest));
    const std::string_view format = ZipUtil::kPackFailedFormat; // the error's own text follows {2}
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error,
                                  FormatNumbered(format.substr(0, format.find("{2}")), {src, dest})));
}

TEST(ZipUtil, ExtractsOneEntryWithItsFolders) {
    TempFolder temp;
    WriteTree(temp / "src", {{"a/b/c.txt", "c"}, {"d.txt", "d"}});
    ZipUtil::ZipFileFromDirectory(temp / "src", temp / "a.zip");
    ZipUtil::ExtractFileFormZipArchive(temp / "a.zip", temp / "out/", std::string("a/b/c.txt"));
    EXPECT_EQ(TreeOf(temp / "out"), (std::map<std::string, std::string>{{"a/b/c.txt", "c"}}));

    Platform::LogCapture log;
    ZipUtil::ExtractFileFormZipArchive(temp / "a.zip", temp / "none/", std::string("nope.txt"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        std::string(ZipUtil::kEntryMissingPrefix) + "nope.txt" + ZipUtil::kEntryMissingSuffix));
    EXPECT_FALSE(fs::exists(temp / "none"));
}

TEST(ZipUtil, UnsafeEntriesAreSkipped) {
    TempFolder temp;
    WriteRawArchive(
        temp / "evil.zip", ARCHIVE_FORMAT_ZIP,
        {{"../evil.txt", "x", "", ""}, {"/tmp/vorex-ziputil-evil.txt", "x", "", ""}, {"ok.txt", "ok", "", ""}});
    ZipUtil::ExtractFileFormZipArchive(temp / "evil.zip", temp / "a/out/");
    EXPECT_EQ(TreeOf(temp / "a"), (std::map<std::string, std::string>{{"out/ok.txt", "ok"}}));
    EXPECT_FALSE(fs::exists("/tmp/vorex-ziputil-evil.txt"));
}

TEST(ZipUtil, UnreadableInputRaises) {
    TempFolder temp;
    EXPECT_THROW(ZipUtil::ExtractFileFormZipArchive(temp / "missing.zip", temp / "out/"),
                 Platform::FileNotFoundException);
    WriteFile(temp / "text.zip", "not a zip at all");
    EXPECT_THROW(ZipUtil::ExtractFileFormZipArchive(temp / "text.zip", temp / "out/"), Platform::IOException);
    if (HaveTool("zip")) {
        WriteTree(temp / "src", {{"secret.txt", std::string(1000, 's')}});
        ASSERT_TRUE(Shell("cd " + temp / "src" + " && zip -q -P pw " + temp / "enc.zip" + " secret.txt"));
        EXPECT_THROW(ZipUtil::ExtractFileFormZipArchive(temp / "enc.zip", temp / "enc/"), Platform::IOException);
        EXPECT_FALSE(fs::exists(temp / "enc/secret.txt"));
    }
}

TEST(ZipUtil, MiniGameFormIsUnavailable) {
    try {
        ZipUtil::ExtractFileFormZipArchiveInMiniGame({}, "x");
        ADD_FAILURE() << "no error raised";
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), ZipUtil::kMiniGameOnlyMessage);
    }
}

} // namespace
