#include "framework/core/filesystem/Inner2OuterCopier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include "framework/core/filesystem/tests/EngineFileSystemFixture.h"
#include "framework/core/filesystem/tests/InnerPackageFixture.h"
#include "platform/engine/MainThread.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/threading/ThreadPool.h"

namespace fs = std::filesystem;
using namespace Vorex::Core::FileSystem;
using namespace Vorex::Tools::ContentBuilder;
using Platform::LogCapture;
using Platform::LogLevel;
using Vorex::Testing::RandomBytes;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ToBytes;
using Vorex::Testing::ToText;
using Vorex::Testing::WriteFile;

namespace {

std::string RecordJson(const std::vector<std::string>& list) {
    return Platform::JsonRecord::ToJson(Inner2OuterCopier::Recorder{list});
}

class Inner2OuterCopierTest : public Vorex::Testing::EngineFileSystemFixture {
protected:
    // The built-in files: several reads' worth of bytes in a packed file, a loose one, one in a subfolder.
    PackageDescription Package(const std::string& record) {
        PackageDescription d;
        d.files.push_back({"Cri/a.acb", RandomBytes(300000, 1), true});
        d.files.push_back({"Cri/b.awb", RandomBytes(5000, 2)});
        d.files.push_back({"Cri/sub/c.usm", RandomBytes(200000, 3)});
        d.files.push_back({Inner2OuterCopier::SaveFilePath(), ToBytes(record)});
        return d;
    }
    const std::vector<std::string> kAll{"Cri/a.acb", "Cri/b.awb", "Cri/sub/c.usm"};

    void Launch(const PackageDescription& d, const std::string& version = "build-1") {
        NewProcess();
        BuildPackage(d);
        InitPackages();
        OuterPackage::RegistInnerPackageVersionQueryFunc([version] { return version; });
    }

    // Runs one copy to its end; true when the completion callback ran, on the main thread.
    bool RunCopy() {
        auto called = std::make_shared<std::atomic<int>>(0);
        auto onMain = std::make_shared<std::atomic<bool>>(false);
        Inner2OuterCopier copier([called, onMain] {
            onMain->store(Platform::IsMainThread());
            ++*called;
        });
        copier.Execute();
        return StepUntil([&] { return *called > 0; }) && *onMain;
    }

    bool SameAsBuiltIn(const std::string& path) const {
        return fs::exists(Outer(path)) && ReadFile(Outer(path)) == ToText(*InnerPackage::ReadAllBytes(path));
    }
    bool NoTemporaryFiles() const {
        for (const auto& e : fs::recursive_directory_iterator(OuterRoot()))
            if (e.path().string().ends_with(OuterPackage::kCopyTempSuffix))
                return false;
        return true;
    }
    std::string Mark() const {
        const std::string p = Outer(Inner2OuterCopier::kDoneMarkPath);
        return fs::exists(p) ? ReadFile(p) : "";
    }
};

} // namespace

// The record written by the build side lists the folder's files; the copy brings the missing ones out, keeps an
// existing writable copy whatever its content, and reports on the main thread.
TEST_F(Inner2OuterCopierTest, CopiesWhatTheBuildRecordedAndKeepsExistingCopies) {
    const std::string streaming = m_dir / "StreamingAssets";
    for (const auto& p : kAll)
        WriteFile(streaming + "/" + p, "x");
    WriteFile(streaming + "/Cri/a.acb.meta", "meta");
    WriteFile(streaming + "/Cri/noext", "x");
    WriteFile(streaming + "/Other/skip", "x");
    Inner2OuterCopier().GenRecordFile(streaming, m_dir / "record.json");
    const std::string record = ReadFile(m_dir / "record.json");
    EXPECT_EQ(record, RecordJson({"Cri/a.acb", "Cri/b.awb", "Cri/noext", "Cri/sub/c.usm"}));

    Launch(Package(record));
    WriteFile(Outer("Cri/b.awb"), "patched");
    LogCapture log;
    ASSERT_TRUE(RunCopy());
    EXPECT_TRUE(SameAsBuiltIn("Cri/a.acb"));
    EXPECT_TRUE(SameAsBuiltIn("Cri/sub/c.usm"));
    EXPECT_EQ(ReadFile(Outer("Cri/b.awb")), "patched");
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        std::string(OuterPackage::kNotExistPrefix) + "Cri/noext" + OuterPackage::kNotExistSuffix));
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_EQ(Mark(), "build-1");
}

TEST_F(Inner2OuterCopierTest, RecordsASingleFileItselfAndSkipsWhatIsMissing) {
    const std::string streaming = m_dir / "StreamingAssets";
    WriteFile(streaming + "/Cri", "one file");
    Inner2OuterCopier().GenRecordFile(streaming, m_dir / "a/record.json");
    EXPECT_EQ(ReadFile(m_dir / "a/record.json"), RecordJson({"Cri"}));
    fs::remove(streaming + "/Cri");
    Inner2OuterCopier().GenRecordFile(streaming, m_dir / "b/record.json");
    EXPECT_EQ(ReadFile(m_dir / "b/record.json"), RecordJson({}));
}

// A process killed between files, and in the middle of one, leaves only whole files under real names and no
// mark; the next launch completes the copy and marks it; later launches of the build copy nothing, and a new
// build copies what is missing again.
TEST_F(Inner2OuterCopierTest, KilledHalfWayTheNextLaunchCompletesTheCopy) {
    const auto package = Package(RecordJson(kAll));
    Launch(package);
    std::atomic<bool> stopped{false};
    Inner2OuterCopier::SetFileHookForTests([&](const std::string&, bool) {
        stopped = true;
        return false; // the process dies right after the first file
    });
    bool called = false;
    Inner2OuterCopier([&] { called = true; }).Execute();
    ASSERT_TRUE(Await([&] { return stopped.load(); }));
    engine->RunFrames(3, 0.02f);
    EXPECT_FALSE(called);
    EXPECT_TRUE(SameAsBuiltIn("Cri/a.acb"));
    EXPECT_FALSE(fs::exists(Outer("Cri/b.awb")));
    EXPECT_EQ(Mark(), "");
    // What a kill in the middle of the next file leaves behind.
    WriteFile(Outer("Cri/b.awb") + OuterPackage::kCopyTempSuffix, "half a fi");

    Launch(package);
    std::mutex mutex;
    std::map<std::string, int> copies;
    Inner2OuterCopier::SetFileHookForTests([&](const std::string& path, bool copied) {
        std::lock_guard lock(mutex);
        copies[path] += copied;
        return true;
    });
    ASSERT_TRUE(RunCopy());
    for (const auto& p : kAll)
        EXPECT_TRUE(SameAsBuiltIn(p)) << p;
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_EQ(Mark(), "build-1");
    EXPECT_EQ(copies, (std::map<std::string, int>{{"Cri/a.acb", 0}, {"Cri/b.awb", 1}, {"Cri/sub/c.usm", 1}}));

    // Two runs in a row within one build: the second finds the mark and touches nothing.
    fs::remove(Outer("Cri/b.awb"));
    copies.clear();
    Launch(package);
    ASSERT_TRUE(RunCopy());
    ASSERT_TRUE(RunCopy());
    EXPECT_TRUE(copies.empty());
    EXPECT_FALSE(fs::exists(Outer("Cri/b.awb")));

    Launch(package, "build-2");
    ASSERT_TRUE(RunCopy());
    EXPECT_EQ(copies, (std::map<std::string, int>{{"Cri/a.acb", 0}, {"Cri/b.awb", 1}, {"Cri/sub/c.usm", 0}}));
    EXPECT_TRUE(SameAsBuiltIn("Cri/b.awb"));
    EXPECT_EQ(Mark(), "build-2");
}

// Two copiers started together never interleave on the same temporary file: each file is copied once.
TEST_F(Inner2OuterCopierTest, ConcurrentRunsCopyEachFileOnce) {
    Launch(Package(RecordJson(kAll)));
    std::mutex mutex;
    std::map<std::string, int> copies;
    Inner2OuterCopier::SetFileHookForTests([&](const std::string& path, bool copied) {
        std::lock_guard lock(mutex);
        copies[path] += copied;
        return true;
    });
    std::atomic<int> done{0};
    Inner2OuterCopier first([&] { ++done; });
    Inner2OuterCopier second([&] { ++done; });
    first.Execute();
    second.Execute();
    ASSERT_TRUE(StepUntil([&] { return done == 2; }));
    EXPECT_EQ(copies, (std::map<std::string, int>{{"Cri/a.acb", 1}, {"Cri/b.awb", 1}, {"Cri/sub/c.usm", 1}}));
    for (const auto& p : kAll)
        EXPECT_TRUE(SameAsBuiltIn(p)) << p;
}

// A copy that fails writes no mark, so the next launch tries again.
TEST_F(Inner2OuterCopierTest, AFailedCopyIsRetriedAtTheNextLaunch) {
    const auto package = Package(RecordJson(kAll));
    Launch(package);
    // A folder where the temporary file must go makes that one copy fail.
    fs::create_directories(Outer("Cri/b.awb") + OuterPackage::kCopyTempSuffix + "/x");
    LogCapture log;
    ASSERT_TRUE(RunCopy());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(OuterPackage::kCopyFailedPrefix) + "Cri/b.awb,"));
    EXPECT_TRUE(SameAsBuiltIn("Cri/sub/c.usm"));
    EXPECT_EQ(Mark(), "");

    fs::remove_all(Outer("Cri/b.awb") + OuterPackage::kCopyTempSuffix);
    Launch(package);
    ASSERT_TRUE(RunCopy());
    EXPECT_TRUE(SameAsBuiltIn("Cri/b.awb"));
    EXPECT_EQ(Mark(), "build-1");
}

// Records are data: entries that would leave the writable package are refused, an unreadable record ends the
// run without a mark, and no record at all still reports.
TEST_F(Inner2OuterCopierTest, BadRecordsAreRefusedAndStillReport) {
    const std::string outside = m_dir / "outside";
    fs::create_directories(outside);
    PackageDescription d = Package(RecordJson({"../escape", "/abs", "Cri/../../escape", "Cri/link/x", "Cri/b.awb"}));
    d.files.push_back({"Cri/link/x", ToBytes("evil")});
    Launch(d);
    fs::create_directories(Outer("Cri"));
    fs::create_directory_symlink(outside, Outer("Cri/link"));
    LogCapture log;
    ASSERT_TRUE(RunCopy());
    EXPECT_TRUE(SameAsBuiltIn("Cri/b.awb"));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(Persistent() + "/escape"));
    EXPECT_GE(log.Count(LogLevel::Error), 4u);
    EXPECT_EQ(Mark(), "build-1");

    for (const std::string record : {"not json", "{\"list\":7}"}) {
        fs::remove_all(OuterRoot());
        Launch(Package(record));
        LogCapture bad;
        ASSERT_TRUE(RunCopy()) << record;
        EXPECT_TRUE(bad.HasContaining(LogLevel::Error, Inner2OuterCopier::kRecordUnreadable)) << record;
        EXPECT_FALSE(fs::exists(Outer("Cri")));
        EXPECT_EQ(Mark(), "");
    }

    PackageDescription none = Package("");
    none.files.pop_back();
    Launch(none);
    ASSERT_TRUE(RunCopy());
    EXPECT_FALSE(fs::exists(Outer("Cri")));
    EXPECT_EQ(Mark(), "");
}
