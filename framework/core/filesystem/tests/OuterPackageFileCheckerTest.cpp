/*
 * Drives the check that compares the writable package's files with the checksums in its own record
 * and in the built-in package's record. A test lays down both records, writes sound, damaged or no
 * files for the entries, runs a check to its end and then inspects the result code, the files left
 * on disk, the log and the progress. Progress comes in on pool threads while the result is
 * delivered on the main thread, so the fixture locks the progress list and steps until a result is
 * there. Tests that loop over cases begin each one with a new process and an empty writable root.
 */
#include "framework/core/filesystem/OuterPackageFileChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include <flatbuffers/flatbuffers.h>

#include "framework/core/crypto/MD5Util.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "framework/core/filesystem/fb/RedundantFileCheckSumInfo_generated.h"
#include "framework/core/filesystem/tests/CheckSumRecordFixture.h"
#include "framework/core/filesystem/tests/EngineFileSystemFixture.h"
#include "framework/core/service/ServiceFactory.h"
#include "platform/engine/MainThread.h"
#include "platform/log/Log.h"
#include "platform/threading/ThreadPool.h"

namespace fs = std::filesystem;
using namespace Vorex::Core::FileSystem;
using namespace Vorex::Tools::ContentBuilder;
using Platform::LogCapture;
using Platform::LogLevel;
using Vorex::Core::Service::ServiceFactory;
using Vorex::Testing::CheckSumRecordBytes;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;

namespace {

// These are separate bits, so one check can report two of them together: 4 | 8 = 12 means files
// are missing and damaged subpackage files were found. The patch error is expected alone, without
// the other bits.
constexpr std::int32_t kIncomplete = 4, kSubError = 8, kPatchError = 16;

using Entry = Vorex::Testing::CheckSumEntry;

// The missing-file line from the words after its result flags on: the text that names `path`.
std::string MissingFileTail(const std::string& path) {
    // Cutting the format just behind "{0}" removes the flags and the words before them. The
    // remaining text holds only "{1}", so the first argument is an empty filler that keeps `path`
    // at index 1.
    const std::string_view format = OuterPackageFileChecker::kMissingFile;
    std::string tail = detail::FormatText(format.substr(format.find("{0}") + 3), {"", path});
    // The blank that followed the flags is dropped too, so the tail can be searched for in a line
    // whatever its flags were.
    return tail.erase(0, tail.find_first_not_of(' '));
}

std::string Md5(const std::string& content) {
    return Vorex::MD5Util::GetMD5FromBytes(ToBytes(content));
}

class OuterPackageFileCheckerTest : public Vorex::Testing::EngineFileSystemFixture {
protected:
    static constexpr const char* kRecord = RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_RelativePath;

    void SetUp() override {
        // The base fixture is set up first. The clear operation registered after it only counts
        // its calls, so a test can tell how often a check asked for the ready tags to be cleared.
        EngineFileSystemFixture::SetUp();
        ServiceFactory::SetClearSubpackageReadyTagFolder([this] { ++clears; });
    }

    // Built-in package with `inner` as its record (none: no record), writable record `outer` (none: no file).
    void Launch(const std::optional<std::vector<Entry>>& inner, const std::optional<std::vector<Entry>>& outer) {
        PackageDescription d;
        // Without this file a package built with no record would have no files at all.
        d.files.push_back({"VorexSetting/placeholder", ToBytes("x")});
        // A null `inner` and an empty one differ: null leaves the record out, while an empty
        // vector stores a record that has no entries.
        if (inner)
            d.files.push_back({kRecord, CheckSumRecordBytes(*inner)});
        BuildPackage(d);
        InitPackages();
        if (outer) {
            // The writable record goes to disk only after the built-in package is built and
            // initialised, and a test may still overwrite it before it runs the check.
            const auto bytes = CheckSumRecordBytes(*outer);
            WriteFile(Outer(kRecord), std::string(bytes.begin(), bytes.end()));
        }
    }

    // Runs one check to its end through the file system's entry point; the result it delivered.
    std::int32_t RunCheck(std::int32_t checkType = 0) {
        OuterPackageFileChecker::Install();
        // The callback writes to this local by reference, which is why the method steps until the
        // result is set before it returns.
        std::optional<std::int32_t> result;
        VFileSystem::CheckOuterPackageFile(
            [&](std::int32_t r) {
                finishedOnMain = Platform::IsMainThread();
                result = r;
            },
            checkType,
            [this](std::int32_t n, std::int32_t total) {
                // The lock is needed because this callback runs on a pool thread. One call from
                // any other thread turns `progressOnPool` false for the rest of the test.
                std::lock_guard lock(mutex);
                progress.push_back({n, total});
                progressOnPool = progressOnPool && Platform::ThreadPool::IsPoolThread();
            });
        EXPECT_TRUE(StepUntil([&] { return result.has_value(); }));
        // -1 stands for "no result arrived" and equals no code that a test expects, so a check
        // that does not finish fails the caller's comparison as well.
        return result.value_or(-1);
    }

    bool Has(const std::string& path) const { return fs::exists(Outer(path)); }

    std::atomic<int> clears{0};
    std::mutex mutex;
    // The pairs add up over checks, so a test that counts them after several runs must clear the
    // list before each run.
    std::vector<std::pair<int, int>> progress;
    // It starts true and therefore stays true when no progress is reported; it says something only
    // together with a check of `progress`.
    bool progressOnPool = true;
    bool finishedOnMain = false;
};

} // namespace

// No record, a damaged record, or no built-in record: MissingCheckSumInfo on the main thread, no progress.
TEST_F(OuterPackageFileCheckerTest, MissingRecordsAreReportedOnTheMainThread) {
    const std::vector<Entry> one{{"a", Md5("a")}};
    auto cut = CheckSumRecordBytes(one);
    // Six bytes off the end leave a file that exists but no longer holds a whole record.
    cut.resize(cut.size() - 6);
    // `log` holds the expected flags in the order built-in record, writable record. The damaged
    // record gives "True", "False", exactly as an absent one does.
    struct Case {
        std::optional<std::vector<Entry>> inner, outer;
        std::optional<std::vector<std::uint8_t>> outerBytes;
        std::string log;
    } cases[] = {
        {one, std::nullopt, std::nullopt,
         detail::FormatText(OuterPackageFileChecker::kMissingCheckSumInfo, {"True", "False"})},
        {std::nullopt, one, std::nullopt,
         detail::FormatText(OuterPackageFileChecker::kMissingCheckSumInfo, {"False", "True"})},
        {one, std::nullopt, cut, detail::FormatText(OuterPackageFileChecker::kMissingCheckSumInfo, {"True", "False"})},
    };
    for (const auto& c : cases) {
        NewProcess();
        fs::remove_all(OuterRoot());
        Launch(c.inner, c.outer);
        // The damaged bytes are written by hand because `Launch` can only write well-formed
        // records; its `outer` is null in this case.
        if (c.outerBytes)
            WriteFile(Outer(kRecord), std::string(c.outerBytes->begin(), c.outerBytes->end()));
        LogCapture log;
        EXPECT_EQ(RunCheck(), 2) << c.log;
        EXPECT_TRUE(finishedOnMain);
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, c.log)) << c.log;
        // The list is not cleared between the cases, so it also shows that the earlier ones
        // reported nothing.
        EXPECT_TRUE(progress.empty());
    }
}

// Progress runs on the worker in record order, skipped entries included; a sound package reports None, with
// checksums compared without regard to case and a missing unpatched file served by the built-in package.
TEST_F(OuterPackageFileCheckerTest, ASoundPackageReportsNoneWithProgressInRecordOrder) {
    // The writable record gets the checksum in upper case, so the entry passes only if letter case
    // is ignored.
    std::string upper = Md5("first");
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // "Bundles/unpatched" has no file on disk but the same checksum in both records. "Sub/moved"
    // is a subpackage file in the old record and a first-package file in the new one, again with
    // an equal checksum, so its absence is no fault.
    Launch(std::vector<Entry>{{"Bundles/unpatched", "same"}, {"Sub/moved", "m"}},
           std::vector<Entry>{{"Bundles/first", upper},
                              {"Bundles/unpatched", "same"},
                              {"Sub/s", Md5("sub"), true},
                              {"Sub/moved", "m", true},
                              {"Bundles\\first", upper}});
    WriteFile(Outer("Bundles/first"), "first");
    WriteFile(Outer("Sub/s"), "sub");
    EXPECT_EQ(RunCheck(), 0);
    EXPECT_TRUE(finishedOnMain);
    EXPECT_TRUE(progressOnPool);
    // Five entries give a total of 4, because "Bundles\\first" and "Bundles/first" are the same
    // path once the slashes are made alike.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_TRUE(Has("Bundles/first"));
    EXPECT_TRUE(Has("Sub/s"));
    EXPECT_EQ(clears, 0);
}

// Damaged subpackage files are deleted and the ready tags cleared; missing ones are incomplete unless the new
// build carries them in its first package with the same checksum.
TEST_F(OuterPackageFileCheckerTest, DamagedSubpackageFilesAreDeletedAndMissingOnesReported) {
    // Only "Sub/moved" may be missing: it is in the first package with an equal checksum.
    // "Sub/stillSub" is still a subpackage file and "Sub/changed" has another checksum, so the
    // built-in package cannot stand in for either.
    Launch(std::vector<Entry>{{"Sub/moved", "m"}, {"Sub/stillSub", "t", true}, {"Sub/changed", "new"}},
           std::vector<Entry>{{"Sub/bad1", Md5("good"), true},
                              {"Sub/ok", Md5("ok"), true},
                              {"Sub/bad2", Md5("good"), true},
                              {"Sub/missing", "x", true},
                              {"Sub/moved", "m", true},
                              {"Sub/stillSub", "t", true},
                              {"Sub/changed", "old", true}});
    WriteFile(Outer("Sub/bad1"), "bad");
    WriteFile(Outer("Sub/ok"), "ok");
    WriteFile(Outer("Sub/bad2"), "bad");
    LogCapture log;
    EXPECT_EQ(RunCheck(), kIncomplete | kSubError);
    EXPECT_FALSE(Has("Sub/bad1"));
    EXPECT_FALSE(Has("Sub/bad2"));
    EXPECT_TRUE(Has("Sub/ok"));
    // Two files were deleted, yet the tags are cleared once for the whole check.
    EXPECT_EQ(clears, 1);
    // The logged flags are those gathered before this file: the damaged ones have set 8, and the
    // bit 4 for the missing file is not in it yet.
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        detail::FormatText(OuterPackageFileChecker::kMissingFile, {"8", Outer("Sub/missing")})));
    for (const char* path : {"Sub/stillSub", "Sub/changed"})
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, MissingFileTail(Outer(path)))) << path;
    EXPECT_FALSE(log.HasContaining(LogLevel::Error, MissingFileTail(Outer("Sub/moved"))));

    // Without a registered clear operation the result still arrives.
    ServiceFactory::SetClearSubpackageReadyTagFolder(nullptr);
    // Only the first damaged file is put back. It yields 8 again, and the files that are absent,
    // now including "Sub/bad2", yield 4.
    WriteFile(Outer("Sub/bad1"), "bad");
    LogCapture again;
    EXPECT_EQ(RunCheck(), kIncomplete | kSubError);
    EXPECT_TRUE(again.Has(LogLevel::Error, ServiceFactory::kNoClearReadyTagFolder));
}

// A damaged or missing patched first-package file ends the check at once and is reported alone.
TEST_F(OuterPackageFileCheckerTest, APatchedFirstPackageErrorStopsTheCheckAndIsReportedAlone) {
    for (const bool missing : {false, true}) {
        NewProcess();
        fs::remove_all(OuterRoot());
        // The two records disagree on the checksum of "Bundles/patched", so the built-in copy
        // cannot replace it and the writable file itself has to be right.
        Launch(std::vector<Entry>{{"Bundles/patched", "built-in"}},
               std::vector<Entry>{{"Sub/before", Md5("good"), true},
                                  {"Sub/missing", "x", true},
                                  {"Bundles/patched", Md5("patched")},
                                  {"Sub/after", Md5("good"), true}});
        WriteFile(Outer("Sub/before"), "bad");
        if (!missing)
            WriteFile(Outer("Bundles/patched"), "damaged");
        WriteFile(Outer("Sub/after"), "bad");
        progress.clear();
        // "Sub/before" and "Sub/missing" come first and would give 8 and 4, but the result is 16
        // alone and not 28.
        EXPECT_EQ(RunCheck(), kPatchError) << missing;
        EXPECT_FALSE(Has("Sub/before"));
        EXPECT_TRUE(Has("Sub/after")) << "entries after the error are not examined";
        EXPECT_EQ(Has("Bundles/patched"), !missing) << "the check never deletes a first-package file";
        // Three entries were reached: "Sub/before", "Sub/missing" and the patched file that ended
        // the check.
        EXPECT_EQ(progress.size(), 3u);
        // The early end also skips the clearing of the tags, although "Sub/before" has been
        // deleted by then.
        EXPECT_EQ(clears, 0);
    }
}

// Each check type examines only its kind of file.
TEST_F(OuterPackageFileCheckerTest, CheckTypesExamineOnlyTheirFiles) {
    // The first-package entry stands before the subpackage one, so a check that stops at it leaves
    // "Sub/bad" untouched.
    const std::vector<Entry> outer{{"Bundles/patched", Md5("patched")}, {"Sub/bad", Md5("good"), true}};
    struct Case {
        OuterPackageFileCheckType type;
        std::int32_t result;
        bool subDeleted;
    } cases[] = {
        {OuterPackageFileCheckType::All, kPatchError, false},
        {OuterPackageFileCheckType::FirstPackage, kPatchError, false},
        {OuterPackageFileCheckType::SubPackage, kSubError, true},
    };
    for (const auto& c : cases) {
        NewProcess();
        fs::remove_all(OuterRoot());
        // The built-in record exists but is empty. With no record at all the check would end with
        // the missing-record result before it looked at a file.
        Launch(std::vector<Entry>{}, outer);
        WriteFile(Outer("Bundles/patched"), "damaged");
        WriteFile(Outer("Sub/bad"), "bad");
        progress.clear();
        const auto type = static_cast<std::int32_t>(c.type);
        EXPECT_EQ(RunCheck(type), c.result) << type;
        EXPECT_EQ(Has("Sub/bad"), !c.subDeleted) << type;
        // The patch error ends the check at the first entry unless that entry is skipped.
        EXPECT_EQ(progress.size(), c.type == OuterPackageFileCheckType::SubPackage ? 2u : 1u) << type;
    }
}

// Record paths never reach outside the writable package, not even through a symbolic link inside it.
TEST_F(OuterPackageFileCheckerTest, RecordPathsAreConfinedToTheWritablePackage) {
    const std::string outside = m_dir / "outside";
    // Both victims hold content that does not match the recorded checksum, so a check that
    // followed the path would delete them as damaged subpackage files.
    WriteFile(outside + "/victim", "precious");
    WriteFile(Persistent() + "/victim", "precious");
    Launch(std::vector<Entry>{}, std::vector<Entry>{{"../victim", Md5("other"), true},
                                                    {"Link/victim", Md5("other"), true},
                                                    {"/abs", "x", true},
                                                    {"", "x", true}});
    // The link is made after `Launch`, whose write of the record has created the root folder that
    // the link lies in.
    fs::create_directory_symlink(outside, OuterRoot() + "/Link");
    LogCapture log;
    // The four refused paths, one of them empty, set no result bit. Each logs an error and still
    // counts as one step of progress.
    EXPECT_EQ(RunCheck(), 0);
    EXPECT_TRUE(fs::exists(outside + "/victim"));
    EXPECT_TRUE(fs::exists(Persistent() + "/victim"));
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    EXPECT_EQ(progress.size(), 4u);
}

// Bad calls: a null onFinish is refused, an unknown check type and a failing progress callback do not stop the
// result from arriving.
TEST_F(OuterPackageFileCheckerTest, BadCallsAreReportedThroughTheirOwnPaths) {
    Launch(std::vector<Entry>{}, std::vector<Entry>{{"Sub/ok", Md5("ok"), true}});
    WriteFile(Outer("Sub/ok"), "ok");
    LogCapture log;
    // Without `onFinish` there is nobody to hand a result to, so the log is the only place where
    // this call can be reported.
    OuterPackageFileChecker::Launch(nullptr, 0, nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, OuterPackageFileChecker::kOnFinishNull));
    // 7 is none of the check types; the caller gets result 1 through the normal callback.
    EXPECT_EQ(RunCheck(7), 1);

    std::optional<std::int32_t> result;
    // The exception is thrown inside the progress callback; it ends up in the log and leaves the
    // result at 0.
    OuterPackageFileChecker::Launch([&](std::int32_t r) { result = r; }, 0,
                                    [](std::int32_t, std::int32_t) { throw std::runtime_error("progress broke"); });
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "progress broke"));
}
