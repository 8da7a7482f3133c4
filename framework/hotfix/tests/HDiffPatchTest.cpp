// Applying one manifest change through the real file system and the native patcher: diffs against files in
// writable storage and in the built-in package (deflated, stored and packed), the MD5 rule, moves, deletes,
// refused records, a full disk, and the stream cache that serves the patcher's reads.
#include "framework/hotfix/patch/HDiffPatch.h"

#include <filesystem>
#include <thread>

#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"
#include "tools/content-builder/Md5Hex.h"
#include "tools/content-builder/PatchMaker.h"

using namespace Vorex::Framework::Hotfix;
using Bytes = std::vector<std::uint8_t>;
using Vorex::Testing::PrivateMount;
using Vorex::Testing::RandomBytes;
using Vorex::Testing::ReadFileBytes;
using Vorex::Testing::WriteFile;
using Vorex::Tools::ContentBuilder::Md5Hex;
using Vorex::Tools::ContentBuilder::PatchMaker;
namespace fs = std::filesystem;

namespace {

const Bytes kOld = RandomBytes(40 * 1024, 31);
Bytes NewOf(const Bytes& old) {
    Bytes b = old;
    b[100] ^= 1;
    b.insert(b.begin() + 2000, old.begin(), old.begin() + 300);
    return b;
}
const Bytes kNew = NewOf(kOld);

class HDiffPatchTest : public Vorex::Testing::HotfixFixture {
protected:
    void SetUp() override {
        // The built-in package holds the old file in each of the forms a release build may store it.
        auto add = [this](const char* path, bool packed, bool deflate) {
            Vorex::Tools::ContentBuilder::PackageFile f;
            f.virtualPath = path;
            f.bytes = kOld;
            f.packed = packed;
            f.deflate = deflate;
            m_package.files.push_back(f);
        };
        add("Lua/deflated.lua", false, true);
        add("Lua/stored.lua", false, false);
        add("LuaProject/packed.lua", true, false);
        HotfixFixture::SetUp();
    }

    // The unpacked change of `path` as the unpack step leaves it.
    void Unpacked(const std::string& path, const Bytes& bytes) {
        WriteFile(Outer(std::string(HotfixService::UnzipTempFolder) + "/" + path), bytes);
    }
    void UnpackedDiff(const std::string& path, const Bytes& oldBytes = kOld, const Bytes& newBytes = kNew) {
        Unpacked(path + HDiffPatch::DiffSuffix, PatchMaker::MakeDiff(oldBytes, newBytes, 3));
    }
    HDiffPatchResult Apply(const DiffInfo& info) {
        return HDiffPatch::HotfixUpdateFiles(info, HotfixService::UnzipTempFolder, HotfixService::PatchTempFolder,
                                             m_output);
    }
    static DiffInfo Change(const std::string& path, PatchType type, const Bytes& newBytes = kNew) {
        return DiffInfo(path, type, Md5Hex(newBytes), static_cast<std::int64_t>(newBytes.size()), "");
    }
    std::string Patched(const std::string& path) const {
        return Outer(std::string(HotfixService::PatchTempFolder) + "/" + path);
    }
    bool TempLeft(const std::string& path) const { return fs::exists(Patched(path) + HotfixService::TempFileSuffix); }

    std::string m_output = "stale";
};

struct OldPlace : Vorex::Testing::NamedCase {
    const char* path;
    bool writable; // a copy in writable storage (else only the built-in one)
};
const OldPlace kOldPlaces[] = {
    {{"Writable"}, "Lua/writable.lua", true},
    {{"BuiltInDeflated"}, "Lua/deflated.lua", false},
    {{"BuiltInStored"}, "Lua/stored.lua", false},
    {{"BuiltInPacked"}, "LuaProject/packed.lua", false},
};

class DiffFromTest : public HDiffPatchTest, public ::testing::WithParamInterface<OldPlace> {};
INSTANTIATE_TEST_SUITE_P(OldFile, DiffFromTest, ::testing::ValuesIn(kOldPlaces), Vorex::Testing::CaseName{});

} // namespace

TEST_P(DiffFromTest, ADiffIsAppliedCheckedAndReportedForTheMove) {
    const OldPlace& place = GetParam();
    if (place.writable)
        WriteFile(Outer(place.path), kOld);
    UnpackedDiff(place.path);
    ASSERT_EQ(Apply(Change(place.path, PatchType::DIFF)), HDiffPatchResult::Success);
    EXPECT_EQ(m_output, std::string(HotfixService::PatchTempFolder) + "/" + place.path);
    EXPECT_EQ(ReadFileBytes(Patched(place.path)), kNew);
    EXPECT_FALSE(TempLeft(place.path));
    // The old file stays as it was until the step moves the output over it.
    if (place.writable) {
        EXPECT_EQ(ReadFileBytes(Outer(place.path)), kOld);
    }
    EXPECT_EQ(HDiffPatch::StreamCache().OpenCount(), 0u);
}

TEST_F(HDiffPatchTest, TheMd5DecidesWhetherAPatchedFileIsAccepted) {
    // The output is not the manifest's file, but writable storage already holds that version: nothing to do.
    const std::string done = "Lua/done.lua";
    WriteFile(Outer(done), kOld);
    UnpackedDiff(done);
    DiffInfo info = Change(done, PatchType::DIFF, kOld);
    EXPECT_EQ(Apply(info), HDiffPatchResult::Success);
    EXPECT_EQ(m_output, "");
    EXPECT_FALSE(TempLeft(done));
    EXPECT_FALSE(fs::exists(Patched(done)));

    // Neither the output nor the stored file has the manifest's MD5: an error, nothing left behind.
    const std::string wrong = "Lua/stored.lua";
    UnpackedDiff(wrong);
    info = Change(wrong, PatchType::DIFF, kOld);
    EXPECT_EQ(Apply(info), HDiffPatchResult::Error);
    EXPECT_EQ(m_output, "");
    EXPECT_FALSE(TempLeft(wrong));
    EXPECT_TRUE(m_log.HasContaining(Platform::LogLevel::Error, "MD5 Check Error.ori : " + Md5Hex(kOld)));
}

TEST_F(HDiffPatchTest, APatchThatFailsIsAnErrorUnlessTheStoredFileIsAlreadyNew) {
    const std::string path = "Lua/writable.lua";
    WriteFile(Outer(path), kOld);
    Unpacked(path + HDiffPatch::DiffSuffix, Vorex::Testing::ToBytes("not a patch"));
    EXPECT_EQ(Apply(Change(path, PatchType::DIFF)), HDiffPatchResult::Error);
    EXPECT_FALSE(TempLeft(path));
    EXPECT_TRUE(m_log.HasContaining(Platform::LogLevel::Error, "HDiffPatchz  Execute " + path + "  res "));

    // The same broken patch when the stored file already has the new content: success, nothing to move.
    WriteFile(Outer(path), kNew);
    EXPECT_EQ(Apply(Change(path, PatchType::DIFF)), HDiffPatchResult::Success);
    EXPECT_EQ(m_output, "");
    // A patch made for another old file fails its frame check against this one.
    WriteFile(Outer(path), RandomBytes(kOld.size(), 77));
    UnpackedDiff(path);
    EXPECT_EQ(Apply(Change(path, PatchType::DIFF)), HDiffPatchResult::Error);
}

TEST_F(HDiffPatchTest, NewAndReplaceMoveTheUnpackedFileAndAMissingOneIsAnError) {
    for (PatchType type : {PatchType::NEW, PatchType::REPLACE}) {
        const std::string path = type == PatchType::NEW ? "Lua/new.lua" : "Lua/replaced.lua";
        SCOPED_TRACE(path);
        Unpacked(path, kNew);
        EXPECT_EQ(Apply(Change(path, type)), HDiffPatchResult::Success);
        EXPECT_EQ(m_output, std::string(HotfixService::PatchTempFolder) + "/" + path);
        EXPECT_EQ(ReadFileBytes(Patched(path)), kNew);
        // Unpacked nothing: the change was never placed, so it must not count as done.
        EXPECT_EQ(Apply(Change("Lua/never-unpacked.lua", type)), HDiffPatchResult::Error);
        EXPECT_EQ(m_output, "");
    }
}

TEST_F(HDiffPatchTest, DeleteRemovesTheWritableCopyAndAMissingFileIsNoError) {
    WriteFile(Outer("Lua/old.lua"), kOld);
    EXPECT_EQ(Apply(DiffInfo("Lua/old.lua", PatchType::DELETE)), HDiffPatchResult::Success);
    EXPECT_FALSE(fs::exists(Outer("Lua/old.lua")));
    EXPECT_EQ(m_output, "");
    EXPECT_EQ(Apply(DiffInfo("Lua/gone.lua", PatchType::DELETE)), HDiffPatchResult::Success);
    // The built-in copy is never touched.
    EXPECT_EQ(Apply(DiffInfo("Lua/stored.lua", PatchType::DELETE)), HDiffPatchResult::Success);
    EXPECT_TRUE(Vorex::Core::FileSystem::VFileSystem::ExistsFile("Lua/stored.lua"));
}

TEST_F(HDiffPatchTest, ADeleteThatFailsFailsTheChange) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = PrivateMount::MountTmpfs(Outer("Locked"), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    WriteFile(Outer("Locked/a.lua"), kOld);
    ASSERT_TRUE(mount.RemountReadOnly()) << mount.Error();
    EXPECT_EQ(Apply(DiffInfo("Locked/a.lua", PatchType::DELETE)), HDiffPatchResult::Error);
    EXPECT_TRUE(fs::exists(Outer("Locked/a.lua")));
}

TEST_F(HDiffPatchTest, UnknownKindsAndEscapingRecordsTouchNothing) {
    WriteFile(Outer("victim.txt"), "keep");
    Unpacked("Lua/new.lua", kNew);
    DiffInfo unknown = Change("Lua/new.lua", static_cast<PatchType>(4));
    EXPECT_EQ(Apply(unknown), HDiffPatchResult::Error);
    EXPECT_TRUE(fs::exists(Outer(std::string(HotfixService::UnzipTempFolder) + "/Lua/new.lua")));
    const std::string escaping[] = {"../victim.txt", "Lua/../../victim.txt", "/etc/passwd", std::string("a\0b", 3)};
    for (const std::string& path : escaping) {
        SCOPED_TRACE(path);
        for (PatchType type : {PatchType::DELETE, PatchType::NEW, PatchType::DIFF}) {
            EXPECT_EQ(Apply(Change(path, type)), HDiffPatchResult::Error);
            EXPECT_EQ(m_output, "");
        }
    }
    EXPECT_TRUE(fs::exists(Outer("victim.txt")));
}

TEST_F(HDiffPatchTest, AFullDiskGivesHardDiskFull) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = PrivateMount::MountTmpfs(Outer(HotfixService::PatchTempFolder), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    const Bytes bigOld = RandomBytes(2 * 1024 * 1024, 5);
    const Bytes bigNew = NewOf(bigOld);
    WriteFile(Outer("Lua/big.lua"), bigOld);
    UnpackedDiff("Lua/big.lua", bigOld, bigNew);
    EXPECT_EQ(Apply(Change("Lua/big.lua", PatchType::DIFF, bigNew)), HDiffPatchResult::HardDiskFull);
    EXPECT_FALSE(TempLeft("Lua/big.lua"));
}

TEST_F(HDiffPatchTest, SeveralBuiltInFilesPatchAtOnce) {
    const char* paths[] = {"Lua/deflated.lua", "Lua/stored.lua", "LuaProject/packed.lua"};
    for (const char* p : paths)
        UnpackedDiff(p);
    std::vector<HDiffPatchResult> results(std::size(paths));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(paths); ++i)
        threads.emplace_back([&, i] {
            std::string output;
            results[i] =
                HDiffPatch::HotfixUpdateFiles(Change(paths[i], PatchType::DIFF), HotfixService::UnzipTempFolder,
                                              HotfixService::PatchTempFolder, output);
        });
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < std::size(paths); ++i) {
        EXPECT_EQ(results[i], HDiffPatchResult::Success) << paths[i];
        EXPECT_EQ(ReadFileBytes(Patched(paths[i])), kNew) << paths[i];
    }
}

// ---- The read callback and its stream cache ----

TEST_F(HDiffPatchTest, TheCacheKeepsOneStreamPerPathAndReusesReleasedEntries) {
    DiffSourceStreamCache cache;
    const auto first = cache.GetStream("Lua/stored.lua");
    ASSERT_TRUE(first->stream);
    EXPECT_EQ(cache.GetStream("Lua/stored.lua"), first); // the same entry, the file opened once
    const Platform::Stream* stream = first->stream.get();
    EXPECT_EQ(cache.GetStream("Lua/stored.lua")->stream.get(), stream);
    const std::uint8_t* buffer = first->buffer.data();

    cache.ReleaseStream("Lua/unknown.lua"); // no open entry: nothing changes
    EXPECT_EQ(cache.OpenCount(), 1u);
    cache.ReleaseStream("Lua/stored.lua");
    EXPECT_EQ(first->path, "");
    EXPECT_FALSE(first->stream);
    EXPECT_EQ(cache.PooledCount(), 1u);

    const auto reused = cache.GetStream("Lua/deflated.lua");
    EXPECT_EQ(reused, first);
    EXPECT_EQ(reused->buffer.data(), buffer);
    EXPECT_EQ(reused->path, "Lua/deflated.lua");

    const auto missing = cache.GetStream("Lua/missing.lua");
    EXPECT_FALSE(missing->stream);
    cache.ClearAll();
    EXPECT_EQ(cache.OpenCount(), 0u);
    EXPECT_EQ(cache.PooledCount(), 0u);
}

TEST_F(HDiffPatchTest, TheCallbackNeverHandsOnStaleOrMissingBytes) {
    DiffSourceStreamCache& cache = HDiffPatch::StreamCache();
    Bytes got(5000, 0xAA);
    // Consecutive ranges of a forward-only (deflated) stream are right.
    HDiffPatch::ReadBytes("Lua/deflated.lua", 0, got.data(), got.data() + 3000);
    HDiffPatch::ReadBytes("Lua/deflated.lua", 3000, got.data() + 3000, got.data() + 5000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), kOld.begin()));
    EXPECT_FALSE(cache.GetStream("Lua/deflated.lua")->failed);
    EXPECT_TRUE(m_log.HasContaining(Platform::LogLevel::Error, HDiffPatch::kSeekError));

    // Any other offset on that stream cannot be served: zeros, and the patch is marked failed.
    std::fill(got.begin(), got.end(), 0xAA);
    HDiffPatch::ReadBytes("Lua/deflated.lua", 100, got.data(), got.data() + 10);
    EXPECT_TRUE(std::all_of(got.begin(), got.begin() + 10, [](auto b) { return b == 0; }));
    EXPECT_TRUE(cache.GetStream("Lua/deflated.lua")->failed);
    cache.ReleaseStream("Lua/deflated.lua");

    // A read past the end copies what there was and zeroes the rest.
    std::fill(got.begin(), got.end(), 0xAA);
    const auto tail = static_cast<std::int64_t>(kOld.size() - 100);
    HDiffPatch::ReadBytes("Lua/stored.lua", tail, got.data(), got.data() + 200);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, kOld.end() - 100));
    EXPECT_TRUE(std::all_of(got.begin() + 100, got.begin() + 200, [](auto b) { return b == 0; }));
    EXPECT_TRUE(cache.GetStream("Lua/stored.lua")->failed);
    cache.ReleaseStream("Lua/stored.lua");

    // No stream at all: logged, nothing read.
    HDiffPatch::ReadBytes("Lua/missing.lua", 0, got.data(), got.data() + 10);
    EXPECT_TRUE(m_log.HasContaining(Platform::LogLevel::Error, "curFileStream error Lua/missing.lua"));
    HDiffPatch::Clear();
}

TEST_F(HDiffPatchTest, BuiltInFilesAtAKnownOffsetAreReadAtAnyOffsetWithoutASeekError) {
    DiffSourceStreamCache& cache = HDiffPatch::StreamCache();
    for (const char* path : {"Lua/stored.lua", "LuaProject/packed.lua"}) {
        SCOPED_TRACE(path);
        Bytes got(300);
        // Backwards and forwards, as the patcher asks for the old file's ranges.
        for (std::int64_t at : {std::int64_t{30000}, std::int64_t{100}, std::int64_t{20000}, std::int64_t{0}}) {
            HDiffPatch::ReadBytes(path, at, got.data(), got.data() + got.size());
            EXPECT_TRUE(std::equal(got.begin(), got.end(), kOld.begin() + at)) << at;
        }
        EXPECT_FALSE(cache.GetStream(path)->failed);
        cache.ReleaseStream(path);
    }
    EXPECT_FALSE(m_log.HasContaining(Platform::LogLevel::Error, HDiffPatch::kSeekError));
    HDiffPatch::Clear();
}
