/*
 * Runs the virtual file system against real folders: a writable package that takes all writes, and
 * a built-in package that serves reads when no writable copy exists. Most tests first build and
 * initialise both packages, act through virtual paths, then inspect the disk directly so that a
 * wrong answer from the code under test cannot hide itself. Deferred moves are recorded in a file
 * inside the writable package and replayed by a separate call; a relaunch is imitated by resetting
 * the process state, initialising the packages again and then applying the moves.
 */
#include "framework/core/filesystem/VFileSystem.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "framework/core/base/Exceptions.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "platform/io/IOException.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/testing/PrivateMount.h"

namespace fs = std::filesystem;
using namespace Vorex::Core::FileSystem;
using namespace Vorex::Tools::ContentBuilder;
using Platform::FileAccess;
using Platform::FileMode;
using Platform::LogCapture;
using Platform::LogLevel;
using Vorex::Core::TextEncoding;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;

namespace {

// Lists regular files relative to the folder, so a test can compare the whole content of a tree
// and notice stray temporary files. Empty folders do not appear, and linked folders are not
// entered, which is the iterator's default.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out.push_back(fs::relative(e.path(), folder).string());
    // Directory iteration has no specified order, so sorting is what makes comparison with a
    // literal list possible.
    std::sort(out.begin(), out.end());
    return out;
}

class VFileSystemTest : public Vorex::Testing::FileSystemFixture {
protected:
    // A package with one loose and one packed file, both packages set up.
    void SetUpPackages() {
        // The package has to be built before the packages are initialised, so that both files are
        // in place by then.
        PackageDescription d;
        d.files.push_back({"VorexSetting/loose.json", ToBytes("{\"built\":1}")});
        d.files.push_back({"Bundles/packed.bin", ToBytes("packed"), true, 0});
        BuildPackage(d);
        InitPackages();
    }
};

} // namespace

// A missing file is reported differently by each kind of call: opening gives null, reading bytes
// gives an empty optional and logs an error, and reading text or lines throws. Callers depend on
// which one they get.
TEST_F(VFileSystemTest, MissingFilesAndTheWritablePathOfNewFiles) {
    SetUpPackages();
    EXPECT_FALSE(VFileSystem::ExistsFile("Bundles/none"));
    // With no copy in either package the answer is the writable location, which is where a new
    // file would be created.
    EXPECT_EQ(VFileSystem::GetRealPath("Bundles/none"), Outer("Bundles/none"));
    EXPECT_EQ(VFileSystem::OpenFile("Bundles/none", FileMode::Open, FileAccess::Read), nullptr);
    {
        LogCapture log;
        EXPECT_FALSE(VFileSystem::ReadAllBytes("Bundles/none").has_value());
        EXPECT_TRUE(log.Has(LogLevel::Error, std::string(VFileSystem::kNoInnerFile) + "Bundles/none"));
    }
    EXPECT_THROW(VFileSystem::ReadAllText("Bundles/none"), Platform::FileNotFoundException);
    EXPECT_THROW(VFileSystem::ReadAllLines("Bundles/none", TextEncoding::UTF8), Platform::FileNotFoundException);

    // Folders: the writable one or the built-in package's.
    fs::create_directories(Outer("Only/Writable"));
    EXPECT_TRUE(VFileSystem::ExistsDirectory("Only/Writable"));
    EXPECT_TRUE(VFileSystem::Exists("Only"));
    EXPECT_TRUE(VFileSystem::ExistsDirectory("Bundles/packed.bin")); // an index key counts as a folder

    // An empty path is an argument error for reads, writes and queries alike, unlike a missing
    // file. The exception is caught by hand because the parameter name is checked too.
    for (auto call : std::vector<std::function<void()>>{
             [] { VFileSystem::ExistsFile(""); }, [] { VFileSystem::ReadAllBytes(""); },
             [] { VFileSystem::GetRealPath(""); }, [] { VFileSystem::WriteBytes("", {}); },
             [] { VFileSystem::OpenFile("", FileMode::Open, FileAccess::Read); }}) {
        try {
            call();
            ADD_FAILURE() << "an empty path was accepted";
        } catch (const Vorex::Core::Collections::ArgumentNullException& e) {
            EXPECT_EQ(e.ParamName(), "virtualPath");
        }
    }
}

TEST_F(VFileSystemTest, NoOperationLeavesThePackages) {
    SetUpPackages();
    WriteFile(m_dir / "secret.txt", "secret");
    const std::string escape = "../../secret.txt";
    EXPECT_THROW(VFileSystem::ExistsFile(escape), VirtualPathRefused);
    EXPECT_THROW(VFileSystem::ReadAllBytes(escape), VirtualPathRefused);
    // Backslashes count as separators in the check; otherwise this spelling would pass as one odd
    // file name.
    EXPECT_THROW(VFileSystem::ReadAllText("..\\..\\secret.txt"), VirtualPathRefused);
    EXPECT_THROW(VFileSystem::OpenFile(escape, FileMode::Open, FileAccess::Read), VirtualPathRefused);
    EXPECT_THROW(VFileSystem::WriteAllText(escape, "x"), VirtualPathRefused);
    EXPECT_THROW(VFileSystem::DeleteFile(escape), VirtualPathRefused);
    // The source does not exist either, yet the call throws, so a missing source does not let a
    // bad destination go unnoticed.
    EXPECT_THROW(VFileSystem::MoveOuterPackageFile("a", escape, true), VirtualPathRefused);
    EXPECT_EQ(ReadFile(m_dir / "secret.txt"), "secret");
}

// A symbolic link planted inside the writable root, to a folder or a file outside it: every operation on a path
// through it is refused, and nothing outside is read, written, created, deleted or brought in. A link that stays
// inside the root still works.
TEST_F(VFileSystemTest, LinksInsideTheWritableRootNeverLeadOut) {
    // Two links are planted, one to a folder and one to a file, because a path can lead out
    // through a parent folder or through its last component. Neither path contains "..", so a
    // check of the text alone would accept both.
    SetUpPackages();
    const fs::path outside = m_dir / "outside";
    WriteFile(outside / "secret.txt", "secret");
    WriteFile(Outer("inside.txt"), "inside");
    fs::create_directory_symlink(outside, Outer("dl"));
    fs::create_directories(Outer("VorexSetting"));
    fs::create_symlink(outside / "secret.txt", Outer("VorexSetting/leak.json"));

    // Covers queries and folder creation as well as reads and writes, with targets that exist and
    // targets that do not. A path to a new file cannot be resolved as a whole, so its existing
    // parent has to reveal the link.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"WriteBytes", [] { VFileSystem::WriteBytes("dl/new.bin", ToBytes("x")); }},
        {"WriteBytes over", [] { VFileSystem::WriteBytes("dl/secret.txt", ToBytes("x")); }},
        {"WriteAllText", [] { VFileSystem::WriteAllText("dl/deep/new.txt", "x"); }},
        {"CreateDirectory", [] { VFileSystem::CreateDirectory("dl/sub"); }},
        {"CreateParentDirectory", [] { VFileSystem::CreateParentDirectory("dl/sub/file"); }},
        {"EnsureFolder", [] { VFileSystem::EnsureFolder("dl/sub/file"); }},
        {"OpenFile write", [] { VFileSystem::OpenFile("dl/secret.txt", FileMode::Open, FileAccess::ReadWrite); }},
        {"OpenFile write through a file link",
         [] { VFileSystem::OpenFile("VorexSetting/leak.json", FileMode::Truncate, FileAccess::Write); }},
        {"OpenFile read", [] { VFileSystem::OpenFile("dl/secret.txt", FileMode::Open, FileAccess::Read); }},
        {"ReadAllText", [] { VFileSystem::ReadAllText("dl/secret.txt"); }},
        {"ReadAllText through a file link", [] { VFileSystem::ReadAllText("VorexSetting/leak.json"); }},
        {"ReadAllBytes", [] { VFileSystem::ReadAllBytes("dl/secret.txt"); }},
        {"ReadAllLines", [] { VFileSystem::ReadAllLines("dl/secret.txt", TextEncoding::UTF8); }},
        {"ExistsFile", [] { VFileSystem::ExistsFile("dl/secret.txt"); }},
        {"ExistsDirectory", [] { VFileSystem::ExistsDirectory("dl"); }},
        {"GetRealPath", [] { VFileSystem::GetRealPath("dl/secret.txt"); }},
        {"GetRealPath of a new file", [] { VFileSystem::GetRealPath("dl/new.bin"); }},
        {"DeleteFile", [] { VFileSystem::DeleteFile("dl/secret.txt"); }},
        {"MoveOuterPackageFile out", [] { VFileSystem::MoveOuterPackageFile("inside.txt", "dl/moved.txt", true); }},
        {"MoveOuterPackageFile in", [] { VFileSystem::MoveOuterPackageFile("dl/secret.txt", "stolen.txt", true); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_THROW(call(), VirtualPathRefused) << name;
    // Throwing is not enough: a call could create or change something first and refuse afterwards,
    // so the outside folder, the move source and the move destination are all inspected.
    EXPECT_EQ(FilesUnder(outside), std::vector<std::string>{"secret.txt"});
    EXPECT_EQ(ReadFile(outside / "secret.txt"), "secret");
    EXPECT_EQ(ReadFile(Outer("inside.txt")), "inside");
    EXPECT_FALSE(fs::exists(Outer("stolen.txt")));

    // The target of a link decides, not its presence: this one resolves to a folder under the
    // writable root, and the bytes written through it land in that folder.
    fs::create_directories(Outer("Real"));
    fs::create_directory_symlink(Outer("Real"), Outer("alias"));
    VFileSystem::WriteBytes("alias/kept.bin", ToBytes("kept"));
    EXPECT_EQ(VFileSystem::ReadAllText("alias/kept.bin"), "kept");
    EXPECT_EQ(ReadFile(Outer("Real/kept.bin")), "kept");
}

TEST_F(VFileSystemTest, OpenFileModesAndAccess) {
    SetUpPackages();
    // Creating a file needs write access, so this combination is rejected as a bad argument,
    // although the built-in package does hold the file.
    try {
        VFileSystem::OpenFile("VorexSetting/loose.json", FileMode::Create, FileAccess::Read);
        ADD_FAILURE();
    } catch (const Vorex::Core::Collections::ArgumentException& e) {
        EXPECT_STREQ(e.what(), VFileSystem::kModeAccessMismatch);
    }
    // Read-write works on the writable copy only: the folder is made, the open fails for the missing file.
    EXPECT_THROW(VFileSystem::OpenFile("VorexSetting/loose.json", FileMode::Open, FileAccess::ReadWrite),
                 Platform::FileNotFoundException);
    EXPECT_TRUE(fs::is_directory(Outer("VorexSetting")));
    // The built-in content is not copied over: the new writable file starts with length 0 instead
    // of holding {"built":1}.
    auto created = VFileSystem::OpenFile("VorexSetting/loose.json", FileMode::OpenOrCreate, FileAccess::ReadWrite);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Length(), 0);
    // Releases the stream before the same file is read again by path.
    created.reset();
    // The empty writable file now hides the built-in one, so the read gives an empty string.
    EXPECT_EQ(VFileSystem::ReadAllText("VorexSetting/loose.json"), "");
}

// Writes go to the writable package, also when only the built-in package holds the file, and replace the file
// in one rename (no temporary file is left behind).
TEST_F(VFileSystemTest, WritesReplaceTheWritableCopyWhole) {
    SetUpPackages();
    VFileSystem::WriteAllText("VorexSetting/loose.json", "{\"written\":2}");
    EXPECT_EQ(ReadFile(Outer("VorexSetting/loose.json")), "{\"written\":2}");
    // Asks the built-in package directly, since a read through the file system would now find the
    // writable copy.
    EXPECT_EQ(InnerPackage::ReadAllBytes("VorexSetting/loose.json"), ToBytes("{\"built\":1}"));

    VFileSystem::WriteBytes("Deep/er/file.bin", ToBytes("abc"));
    // Overwrites three bytes with eight, in a folder that the first write had to create.
    VFileSystem::WriteBytes("Deep/er/file.bin", ToBytes("replaced"));
    EXPECT_EQ(ReadFile(Outer("Deep/er/file.bin")), "replaced");
    EXPECT_EQ(FilesUnder(OuterRoot()), (std::vector<std::string>{"Deep/er/file.bin", "VorexSetting/loose.json"}));

    // Parents of the last "/" only, and never for a path whose only "/" is its first character.
    VFileSystem::CreateParentDirectory("x");
    VFileSystem::CreateParentDirectory("/x");
    VFileSystem::CreateParentDirectory("P/Q/file");
    // A leading "/" does not make the path absolute on the device; the file still lands under the
    // writable root.
    VFileSystem::WriteBytes("/rooted", ToBytes("r"));
    EXPECT_TRUE(fs::is_directory(Outer("P/Q")));
    EXPECT_FALSE(fs::exists(Outer("P/Q/file")));
    EXPECT_EQ(ReadFile(OuterRoot() + "/rooted"), "r");

    VFileSystem::MoveOuterPackageFile("Deep/er/file.bin", "Moved/file.bin", false);
    EXPECT_EQ(ReadFile(Outer("Moved/file.bin")), "replaced");
    // The file exists in the built-in package alone, so there is nothing to move: the call returns
    // quietly and copies nothing out.
    VFileSystem::MoveOuterPackageFile("Bundles/packed.bin", "Moved/packed.bin", true); // no writable copy
    EXPECT_FALSE(fs::exists(Outer("Moved/packed.bin")));
}

TEST_F(VFileSystemTest, GetInnerVirtualPathNeedsTheDataPathAtTheStart) {
    SetUpPackages();
    const std::string data = Platform::Application::DataPath();
    EXPECT_EQ(VFileSystem::GetInnerVirtualPath(data + "/Bundles/a.bin"), "Bundles/a.bin");
    EXPECT_EQ(VFileSystem::GetInnerVirtualPath(data + "\\Bundles\\a.bin"), "Bundles/a.bin");
    // The first path contains the data path in the middle. A plain substring search would accept
    // it and return "Bundles/a.bin" for a file that lies elsewhere.
    for (const std::string& outside : {"/elsewhere" + data + "/Bundles/a.bin", std::string("/tmp/x")}) {
        try {
            VFileSystem::GetInnerVirtualPath(outside);
            ADD_FAILURE() << outside;
        } catch (const Vorex::Core::Collections::ArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), detail::FormatText(VFileSystem::kNotAValidFullPath, {outside}));
        }
    }
    try {
        VFileSystem::GetInnerVirtualPath("");
        ADD_FAILURE();
    } catch (const Vorex::Core::Collections::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "realPath");
    }
}

TEST_F(VFileSystemTest, SettingsPathsAndObbBuild) {
    SetUpPackages();
    // These four helpers just join a folder prefix and the name, without looking for the file; the
    // "real" variants below look it up.
    EXPECT_EQ(VFileSystem::GetVorexSettingPath("a"), std::string(VFileSystem::kVorexSettingFolder) + "a");
    EXPECT_EQ(VFileSystem::GetBuildinSettingPath("a"), std::string(VFileSystem::kBuildinSettingFolder) + "a");
    EXPECT_EQ(VFileSystem::GetInApkSettingPath("a"), std::string(VFileSystem::kInApkSettingFolder) + "a");
    EXPECT_EQ(VFileSystem::GetEditorSettingPath("a"), std::string(VFileSystem::kEditorSettingFolder) + "a");
    EXPECT_EQ(VFileSystem::GetRealVorexSettingPath("none"),
              Outer(std::string(VFileSystem::kVorexSettingFolder) + "none"));
    // Found in the built-in package, so the result points there; the missing name above falls back
    // to the writable location.
    EXPECT_EQ(VFileSystem::GetRealVorexSettingPath("loose.json"), InnerPackage::GetFullPath("VorexSetting/loose.json"));

    EXPECT_FALSE(VFileSystem::IsObbBuild());
    // Replacing the loader changes the answer within the same process, so the earlier false result
    // does not stick.
    InApkSetting::SetResourceTextLoader([](std::string_view) { return std::string("{\"obbMode\":2}"); });
    EXPECT_TRUE(VFileSystem::IsObbBuild());
}

// Moves recorded in one launch (real paths in the app's writable folder) run at the next, in order, replacing their
// destinations; a vanished source is skipped; the record is gone afterwards.
TEST_F(VFileSystemTest, DeferredMovesRunAtTheNextLaunch) {
    SetUpPackages();
    WriteFile(Outer("a.tmp"), "A");
    WriteFile(Persistent() + "/HotFixTemp/b.tmp", "B"); // the app's writable folder, beside the package
    WriteFile(Outer("dir/a"), "old");
    // Order matters for the chain a.tmp to dir/a to dir/a2. In recorded order "A" replaces "old"
    // and then moves on, leaving dir/a2 with "A" and no dir/a. With the last move run first,
    // dir/a2 would hold "old" and dir/a would hold "A".
    VFileSystem::MoveFileOnNextLanch(Outer("a.tmp"), Outer("dir/a"));
    VFileSystem::MoveFileOnNextLanch(Outer("gone.tmp"), Outer("dir/gone"));
    VFileSystem::MoveFileOnNextLanch(Persistent() + "/HotFixTemp/b.tmp", Outer("new/dir/b"));
    VFileSystem::MoveFileOnNextLanch(Outer("dir/a"), Outer("dir/a2"));
    // Recording has no effect on the files themselves; the destination keeps its old content until
    // the moves are applied.
    EXPECT_EQ(ReadFile(Outer("dir/a")), "old");

    // Drops the state of the first launch, so the moves applied below must come from the record on
    // disk.
    NewProcess();
    InitPackages();
    VFileSystem::ApplyPendingMoves();
    EXPECT_FALSE(fs::exists(Outer(VFileSystem::kMoveRecordFileName)));
    EXPECT_FALSE(fs::exists(Outer("a.tmp")));
    EXPECT_FALSE(fs::exists(Outer("dir/a")));
    EXPECT_EQ(ReadFile(Outer("dir/a2")), "A");
    // The folder new/dir did not exist, so applying a move also creates the parents of its
    // destination.
    EXPECT_EQ(ReadFile(Outer("new/dir/b")), "B");
    EXPECT_FALSE(fs::exists(Outer("dir/gone")));
}

TEST_F(VFileSystemTest, MoveRecordNeverNamesFilesOutsideTheWritablePackage) {
    SetUpPackages();
    WriteFile(m_dir / "outside.txt", "outside");
    // Source and destination are each checked when the move is recorded, and a refused call leaves
    // no record file behind.
    EXPECT_THROW(VFileSystem::MoveFileOnNextLanch(m_dir / "outside.txt", Outer("x")), VirtualPathRefused);
    EXPECT_THROW(VFileSystem::MoveFileOnNextLanch(Outer("x"), Outer("../escape")), VirtualPathRefused);
    EXPECT_FALSE(fs::exists(Outer(VFileSystem::kMoveRecordFileName)));

    // A record written by someone else is confined the same way when it is replayed.
    WriteFile(Outer("in.txt"), "in");
    // Written by hand to bypass the checks made on recording. It holds three moves: one with a
    // source outside, one whose destination climbs out with "..", and one that is valid.
    const std::string record = "{\"moves\":[{\"source\":\"" + m_dir / "outside.txt" + "\",\"destination\":\"" +
                               Outer("stolen") + "\"},{\"source\":\"" + Outer("in.txt") + "\",\"destination\":\"" +
                               OuterRoot() + "/../../leaked\"},{\"source\":\"" + Outer("in.txt") +
                               "\",\"destination\":\"" + Outer("ok.txt") + "\"}]}";
    WriteFile(Outer(VFileSystem::kMoveRecordFileName), record);
    LogCapture log;
    VFileSystem::ApplyPendingMoves();
    // One error for each refused move, and no exception: a bad entry is skipped and the ones after
    // it still run.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(ReadFile(m_dir / "outside.txt"), "outside");
    EXPECT_FALSE(fs::exists(Outer("stolen")));
    EXPECT_FALSE(fs::exists(m_dir / "leaked"));
    // Also shows that the refused second move left in.txt in place, since the third move uses the
    // same source.
    EXPECT_EQ(ReadFile(Outer("ok.txt")), "in");
    EXPECT_FALSE(fs::exists(Outer(VFileSystem::kMoveRecordFileName)));
}

// An unreadable record is met in two places. Recording a move logs an error and starts a new
// record with that move in it; applying logs an error and deletes the record, so the next launch
// does not stumble over it again.
TEST_F(VFileSystemTest, CorruptMoveRecordIsReplacedOrDiscarded) {
    SetUpPackages();
    WriteFile(Outer("x"), "x");
    WriteFile(Outer(VFileSystem::kMoveRecordFileName), "{not json");
    {
        LogCapture log;
        VFileSystem::MoveFileOnNextLanch(Outer("x"), Outer("y"));
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    NewProcess();
    InitPackages();
    VFileSystem::ApplyPendingMoves();
    // The move recorded over the damaged file survives the relaunch and is carried out.
    EXPECT_EQ(ReadFile(Outer("y")), "x");

    WriteFile(Outer("z"), "z");
    WriteFile(Outer(VFileSystem::kMoveRecordFileName), "garbage");
    LogCapture log;
    VFileSystem::ApplyPendingMoves();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_FALSE(fs::exists(Outer(VFileSystem::kMoveRecordFileName)));
    // With no readable moves, the files in the package are left alone.
    EXPECT_EQ(ReadFile(Outer("z")), "z");
}

// Each call adds to one shared record file, so two threads that read the same old content and both
// wrote it back would lose a move. All 4 × 8 = 32 have to be present. The source files are not
// created, as recording does not require them to exist.
TEST_F(VFileSystemTest, MovesRecordedFromManyThreadsAreAllKept) {
    SetUpPackages();
    constexpr int kThreads = 4, kEach = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                VFileSystem::MoveFileOnNextLanch(Outer("s" + std::to_string(t) + "_" + std::to_string(i)),
                                                 Outer("d" + std::to_string(t) + "_" + std::to_string(i)));
        });
    // Every thread has to finish before the record is read, or later moves could be missing from
    // the text.
    for (auto& t : threads)
        t.join();
    const std::string text = ReadFile(Outer(VFileSystem::kMoveRecordFileName));
    for (int t = 0; t < kThreads; ++t) {
        std::size_t last = 0;
        // The search includes the closing quote, so it matches the whole path. Positions must rise
        // within one thread; how the threads interleave is left open.
        for (int i = 0; i < kEach; ++i) {
            // Each thread's moves are there, in the order it recorded them.
            const std::size_t at = text.find("\"" + Outer("s" + std::to_string(t) + "_" + std::to_string(i)) + "\"");
            ASSERT_NE(at, std::string::npos) << t << " " << i;
            EXPECT_GT(at, last);
            last = at;
        }
    }
}

// The record is replaced by a rename: when the rename fails (the record is a mount point here, so rename(2)
// refuses with EBUSY), the moves recorded before are still there and the failure reaches the caller.
TEST_F(VFileSystemTest, FailedRecordReplacementKeepsTheEarlierMoves) {
    // Keeps the mount made below out of the rest of the system.
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    SetUpPackages();
    WriteFile(Outer("first"), "1");
    VFileSystem::MoveFileOnNextLanch(Outer("first"), Outer("first.moved"));
    const std::string record = Outer(VFileSystem::kMoveRecordFileName);
    const std::string before = ReadFile(record);
    // Binding the file onto itself keeps its content readable while making it a mount point. This
    // needs privileges that some machines do not grant, hence the skip.
    if (::mount(record.c_str(), record.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mount not possible";
    EXPECT_THROW(VFileSystem::MoveFileOnNextLanch(Outer("second"), Outer("second.moved")), Platform::IOException);
    // Compared while the mount is still in place; it has to be gone before the relaunch, because
    // applying the moves deletes the record.
    EXPECT_EQ(ReadFile(record), before);
    ::umount(record.c_str());
    // The exact list shows that the failed replacement left no temporary file, and that "first"
    // has not moved yet.
    EXPECT_EQ(FilesUnder(OuterRoot()), (std::vector<std::string>{VFileSystem::kMoveRecordFileName, "first"}));

    NewProcess();
    InitPackages();
    VFileSystem::ApplyPendingMoves();
    EXPECT_EQ(ReadFile(Outer("first.moved")), "1");
}

// Initialises the built-in package alone. A writable copy is already on disk but is ignored until
// the writable package is set up, so the read gives "built".
TEST_F(VFileSystemTest, BeforeTheWritablePackageIsSetUpReadsComeFromTheBuiltInPackage) {
    PackageDescription d;
    d.files.push_back({"VorexSetting/loose.json", ToBytes("built")});
    BuildPackage(d);
    InnerPackage::Init();
    WriteFile(Outer("VorexSetting/loose.json"), "writable");
    EXPECT_EQ(VFileSystem::ReadAllText("VorexSetting/loose.json"), "built");
    EXPECT_FALSE(VFileSystem::ExistsFile("VorexSetting/other"));
    // Lookups can fall back to the built-in package at this stage, but a write has nowhere to go,
    // so it throws instead of dropping the data.
    EXPECT_THROW(VFileSystem::WriteBytes("VorexSetting/other", ToBytes("x")), Vorex::VorexException);
}
