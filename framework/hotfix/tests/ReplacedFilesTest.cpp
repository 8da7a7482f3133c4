// What a patch replaced comes back whole, however often a killed run repeated a change or the restore itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/hotfix/base/ReplacedFiles.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "platform/testing/Files.h"

namespace {

using Vorex::Framework::Hotfix::ReplacedFiles;
using Vorex::Testing::ReadFile;
using Vorex::Testing::WriteFile;
namespace fs = std::filesystem;

class ReplacedFilesTest : public Vorex::Testing::HotfixFixture {
protected:
    // A change as the patch makes it: the old copy noted, then the new file moved in (delete, then move).
    void Replace(const std::string& path, const std::string& text) {
        ReplacedFiles::Keep(path);
        fs::remove(Outer(path));
        WriteFile(Outer(path) + ".new", text);
        fs::rename(Outer(path) + ".new", Outer(path));
    }
};

TEST_F(ReplacedFilesTest, RestorePutsBackReplacedAndDeletedFilesAndRemovesAddedOnes) {
    WriteFile(Outer("a/replaced.txt"), "old replaced");
    WriteFile(Outer("a/deleted.txt"), "old deleted");
    Replace("a/replaced.txt", "new replaced");
    Replace("a/replaced.txt", "new replaced again"); // a killed run repeats the change: the first old copy stays
    Replace("n/added.txt", "added");
    ReplacedFiles::Keep("a/deleted.txt");
    fs::remove(Outer("a/deleted.txt"));
    EXPECT_TRUE(ReplacedFiles::Any());
    EXPECT_EQ(ReplacedFiles::Paths().size(), 3u);

    EXPECT_EQ(ReplacedFiles::Restore(), 0u);
    EXPECT_EQ(ReadFile(Outer("a/replaced.txt")), "old replaced");
    EXPECT_EQ(ReadFile(Outer("a/deleted.txt")), "old deleted");
    EXPECT_FALSE(fs::exists(Outer("n/added.txt")));
    EXPECT_FALSE(ReplacedFiles::Any());
    // Repeated after a kill, it finds nothing left to do and changes nothing.
    EXPECT_EQ(ReplacedFiles::Restore(), 0u);
    EXPECT_EQ(ReadFile(Outer("a/replaced.txt")), "old replaced");
}

TEST_F(ReplacedFilesTest, DropForgetsWithoutTouchingTheNewFiles) {
    WriteFile(Outer("a/replaced.txt"), "old");
    Replace("a/replaced.txt", "new");
    ReplacedFiles::Drop();
    EXPECT_FALSE(ReplacedFiles::Any());
    EXPECT_EQ(ReplacedFiles::Restore(), 0u);
    EXPECT_EQ(ReadFile(Outer("a/replaced.txt")), "new");
}

} // namespace
