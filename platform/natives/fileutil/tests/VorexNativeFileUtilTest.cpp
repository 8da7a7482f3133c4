// The native file utility, called the way the framework binds it: through the loader, by name.
#include "platform/natives/fileutil/VorexNativeFileUtil.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/nativeload/NativeEntry.h"
#include "platform/nativeload/NativeLibrary.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

namespace {

std::shared_ptr<NativeLibrary> FileUtil() {
    return NativeLibrary::Load("vorexnativefileutil");
}

// Uses lstat, so a symbolic link reports its own bits and not its target's. The zeroed struct
// makes a path that cannot be looked at read as mode 0, and the mask drops the file type and the
// set-id and sticky bits.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// googletest builds a new fixture for each test, so every test starts from its own copy of this
// tree and the permission changes of one do not reach another.
class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir / "sub/deeper");
        WriteFile(m_dir / "a.txt", "a");
        WriteFile(m_dir / "sub/b.txt", "b");
        WriteFile(m_dir / "sub/deeper/c.txt", "c");
        WriteFile(m_dir / "\xc3\xbc.txt", "u");
    }
    TempFolder m_dir;
};

} // namespace

TEST_F(FileUtilTest, IsFileExistJoinsThePartsOfAPath) {
    auto isFileExist = VOREX_NATIVE_ENTRY(*FileUtil(), IsFileExist);
    // The cases hold bare pointers into these two strings, so both must outlive the loop.
    const std::string root = m_dir.Path();
    const std::string rootSlash = root + "/";
    struct Case {
        const char* name;
        std::vector<const char*> parts; // a null terminator is appended
        // Passed on as it stands, not taken from the vector's size, so that a case can make the
        // two disagree: with two parts and a count of 1, the entry after the first part is "a.txt"
        // where the null should be.
        std::int32_t count;
        std::int32_t expected;
    } cases[] = {
        {"two parts", {root.c_str(), "a.txt"}, 2, VXFU_EXISTS},
        {"slashes on both sides", {rootSlash.c_str(), "/a.txt"}, 2, VXFU_EXISTS},
        {"a part holding a slash", {root.c_str(), "sub/b.txt"}, 2, VXFU_EXISTS},
        {"three parts, an empty one", {root.c_str(), "sub", "", "deeper/c.txt"}, 4, VXFU_EXISTS},
        {"utf-8 name", {root.c_str(), "\xc3\xbc.txt"}, 2, VXFU_EXISTS},
        {"missing file", {root.c_str(), "missing.txt"}, 2, VXFU_NOT_FOUND},
        {"a folder is no file", {root.c_str(), "sub"}, 2, VXFU_NOT_FOUND},
        {"no parts", {}, 0, VXFU_BAD_ARGUMENT},
        {"count short of the parts", {root.c_str(), "a.txt"}, 1, VXFU_BAD_COUNT},
        {"negative count", {root.c_str()}, -1, VXFU_BAD_COUNT},
    };
    for (auto& c : cases) {
        // Appending may move the vector's storage, so data() is taken only afterwards. With no
        // parts this leaves an array of just the null: the array itself is valid and the joined
        // path is empty.
        c.parts.push_back(nullptr);
        EXPECT_EQ(isFileExist(c.parts.data(), c.count), c.expected) << c.name;
    }
    const char* early[] = {root.c_str(), nullptr, "a.txt", nullptr};
    EXPECT_EQ(isFileExist(early, 3), VXFU_BAD_COUNT); // the terminator came before the count
    EXPECT_EQ(isFileExist(nullptr, 2), VXFU_BAD_ARGUMENT);
}

TEST_F(FileUtilTest, IsFileExistWConvertsWideParts) {
    auto isFileExistW = VOREX_NATIVE_ENTRY(*FileUtil(), IsFileExistW);
    std::wstring root(m_dir.Path().begin(), m_dir.Path().end()); // the temp path is ASCII
    const wchar_t* found[] = {root.c_str(), L"\u00fc.txt", nullptr};
    EXPECT_EQ(isFileExistW(found, 2), VXFU_EXISTS);
    // One code point further on, encoded as C3 BD: no such file exists, so the conversion has to
    // keep the exact character.
    const wchar_t* missing[] = {root.c_str(), L"\u00fd.txt", nullptr};
    EXPECT_EQ(isFileExistW(missing, 2), VXFU_NOT_FOUND);
    // A lone surrogate, spelled as numbers because C++ does not allow one as a universal character
    // name in a literal.
    const wchar_t surrogate[] = {0xD800, 0};
    const wchar_t* bad[] = {root.c_str(), surrogate, nullptr};
    EXPECT_EQ(isFileExistW(bad, 2), VXFU_BAD_ENCODING);
}

// Tests run as root, whom permission bits do not stop, so these check the bits themselves.
TEST_F(FileUtilTest, PermissionsChangeFilesAndWholeTreesButNotLinkTargets) {
    auto lib = FileUtil();
    auto readOnlyFile = VOREX_NATIVE_ENTRY(*lib, SetReadOnlyPermission2File);
    auto readWriteFile = VOREX_NATIVE_ENTRY(*lib, SetReadWritePermission2File);
    auto readOnlyTree = VOREX_NATIVE_ENTRY(*lib, SetReadOnlyPermission2FolderRecursion);
    auto readWriteTree = VOREX_NATIVE_ENTRY(*lib, SetReadWritePermission2FolderRecursion);

    ::chmod((m_dir / "a.txt").c_str(), 0664);
    EXPECT_EQ(readOnlyFile((m_dir / "a.txt").c_str()), 1);
    // Only the write bits go: 0664 without 0222 is 0444.
    EXPECT_EQ(ModeOf(m_dir / "a.txt"), 0444u);
    EXPECT_EQ(readWriteFile((m_dir / "a.txt").c_str()), 1);
    // Only the owner's bits come back: 0444 with 0600 is 0644, so the group write bit of the
    // original 0664 stays off.
    EXPECT_EQ(ModeOf(m_dir / "a.txt"), 0644u);
    EXPECT_EQ(readOnlyFile((m_dir / "missing").c_str()), 0);
    EXPECT_EQ(readOnlyFile((m_dir / "sub").c_str()), 0); // a folder is not a file
    EXPECT_EQ(readOnlyFile(nullptr), 0);

    // A separate folder, so the recursive calls on sub can reach the target only by following the
    // link.
    TempFolder outside;
    WriteFile(outside / "target", "t");
    ::chmod((outside / "target").c_str(), 0666);
    std::filesystem::create_symlink(outside / "target", m_dir / "sub/link");
    // Success with a link in the tree: passing over it does not count as a failed item.
    EXPECT_EQ(readOnlyTree((m_dir / "sub").c_str()), 1);
    // The link is left out of this list, since ModeOf would report the link's own bits, which
    // Linux shows as 0777.
    for (const char* p : {"sub", "sub/b.txt", "sub/deeper", "sub/deeper/c.txt"})
        EXPECT_EQ(ModeOf(m_dir / p) & 0222, 0u) << p;
    EXPECT_EQ(ModeOf(outside / "target"), 0666u); // the link was not followed
    EXPECT_EQ(readWriteTree((m_dir / "sub").c_str()), 1);
    // Folders need the search bit as well, hence 0700 here and 0600 for the file below. The masks
    // leave out the group and other bits, which depend on the umask.
    for (const char* p : {"sub", "sub/deeper"})
        EXPECT_EQ(ModeOf(m_dir / p) & 0700, 0700u) << p;
    EXPECT_EQ(ModeOf(m_dir / "sub/deeper/c.txt") & 0600, 0600u);
    EXPECT_EQ(readOnlyTree((m_dir / "a.txt").c_str()), 0); // not a folder
    EXPECT_EQ(readWriteTree((m_dir / "missing").c_str()), 0);
}
