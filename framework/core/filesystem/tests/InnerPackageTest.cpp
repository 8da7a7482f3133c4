/*
 * Checks InnerPackage's path lookup, reading and start-up against real archives built on disk. A
 * test describes the contents, the content builder writes the archives, the application is pointed
 * at the result, and Init opens it; the answers are then compared with the bytes that went in.
 * InnerPackage is used through static calls whose state is shared by the whole process, so the
 * tests rely on the fixture's reset after each run. Error logs are checked as well as return
 * values, which makes the moment a LogCapture is created part of a test.
 */
#include "framework/core/filesystem/InnerPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/SubStream.h"
#include "framework/core/filesystem/VFileFormat.h"
#include "framework/core/filesystem/VFileIndex.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "framework/core/filesystem/tests/InnerPackageFixture.h"
#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/storage/ZipArchive.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/Streams.h"
#include "tools/content-builder/IndexWriter.h"

using namespace Vorex::Core::FileSystem;
using namespace Vorex::Tools::ContentBuilder;
using Platform::LogCapture;
using Platform::LogLevel;
using Vorex::Testing::RandomBytes;
using Vorex::Testing::ReadToEnd;
using Vorex::Testing::ToBytes;

namespace {

// Expected messages are built from InnerPackage's own patterns, so rewording a pattern needs no
// change here. The arguments must still come in the order the pattern expects.
std::string Fmt(const char* pattern, std::initializer_list<std::string_view> args) {
    return detail::FormatText(pattern, args);
}

// A virtual path with the bytes a read of it must return.
struct File {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// Every read operation finds `file`, also when the path is written with "\".
void ExpectReadable(const File& file) {
    SCOPED_TRACE(file.path);
    std::string backslashed = file.path;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // A path without any "/" gives the same text twice, so it is merely checked again.
    for (const std::string& path : {file.path, backslashed}) {
        EXPECT_TRUE(InnerPackage::ExistsFile(path)) << path;
        EXPECT_EQ(InnerPackage::GetFileSize(path), static_cast<std::int64_t>(file.bytes.size())) << path;
        auto bytes = InnerPackage::ReadAllBytes(path);
        // A failed ASSERT leaves only this helper, before the empty optional is dereferenced; the
        // calling test goes on with its next file.
        ASSERT_TRUE(bytes.has_value()) << path;
        EXPECT_EQ(*bytes, file.bytes) << path;
        auto stream = InnerPackage::OpenReadStream(path);
        ASSERT_NE(stream, nullptr) << path;
        EXPECT_EQ(ReadToEnd(*stream, 1000), file.bytes) << path;
    }
}

} // namespace

using InnerPackageTest = Vorex::Testing::InnerPackageFixture;

namespace {

// One install layout of the built-in package: the base archive's file name, and how its two content files
// are stored.
struct LayoutCase : Vorex::Testing::NamedCase {
    const char* baseName;
    // `aab` moves content file 0 into the split archive and `obb` turns it into the patch
    // expansion file. The two deflate flags choose how content files 0 and 1 are stored.
    bool aab, obb, deflateContent0, deflateContent1;
};

// The inner braces fill the NamedCase base. Content file 1 is stored in "ApkStored" and
// "AppBundle", so these take the seeking branch of the test, while "Apk" and "Expansion" take the
// forward-only one.
const LayoutCase kLayouts[] = {
    {{"Apk"}, "base.apk", false, false, false, true},
    {{"ApkStored"}, "base.apk", false, false, false, false},
    {{"AppBundle"}, "base.apk", true, false, true, false},
    {{"Expansion"}, "main.7.com.vorex.client.obb", false, true, false, true},
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class InnerPackageLayoutTest : public Vorex::Testing::InnerPackageFixture,
                               public ::testing::WithParamInterface<LayoutCase> {};

} // namespace

// The four storage forms (packed in stored or deflated content files, loose deflated or stored entries, the
// split archive, the patch expansion file), each in the layout of a real install.
TEST_P(InnerPackageLayoutTest, ReadsEveryStorageFormByVirtualPath) {
    // The sizes cover one byte, zero bytes and 70000 bytes, and the random contents use different
    // seeds, so a mix-up between two files shows as a mismatch.
    const File packedA{"Bundles/ui/a.bundle", RandomBytes(3000, 1)}, packedB{"Bundles/ui/b.bundle", ToBytes("b")},
        packedLarge{"LuaProject/main.lua", RandomBytes(70000, 2)}, packedEmpty{"LuaProject/empty.lua", {}},
        looseDeflated{"VorexSetting/BuildinSetting/x.json", ToBytes("{\"a\":1}")},
        looseStored{"Raw/stored.bin", RandomBytes(777, 3)}, splitOnly{"Split/only.txt", ToBytes("install time")};
    const LayoutCase& layout = GetParam();
    PackageDescription d;
    const ArchivePart part = layout.aab ? ArchivePart::Split : ArchivePart::Base;
    // Order matters: packedB goes in second, and the location check further down expects it at
    // index 1 of content file 0.
    for (const File* f : {&packedA, &packedB})
        d.files.push_back({f->path, f->bytes, true, 0});
    for (const File* f : {&packedLarge, &packedEmpty})
        d.files.push_back({f->path, f->bytes, true, 1});
    d.files.push_back({looseDeflated.path, looseDeflated.bytes, false, 0, true});
    d.files.push_back({looseStored.path, looseStored.bytes, false, 0, false});
    // The index wins over a loose entry of the same path.
    d.files.push_back({packedA.path, ToBytes("loose copy"), false});
    // Only content file 0 follows the layout into the split archive; content file 1 stays in the
    // base archive, so the app bundle case reads packed files from both.
    d.contentFiles = {{"", layout.deflateContent0, part}, {"", layout.deflateContent1, ArchivePart::Base}};
    PackageOptions o;
    // The fixture fills in a base path only when none is set, so this name is kept. The expansion
    // layout depends on it, because the patch file's name is derived from
    // "main.7.com.vorex.client.obb".
    o.basePath = m_dir / layout.baseName;
    if (layout.aab) {
        // It must lie in the same folder as the base archive under exactly this name, since
        // InnerPackage derives the split archive's path from the data path.
        o.splitPath = m_dir / InnerPackage::kSplitApkName;
        d.files.push_back({splitOnly.path, splitOnly.bytes, false, 0, true, ArchivePart::Split});
    }
    // Differs from the base name in its prefix alone, "patch" for "main"; with another version or
    // package part it would not be found.
    if (layout.obb)
        o.patchExpansionPath = m_dir / "patch.7.com.vorex.client.obb";
    // The first setting is the app bundle flag. The combine callback is left empty, which must
    // leave combining on, as the next assertion requires.
    PackageLayout built = BuildAndInit(d, o, {layout.aab, {}});

    ASSERT_TRUE(InnerPackage::IsCombineFile());
    // packedA also has a loose copy with other bytes, so comparing its contents here checks which
    // of the two wins.
    for (const File* f : {&packedA, &packedB, &packedLarge, &packedEmpty, &looseDeflated, &looseStored})
        ExpectReadable(*f);
    if (layout.aab)
        ExpectReadable(splitOnly);
    // The length must be that of the packed file, not of the content file around it, and must be
    // known even when the content file is deflated.
    auto packedStream = InnerPackage::OpenReadStream(packedLarge.path);
    ASSERT_NE(dynamic_cast<SubStream*>(packedStream.get()), nullptr);
    EXPECT_EQ(packedStream->Length(), 70000);
    // A packed file of a stored content file lies at a known offset: its stream seeks both ways (random reads
    // such as a binary diff's need it); one of a deflated content file reads forward only.
    if (!layout.deflateContent1) {
        ASSERT_TRUE(packedStream->CanSeek());
        std::vector<std::uint8_t> got(100);
        // Goes forward, back, to the last 100 bytes (69900 + 100 = 70000, exactly the end) and
        // back to the start, so both directions and the upper bound are covered.
        for (std::int64_t at : {std::int64_t{60000}, std::int64_t{5}, std::int64_t{69900}, std::int64_t{0}}) {
            SCOPED_TRACE(at);
            EXPECT_EQ(packedStream->Seek(at, Platform::SeekOrigin::Begin), at);
            ASSERT_EQ(packedStream->Read(got), 100);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), packedLarge.bytes.begin() + at));
        }
        // The last round read 100 bytes from position 0, so going back 100 from the current
        // position lands on 0 again.
        EXPECT_EQ(packedStream->Seek(-100, Platform::SeekOrigin::Current), 0);
    } else {
        EXPECT_FALSE(packedStream->CanSeek());
    }

    // A packed bundle is located in place: its holding file and offset.
    std::string filePath;
    // A value other than the expected one, so that a call which never writes the offset is more
    // likely to be noticed.
    std::uint64_t offset = 99;
    // The expected offset comes from the layout the builder returned, so the test does not depend
    // on how the builder places files. The path assertion guards the index 1 used here.
    const IndexFile& b = built.contents[0].files[1];
    ASSERT_EQ(b.path, packedB.path);
    // Reads take the virtual path, but this lookup takes the full one, so the path goes through
    // GetFullPath first.
    ASSERT_TRUE(InnerPackage::TryGetFileEntry(InnerPackage::GetFullPath(packedB.path), filePath, offset));
    EXPECT_EQ(offset, b.offset);
    if (layout.obb) {
        EXPECT_EQ(filePath, o.patchExpansionPath);
        EXPECT_EQ(InnerPackage::PatchExpansionPath(), o.patchExpansionPath);
        // Opens the reported file directly, without InnerPackage: the offset must count from the
        // start of the patch file itself, where packedB's single byte "b" is found.
        Platform::FileStream patch(filePath, Platform::FileMode::Open, Platform::FileAccess::Read);
        patch.Seek(static_cast<std::int64_t>(offset), Platform::SeekOrigin::Begin);
        std::uint8_t first = 0;
        ASSERT_EQ(patch.Read(std::span(&first, 1)), 1);
        EXPECT_EQ(first, 'b');
    } else {
        EXPECT_EQ(filePath, InnerPackage::InnerRoot() + "_vfileContent0");
    }
    ASSERT_TRUE(InnerPackage::TryGetFileEntry(InnerPackage::GetFullPath(packedLarge.path), filePath, offset));
    EXPECT_EQ(filePath, InnerPackage::InnerRoot() + "_vfileContent1");
    // The tail matches a packed file, but the path is not under the package root. On failure the
    // out parameters are still written: the path comes back as given, with offset zero.
    EXPECT_FALSE(InnerPackage::TryGetFileEntry("/elsewhere/Bundles/ui/b.bundle", filePath, offset));
    EXPECT_EQ(filePath, "/elsewhere/Bundles/ui/b.bundle");
    EXPECT_EQ(offset, 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, InnerPackageLayoutTest, ::testing::ValuesIn(kLayouts), Vorex::Testing::CaseName{});

TEST_F(InnerPackageTest, MissesAreLoggedAndGiveNothing) {
    BuildAndInit({{{"Bundles/a", ToBytes("a"), true}}});
    // Capturing starts after Init, so the error count below covers the lookups alone.
    LogCapture log;
    const std::string missing = Fmt(InnerPackage::kCantFindFile, {"Bundles/none"});
    EXPECT_FALSE(InnerPackage::ExistsFile("Bundles/none"));
    EXPECT_FALSE(InnerPackage::ReadAllBytes("Bundles/none").has_value());
    EXPECT_EQ(InnerPackage::OpenReadStream("Bundles/none"), nullptr);
    EXPECT_EQ(InnerPackage::GetFileSize("Bundles/none"), 0);
    // Four lookups miss but three errors are expected, so one of them must stay silent. A new
    // lookup added above may change this count.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.Has(LogLevel::Error, missing));
    // The key is matched exactly: no trimming of a leading "/".
    EXPECT_FALSE(InnerPackage::ExistsFile("/Bundles/a"));
}

namespace {

// One index entry that the package must refuse, with its content file stored or deflated. `offset` and
// `length` are the range's texts in the log; none for the entry whose content file no archive holds.
struct RefusedCase : Vorex::Testing::NamedCase {
    bool deflated;
    const char* path;
    // Kept as text because they are inserted into the expected message. A null offset also selects
    // the other message, so the null pointers are never turned into string views.
    const char* offset;
    const char* length;
};

// The content file has 100 bytes. "past" ends at 90 + 11 = 101, one byte too far; "far" starts at
// 2^40; "huge" ends at 1 + 4294967295 = 2^32, which would wrap to 0 in 32-bit arithmetic and seem
// to fit.
const RefusedCase kRefused[] = {
    {{"StoredRangePastTheEnd"}, false, "past", "90", "11"},
    {{"StoredOffsetFarPastTheEnd"}, false, "far", "1099511627776", "1"},
    {{"StoredLengthPastFourGiB"}, false, "huge", "1", "4294967295"},
    {{"StoredContentFileMissing"}, false, "lost", nullptr, nullptr},
    {{"DeflatedRangePastTheEnd"}, true, "past", "90", "11"},
    {{"DeflatedOffsetFarPastTheEnd"}, true, "far", "1099511627776", "1"},
    {{"DeflatedLengthPastFourGiB"}, true, "huge", "1", "4294967295"},
    {{"DeflatedContentFileMissing"}, true, "lost", nullptr, nullptr},
};

class InnerPackageRefusedTest : public Vorex::Testing::InnerPackageFixture,
                                public ::testing::WithParamInterface<RefusedCase> {};

} // namespace

// An index that names a content file no archive holds, or ranges past the end of its content file, is
// refused entry by entry: logged, nothing read, nothing located; the sound entry beside it reads.
TEST_P(InnerPackageRefusedTest, RefusesPackedFilesWhoseContentFileIsMissingOrTooShort) {
    const RefusedCase& bad = GetParam();
    PackageDescription d;
    // The content file is added as an ordinary loose file under a content file's name, so its size
    // is exactly 100 bytes whatever the index claims.
    d.files.push_back({"_vfileContent0", RandomBytes(100, 4), false, 0, bad.deflated});
    // "ok" covers 0 to 100, the largest range that fits, so a bounds check that is one too strict
    // fails as well.
    std::vector<std::uint8_t> index = IndexWriter::Write({
        {"_vfileContent0", {{"ok", 0, 100}, {"past", 90, 11}, {"far", 1ull << 40, 1}, {"huge", 1, 0xFFFFFFFFu}}},
        {"_vfileContent9", {{"lost", 0, 1}}},
    });
    // Raw entries take the full name inside the archive, so the assets prefix is added by hand,
    // unlike for the entries in `files`.
    d.rawEntries.push_back({std::string(VFileFormat::kArchiveAssetsPrefix) + VFileFormat::kIndexFileName, index});
    PackageOptions o;
    // Keeps the builder from writing an index of its own beside the handmade one.
    o.writeIndex = false;
    BuildAndInit(d, o);

    ExpectReadable({"ok", RandomBytes(100, 4)});
    // The arguments are path, offset, length, the content file's name in the archive and its size.
    // Only the chosen branch is evaluated, so a case without an offset never reaches the first
    // one.
    const std::string message = bad.offset ? Fmt(InnerPackage::kPackedFileOutOfRange,
                                                 {bad.path, bad.offset, bad.length, "assets/_vfileContent0", "100"})
                                           : Fmt(InnerPackage::kCantFindContentFile, {"assets/_vfileContent9"});
    LogCapture log;
    // Existence is answered from the index without checking the content file, so a true result
    // here does not promise that a read will succeed.
    EXPECT_TRUE(InnerPackage::ExistsFile(bad.path));
    EXPECT_FALSE(InnerPackage::ReadAllBytes(bad.path).has_value());
    EXPECT_EQ(InnerPackage::OpenReadStream(bad.path), nullptr);
    std::string filePath;
    // Starts at 5 so that the zero expected below must have been written by the failing call.
    std::uint64_t offset = 5;
    std::string full = InnerPackage::GetFullPath(bad.path);
    EXPECT_FALSE(InnerPackage::TryGetFileEntry(full, filePath, offset));
    EXPECT_EQ(filePath, full);
    EXPECT_EQ(offset, 0u);
    // One error for each of the three calls that fail; the existence check adds none.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.Has(LogLevel::Error, message));
}

INSTANTIATE_TEST_SUITE_P(Entries, InnerPackageRefusedTest, ::testing::ValuesIn(kRefused), Vorex::Testing::CaseName{});

TEST_F(InnerPackageTest, PatchExpansionRangesAreCheckedAgainstThePatchFile) {
    const std::string patch = m_dir / "patch.1.com.vorex.client.obb";
    PackageDescription d;
    d.files.push_back({"Bundles/a", RandomBytes(10, 5), true, 0});
    PackageOptions o;
    o.basePath = m_dir / "main.1.com.vorex.client.obb";
    o.writeIndex = false;
    o.patchExpansionPath = patch;
    // The handmade index adds "Bundles/b", which ends at 4 + 7 = 11 in a patch file of 10 bytes,
    // while "Bundles/a" fills those 10 bytes exactly.
    d.rawEntries.push_back({std::string(VFileFormat::kArchiveAssetsPrefix) + VFileFormat::kIndexFileName,
                            IndexWriter::Write({{"_vfileContent0", {{"Bundles/a", 0, 10}, {"Bundles/b", 4, 7}}}})});
    BuildAndInit(d, o);
    ExpectReadable({"Bundles/a", RandomBytes(10, 5)});
    LogCapture log;
    EXPECT_FALSE(InnerPackage::ReadAllBytes("Bundles/b").has_value());
    // The message must name the patch file by its path on disk and give that file's size, not an
    // entry of the base archive.
    EXPECT_TRUE(
        log.Has(LogLevel::Error, Fmt(InnerPackage::kPackedFileOutOfRange, {"Bundles/b", "4", "7", patch, "10"})));
}

namespace {

// A package whose index cannot be loaded. Only a missing index is named in the log; a damaged one is reported
// by the index's verifier.
struct IndexFailureCase : Vorex::Testing::NamedCase {
    // Changes the description and options before the build. The cases use lambdas without
    // captures, since only those convert to a plain function pointer.
    void (*shape)(PackageDescription&, PackageOptions&);
    bool missing;
};

// Each shape turns off the builder's own index, so the archive holds either the damaged one added
// by hand or none.
const IndexFailureCase kIndexFailures[] = {
    {{"TruncatedIndex"},
     [](PackageDescription& d, PackageOptions& o) {
         auto index = IndexWriter::Write({{"_vfileContent0", {{"a", 0, 1}}}});
         // Starts from a valid index and keeps its first half, so the beginning is well formed and
         // the data just ends too early.
         index.resize(index.size() / 2);
         d.rawEntries.push_back({std::string(VFileFormat::kArchiveAssetsPrefix) + VFileFormat::kIndexFileName, index});
         o.writeIndex = false;
     },
     false},
    {{"GarbageIndex"},
     [](PackageDescription& d, PackageOptions& o) {
         d.rawEntries.push_back({std::string(VFileFormat::kArchiveAssetsPrefix) + VFileFormat::kIndexFileName,
                                 ToBytes("\xff\xff\xff\x7f not a flatbuffer")});
         o.writeIndex = false;
     },
     false},
    {{"NoIndex"}, [](PackageDescription&, PackageOptions& o) { o.writeIndex = false; }, true},
};

class InnerPackageIndexFailureTest : public Vorex::Testing::InnerPackageFixture,
                                     public ::testing::WithParamInterface<IndexFailureCase> {};

} // namespace

TEST_P(InnerPackageIndexFailureTest, InitFailsOnABadOrMissingIndexAndLeavesNothingHalfSet) {
    PackageDescription d;
    d.files.push_back({"loose.txt", ToBytes("x")});
    PackageOptions o;
    o.basePath = m_dir / "base.apk";
    GetParam().shape(d, o);
    // Builds and configures by hand instead of through BuildAndInit, because Init has to run after
    // the log capture starts and inside the EXPECT_THROW.
    PackageBuilder::Build(d, o);
    UseDataPath(o.basePath);
    LogCapture log;
    EXPECT_THROW(InnerPackage::Init(), Vorex::VorexException);
    if (GetParam().missing) {
        // A missing index leaves two errors: the general one for a file that cannot be found, and
        // the one specific to the index.
        EXPECT_TRUE(log.Has(LogLevel::Error, Fmt(InnerPackage::kCantFindFile, {VFileFormat::kIndexFileName})));
        EXPECT_TRUE(log.Has(LogLevel::Error, Fmt(InnerPackage::kIndexMissing, {VFileFormat::kIndexFileName})));
    } else {
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "is corrupt or truncated"));
    }
    // After the failure the root is back at its value from before Init, and "loose.txt", which the
    // archive does hold, is not found: the opened archives must not stay in use.
    EXPECT_EQ(InnerPackage::InnerRoot(), InnerPackage::kRootBeforeInit);
    EXPECT_FALSE(InnerPackage::ExistsFile("loose.txt"));
}

INSTANTIATE_TEST_SUITE_P(Packages, InnerPackageIndexFailureTest, ::testing::ValuesIn(kIndexFailures),
                         Vorex::Testing::CaseName{});

// A missing base archive gives the platform's file exception, not the VorexException of a bad
// index, so callers can tell the two apart.
TEST_F(InnerPackageTest, InitFailsOnAMissingArchive) {
    UseDataPath(m_dir / "missing.apk");
    EXPECT_THROW(InnerPackage::Init(), Platform::FileNotFoundException);
}

// The combine setting is read once the archives are open (the settings file may itself be in the package);
// off, no index is loaded and lookups go to the archives only.
TEST_F(InnerPackageTest, CombineSettingIsReadThroughThePackageAndOffMeansNoIndex) {
    PackageDescription d;
    // The same path is packed and loose with different bytes, so the contents read at the end show
    // whether the index was consulted.
    d.files.push_back({"Bundles/a", ToBytes("packed"), true});
    d.files.push_back({"Bundles/a", ToBytes("loose"), false});
    d.files.push_back({FileSystemSetting::FileSystemSettingPath, ToBytes("{\"isCombineFile\":false}")});
    InnerPackageSettings settings;
    // Init calls this while it is still running, so ReadAllBytes must already work on the archives
    // at that point. A missing settings file gives true, so the false expected below also shows
    // that the file was really read.
    settings.isCombineFile = [] {
        auto text = InnerPackage::ReadAllBytes(FileSystemSetting::FileSystemSettingPath);
        return !text || std::string(text->begin(), text->end()).find("false") == std::string::npos;
    };
    BuildAndInit(d, {}, settings);
    EXPECT_FALSE(InnerPackage::IsCombineFile());
    EXPECT_FALSE(InnerPackage::IndexContains("Bundles/a"));
    ExpectReadable({"Bundles/a", ToBytes("loose")});
}

TEST_F(InnerPackageTest, UnsafeEntryNamesAreRefusedAndNoPathLeavesThePackage) {
    PackageDescription d;
    // Raw entries allow names that no ordinary content path would produce: one climbs out of the
    // assets folder, the other is absolute.
    d.rawEntries.push_back({"assets/../evil.txt", ToBytes("evil")});
    d.rawEntries.push_back({"/abs.txt", ToBytes("abs")});
    d.files.push_back({"ok.txt", ToBytes("fine")});
    // A real file beside the archive, so a lookup that wrongly fell through to the disk would have
    // something to find.
    Platform::FileSystem::WriteAllBytes(m_dir / "outside.txt", ToBytes("outside"));
    // Must start before BuildAndInit, because the unsafe names are reported while the archive is
    // being opened, one error for each.
    LogCapture log;
    BuildAndInit(d);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error,
                                  std::string(Platform::ZipArchive::kUnsafeEntryMessage) + "'assets/../evil.txt'"));
    EXPECT_TRUE(
        log.HasContaining(LogLevel::Error, std::string(Platform::ZipArchive::kUnsafeEntryMessage) + "'/abs.txt'"));
    for (const char* path :
         {"../evil.txt", "..\\evil.txt", "x/../../evil.txt", "../outside.txt", "../../outside.txt"}) {
        EXPECT_FALSE(InnerPackage::ExistsFile(path)) << path;
        EXPECT_FALSE(InnerPackage::ReadAllBytes(path).has_value()) << path;
        EXPECT_EQ(InnerPackage::OpenReadStream(path), nullptr) << path;
    }
    // Refusing two entries must not cost the rest of the archive.
    ExpectReadable({"ok.txt", ToBytes("fine")});
}

TEST_F(InnerPackageTest, DirectoryEntriesAreLoggedAtStartAndAnswerExistsDirectory) {
    PackageDescription d;
    d.rawEntries.push_back({"assets/Dir/", {}, true, ArchivePart::Base, true});
    d.rawEntries.push_back({"assets/Dir/Sub/", {}, true, ArchivePart::Base, true});
    d.files.push_back({"Bundles/packed", ToBytes("p"), true});
    LogCapture log;
    BuildAndInit(d);
    // One error for each of the two directory entries; they are reported but do not make Init
    // fail.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Has(LogLevel::Error, InnerPackage::kHasDirectory));
    // The separator may be "/" or "\" and the trailing one is optional. The path of a packed file
    // also answers true here.
    for (const char* path : {"Dir", "Dir/", "Dir\\Sub", "Dir/Sub/", "Bundles/packed"})
        EXPECT_TRUE(InnerPackage::ExistsDirectory(path)) << path;
    // "Bundles" is only the parent of a packed path and has no entry of its own, and "Di" is
    // merely the start of a name; neither counts as a directory.
    for (const char* path : {"Nope", "Bundles", "Di"})
        EXPECT_FALSE(InnerPackage::ExistsDirectory(path)) << path;
    // The archive has an entry for this directory, yet it must not pass for a file.
    EXPECT_FALSE(InnerPackage::ExistsFile("Dir/"));
}

TEST_F(InnerPackageTest, AppBundleRootPointsIntoTheSplitArchiveOnlyWhenItExists) {
    PackageDescription d;
    d.files.push_back({"base.txt", ToBytes("base")});
    d.files.push_back({"split.txt", ToBytes("split"), false, 0, true, ArchivePart::Split});
    PackageOptions o;
    o.splitPath = m_dir / InnerPackage::kSplitApkName;
    BuildAndInit(d, o, {true, {}});
    EXPECT_TRUE(InnerPackage::IsAAB());
    // With the split archive present, the root names that archive and not the data path's own.
    EXPECT_EQ(InnerPackage::InnerRoot(), "jar:file://" + (m_dir / InnerPackage::kSplitApkName) + "!/assets/");
    EXPECT_TRUE(InnerPackage::IsInnerPath(InnerPackage::GetFullPath("split.txt")));
    ExpectReadable({"split.txt", ToBytes("split")});

    // Not an app bundle: the split archive beside it is never opened.
    InnerPackage::Init({false, {}});
    EXPECT_FALSE(InnerPackage::ExistsFile("split.txt"));
    EXPECT_EQ(InnerPackage::InnerRoot(), "jar:file://" + (m_dir / "base.apk") + "!/assets/");

    // The app bundle flag stays on for the next Init but the file is gone: the root must fall back
    // to the base archive without an exception, unlike when the base archive itself is missing.
    std::filesystem::remove(m_dir / InnerPackage::kSplitApkName);
    InnerPackage::Init({true, {}});
    EXPECT_EQ(InnerPackage::InnerRoot(), "jar:file://" + (m_dir / "base.apk") + "!/assets/");
    EXPECT_FALSE(InnerPackage::ExistsFile("split.txt"));
    ExpectReadable({"base.txt", ToBytes("base")});
}

TEST_F(InnerPackageTest, BeforeInitNothingIsOpenAndTheRootIsAssets) {
    // No package is built and Init is not called, so this depends on earlier tests having reset
    // the shared state.
    EXPECT_EQ(InnerPackage::GetFullPath("a/b"), "Assets/a/b");
    EXPECT_TRUE(InnerPackage::IsInnerPath("Assets/x"));
    EXPECT_FALSE(InnerPackage::IsCombineFile());
    EXPECT_FALSE(InnerPackage::ExistsFile("a"));
    LogCapture log;
    EXPECT_FALSE(InnerPackage::ReadAllBytes("a").has_value());
}

TEST_F(InnerPackageTest, ConcurrentReadersGetTheirOwnBytes) {
    PackageDescription d;
    std::vector<File> files;
    for (int i = 0; i < 24; ++i) {
        // Sizes run from 500 to 23431 bytes, all different, and each file has its own seed, so
        // bytes delivered to the wrong reader cannot match.
        files.push_back({"Bundles/f" + std::to_string(i), RandomBytes(500 + 997 * static_cast<std::size_t>(i), i)});
        // Even numbers go to content file 0 and odd ones to content file 1, so stored and deflated
        // reads overlap.
        d.files.push_back({files.back().path, files.back().bytes, true, i % 2});
    }
    d.files.push_back({"loose.bin", RandomBytes(40000, 99), false});
    files.push_back({"loose.bin", RandomBytes(40000, 99)});
    d.contentFiles = {{"", false}, {"", true}}; // one stored, one deflated content file
    BuildAndInit(d);

    // Workers only count mismatches, and the total is checked once after they finish; it is atomic
    // because several threads may add to it at once.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is copied because the loop goes on changing it; everything else is shared by
        // reference.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t i = 0; i < files.size(); ++i) {
                    // With 25 files the threads start at 0, 7, 14 and 21 and wrap around, e.g.
                    // thread 3 at i = 4 gives (4 + 21) % 25 = 0. Each thread still visits every
                    // file in a round.
                    const File& f = files[(i + static_cast<std::size_t>(t) * 7) % files.size()];
                    auto bytes = InnerPackage::ReadAllBytes(f.path);
                    auto stream = InnerPackage::OpenReadStream(f.path);
                    if (!bytes || *bytes != f.bytes || !stream || ReadToEnd(*stream, 1000) != f.bytes)
                        ++failures;
                }
            }
        });
    }
    // The threads use local variables by reference, so they must be joined before the count is
    // read and before those variables go away.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// These functions work on the path text alone, so no fixture, archive or Init is needed, and the
// paths need not exist.
TEST(InnerPackagePaths, SplitArchiveAndPatchExpansionFileLieBesideTheDataPath) {
    EXPECT_EQ(InnerPackage::GetSplitApkPath("/data/app/com.x-1/base.apk"),
              std::string("/data/app/com.x-1/") + InnerPackage::kSplitApkName);
    // Only the file name is replaced, also where a folder carries the same name.
    EXPECT_EQ(InnerPackage::GetSplitApkPath("/data/base.apk/base.apk"),
              std::string("/data/base.apk/") + InnerPackage::kSplitApkName);
    // Only the leading "main" of the file name changes; the version, package name and folder are
    // kept.
    EXPECT_EQ(InnerPackage::GetPatchExpansionCandidate("/sd/Android/obb/com.x/main.7.com.x.obb"),
              "/sd/Android/obb/com.x/" + std::string(InnerPackage::kPatchPrefix) + ".7.com.x.obb");
    // A data path that is not a main expansion file has no candidate, which is the normal case for
    // an APK and not an error.
    EXPECT_EQ(InnerPackage::GetPatchExpansionCandidate("/data/app/base.apk"), std::nullopt);
    EXPECT_EQ(InnerPackage::GetPatchExpansionCandidate("/x/obb"), std::nullopt);
}
