/*
 * Checks PlayerPrefs through its public calls and through the bytes of its store file. The fixture
 * gives each test its own folder; setters change memory, and Save or an engine's Quit writes the
 * file. ResetForTests stands in for a restart: it drops the values in memory, so the next access
 * loads from disk again. The later tests damage the file or fill the disk to pin down what
 * survives a failed load or save.
 */
#include "platform/storage/PlayerPrefs.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::ReadFile;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    // Configures the folder before the reset, so that the store's next load uses the new path.
    // Values not yet saved are dropped.
    void UseFolder(const std::string& folder) {
        ApplicationConfig config;
        config.persistentDataPath = folder;
        Application::Configure(config);
        PlayerPrefs::ResetForTests();
    }
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        UseFolder(m_dir.Path());
    }
    // Runs before m_dir is destroyed, so process state is reset while the folder still exists.
    void TearDown() override { Vorex::Testing::FreshProcess(); }
    std::string StoreFile() const { return m_dir / PlayerPrefs::kFileName; }

    TempFolder m_dir;
};

} // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveARestartAfterSave) {
    // The explicit length keeps the bytes after the NUL: 3 + 1 + 7 + 2 = 13. Without it the string
    // would end at "nul".
    const std::string binary("nul\0inside \xc3\xbc", 13);
    PlayerPrefs::SetInt("min", std::numeric_limits<std::int32_t>::min());
    PlayerPrefs::SetInt("max", std::numeric_limits<std::int32_t>::max());
    PlayerPrefs::SetFloat("pi", 3.14159274f);
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetString("text", binary);
    PlayerPrefs::SetString("", "empty key");
    PlayerPrefs::SetInt("gone", 1);
    PlayerPrefs::DeleteKey("gone");
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::StorePath(), StoreFile());

    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(PlayerPrefs::GetFloat("pi"), 3.14159274f);
    // NaN compares unequal to itself, so EXPECT_EQ could not pass here even with the bits intact.
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetString("text"), binary);
    EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(FileSystem::GetFiles(m_dir.Path()), std::vector<std::string>{StoreFile()}); // no temporary left
}

// A key holds one value of one type. Reading it as another type gives the caller's default with no
// conversion, and setting it again with another type replaces the old value.
TEST_F(PlayerPrefsTest, TypesAreSeparateAndDefaultsApply) {
    PlayerPrefs::SetInt("k", 5);
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("missing", -7), -7);
    PlayerPrefs::SetString("k", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9);
    EXPECT_TRUE(PlayerPrefs::HasKey("k"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

TEST_F(PlayerPrefsTest, TheFileListsTheEntriesInKeyOrderWhateverTheOrderTheyWereSet) {
    // The whole file, written by hand: "VXPF", version 1, the count, the entries by key bytes, the FNV-1a tail.
    const auto u32 = [](std::uint32_t v) {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(v >> (8 * i));
        return out;
    };
    // The length prefix counts bytes, so an empty key is just four zero bytes.
    const auto text = [&](const std::string& t) { return u32(static_cast<std::uint32_t>(t.size())) + t; };
    std::string expected = "VXPF" + u32(1) + u32(5);
    // Each entry is a type byte (1 int, 2 float, 3 string), the key, then the value. Keys sort by
    // byte value, so "" comes first, "B" (0x42) precedes "a" (0x61), and "ab" falls between its
    // prefix "a" and "b".
    expected += '\x03' + text("") + text("empty key");
    expected += '\x01' + text("B") + u32(2);
    expected += '\x03' + text("a") + text("x");
    // 0x3f800000 is the bit pattern of 1.0f; the 0xffffffff below is -1 in two's complement.
    expected += '\x02' + text("ab") + u32(0x3f800000);
    expected += '\x01' + text("b") + u32(0xffffffff);
    std::uint64_t sum = 14695981039346656037ull;
    // The sum covers everything before the tail, header included. The cast to an unsigned byte
    // matters where char is signed: 0xff would otherwise widen to 64 one bits and spoil the sum.
    for (const char c : expected)
        sum = (sum ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    // The 64-bit sum is stored low half first, which makes all eight bytes little-endian.
    expected += u32(static_cast<std::uint32_t>(sum)) + u32(static_cast<std::uint32_t>(sum >> 32));

    // Starts from an empty store, so the second run cannot inherit an order from the first. "gone"
    // is set and deleted again, which is why the expected count is 5 and not 6.
    const auto setAll = [](bool reversed) {
        PlayerPrefs::DeleteAll();
        const std::function<void()> sets[] = {
            [] { PlayerPrefs::SetInt("b", -1); },
            [] { PlayerPrefs::SetFloat("ab", 1.0f); },
            [] { PlayerPrefs::SetString("a", "x"); },
            [] { PlayerPrefs::SetInt("B", 2); },
            [] { PlayerPrefs::SetString("", "empty key"); },
            [] { PlayerPrefs::SetInt("gone", 3); },
        };
        for (std::size_t i = 0; i < std::size(sets); ++i)
            sets[reversed ? std::size(sets) - 1 - i : i]();
        PlayerPrefs::DeleteKey("gone");
        PlayerPrefs::Save();
    };
    setAll(false);
    EXPECT_EQ(ReadFile(StoreFile()), expected);
    setAll(true);
    EXPECT_EQ(ReadFile(StoreFile()), expected);
}

TEST_F(PlayerPrefsTest, TryGetStringGivesAStoredStringOnlyAndLeavesTheTargetOnAMiss) {
    PlayerPrefs::SetString("s", "stored");
    PlayerPrefs::SetInt("i", 4);
    std::string value = "before";
    EXPECT_FALSE(PlayerPrefs::TryGetString("missing", value));
    EXPECT_FALSE(PlayerPrefs::TryGetString("i", value)); // another type is no string
    EXPECT_EQ(value, "before");
    // The view is "s" with more characters right behind it and no terminator, so the lookup must
    // respect the view's length.
    EXPECT_TRUE(PlayerPrefs::TryGetString(std::string_view("s-and-more").substr(0, 1), value));
    EXPECT_EQ(value, "stored");
}

TEST_F(PlayerPrefsTest, NothingReachesTheDiskBeforeSave) {
    PlayerPrefs::SetInt("unsaved", 1);
    EXPECT_FALSE(FileSystem::Exists(StoreFile()));
    PlayerPrefs::ResetForTests(); // a crash before Save
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}

TEST_F(PlayerPrefsTest, QuitSavesAStoreThatHoldsChangesOnly) {
    const std::string folder = m_dir.Path();
    {
        EngineOptions options;
        options.app.persistentDataPath = folder;
        Engine engine(options);
        // Reading a missing key with a default must not mark the store as changed, or Quit would
        // write a file.
        PlayerPrefs::GetInt("read only", 0);
        engine.Quit();
        EXPECT_FALSE(FileSystem::Exists(StoreFile())); // nothing changed: nothing written
    }
    {
        EngineOptions options;
        options.app.persistentDataPath = folder;
        Engine engine(options);
        PlayerPrefs::SetInt("kept", 7);
        engine.Quit();
    }
    PlayerPrefs::ResetForTests(); // a restart
    EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 7);
}

namespace {

// A store file damaged from a good one.
struct DamageCase : Vorex::Testing::NamedCase {
    std::string (*damage)(const std::string& good);
};

const DamageCase kDamages[] = {
    {{"Empty"}, [](const std::string&) { return std::string(); }},
    {{"Garbage"}, [](const std::string&) { return std::string("this is not a preferences file at all"); }},
    {{"Truncated"}, [](const std::string& good) { return good.substr(0, good.size() - 3); }},
    {{"Flipped"},
     [](const std::string& good) {
         // The good store here is 43 bytes: 12 of header, 10 for "a", 13 for "b" and 8 of
         // checksum. Byte 21 is the top byte of the value of "a", so 1 becomes 0x01000001. The
         // layout still parses, and the checksum is what exposes the change.
         std::string s = good;
         s[s.size() / 2] ^= 0x01;
         return s;
     }},
    {{"Trailing"}, [](const std::string& good) { return good + "x"; }},
};

class PlayerPrefsUnreadableTest : public PlayerPrefsTest, public ::testing::WithParamInterface<DamageCase> {};

} // namespace

// Runs once per damage. The error is expected at the first access after the reset, because that is
// when the file is loaded, so the capture must already exist by then.
TEST_P(PlayerPrefsUnreadableTest, UnreadableStoreIsLoggedTreatedAsEmptyAndKeptUntilSave) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b", "two");
    PlayerPrefs::Save();
    const std::string content = GetParam().damage(ReadFile(StoreFile()));
    WriteFile(StoreFile(), content);
    PlayerPrefs::ResetForTests();
    {
        LogCapture log;
        EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
        EXPECT_TRUE(log.Has(LogLevel::Error, std::string(PlayerPrefs::kUnreadableStoreMessage) + StoreFile()));
        PlayerPrefs::SetInt("c", 3); // changes in memory do not touch the bad file
        EXPECT_EQ(ReadFile(StoreFile()), content);
    }
    PlayerPrefs::Save();
    // Reloads under a new capture, so the error count covers the rewritten file alone. Zero errors
    // shows that Save replaced the damaged bytes with a valid store.
    PlayerPrefs::ResetForTests();
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("c"), 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayerPrefsUnreadableTest, ::testing::ValuesIn(kDamages), Vorex::Testing::CaseName{});

TEST_F(PlayerPrefsTest, FailedSaveOnAFullDiskLeavesTheOldStoreIntact) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const std::string disk = m_dir / "disk";
    const auto mount = Vorex::Testing::PrivateMount::MountTmpfs(disk, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // SetUp chose the outer folder, so the store has to be moved onto the small disk once it is
    // mounted.
    UseFolder(disk);
    const std::string file = disk + "/" + PlayerPrefs::kFileName;
    PlayerPrefs::SetString("name", "saved");
    PlayerPrefs::Save();
    // These bytes are the reference: the failed save must leave them unchanged.
    const std::string before = ReadFile(file);

    PlayerPrefs::SetString("name", "unsaved");
    PlayerPrefs::SetString("huge", std::string(2 << 20, 'x')); // larger than the whole disk
    try {
        PlayerPrefs::Save();
        FAIL() << "a 2 MiB store was saved on a 1 MiB disk";
    } catch (const IOException& e) {
        EXPECT_EQ(e.HResult(), HResult::DiskFull);
    }
    EXPECT_EQ(ReadFile(file), before);
    // The failed save must also leave no partial file beside the store.
    EXPECT_EQ(FileSystem::GetFiles(disk), std::vector<std::string>{file});
    EXPECT_EQ(PlayerPrefs::GetString("name"), "unsaved"); // memory keeps the values for a later try

    // Drops the unsaved values, so the checks below show what the disk holds: the old name and no
    // "huge".
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetString("name"), "saved");
    EXPECT_FALSE(PlayerPrefs::HasKey("huge"));
}
