/*
 * Runs the file helpers on real files, with a new TempFolder in each test, and checks bytes on
 * disk, return values, log entries and exceptions. Content is mostly prepared with WriteFile and
 * checked with ReadFile, so a mistake mirrored in FileUtil's saving and loading would still show.
 * WriteFile is also relied on to create missing parent folders. The two tests that mount a small
 * file system are skipped when the mount fails. Steps within a test build on the files left by
 * earlier steps, so their order matters.
 */
#include "framework/core/utility/FileUtil.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/io/FileStream.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/Files.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;
using Vorex::Core::FileUtil;
using Vorex::Core::TextEncoding;
using Vorex::Testing::PrivateMount;
using Vorex::Testing::ReadFile;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

TEST(FileUtil, TextRoundTripsInEachEncodingAndMarksAreDetected) {
    TempFolder temp;
    const std::string text = "h\xC3\xA9llo \xF0\x9F\x98\x80 line\nend"; // é and an emoji (a surrogate pair)
    FileUtil::SaveFileText(text, temp / "plain.txt");
    EXPECT_EQ(ReadFile(temp / "plain.txt"), text); // UTF-8, no mark
    for (TextEncoding encoding : {TextEncoding::UTF8, TextEncoding::UTF16LE, TextEncoding::UTF16BE}) {
        FileUtil::SaveFileText(text, temp / "enc.txt", encoding);
        EXPECT_EQ(FileUtil::LoadFileText(temp / "enc.txt"), text) << static_cast<int>(encoding);
    }
    // The file still holds the loop's last encoding, UTF-16BE: the mark FE FF, then "h" as 00 68.
    // The explicit length keeps the expected string from ending at its zero byte.
    EXPECT_EQ(ReadFile(temp / "enc.txt").substr(0, 4), std::string("\xFE\xFF\x00h", 4));
    WriteFile(temp / "bom8.txt", "\xEF\xBB\xBFok");
    EXPECT_EQ(FileUtil::LoadFileText(temp / "bom8.txt"), "ok");
    // "b" is written as \x62 because it is itself a hexadecimal digit: "\x00b" would be read as a
    // single escape.
    WriteFile(temp / "le.txt", std::string("a\x00\x62\x00", 4)); // unmarked UTF-16LE, read as told
    EXPECT_EQ(FileUtil::LoadFileText(temp / "le.txt", TextEncoding::UTF16LE), "ab");
    EXPECT_THROW(FileUtil::LoadFileText(temp / "missing.txt"), Platform::FileNotFoundException);
}

TEST(FileUtil, GetFileEncodingTypeReadsTwoBytes) {
    TempFolder temp;
    struct Case {
        std::string bytes;
        TextEncoding expected;
        std::int64_t position;
    };
    // Two bytes are enough to recognise either UTF-16 mark. The UTF-8 mark has three, so that case
    // gives the same answer as unmarked text and leaves the stream inside the mark, at position 2.
    const Case cases[] = {{"", TextEncoding::UTF8, 0},
                          {"x", TextEncoding::UTF8, 1},
                          {"\xFE\xFFrest", TextEncoding::UTF16BE, 2},
                          {"\xFF\xFErest", TextEncoding::UTF16LE, 2},
                          {"\xEF\xBB\xBFrest", TextEncoding::UTF8, 2}};
    for (const Case& c : cases) {
        WriteFile(temp / "f", c.bytes);
        Platform::FileStream stream(temp / "f", Platform::FileMode::Open, Platform::FileAccess::Read);
        EXPECT_EQ(FileUtil::GetFileEncodingType(stream), c.expected);
        // The bytes looked at stay consumed, so a caller that wants the text from its start must
        // seek first.
        EXPECT_EQ(stream.Position(), c.position);
    }
}

TEST(FileUtil, LinesBytesLengthAppendAndDelete) {
    TempFolder temp;
    // Mixes CR LF, LF and a lone CR as line ends. The blank line between two LFs counts, but the
    // final LF does not add a sixth, empty line.
    WriteFile(temp / "lines.txt", "one\r\ntwo\n\nthree\rfour\n");
    EXPECT_EQ(FileUtil::LoadAllLines(temp / "lines.txt"),
              (std::vector<std::string>{"one", "two", "", "three", "four"}));
    FileUtil::SaveFileText(std::vector<std::string>{"a", "b"}, temp / "list.txt");
    EXPECT_EQ(ReadFile(temp / "list.txt"), "a\nb\n");
    // Appending continues after the existing last line; for a missing file, as in the next call,
    // it creates the file.
    FileUtil::AppendAllLines(temp / "list.txt", {"c"});
    FileUtil::AppendAllLines(temp / "new.txt", {"x", "y"});
    EXPECT_EQ(ReadFile(temp / "list.txt"), "a\nb\nc\n");
    EXPECT_EQ(ReadFile(temp / "new.txt"), "x\ny\n");

    const std::vector<std::uint8_t> bytes{0, 1, 2, 255};
    FileUtil::SaveFileByte(bytes, temp / "b.bin");
    EXPECT_EQ(FileUtil::LoadFileBytes(temp / "b.bin"), bytes);
    EXPECT_EQ(FileUtil::GetFileLength(temp / "b.bin"), 4);
    EXPECT_THROW(FileUtil::GetFileLength(temp / "none.bin"), Platform::FileNotFoundException);
    // Saving bytes does not create missing folders, unlike CreateFileWithText in the next test.
    EXPECT_THROW(FileUtil::SaveFileByte(bytes, temp / "no/folder/b.bin"), Platform::DirectoryNotFoundException);

    FileUtil::DeleteFile(temp / "b.bin");
    EXPECT_FALSE(fs::exists(temp / "b.bin"));
    // Deleting a file that is already gone is not an error.
    EXPECT_NO_THROW(FileUtil::DeleteFile(temp / "b.bin"));
}

TEST(FileUtil, EnsureFolderAndClearFolder) {
    TempFolder temp;
    const fs::path cwd = fs::current_path();
    // A bare file name has no folder part, so nothing may be created. The working directory is
    // moved into the empty temp folder, where a stray entry would be noticed, and is put back
    // afterwards.
    fs::current_path(temp.Path());
    EXPECT_TRUE(FileUtil::EnsureFolder("name.txt"));
    EXPECT_TRUE(fs::is_empty(temp.Path()));
    fs::current_path(cwd);

    WriteFile(temp / "keep/old.txt", "old");
    // The argument is a file path: only the folders above its last component are ensured, and
    // files already there are kept.
    EXPECT_TRUE(FileUtil::EnsureFolder(temp / "keep/new.txt"));
    EXPECT_EQ(ReadFile(temp / "keep/old.txt"), "old");
    EXPECT_TRUE(FileUtil::EnsureFolder(temp / "x/y/z/file.txt"));
    EXPECT_TRUE(fs::is_directory(temp / "x/y/z"));
    // A plain file stands where a folder is needed. That raises, whereas denied access returns
    // false, as the next test shows.
    WriteFile(temp / "afile", "");
    EXPECT_THROW(FileUtil::EnsureFolder(temp / "afile/sub/f.txt"), Platform::IOException);

    FileUtil::CreateFileWithText(temp / "made/deep/t.txt", "text");
    EXPECT_EQ(ReadFile(temp / "made/deep/t.txt"), "text");
    // The folder itself survives and only its content goes; a folder that does not exist yet is
    // created empty.
    FileUtil::ClearFolder(temp / "made/");
    EXPECT_TRUE(fs::is_directory(temp / "made"));
    EXPECT_TRUE(fs::is_empty(temp / "made"));
    FileUtil::ClearFolder(temp / "fresh");
    EXPECT_TRUE(fs::is_directory(temp / "fresh"));
}

TEST(FileUtil, EnsureFolderReturnsFalseWhenAccessIsDenied) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    TempFolder temp;
    // A read-only mount refuses writes even to root, which permission bits would not. The last
    // argument is true here and false in the disk-full test, where writing has to start.
    const auto mount = PrivateMount::MountTmpfs(temp / "ro", "size=1m", true);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    Platform::LogCapture log;
    EXPECT_FALSE(FileUtil::EnsureFolder(temp / "ro/a/b/file.txt"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, FileUtil::kEnsureFolderDenied));
    // The denied call must not leave the first part of the folder chain behind.
    EXPECT_FALSE(fs::exists(temp / "ro/a"));
    // Writing there is not swallowed.
    EXPECT_THROW(FileUtil::SaveFileText("x", temp / "ro/f.txt"), Platform::UnauthorizedAccessException);
}

TEST(FileUtil, SaveFileByteOnAFullDiskRaisesTheDiskFullCode) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    TempFolder temp;
    const auto mount = PrivateMount::MountTmpfs(temp / "small", "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // Twice the size of the 1 MiB mount, so the write must run out of space.
    const std::vector<std::uint8_t> twoMegabytes(2 * 1024 * 1024, 0x5A);
    try {
        FileUtil::SaveFileByte(twoMegabytes, temp / "small/big.bin");
        // Without this line, a save that raised nothing would pass the test.
        FAIL() << "a 2 MiB write fitted into a 1 MiB file system";
    } catch (const Platform::IOException& e) {
        // The code is what tells a full disk from other I/O errors of the same exception type.
        EXPECT_EQ(e.HResult(), Platform::HResult::DiskFull) << e.what();
    }
}

TEST(FileUtil, MoveAndCopyFileKeepAnExistingTargetUnlessOverwriting) {
    TempFolder temp;
    WriteFile(temp / "src.txt", "new");
    WriteFile(temp / "dst.txt", "old");
    // With an existing target and no overwrite flag the move does nothing and raises nothing: the
    // source stays where it was.
    FileUtil::MoveFile(temp / "src.txt", temp / "dst.txt");
    EXPECT_EQ(ReadFile(temp / "src.txt"), "new");
    EXPECT_EQ(ReadFile(temp / "dst.txt"), "old");
    FileUtil::CopyFile(temp / "src.txt", temp / "dst.txt");
    EXPECT_EQ(ReadFile(temp / "dst.txt"), "old");
    FileUtil::CopyFile(temp / "src.txt", temp / "dst.txt", true);
    EXPECT_EQ(ReadFile(temp / "dst.txt"), "new");
    // Copying creates the missing target folders, and so does the move to moved/here.txt below.
    FileUtil::CopyFile(temp / "src.txt", temp / "into/sub/copy.txt");
    EXPECT_EQ(ReadFile(temp / "into/sub/copy.txt"), "new");

    // The copy above left "new" in the target. It is reset to "old" so that reading "new" later
    // proves the move replaced it.
    WriteFile(temp / "dst.txt", "old");
    FileUtil::MoveFile(temp / "src.txt", temp / "dst.txt", true);
    EXPECT_FALSE(fs::exists(temp / "src.txt"));
    EXPECT_EQ(ReadFile(temp / "dst.txt"), "new");
    FileUtil::MoveFile(temp / "dst.txt", temp / "moved/here.txt");
    EXPECT_EQ(ReadFile(temp / "moved/here.txt"), "new");
    EXPECT_THROW(FileUtil::MoveFile(temp / "gone.txt", temp / "x.txt"), Platform::FileNotFoundException);
}

TEST(FileUtil, MoveDirectoryKeepsTheSourceFolderNameAndDeletesTheSource) {
    TempFolder temp;
    WriteFile(temp / "a/b/x/y.txt", "1");
    WriteFile(temp / "a/b/x/a/y.txt", "2"); // the parent's text again, deeper down
    WriteFile(temp / "a/b/skip.meta", "m");
    WriteFile(temp / "a/b/clash.txt", "source");
    WriteFile(temp / "c/b/clash.txt", "target");
    // The source's last folder name is kept, so a/b lands in c/b, and the trailing slash must not
    // turn that name into an empty one. With both flags false, the target's clash.txt wins and the
    // .meta file is left out.
    FileUtil::MoveDirectory(temp / "a/b/", temp / "c", false, false);
    EXPECT_EQ(ReadFile(temp / "c/b/x/y.txt"), "1");
    EXPECT_EQ(ReadFile(temp / "c/b/x/a/y.txt"), "2");
    EXPECT_EQ(ReadFile(temp / "c/b/clash.txt"), "target");
    EXPECT_FALSE(fs::exists(temp / "c/b/skip.meta"));
    // The whole source folder goes, including clash.txt and skip.meta, which were not carried
    // over. Its parent stays.
    EXPECT_FALSE(fs::exists(temp / "a/b"));
    EXPECT_TRUE(fs::exists(temp / "a"));
}

TEST(FileUtil, CopyDirectoryAndFlatCopy) {
    TempFolder temp;
    WriteFile(temp / "a/b/x/y.txt", "y");
    WriteFile(temp / "a/b/z.meta", "m");
    FileUtil::CopyDirectory(temp / "a/b", temp / "c");
    EXPECT_EQ(ReadFile(temp / "c/b/x/y.txt"), "y");
    EXPECT_TRUE(fs::exists(temp / "c/b/z.meta"));
    // A backslash in the source path works as a separator. The last argument replaces the folder
    // name, giving c/n instead of c/b, and with the fourth argument false z.meta is not copied.
    FileUtil::CopyDirectory(temp / "a\\b", temp / "c", false, false, "n");
    EXPECT_EQ(ReadFile(temp / "c/n/x/y.txt"), "y");
    EXPECT_FALSE(fs::exists(temp / "c/n/z.meta"));
    // c/b already holds these files. Unlike CopyFile, which quietly keeps an existing target, the
    // directory copy raises unless overwriting is on.
    EXPECT_THROW(FileUtil::CopyDirectory(temp / "a/b", temp / "c"), Platform::IOException);
    EXPECT_NO_THROW(FileUtil::CopyDirectory(temp / "a/b", temp / "c", true));

    // The flat copy drops subfolders, so both files aim at flat/f.txt. The expected results depend
    // on x being visited before y.
    WriteFile(temp / "tree/x/f.txt", "first");
    WriteFile(temp / "tree/y/f.txt", "second");
    Platform::LogCapture log;
    try {
        FileUtil::CopyFilesInDirectory(temp / "tree", temp / "flat");
        FAIL() << "the second f.txt must clash with the first";
    } catch (const Platform::IOException& e) {
        EXPECT_EQ(e.HResult(), Platform::HResult::FileExists);
    }
    // There is no rollback: what was copied before the clash remains.
    EXPECT_EQ(ReadFile(temp / "flat/f.txt"), "first");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, (temp / "tree/x/f.txt") + " " + (temp / "flat/f.txt")));
    FileUtil::CopyFilesInDirectory(temp / "tree", temp / "flat", true);
    // With overwriting on, the file visited last wins.
    EXPECT_EQ(ReadFile(temp / "flat/f.txt"), "second");
}

TEST(FileUtil, GetFilesAndDeleteEmptyDirectory) {
    TempFolder temp;
    WriteFile(temp / "r/a.txt", "");
    WriteFile(temp / "r/b.bin", "");
    WriteFile(temp / "r/s/c.txt", "");
    EXPECT_EQ(FileUtil::GetFiles(temp / "r", "*.txt", false), (std::vector<std::string>{temp / "r/a.txt"}));
    // "?" stands for one character. The lists are compared in order, so a folder's own files must
    // come before those of its subfolder.
    EXPECT_EQ(FileUtil::GetFiles(temp / "r", "?.txt", true),
              (std::vector<std::string>{temp / "r/a.txt", temp / "r/s/c.txt"}));
    EXPECT_THROW(FileUtil::GetFiles(temp / "nope", "*", true), Platform::DirectoryNotFoundException);

    // e1 holds nothing but nested empty folders, so it can only go if the deepest are removed
    // first. Under full, the empty subfolder goes while keep.txt holds full itself in place.
    fs::create_directories(temp / "root/e1/e2/e3");
    fs::create_directories(temp / "root/e4");
    WriteFile(temp / "root/full/keep.txt", "");
    fs::create_directories(temp / "root/full/empty");
    FileUtil::DeleteEmptyDirectory(temp / "root");
    EXPECT_TRUE(fs::exists(temp / "root"));
    EXPECT_FALSE(fs::exists(temp / "root/e1"));
    EXPECT_FALSE(fs::exists(temp / "root/e4"));
    EXPECT_TRUE(fs::exists(temp / "root/full/keep.txt"));
    EXPECT_FALSE(fs::exists(temp / "root/full/empty"));
    FileUtil::DeleteEmptyDirectory(temp / "root/full");
    EXPECT_TRUE(fs::exists(temp / "root/full"));
}

TEST(FileUtil, PermissionOperationsDoNothing) {
    TempFolder temp;
    WriteFile(temp / "f", "");
    // Comparing the mode afterwards catches a call that returns false yet still changes the file.
    const auto before = fs::status(temp / "f").permissions();
    EXPECT_FALSE(FileUtil::NativeSetReadOnlyPermission2File(temp / "f"));
    EXPECT_FALSE(FileUtil::NativeSetReadOnlyPermission2FolderRecursion(temp.Path()));
    EXPECT_FALSE(FileUtil::NativeSetReadWritePermission2File(temp / "f"));
    EXPECT_FALSE(FileUtil::NativeSetReadWritePermission2FolderRecursion(temp.Path()));
    EXPECT_EQ(fs::status(temp / "f").permissions(), before);
}

TEST(FileUtil, NativeIsFileExistAsksTheNativeLibrary) {
    TempFolder temp;
    WriteFile(temp / "sub/file.txt", "x");
    fs::create_directories(temp / "folder");
    const std::vector<std::string> present{temp.Path(), "sub", "file.txt"};
    const std::vector<std::string> absent{temp.Path(), "sub", "other.txt"};
    const std::vector<std::string> folder{temp.Path(), "folder"};
    EXPECT_TRUE(FileUtil::NativeIsFileExist(present, 3));
    EXPECT_TRUE(FileUtil::NativeIsFileExist(present, 99)); // the count given is not what is passed
    EXPECT_FALSE(FileUtil::NativeIsFileExist(absent, 3));
    // An existing folder does not count as a file.
    EXPECT_FALSE(FileUtil::NativeIsFileExist(folder, 2));
    // A null list and an empty one both give false rather than an exception.
    EXPECT_FALSE(FileUtil::NativeIsFileExist(nullptr, 0));
    EXPECT_FALSE(FileUtil::NativeIsFileExist(std::vector<std::string>{}, 0));
    // The length 13 carries the zero byte into the string: 3 for "sub", 1 for the zero, 9 for
    // "/file.txt". Read as a C string it would end after "sub", so such a part is refused.
    const std::vector<std::string> withNul{temp.Path(), std::string("sub\0/file.txt", 13)};
    EXPECT_THROW(FileUtil::NativeIsFileExist(withNul, 2), std::invalid_argument);
}

TEST(FileUtil, NativeIsFileExistIsBoundOnceAcrossThreads) {
    TempFolder temp;
    WriteFile(temp / "f.txt", "x");
    const std::vector<std::string> parts{temp.Path(), "f.txt"};
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Each successful lookup adds one, so 8 threads with 50 calls each must reach 400, and
            // a single failed lookup lowers the sum. The counter is atomic because the threads add
            // to it concurrently.
            for (int j = 0; j < 50; ++j)
                found += FileUtil::NativeIsFileExist(parts, 2) ? 1 : 0;
        });
    // Joining comes before the total is read and before the locals captured by reference are
    // destroyed.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(found.load(), 400);
}
