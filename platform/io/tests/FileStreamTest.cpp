/*
 * Exercises FileStream on real files in a temporary folder: what each open mode does, reading,
 * seeking and resizing, and which exception each failure raises. The mode test runs from a table
 * whose rows give the starting state, the expected outcome and the file's final content. The later
 * tests mostly set files up with the WriteFile helper and check them with ReadFile, so the result
 * on disk is judged apart from the stream under test. Two tests mount a small tmpfs to get a
 * read-only and a full file system, and they skip when the mount cannot be made.
 */
#include "platform/io/FileStream.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::AsBytes;
using Vorex::Testing::ReadFile;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

namespace {

enum class Outcome { Opens, FileNotFound, FileExists };

struct ModeCase {
    const char* name;
    FileMode mode;
    bool fileExists;
    Outcome outcome;
    // Null means that no file is left to read, so the content check is skipped. A refused
    // CreateNew still names "hello", which proves that the refusal left the old bytes alone.
    const char* contentAfterWritingXY; // the file starts as "hello" when it exists
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

// Existing files tell the modes apart: Open writes over the start, so "hello" becomes "XYllo";
// Create and Truncate empty the file first, which leaves "XY"; Append writes after the five old
// bytes, which gives "helloXY".
const ModeCase kModeCases[] = {
    {"CreateNewMissing", FileMode::CreateNew, false, Outcome::Opens, "XY"},
    {"CreateNewExisting", FileMode::CreateNew, true, Outcome::FileExists, "hello"},
    {"CreateExisting", FileMode::Create, true, Outcome::Opens, "XY"},
    {"CreateMissing", FileMode::Create, false, Outcome::Opens, "XY"},
    {"OpenExisting", FileMode::Open, true, Outcome::Opens, "XYllo"},
    {"OpenMissing", FileMode::Open, false, Outcome::FileNotFound, nullptr},
    {"OpenOrCreateExisting", FileMode::OpenOrCreate, true, Outcome::Opens, "XYllo"},
    {"OpenOrCreateMissing", FileMode::OpenOrCreate, false, Outcome::Opens, "XY"},
    {"TruncateExisting", FileMode::Truncate, true, Outcome::Opens, "XY"},
    {"TruncateMissing", FileMode::Truncate, false, Outcome::FileNotFound, nullptr},
    {"AppendExisting", FileMode::Append, true, Outcome::Opens, "helloXY"},
    {"AppendMissing", FileMode::Append, false, Outcome::Opens, "XY"},
};

class FileStreamMode : public ::testing::TestWithParam<ModeCase> {};

} // namespace

TEST_P(FileStreamMode, OpensAndWritesAsTheModeSays) {
    const ModeCase& c = GetParam();
    TempFolder dir;
    std::string path = dir / "f.txt";
    if (c.fileExists)
        WriteFile(path, "hello");
    // The stream is built inside the lambda so that an exception from opening reaches whichever
    // check the switch below picks. On success it is closed before the content is read back.
    auto writeXY = [&] {
        FileStream s(path, c.mode, FileAccess::Write);
        s.Write(AsBytes("XY"));
        s.Close();
    };
    switch (c.outcome) {
    case Outcome::Opens:
        writeXY();
        break;
    case Outcome::FileNotFound:
        EXPECT_THROW(writeXY(), FileNotFoundException);
        // A failed open must not leave a new empty file behind.
        EXPECT_FALSE(FileSystem::Exists(path));
        break;
    case Outcome::FileExists:
        try {
            writeXY();
            // ADD_FAILURE records the error and carries on, so the content check after the switch
            // still runs.
            ADD_FAILURE() << "expected IOException";
        } catch (const IOException& e) {
            EXPECT_EQ(e.HResult(), HResult::FileExists);
        }
        break;
    }
    if (c.contentAfterWritingXY) {
        EXPECT_EQ(ReadFile(path), c.contentAfterWritingXY);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FileStreamMode, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileStream, ReadsSeeksAndReportsLength) {
    TempFolder dir;
    WriteFile(dir / "f.bin", "0123456789");
    FileStream s(dir / "f.bin", FileMode::Open, FileAccess::Read);
    EXPECT_TRUE(s.CanRead());
    EXPECT_FALSE(s.CanWrite());
    EXPECT_EQ(s.Length(), 10);
    // Three back from the end of ten bytes is position 7, which leaves "789" to read.
    EXPECT_EQ(s.Seek(-3, SeekOrigin::End), 7);
    std::uint8_t buf[8] = {};
    // The buffer holds eight bytes but only three remain, so the count is short; the next read
    // returns 0, which marks the end.
    EXPECT_EQ(s.Read(buf), 3);
    EXPECT_EQ(std::string(buf, buf + 3), "789");
    EXPECT_EQ(s.Read(buf), 0);
    EXPECT_THROW(s.Seek(-1, SeekOrigin::Begin), IOException);
    EXPECT_THROW(s.Write(AsBytes("x")), NotSupportedException);

    // Positioned reads leave the position alone and stop at the end.
    s.Seek(2, SeekOrigin::Begin);
    EXPECT_EQ(s.ReadAt(std::span(buf, 4), 5), 4);
    EXPECT_EQ(std::string(buf, buf + 4), "5678");
    // From offset 8 of 10 only two bytes are left, and offset 10 is the end itself, which gives 0
    // and not an error.
    EXPECT_EQ(s.ReadAt(buf, 8), 2);
    EXPECT_EQ(s.ReadAt(buf, 10), 0);
    EXPECT_THROW(s.ReadAt(buf, -1), IOException);
    EXPECT_EQ(s.Position(), 2);
    // The next ordinary read yields '2', the byte at position 2, so the positioned reads above did
    // not move the stream.
    EXPECT_EQ(s.Read(std::span(buf, 1)), 1);
    EXPECT_EQ(buf[0], '2');
    s.Close();
    EXPECT_THROW(s.Read(buf), ObjectDisposedException);
    EXPECT_THROW(s.ReadAt(buf, 0), ObjectDisposedException);
    FileStream writeOnly(dir / "w.bin", FileMode::Create, FileAccess::Write);
    EXPECT_THROW(writeOnly.ReadAt(buf, 0), NotSupportedException);
}

TEST(FileStream, RefusesBadModesAndMissingFolders) {
    TempFolder dir;
    // Create needs write access and Append takes no read access; such pairs are reported as bad
    // arguments, not as I/O errors.
    EXPECT_THROW(FileStream(dir / "a", FileMode::Create, FileAccess::Read), std::invalid_argument);
    EXPECT_THROW(FileStream(dir / "a", FileMode::Append, FileAccess::ReadWrite), std::invalid_argument);
    // A missing parent folder is told apart from a missing file, whether or not the mode could
    // create the file.
    EXPECT_THROW(FileStream(dir / "no/such/a", FileMode::Create), DirectoryNotFoundException);
    EXPECT_THROW(FileStream(dir / "no/such/a", FileMode::Open), DirectoryNotFoundException);
    EXPECT_THROW(FileStream(dir.Path(), FileMode::Open, FileAccess::Read), IOException); // a folder

    WriteFile(dir / "log", "old");
    FileStream app(dir / "log", FileMode::Append);
    // Append starts at the old length, 3 for "old", and that is also the lowest position that Seek
    // accepts.
    EXPECT_EQ(app.Position(), 3);
    EXPECT_THROW(app.Seek(0, SeekOrigin::Begin), IOException); // before the appended part
    app.Write(AsBytes("new"));
    app.Close();
    EXPECT_EQ(ReadFile(dir / "log"), "oldnew");
}

TEST(FileStream, SetLengthCutsAndExtends) {
    TempFolder dir;
    FileStream s(dir / "f", FileMode::Create);
    s.Write(AsBytes("abcdef"));
    // The position stood at 6 after the write, so the cut to two bytes has to pull it back to 2 as
    // well.
    s.SetLength(2);
    EXPECT_EQ(s.Length(), 2);
    EXPECT_EQ(s.Position(), 2);
    s.SetLength(4);
    s.Close();
    // The explicit length 4 is needed because a plain string literal would end at its first zero
    // byte; the two bytes added by the extension read as zeros.
    EXPECT_EQ(ReadFile(dir / "f"), std::string("ab\0\0", 4));
}

// Tests run as root, so a denial has to come from a read-only file system.
TEST(FileStream, ReadOnlyFileSystemDeniesWritesButAllowsReads) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    TempFolder temp;
    const std::string dir = temp / "ro";
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(dir, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // The file has to be written before the remount, since afterwards nothing can be created here.
    WriteFile(dir + "/existing", "old");
    if (!mount.RemountReadOnly())
        GTEST_SKIP() << mount.Error();
    EXPECT_THROW(FileStream(dir + "/existing", FileMode::Open, FileAccess::Write), UnauthorizedAccessException);
    EXPECT_THROW(FileStream(dir + "/new", FileMode::CreateNew), UnauthorizedAccessException);
    EXPECT_THROW(FileSystem::WriteAllBytes(dir + "/existing", AsBytes("x")), UnauthorizedAccessException);
    FileStream r(dir + "/existing", FileMode::Open, FileAccess::Read);
    EXPECT_EQ(r.Length(), 3);
}

TEST(FileStream, FullDiskRaisesDiskFullAndKeepsWhatWasConfirmed) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    TempFolder temp;
    const std::string dir = temp / "small";
    const auto mount = Vorex::Testing::PrivateMount::MountTmpfs(dir, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // A hundred chunks of 100,000 bytes make 10,000,000, far more than the 1,048,576 the mount
    // holds, so one of the writes in the loop has to fail.
    std::vector<std::uint8_t> chunk(100 * 1000, 0x5a);
    std::int64_t confirmed = 0;
    FileStream s(dir + "/big", FileMode::Create);
    try {
        for (int i = 0; i < 100; ++i) {
            s.Write(chunk);
            // Counted only once Write has returned, so the chunk that fails is never included.
            confirmed += static_cast<std::int64_t>(chunk.size());
        }
        FAIL() << "a 10 MB write fitted into a 1 MiB file system";
    } catch (const IOException& e) {
        EXPECT_EQ(e.HResult(), HResult::DiskFull) << e.what();
        EXPECT_EQ(e.Errno(), ENOSPC);
    }
    EXPECT_GT(confirmed, 0);
    EXPECT_LE(confirmed, 1 << 20);
    // Every Write that returned is fully on disk; the failing one may have left a part.
    EXPECT_GE(s.Length(), confirmed);
    // Strictly less, because the failing chunk cannot have been stored whole.
    EXPECT_LT(s.Length(), confirmed + static_cast<std::int64_t>(chunk.size()));

    // The whole-file helpers report the same way, and an atomic replace leaves the old file alone.
    s.Close();
    // Frees the space for the files below. The stream is closed first because Linux keeps a
    // deleted file's blocks until its last descriptor is closed.
    FileSystem::Delete(dir + "/big");
    FileSystem::WriteAllBytes(dir + "/keep", AsBytes("original"));
    std::vector<std::uint8_t> tooBig(2 << 20, 1);
    try {
        FileSystem::ReplaceAtomically(dir + "/keep", tooBig);
        FAIL() << "2 MiB fitted into 1 MiB";
    } catch (const IOException& e) {
        EXPECT_EQ(e.HResult(), HResult::DiskFull);
    }
    EXPECT_EQ(ReadFile(dir + "/keep"), "original");
    EXPECT_EQ(FileSystem::GetFiles(dir), std::vector<std::string>{dir + "/keep"}); // no temporary left
}

TEST(FileStream, RefusingLinksLeavesTheLinkedFileAlone) {
    TempFolder dir;
    const std::string target = dir / "target.txt";
    const std::string link = dir / "link.txt";
    WriteFile(target, "kept");
    std::filesystem::create_symlink(target, link);
    // Create and Truncate would empty the target if the link were followed even briefly, so the
    // "kept" check below also shows that the refusal comes before any truncation.
    for (FileMode mode : {FileMode::Open, FileMode::Create, FileMode::Truncate, FileMode::OpenOrCreate})
        EXPECT_THROW(FileStream(link, mode, FileAccess::Write, FileLinks::Refuse), IOException);
    EXPECT_EQ(ReadFile(target), "kept");
    {
        // Without FileLinks::Refuse the link is followed and its target is rewritten. The block
        // ends the stream's life before the file is read.
        FileStream followed(link, FileMode::Create, FileAccess::Write);
        followed.Write(AsBytes("moved"));
    }
    EXPECT_EQ(ReadFile(target), "moved");
}
