/*
 * Checks MappedFile's read-only view of a file: its bytes, moving, failed opens, and what happens
 * when the file shrinks under the mapping. Touching a mapped page that lies wholly past the file's
 * end raises SIGBUS, and the last two tests show that the signal is absorbed inside a view but
 * still kills the process elsewhere.
 */
#include "platform/io/MappedFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"

using Platform::MappedFile;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

namespace {

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

TEST(MappedFileTest, MapsTheFileAsItIsAndRefusesWhatIsNoFile) {
    TempFolder folder;
    // The extra 17 bytes leave the last page partly filled, so the view's size must come from the
    // file and not from whole pages.
    std::string bytes(3 * kPage + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteFile(folder / "data.bytes", bytes);
    WriteFile(folder / "empty.bytes", "");

    MappedFile file;
    ASSERT_TRUE(file.Open(folder / "data.bytes")) << file.Error();
    ASSERT_EQ(bytes.size(), file.Bytes().size());
    EXPECT_EQ(bytes, std::string(file.Bytes().begin(), file.Bytes().end()));
    EXPECT_FALSE(file.Damaged());

    MappedFile moved = std::move(file);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(bytes.back(), static_cast<char>(moved.Bytes().back()));

    MappedFile empty;
    // mmap refuses a length of zero, yet an empty file must still open and give an empty view.
    EXPECT_TRUE(empty.Open(folder / "empty.bytes"));
    EXPECT_TRUE(empty.Bytes().empty());
    for (const std::string& bad : {folder / "missing.bytes", folder.Path()}) {
        MappedFile none;
        EXPECT_FALSE(none.Open(bad)) << bad;
        EXPECT_FALSE(none.IsOpen());
        EXPECT_TRUE(none.Bytes().empty());
        EXPECT_NE(std::string::npos, none.Error().find(bad)) << none.Error();
    }
}

TEST(MappedFileTest, PagesATruncationTookAwayReadAsZerosAndMarkTheViewDamaged) {
    TempFolder folder;
    WriteFile(folder / "a.bytes", std::string(3 * kPage, '\xAB'));
    WriteFile(folder / "b.bytes", std::string(kPage, '\xCD'));
    MappedFile a, b;
    ASSERT_TRUE(a.Open(folder / "a.bytes"));
    ASSERT_TRUE(b.Open(folder / "b.bytes"));
    EXPECT_EQ(0xABu, a.Bytes()[2 * kPage]); // mapped in before the file shrinks
    // Only the first page still has file bytes behind it; pages 1 and 2 now fault when read.
    std::filesystem::resize_file(folder / "a.bytes", 100);

    // Volatile makes the compiler perform each load, so the faults really happen.
    const volatile std::uint8_t* view = a.Bytes().data();
    EXPECT_EQ(0u, view[2 * kPage + 5]);
    EXPECT_EQ(0u, view[kPage]);
    EXPECT_EQ(0xABu, view[50]); // the bytes the file still holds
    EXPECT_TRUE(a.Damaged());
    // Damage is recorded for each view, so the untouched neighbour stays unmarked.
    EXPECT_FALSE(b.Damaged());
    EXPECT_EQ(0xCDu, b.Bytes()[kPage - 1]);
}

TEST(MappedFileTest, ASigbusOutsideEveryViewStillEndsTheProcess) {
    TempFolder folder;
    WriteFile(folder / "mine.bytes", std::string(kPage, 'x'));
    WriteFile(folder / "other.bytes", std::string(2 * kPage, 'y'));
    // The statement runs in a child process, so its death does not end the test run. The empty
    // pattern accepts any error output.
    EXPECT_DEATH(
        {
            MappedFile mine;
            mine.Open(folder / "mine.bytes"); // the handler is in place
            const int fd = ::open((folder / "other.bytes").c_str(), O_RDWR);
            auto* other = static_cast<volatile std::uint8_t*>(mmap(nullptr, 2 * kPage, PROT_READ, MAP_SHARED, fd, 0));
            (void)ftruncate(fd, 0);
            [[maybe_unused]] const std::uint8_t lost = other[kPage];
        },
        "");
}

} // namespace
