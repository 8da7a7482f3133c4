/*
 * Tests what happens to the writable package from launch to launch: which files are kept or
 * deleted when the build changes or a clean-up is requested, and how files are copied out of the
 * built-in package. A launch is simulated by a new process over the same folders and stored
 * preferences, so state from one launch steers the next. Callbacks are registered between the
 * launch and the processing call that uses them. The outcome is read from the returned error bits,
 * the stored keys, the files on disk and the log.
 */
#include "framework/core/filesystem/OuterPackage.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <flatbuffers/flatbuffers.h>

#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "framework/core/filesystem/fb/RedundantFileCheckSumInfo_generated.h"
#include "framework/core/filesystem/tests/CheckSumRecordFixture.h"
#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/testing/PrivateMount.h"

namespace fs = std::filesystem;
using namespace Vorex::Core::FileSystem;
using namespace Vorex::Tools::ContentBuilder;
using Platform::LogCapture;
using Platform::LogLevel;
using Vorex::Core::VorexPlayerPrefs;
using Vorex::Testing::CheckSumRecordBytes;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;
using Keys = Vorex::Core::VorexPlayerPrefsKeyDefine;

namespace {

std::string SettingsJson(const FileSystemSettingConfig& config) {
    return Platform::JsonRecord::ToJson(config);
}

// Tests name files by virtual path, and the helpers turn these into real paths under the writable
// root. Most of them build the initial disk state first and then simulate launches on top of it.
class OuterPackageTest : public Vorex::Testing::FileSystemFixture {
protected:
    static constexpr const char* kRecord = RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_RelativePath;
    static constexpr const char* kSettings = FileSystemSetting::FileSystemSettingPath;

    // One launch's package and writable state, with the build's version answered by `version`.
    void Launch(const PackageDescription& description, const std::string& version) {
        // The order matters: the new process comes first, then the package, and the version query
        // is registered last so that it belongs to the launch just begun. Files in the writable
        // package and stored preferences carry over from the launch before.
        NewProcess();
        BuildPackage(description);
        InitPackages();
        // The version is captured by value because the registered function is called after this
        // method has returned.
        OuterPackage::RegistInnerPackageVersionQueryFunc([version] { return version; });
    }

    void Write(const std::string& virtualPath, const std::string& content = "x") {
        WriteFile(Outer(virtualPath), content);
    }
    bool Has(const std::string& virtualPath) const { return fs::exists(Outer(virtualPath)); }

    // Open descriptors of this process that refer to `path`.
    static int OpenDescriptorsOf(const std::string& path) {
        int count = 0;
        // Each entry in this folder is a symbolic link from a descriptor number to the file that
        // it has open, so comparing the link targets with `path` finds the streams that were left
        // open.
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            // A descriptor can be gone by the time its link is read, as the listing itself uses
            // one. The error code then gives an empty path, which does not match, in place of an
            // exception.
            std::error_code ec;
            if (fs::read_symlink(e.path(), ec) == path)
                ++count;
        }
        return count;
    }
};

} // namespace

// First launch stores the build, the same build again changes nothing, a new build cleans what it no longer
// needs, and a requested clean-up empties everything that is not retained and forgets the framework keys.
TEST_F(OuterPackageTest, LaunchesWalkTheStoredBuildStates) {
    FileSystemSettingConfig settings;
    // One retained file and one retained folder: "Retain/deep" protects what lies below it but not
    // its neighbour "Retain/shallow".
    settings.RetainFileList = {"Other/retained"};
    settings.RetainDirList = {"Retain/deep"};
    PackageDescription v1;
    v1.files.push_back({kSettings, ToBytes(SettingsJson(settings))});
    // These files are on disk before the first launch, so that launch also shows that leftovers
    // are not cleaned while no build is stored.
    for (const char* p : {"Bundles/keep", "Bundles/changed", "Bundles/carried", "Bundles2/listed", "Other/file",
                          "Other/retained", "Retain/deep/a", "Retain/shallow", "VorexSetting/old"})
        Write(p);

    // No build is stored yet, so "v1" is recorded, nothing is deleted and the launch does not
    // count as an install over an older build.
    Launch(v1, "v1");
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_EQ(VorexPlayerPrefs::GetString(Keys::PRE_BUILD_GUID), "v1");
    EXPECT_FALSE(OuterPackage::IsOverrideInstall());
    EXPECT_TRUE(Has("Other/file"));

    Launch(v1, "v1");
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_FALSE(OuterPackage::IsOverrideInstall());
    EXPECT_TRUE(Has("Other/file"));

    // Build v2: both records list keep and Bundles2/listed unchanged, changed differs, carried is in v2 itself.
    PackageDescription v2 = v1;
    // The writable copy of "Bundles/carried" becomes redundant because the new package has the
    // file itself, even though both records give it the checksum "cc".
    v2.files.push_back({"Bundles/carried", ToBytes("new")});
    v2.files.push_back(
        {kRecord,
         CheckSumRecordBytes(
             {{"Bundles/keep", "k"}, {"Bundles/changed", "c2"}, {"Bundles/carried", "cc"}, {"Bundles2/listed", "l"}})});
    // The only checksum that differs from the built-in record is that of "Bundles/changed", "c1"
    // against "c2", so its writable file is out of date for v2.
    const auto outerRecord = CheckSumRecordBytes(
        {{"Bundles/keep", "k"}, {"Bundles/changed", "c1"}, {"Bundles/carried", "cc"}, {"Bundles2/listed", "l"}});
    WriteFile(Outer(kRecord), std::string(outerRecord.begin(), outerRecord.end()));
    // This file is in neither record, so nothing vouches for it after the change of build, unlike
    // its listed neighbour.
    Write("Bundles2/unlisted");
    Launch(v2, "v2");
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_TRUE(OuterPackage::IsOverrideInstall());
    EXPECT_EQ(VorexPlayerPrefs::GetString(Keys::PRE_BUILD_GUID), "v2");
    // Under the bundle folders a file survives if both records agree on it and the package does
    // not carry it. Elsewhere only the retained paths survive. The old writable record goes as
    // well, and the mark file is left behind by the clean-up.
    std::map<std::string, bool> expected = {
        {"Bundles/keep", true},
        {"Bundles/changed", false},
        {"Bundles/carried", false},
        {"Bundles2/listed", true},
        {"Bundles2/unlisted", false},
        {"Other/file", false},
        {"Other/retained", true},
        {"Retain/deep/a", true},
        {"Retain/shallow", false},
        {"VorexSetting/old", false},
        {kRecord, false},
        {VFileSystem::AssetModuleDeleteRedundantFileMarkFilePath, true},
    };
    for (const auto& [path, kept] : expected)
        EXPECT_EQ(Has(path), kept) << path;

    // A full clean-up, requested in this launch, runs at the next one.
    int afterClear = 0;
    // The request only leaves a note in the stored preferences; the files are still there right
    // after it.
    VFileSystem::ClearAllCacheFiles();
    EXPECT_TRUE(Has("Bundles/keep"));
    Launch(v2, "v2");
    OuterPackage::RegistAfterClearOuterPackageFunc(OuterPackage::AfterClearFunc([&] { ++afterClear; }));
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_EQ(afterClear, 1);
    // This clean-up goes further than the one for a new build: files whose checksums matched and
    // which that one kept are deleted too. Only the retained paths remain.
    EXPECT_FALSE(Has("Bundles/keep"));
    EXPECT_FALSE(Has("Bundles2/listed"));
    EXPECT_TRUE(Has("Other/retained"));
    EXPECT_TRUE(Has("Retain/deep/a"));
    // With the stored build gone as well, the next launch looks like a first one and stores "v2"
    // again.
    for (const char* key : {Keys::PRE_BUILD_GUID, Keys::CLEAR_OUTPACKAGE_FLAG, Keys::COPY_FILE_ON_FIRST_LAUNCH_FLAG})
        EXPECT_FALSE(VorexPlayerPrefs::HasKey(key)) << key;

    Launch(v2, "v2");
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_EQ(VorexPlayerPrefs::GetString(Keys::PRE_BUILD_GUID), "v2");
}

// A stored build is needed before a requested clean-up runs. The second launch finds none, so it
// stores "v1" and leaves the files; the third finds both the build and the request and deletes
// "Bundles/a".
TEST_F(OuterPackageTest, RequestedCleanUpBeforeAnyStoredBuildWaitsOneLaunch) {
    Write("Bundles/a");
    Launch({}, "v1");
    VFileSystem::ClearAllCacheFiles();
    Launch({}, "v1");
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_TRUE(Has("Bundles/a"));
    Launch({}, "v1");
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_FALSE(Has("Bundles/a"));
}

// A clean-up that fails reports its bit, keeps the stored state so that the next launch tries again, and
// still runs every after-clear callback.
TEST_F(OuterPackageTest, FailedCleanUpsReportTheirBitAndAreRetried) {
    Write("Bundles/a");
    Launch({}, "v1");
    // This stores "v1", so the launches as "v2" below are seen as installs over an older build.
    OuterPackage::ProcessOutPackageContent();

    // The callback holds this flag by reference, so setting it to false later repairs the same
    // function without building a new one.
    bool failing = true;
    auto forceDelete = OuterPackage::PathListFunc([&]() -> std::optional<std::vector<std::string>> {
        if (failing)
            throw std::runtime_error("force delete failed");
        return std::vector<std::string>{};
    });
    Launch({}, "v2");
    OuterPackage::RegistDeleteRedundantForceDeleteFileFunc(forceDelete);
    // The throwing callback turns into a returned bit and does not escape to the caller.
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), OuterPackage::kCoverlyInstallationError);
    EXPECT_TRUE(OuterPackage::IsOverrideInstall());
    // "v1" stays stored, so the next launch still sees a change of build and tries the clean-up
    // again.
    EXPECT_EQ(VorexPlayerPrefs::GetString(Keys::PRE_BUILD_GUID), "v1");
    EXPECT_TRUE(Has("Bundles/a"));

    // Now a change of build and a requested clean-up are both pending. The result below is the
    // requested clean-up's bit alone, which shows that it is run in place of the other.
    VFileSystem::ClearAllCacheFiles();
    Launch({}, "v2");
    OuterPackage::RegistDeleteRedundantForceDeleteFileFunc(forceDelete);
    int callbacks = 0;
    // The throwing callback is registered first, so the counter in the second one proves that the
    // list is walked on past a failure.
    OuterPackage::RegistAfterClearOuterPackageFunc(
        OuterPackage::AfterClearFunc([&] { throw std::runtime_error("callback failed"); }));
    OuterPackage::RegistAfterClearOuterPackageFunc(OuterPackage::AfterClearFunc([&] { ++callbacks; }));
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), OuterPackage::kClearOutPackageError);
    EXPECT_EQ(callbacks, 1);
    // The request is kept after the failure. Losing it here would leave the files in place for
    // good, since the clean-up would not be tried again.
    EXPECT_TRUE(VorexPlayerPrefs::HasKey(Keys::CLEAR_OUTPACKAGE_FLAG));

    failing = false;
    Launch({}, "v2");
    OuterPackage::RegistDeleteRedundantForceDeleteFileFunc(forceDelete);
    // The delete callback works now, so the pending request is carried out and the file goes at
    // last.
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_FALSE(Has("Bundles/a"));
}

// A callback that registers more callbacks while a clean-up walks the lists changes the next clean-up only.
TEST_F(OuterPackageTest, CallbacksThatRegisterOthersDuringACleanUpApplyFromTheNextOne) {
    Write("Bundles/a");
    Launch({}, "v1");
    OuterPackage::ProcessOutPackageContent();
    VFileSystem::ClearAllCacheFiles();
    Launch({}, "v1");

    // `late` counts callbacks added while the clean-up is running, and `second` counts one that
    // was in the list beforehand, behind the callback that adds the others.
    int late = 0, second = 0;
    auto lateCallback = [&] { ++late; };
    OuterPackage::RegistAfterClearOuterPackageFunc(OuterPackage::AfterClearFunc([&] {
        for (int i = 0; i < 64; ++i) // enough to move the list's storage
            OuterPackage::RegistAfterClearOuterPackageFunc(OuterPackage::AfterClearFunc(lateCallback));
    }));
    OuterPackage::RegistAfterClearOuterPackageFunc(OuterPackage::AfterClearFunc([&] { ++second; }));
    auto none = []() -> std::optional<std::vector<std::string>> { return std::vector<std::string>{}; };
    // The list of delete callbacks is made to grow in the same way, as it is walked separately
    // from the after-clear list. The added functions return an empty path list and so have no
    // effect on the files.
    OuterPackage::RegistDeleteRedundantForceDeleteFileFunc(OuterPackage::PathListFunc([&] {
        for (int i = 0; i < 64; ++i)
            OuterPackage::RegistDeleteRedundantForceDeleteFileFunc(OuterPackage::PathListFunc(none));
        return none();
    }));
    OuterPackage::RegistDeleteRedundantForceDeleteFileFunc(OuterPackage::PathListFunc(none));

    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_EQ(late, 0);
    // Exactly one call shows that the entry behind the growing one was neither skipped nor run
    // twice when the storage moved.
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(Has("Bundles/a"));
}

// Files that an unfinished patch may have changed go at a version clean-up, even retained ones; the pending
// record's paths are confined to the writable package.
TEST_F(OuterPackageTest, PendingPatchRecordDeletesOnlyInsideTheWritablePackage) {
    FileSystemSettingConfig settings;
    // Both files are retained, so whatever removes one of them must be the pending record and not
    // the ordinary clean-up.
    settings.RetainFileList = {"Keep/patched", "Keep/same"};
    PackageDescription d;
    d.files.push_back({kSettings, ToBytes(SettingsJson(settings))});
    Write("Keep/patched");
    Write("Keep/same");
    WriteFile(m_dir / "victim", "victim");
    Launch(d, "v1");
    // The first launch stores "v1", without which the second would not start a clean-up for a new
    // build.
    OuterPackage::ProcessOutPackageContent();

    // The two records differ for "Keep/patched" and agree for "Keep/same", so only the first may
    // have been touched by the patch. The third path also differs and would be deleted if it were
    // followed: from the root it leads two folders up to `victim`.
    const auto outer = CheckSumRecordBytes({{"Keep/patched", "old"}, {"Keep/same", "s"}, {"../../victim", "old"}});
    const auto pending = CheckSumRecordBytes({{"Keep/patched", "new"}, {"Keep/same", "s"}, {"../../victim", "new"}});
    WriteFile(Outer(kRecord), std::string(outer.begin(), outer.end()));
    // The pending record lies beside the normal one under the same name with "_Temp" added.
    WriteFile(Outer(std::string(kRecord) + "_Temp"), std::string(pending.begin(), pending.end()));
    Launch(d, "v2");
    LogCapture log;
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_FALSE(Has("Keep/patched"));
    EXPECT_TRUE(Has("Keep/same"));
    EXPECT_EQ(ReadFile(m_dir / "victim"), "victim");
    // The one error is for the path that leaves the package; refusing it does not turn the result
    // into a failure.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// Links inside the writable package are removed or left, never followed: nothing outside it is deleted.
TEST_F(OuterPackageTest, CleanUpNeverFollowsLinksOutOfThePackage) {
    WriteFile(m_dir / "outside/file", "outside");
    Write("Plain/a");
    fs::create_directories(OuterRoot());
    // Three kinds of link are planted: to a folder under an ordinary name, to a folder in the
    // place of "Bundles", and to a single file.
    fs::create_directory_symlink(m_dir / "outside", Outer("Link"));
    fs::create_directory_symlink(m_dir / "outside", Outer("Bundles"));
    fs::create_symlink(m_dir / "outside/file", Outer("file.link"));
    Launch({}, "v1");
    OuterPackage::ProcessOutPackageContent();
    VFileSystem::ClearAllCacheFiles();
    Launch({}, "v1");
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_FALSE(Has("Plain/a"));
    // `symlink_status` looks at the link itself. A plain `exists` follows it and would answer for
    // the target outside.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Outer("Link"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Outer("file.link"))));
    // The link in the place of the bundle folder is left where it is, while the ordinary links are
    // removed. In both cases the target's content stays.
    EXPECT_TRUE(fs::is_symlink(Outer("Bundles")));
    EXPECT_EQ(ReadFile(m_dir / "outside/file"), "outside");
}

// Slashes and duplicates are settled when a record is loaded: "Bundles\\a" and "Bundles/a" become
// one path, the later checksum "a2" replaces "aa", and the subpackage mark of the first entry
// remains.
TEST_F(OuterPackageTest, CheckSumRecordsAreVerifiedBeforeUse) {
    const auto good = CheckSumRecordBytes({{"Bundles\\a", "aa", true}, {"Bundles/b", "bb"}, {"Bundles/a", "a2"}});
    PackageDescription d;
    d.files.push_back({kRecord, good});
    Launch(d, "v1");
    auto inner = RedundantFileCheckSumInfo::LoadInnerInfosFromFB();
    ASSERT_TRUE(inner.has_value());
    std::string sum;
    EXPECT_TRUE(inner->TryGetCheckSum("Bundles\\b", sum));
    EXPECT_EQ(sum, "bb");
    EXPECT_TRUE(inner->TryGetCheckSum("Bundles/a", sum));
    EXPECT_EQ(sum, "a2");
    EXPECT_EQ(inner->SubPackageFiles(), (std::unordered_set<std::string>{"Bundles/a"}));
    // No writable record has been written yet, and its absence gives an empty optional.
    EXPECT_FALSE(RedundantFileCheckSumInfo::LoadOuterInfosFromFB().has_value());

    // One byte is too short for any record, and half the bytes start like a real one but end too
    // early. Both are refused as a whole, with a single error and no partly filled result.
    for (std::size_t cut : {std::size_t(1), good.size() / 2}) {
        WriteFile(Outer(kRecord), std::string(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        LogCapture log;
        EXPECT_FALSE(RedundantFileCheckSumInfo::LoadOuterInfosFromFB().has_value()) << cut;
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
}

TEST_F(OuterPackageTest, CopyFromInternalKeepsOrReplacesWholeFiles) {
    PackageDescription d;
    d.files.push_back({"Cri/a.acb", ToBytes("built-in")});
    Launch(d, "v1");
    {
        LogCapture log;
        // A file that the package does not have is logged but still counts as success here; the
        // mini game variant below returns false for the same path.
        EXPECT_TRUE(OuterPackage::CopyFromInternal("Cri/none"));
        EXPECT_TRUE(log.Has(LogLevel::Error,
                            std::string(OuterPackage::kNotExistPrefix) + "Cri/none" + OuterPackage::kNotExistSuffix));
    }
    // The buffer is smaller than the content on purpose: the 8 bytes of "built-in" need three
    // rounds of 3, 3 and 2 bytes.
    std::vector<std::uint8_t> buffer(3);
    Write("Cri/a.acb", "writable");
    // With false as the last argument an existing writable file is kept, and the call still
    // succeeds. With true it is replaced.
    EXPECT_TRUE(OuterPackage::CopyFromInternal("Cri/a.acb", buffer, false));
    EXPECT_EQ(ReadFile(Outer("Cri/a.acb")), "writable");
    EXPECT_TRUE(OuterPackage::CopyFromInternal("Cri/a.acb", buffer, true));
    EXPECT_EQ(ReadFile(Outer("Cri/a.acb")), "built-in");
    // The copy is written under a temporary name and then renamed, so after a success no temporary
    // file may remain.
    EXPECT_FALSE(Has(std::string("Cri/a.acb") + OuterPackage::kCopyTempSuffix));
    EXPECT_TRUE(OuterPackage::CopyFromInternalMiniGame("Cri/a.acb"));
    EXPECT_FALSE(OuterPackage::CopyFromInternalMiniGame("Cri/none"));

    LogCapture log;
    // The path leads out of the writable package. The copy is refused and logged, and nothing is
    // created outside.
    EXPECT_FALSE(OuterPackage::CopyFromInternal("../outside.acb", buffer, true));
    EXPECT_FALSE(fs::exists(Persistent() + "/outside.acb"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(OuterPackage::kCopyFailedPrefix) + "../outside.acb,"));
}

// A copy that cannot put its file in place keeps the previous writable file, and the built-in stream (here a
// file of its own, the patch expansion file) is closed on every path.
TEST_F(OuterPackageTest, FailedCopyKeepsTheOldFileAndClosesTheBuiltInStream) {
    // The bind mount made below needs a mount namespace of its own, so that it does not show up in
    // the rest of the system.
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    PackageDescription d;
    d.files.push_back({"Cri/a.acb", ToBytes("new content"), true, 0});
    d.files.push_back({"Cri/sub/b.acb", ToBytes("b"), true, 0});
    PackageOptions o;
    o.basePath = m_dir / "main.1.com.vorex.client.obb";
    o.patchExpansionPath = m_dir / "patch.1.com.vorex.client.obb";
    NewProcess();
    BuildPackage(d, o);
    InitPackages();
    // The descriptor counts below are taken for this path. If the files were served from anywhere
    // else, a count of 0 would prove nothing.
    ASSERT_EQ(InnerPackage::PatchExpansionPath(), o.patchExpansionPath);

    // The rename over the target fails: the target is a mount point.
    Write("Cri/a.acb", "old content");
    const std::string target = Outer("Cri/a.acb");
    // Binding the file onto itself leaves it readable as before, but the kernel refuses to rename
    // another file over a mount point. Where mounting is not permitted the test is skipped.
    if (::mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mount not possible";
    {
        LogCapture log;
        EXPECT_FALSE(OuterPackage::CopyFromInternal("Cri/a.acb"));
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(OuterPackage::kCopyFailedPrefix) + "Cri/a.acb,"));
    }
    EXPECT_EQ(ReadFile(target), "old content");
    // The temporary file is complete, so the copy got as far as the rename and failed only there.
    // The old file was not touched at any earlier step.
    EXPECT_EQ(ReadFile(target + OuterPackage::kCopyTempSuffix), "new content");
    EXPECT_EQ(OpenDescriptorsOf(o.patchExpansionPath), 0);
    ::umount(target.c_str());

    // The target's folder cannot be made: a file is in its way.
    Write("Cri/sub", "a file");
    EXPECT_FALSE(OuterPackage::CopyFromInternal("Cri/sub/b.acb"));
    EXPECT_EQ(OpenDescriptorsOf(o.patchExpansionPath), 0);
    // With the mount gone the same copy succeeds, even though the first attempt left its temporary
    // file behind.
    EXPECT_TRUE(OuterPackage::CopyFromInternal("Cri/a.acb"));
    EXPECT_EQ(ReadFile(target), "new content");
}

TEST_F(OuterPackageTest, LaunchCopyRunsOncePerBuildAndReportsFailures) {
    FileSystemSettingConfig settings;
    // The items cover a file to be kept if present, one that the package lacks and one whose path
    // leaves the writable package.
    settings.InnerToOuterFileList = {{"Cri/a", false}, {"Cri/none", true}, {"../escape", true}};
    // The JSON lists cover a good one, one without items, one holding only `null` and one whose
    // path leads out of the settings folder.
    settings.InnerToOuterJsonList = {"list.json", "empty.json", "broken.json", "../../x.json"};
    PackageDescription d;
    d.files.push_back({kSettings, ToBytes(SettingsJson(settings))});
    d.files.push_back({"Cri/a", ToBytes("a")});
    d.files.push_back({"Cri/b", ToBytes("b")});
    d.files.push_back({"Cri/c", ToBytes("c")});
    d.files.push_back({kRecord, CheckSumRecordBytes({})});
    // The path passes through two levels of escaping: the C++ literal yields two backslashes in
    // the JSON, which stand for the single one in "Cri\\b".
    d.files.push_back({"VorexSetting/list.json", ToBytes("{\"Items\":[{\"Path\":\"Cri\\\\b\",\"Override\":true}]}")});
    d.files.push_back({"VorexSetting/empty.json", ToBytes("{\"Items\":[]}")});
    d.files.push_back({"VorexSetting/broken.json", ToBytes("null")});
    Launch(d, "v1");
    // The first function throws. Its message is logged, and the one registered after it still adds
    // its item.
    OuterPackage::RegistCopyFileInner2OuterFunc(OuterPackage::CopyListFunc(
        []() -> std::optional<std::vector<Inner2OuterFileConfigItem>> { throw std::runtime_error("bad delegate"); }));
    OuterPackage::RegistCopyFileInner2OuterFunc(
        OuterPackage::CopyListFunc([]() -> std::optional<std::vector<Inner2OuterFileConfigItem>> {
            return std::vector<Inner2OuterFileConfigItem>{{"Cri\\c", true}};
        }));

    LogCapture log;
    const auto& list = OuterPackage::GetInner2OuterFileList();
    std::vector<std::string> paths;
    for (const auto& item : list)
        paths.push_back(item.Path);
    // The list starts with the checksum record, followed by the items from functions, from the
    // settings and from the JSON lists. The function's "Cri\\c" comes out with a forward slash,
    // while the JSON item keeps its backslash. "../escape" has been dropped.
    EXPECT_EQ(paths, (std::vector<std::string>{kRecord, "Cri/c", "Cri/a", "Cri/none", "Cri\\b"}));
    EXPECT_TRUE(log.Has(LogLevel::Error, detail::FormatText(OuterPackage::kCopyListInvokeFailed, {"bad delegate"})));
    EXPECT_TRUE(log.Has(LogLevel::Error, OuterPackage::kInner2OuterJsonFailed));
    // "1" is the position of "empty.json" in the list of JSON files, counted from 0.
    EXPECT_TRUE(
        log.Has(LogLevel::Warning, detail::FormatText(OuterPackage::kInner2OuterJsonEmpty, {"1", "{\"Items\":[]}"})));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "../escape"));

    Write("Cri/a", "kept");
    // The result is 0 although "Cri/none" is in the list, since a file that the package lacks does
    // not count as a failed copy.
    EXPECT_EQ(OuterPackage::CopyFileInner2Outer(false), 0);
    EXPECT_EQ(ReadFile(Outer("Cri/a")), "kept");
    EXPECT_EQ(ReadFile(Outer("Cri/b")), "b");
    EXPECT_EQ(ReadFile(Outer("Cri/c")), "c");
    EXPECT_TRUE(Has(kRecord));
    EXPECT_EQ(VorexPlayerPrefs::GetString(Keys::COPY_FILE_ON_FIRST_LAUNCH_FLAG), "v1");

    // The file is removed to show that a second launch of the same build does not copy the list
    // again: it stays absent.
    fs::remove(Outer("Cri/b"));
    Launch(d, "v1");
    EXPECT_EQ(OuterPackage::CopyFileInner2Outer(false), 0);
    EXPECT_FALSE(Has("Cri/b"));

    // A copy that fails sets the bit and leaves the stored build, so the list is copied again next launch;
    // every other item is still copied.
    Launch(d, "v2");
    // The file must go first, because "Cri/c" has to become a folder. A folder that is not empty
    // cannot be replaced by the copied file.
    fs::remove(Outer("Cri/c"));
    Write("Cri/c/blocker");
    // The functions are registered anew for this launch, and this one brings back the item whose
    // copy is going to fail.
    OuterPackage::RegistCopyFileInner2OuterFunc(
        OuterPackage::CopyListFunc([]() -> std::optional<std::vector<Inner2OuterFileConfigItem>> {
            return std::vector<Inner2OuterFileConfigItem>{{"Cri/c", true}};
        }));
    EXPECT_EQ(OuterPackage::CopyFileInner2Outer(false), OuterPackage::kCopyFileInnerToOuterError);
    EXPECT_EQ(VorexPlayerPrefs::GetString(Keys::COPY_FILE_ON_FIRST_LAUNCH_FLAG), "v1");
    EXPECT_TRUE(Has("Cri/b"));
}

// With the ignore option set, an item that the package lacks is left out while the list is
// collected, so it does not reach the copy step or its log line.
TEST_F(OuterPackageTest, IgnoreNotExistFileDropsMissingCopyItems) {
    FileSystemSettingConfig settings;
    settings.InnerToOuterFileList = {{"Cri/a", true}, {"Cri/none", true}};
    settings.InnerToOuterIgnoreNotExistFile = true;
    PackageDescription d;
    d.files.push_back({kSettings, ToBytes(SettingsJson(settings))});
    d.files.push_back({"Cri/a", ToBytes("a")});
    Launch(d, "v1");
    std::vector<Inner2OuterFileConfigItem> list;
    OuterPackage::CollectListFromConfig(list);
    // The item is compared as a whole, with its override flag, so a list that kept the path but
    // lost the flag would fail.
    EXPECT_EQ(list, (std::vector<Inner2OuterFileConfigItem>{{"Cri/a", true}}));
    EXPECT_EQ(list[0].ToString(), detail::FormatText(Inner2OuterFileConfigItem::kTextFormat, {"Cri/a", "True"}));
}

TEST_F(OuterPackageTest, RedirectTableAnswersWithoutTheDisk) {
    FileSystemSettingConfig settings;
    settings.useOuterDict = true;
    PackageDescription d;
    d.files.push_back({kSettings, ToBytes(SettingsJson(settings))});
    Write("Bundles/a.bin");
    Launch(d, "v1");
    // The setting alone does not fill the table; it comes into being with the explicit call below,
    // which picks up the files then on disk.
    EXPECT_FALSE(OuterPackage::HasOuterFileList());
    OuterPackage::InitOuterFileList();
    ASSERT_TRUE(OuterPackage::HasOuterFileList());
    // Lookups treat both kinds of slash alike, and the real path that comes back has forward
    // slashes.
    EXPECT_TRUE(OuterPackage::Exists("Bundles\\a.bin"));
    EXPECT_EQ(OuterPackage::GetRealPath("Bundles\\a.bin"), Outer("Bundles/a.bin"));
    // The file is deleted behind the table's back. The answer stays true, which shows that the
    // table is asked and not the disk.
    fs::remove(Outer("Bundles/a.bin"));
    EXPECT_TRUE(OuterPackage::Exists("Bundles/a.bin"));
    EXPECT_FALSE(OuterPackage::Exists("Bundles/b.bin"));
    // Adding a path does not need a file either: nothing was written for "Bundles/b.bin". Whoever
    // adds an entry is therefore responsible for the file being there.
    OuterPackage::AddToOuterFileList("Bundles/b.bin");
    EXPECT_TRUE(OuterPackage::Exists("Bundles/b.bin"));
}

// The redirect table holds real paths under the root; one that a link planted later leads out is refused for a
// copy just as a joined path is.
TEST_F(OuterPackageTest, CopiesThroughTheRedirectTableStayInsideTheRoot) {
    FileSystemSettingConfig settings;
    settings.useOuterDict = true;
    PackageDescription d;
    d.files.push_back({kSettings, ToBytes(SettingsJson(settings))});
    d.files.push_back({"Linked/a.acb", ToBytes("built-in")});
    Launch(d, "v1");
    fs::create_directories(m_dir / "outside");
    // The link stands where the parent folder of the copy's target would be, so the entry's path
    // looks as if it lay under the root while a write through it would land outside.
    fs::create_directory_symlink(m_dir / "outside", Outer("Linked"));
    OuterPackage::InitOuterFileList();
    OuterPackage::AddToOuterFileList("Linked/a.acb");

    LogCapture log;
    EXPECT_FALSE(OuterPackage::CopyFromInternal("Linked/a.acb"));
    // The outside folder must be empty, which also rules out a temporary file written there before
    // the copy was refused.
    EXPECT_TRUE(fs::is_empty(m_dir / "outside"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(OuterPackage::kCopyFailedPrefix) + "Linked/a.acb,"));
}

TEST_F(OuterPackageTest, UnregistRemovesTheMostRecentEqualRegistration) {
    Write("Bundles/a");
    Write("Bundles/b");
    Launch({}, "v1");
    OuterPackage::ProcessOutPackageContent();
    std::vector<int> calls;
    // The first argument gives the function an identity, by which copies of it compare equal.
    // Plain lambdas cannot be compared, so without it there would be no way to name the entry to
    // remove.
    auto first = OuterPackage::AfterClearFunc(&calls, [&] { calls.push_back(1); });
    auto second = OuterPackage::AfterClearFunc([&] { calls.push_back(2); });
    OuterPackage::RegistAfterClearOuterPackageFunc(first);
    OuterPackage::RegistAfterClearOuterPackageFunc(second);
    OuterPackage::RegistAfterClearOuterPackageFunc(first);
    // The list is first, second, first. Removing the last match leaves the calls 1, 2; removing
    // the earliest would give 2, 1.
    OuterPackage::UnregistAfterClearOuterPackageFunc(first);
    OuterPackage::UnregistAfterClearOuterPackageFunc(OuterPackage::AfterClearFunc([] {})); // absent: silent
    // The request is stored directly, and the build "v1" is already known from the call above, so
    // the clean-up runs in this same launch.
    VorexPlayerPrefs::SetInt(Keys::CLEAR_OUTPACKAGE_FLAG, 1);
    EXPECT_EQ(OuterPackage::ProcessOutPackageContent(), 0);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

// Without a registered query the build's identifier comes from the installed package: stable for one build,
// different for another.
TEST_F(OuterPackageTest, DefaultBuildIdentifierFollowsThePackage) {
    PackageDescription d;
    d.files.push_back({"a", ToBytes("1")});
    NewProcess();
    BuildPackage(d);
    const std::string first = OuterPackage::QueryInnerPackageVersion();
    // A new process asks again for the unchanged package and has to arrive at the same identifier,
    // or each launch would look like a new build.
    NewProcess();
    EXPECT_EQ(OuterPackage::QueryInnerPackageVersion(), first);
    // Read through the built-in package when it is open on the same file.
    NewProcess();
    Platform::BuiltinPackage::Open();
    EXPECT_EQ(OuterPackage::QueryInnerPackageVersion(), first);
    Platform::BuiltinPackage::Close();
    // One changed byte in one file of equal length is enough to count as another build.
    d.files[0].bytes = ToBytes("2");
    BuildPackage(d);
    NewProcess();
    EXPECT_NE(OuterPackage::QueryInnerPackageVersion(), first);
    // A built-in package still open on another file is not the installed one.
    Platform::BuiltinPackage::Open();
    PackageOptions elsewhere;
    elsewhere.basePath = BasePath() + "-other";
    d.files[0].bytes = ToBytes("1");
    BuildPackage(d, elsewhere);
    NewProcess();
    EXPECT_EQ(OuterPackage::QueryInnerPackageVersion(), first);
    Platform::BuiltinPackage::Close();
    // A registered query takes over even after the default identifier has been asked for in the
    // same process.
    OuterPackage::RegistInnerPackageVersionQueryFunc([] { return std::string("custom"); });
    EXPECT_EQ(OuterPackage::QueryInnerPackageVersion(), "custom");
}
