// The local data store over the real stored preferences (their file in a temporary folder): stored texts, the
// cache, expiry, per-player keys, restart, big integers and hostile stored texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "client/serialization/codec/Serializer.h"
#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/model/TypeOf.h"
#include "client/shell/data/ASerializer.h"
#include "client/shell/data/BigInteger.h"
#include "client/shell/data/LData.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "client/shell/tests/TextRuleOracles.h"
#include "platform/engine/Engine.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/SmallStack.h"
#include "platform/testing/TempFolder.h"

namespace LDataTestTypes {

// A class value as game code stores one: registered with the serializer's type model.
struct Loadout {
    std::int32_t level = 0;
    std::string hero;
    std::vector<std::int32_t> items;
    bool operator==(const Loadout&) const = default;
};
KAVO_TYPE(Loadout, "LDataTest.Loadout", KAVO_SERIALIZE(false))
KAVO_FIELD(level, KAVO_MEMBER(0))
KAVO_FIELD(hero, KAVO_MEMBER(1))
KAVO_FIELD(items, KAVO_MEMBER(2))
KAVO_END()

} // namespace LDataTestTypes

namespace {

using namespace std::chrono_literals;
using LDataTestTypes::Loadout;
using namespace Vorex::Shell;
using namespace Vorex::Shell::Testing;
using Platform::PlayerPrefs;

class LDataTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        At(Utc(2024, 1, 31, 9), "Asia/Bangkok");
        StartEngine();
        lines.Install();
    }
    void TearDown() override {
        engine.reset();
        ShellTest::TearDown();
    }
    void StartEngine() {
        Platform::EngineOptions options;
        options.app.persistentDataPath = folder.Path();
        engine = std::make_unique<Platform::Engine>(options);
    }
    // Quit, then a new process: the stored preferences and the store's cache start from the file.
    void Restart() {
        engine->Quit();
        engine.reset();
        const auto now = Platform::DeviceClock::UtcNow();
        Vorex::Testing::FreshProcess();
        At(now, "Asia/Bangkok");
        StartEngine();
        lines.Install();
    }
    static std::int64_t Now() { return DateTimeHelper::GetTimeStamp(DateTime::Now()); }
    static std::string Expiry(const std::string& key) {
        return PlayerPrefs::GetString(key + LData::cacheExpirationKey, "none");
    }

    Vorex::Testing::TempFolder folder;
    std::unique_ptr<Platform::Engine> engine;
    LogLines lines;
};

TEST_F(LDataTest, StoredTextsAreBase64OfKavoBytes) {
    LData::Save<std::int32_t>("int", 300);
    LData::Save("yes", true);
    LData::Save<std::int32_t>("one", 1);
    LData::Save<std::int64_t>("neg", -2);
    LData::Save("text", std::string("h\xc3\xa9llo"));
    EXPECT_EQ(PlayerPrefs::GetString("ld1_int"), "DSwB");
    EXPECT_EQ(PlayerPrefs::GetString("ld1_yes"), "AQ==");
    EXPECT_EQ(PlayerPrefs::GetString("ld1_one"), "CgE=");
    EXPECT_EQ(ASerializer::SerializeNoJson<std::int32_t>(300), "DSwB");
    EXPECT_EQ(ASerializer::SerializeNoJson(static_cast<const std::int32_t*>(nullptr)), std::nullopt);

    EXPECT_EQ(LData::Get<std::int32_t>("int", 0), 300);
    EXPECT_EQ(LData::Get("yes", false), true);
    EXPECT_EQ(LData::Get<std::int64_t>("neg", 0), -2);
    EXPECT_EQ(LData::Get<std::string>("text", ""), "h\xc3\xa9llo");
    EXPECT_EQ(LData::Get<double>("missing", 2.5), 2.5);
    EXPECT_EQ(ASerializer::DeserializeNoJson<std::string>(PlayerPrefs::GetString("ld1_text")), "h\xc3\xa9llo");
    // Strings are compressed: their stored bytes are a raw DEFLATE stream, not the plain Kavo string.
    EXPECT_NE(PlayerPrefs::GetString("ld1_text").substr(0, 2), "AQ");
}

TEST_F(LDataTest, ValuesReadBackWhateverTheLengthOfTheirStoredBytes) {
    // Short stored values decode on the stack, longer ones on the heap: texts hard to compress, whose stored bytes
    // run from a few to well past the boundary, read back alike, and one cut short fails alike on both sides.
    std::uint32_t seed = 12345;
    std::string text;
    for (int length = 0; length <= 120; ++length) {
        const std::string key = "len" + std::to_string(length);
        LData::Save(key, text);
        EXPECT_EQ(LData::Get<std::string>(key, "default"), text) << length;
        const std::string stored = PlayerPrefs::GetString("ld1_" + key);
        lines.errors.clear();
        EXPECT_EQ(ASerializer::DeserializeNoJson<std::string>(stored.substr(0, stored.size() - 4)), "") << length;
        EXPECT_EQ(lines.errors.size(), stored.size() > 4 ? 1u : 0u) << length;
        seed = seed * 1103515245u + 12345u;
        text += static_cast<char>('!' + (seed >> 16) % 90);
    }
}

TEST_F(LDataTest, AbsentKeysAreCachedEmptyUntilSaved) {
    EXPECT_EQ(LData::Get<std::int32_t>("k", 7), 7);
    ASSERT_NE(LData::CachedTextForTests("k"), nullptr);
    EXPECT_EQ(*LData::CachedTextForTests("k"), "");
    PlayerPrefs::SetString("ld1_k", "DSwB"); // behind the store's back: the cache wins
    EXPECT_EQ(LData::Get<std::int32_t>("k", 7), 7);
    LData::Save<std::int32_t>("k", 1);
    EXPECT_EQ(*LData::CachedTextForTests("k"), "CgE=");
    EXPECT_EQ(LData::Get<std::int32_t>("k", 7), 1);
    LData::Remove("k");
    EXPECT_EQ(LData::CachedTextForTests("k"), nullptr);
    EXPECT_FALSE(LData::HasDataKey("k"));
}

TEST_F(LDataTest, ExpiryRelativeAbsoluteKeptAndRemoved) {
    LData::Save<std::int32_t>("rel", 5, 60);
    EXPECT_EQ(Expiry("rel"), std::to_string(Now() + 60));
    LData::Save<std::int32_t>("rel", 6, 0); // keeps the earlier expiry
    EXPECT_EQ(Expiry("rel"), std::to_string(Now() + 60));
    Platform::DeviceClock::AdvanceUtc(59s);
    EXPECT_EQ(LData::Get<std::int32_t>("rel", -1), 6);
    Platform::DeviceClock::AdvanceUtc(1s);
    EXPECT_TRUE(LData::HasDataKey("rel")); // until the first Get
    EXPECT_EQ(LData::Get<std::int32_t>("rel", -1), -1);
    EXPECT_FALSE(LData::HasDataKey("rel"));
    EXPECT_EQ(Expiry("rel"), "none");

    LData::Save<std::int32_t>("abs", 5, 2592000); // taken as a moment, long past
    EXPECT_EQ(Expiry("abs"), "2592000");
    EXPECT_EQ(LData::Get<std::int32_t>("abs", -1), -1);
    EXPECT_FALSE(LData::HasDataKey("abs"));

    LData::Save<std::int32_t>("far", 5, Now() + 1000); // a moment ahead
    EXPECT_EQ(LData::Get<std::int32_t>("far", -1), 5);

    // Remove deletes the expiry too: a later Save without one is not cut short by the old one.
    LData::Save<std::int32_t>("r", 5, 10);
    LData::Remove("r");
    EXPECT_EQ(Expiry("r"), "none");
    LData::Save<std::int32_t>("r", 8);
    Platform::DeviceClock::AdvanceUtc(20s);
    EXPECT_EQ(LData::Get<std::int32_t>("r", -1), 8);

    // An expiry text that is no number counts as none.
    LData::Save<std::int32_t>("odd", 3);
    PlayerPrefs::SetString(std::string("odd") + LData::cacheExpirationKey, "soon");
    EXPECT_EQ(LData::Get<std::int32_t>("odd", -1), 3);
}

TEST_F(LDataTest, PerPlayerKeysAndTheKeyTable) {
    LData::SaveByPsid<std::int32_t>("p1", "gold", 300);
    EXPECT_EQ(PlayerPrefs::GetString("ld1_gold_p1"), "DSwB");
    EXPECT_TRUE(LData::HasDataKeyByPsid("p1", "gold"));
    EXPECT_EQ(LData::GetByPsid<std::int32_t>("p1", "gold", 0), 300);
    EXPECT_EQ(LData::GetByPsid<std::int32_t>("p2", "gold", 4), 4);

    LData::SaveByPsid<std::int32_t>("", "gold", 9, 60);
    EXPECT_EQ(LData::GetByPsid<std::int32_t>("", "gold", 4), 4);
    EXPECT_FALSE(PlayerPrefs::HasKey("ld1_gold_"));
    ASSERT_EQ(lines.errors.size(), 2u);
    EXPECT_NE(lines.errors[0].find(FormatText(LData::kSaveByPsidError, {"gold", "", "9", "60"})), std::string::npos);
    EXPECT_NE(lines.errors[1].find(FormatText(LData::kGetByPsidError, {"gold", "", "4"})), std::string::npos);

    LData::Save<std::int32_t>("gold_", 1);
    LData::RemoveByPsid("", "gold"); // no check of psid
    EXPECT_FALSE(LData::HasDataKey("gold_"));

    LData::SaveKeyTable(3, 300);
    EXPECT_EQ(PlayerPrefs::GetString("ld1_InputKey_3"), "DSwB");
    EXPECT_EQ(LData::GetKeyTable(3, 0), 300);
    EXPECT_EQ(LData::GetKeyTable(4, 11), 11);
}

TEST_F(LDataTest, ValuesSurviveAQuitAndRestart) {
    LData::Save<std::int32_t>("level", 12);
    LData::Save<std::string>("name", "Ada");
    LData::Save<std::int32_t>("short", 1, 30);
    Restart();
    EXPECT_EQ(LData::CachedTextForTests("level"), nullptr);
    EXPECT_EQ(LData::Get<std::int32_t>("level", 0), 12);
    EXPECT_EQ(LData::Get<std::string>("name", ""), "Ada");
    EXPECT_EQ(Expiry("short"), std::to_string(Now() + 30));
}

TEST_F(LDataTest, ClassesAndListsAreStoredThroughTheObjectModel) {
    const Loadout loadout{7, "Ada", {3, 1, 4}};
    LData::Save("loadout", loadout);
    LData::Save("items", std::vector<std::int32_t>{9, 8});
    // The stored text is the serializer's own bytes, so any Kavo reader reads it.
    EXPECT_EQ(PlayerPrefs::GetString(LData::LDataPre + std::string("loadout"), ""),
              Base64::Encode(Kavo::Serialization::Serializer::Serialize(loadout)));
    Restart();
    EXPECT_EQ(LData::Get("loadout", Loadout{}), loadout);
    EXPECT_EQ(LData::Get("items", std::vector<std::int32_t>{}), (std::vector<std::int32_t>{9, 8}));
    // Bytes that are no such value read as the default, logged.
    PlayerPrefs::SetString(LData::LDataPre + std::string("loadout"), "AQ==");
    Restart();
    EXPECT_EQ(LData::Get("loadout", Loadout{1, "default", {}}), (Loadout{}));
}

TEST_F(LDataTest, BigIntegersRoundTripThroughTheirHooks) {
    ASerializer::Init();
    ASerializer::Init(); // once
    const BigInteger hundredDigits("1234567890123456789012345678901234567890123456789012345678901234567890"
                                   "123456789012345678901234567890");
    for (const BigInteger& value :
         {BigInteger(0), BigInteger(-1), BigInteger("-98765432109876543210987654321"), hundredDigits}) {
        LData::Save("big", value);
        Restart();
        ASerializer::Init();
        EXPECT_EQ(LData::Get<BigInteger>("big", BigInteger(77)), value) << value.str();
    }
    // The importer's bytes: the decimal text in the string encoding.
    std::vector<std::uint8_t> bytes;
    BigIntegerImporter(bytes, BigInteger(-12));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 10, 6, '-', 0, '1', 0, '2', 0}));
    std::size_t position = 0;
    EXPECT_EQ(BigIntegerExporter(bytes, position), BigInteger(-12));
    EXPECT_EQ(position, bytes.size());
    // A missing text (presence 0, or nothing left) and a text that is no decimal number do not parse.
    const std::vector<std::uint8_t> none{0};
    position = 0;
    EXPECT_THROW(BigIntegerExporter(none, position), std::invalid_argument);
    position = 1;
    EXPECT_THROW(BigIntegerExporter(none, position), std::invalid_argument);
    const std::vector<std::uint8_t> hex{1, 10, 4, '0', 0, 'x', 0};
    position = 0;
    EXPECT_THROW(BigIntegerExporter(hex, position), std::invalid_argument);
}

// The exporter's bytes of `text`: presence, length, UTF-16 units.
std::vector<std::uint8_t> BigIntegerBytes(const std::string& text) {
    const std::u16string units(text.begin(), text.end());
    std::vector<std::uint8_t> bytes(Kavo::Serialization::Format::StringSize(std::u16string_view(units)));
    Kavo::Serialization::Format::WriteString(bytes.data(), std::u16string_view(units));
    return bytes;
}

// Whether the exporter's decimal check refuses `text` (other failures of the number itself do not count).
bool RefusedAsNotDecimal(const std::string& text) {
    const std::vector<std::uint8_t> bytes = BigIntegerBytes(text);
    std::size_t position = 0;
    try {
        BigIntegerExporter(bytes, position);
    } catch (const std::invalid_argument& e) {
        return std::string_view(e.what()).starts_with("The big integer text is not a decimal integer");
    } catch (const std::exception&) {
    }
    return false;
}

TEST_F(LDataTest, BigIntegerDecimalCheckKeepsItsPatternsVerdicts) {
    // The pattern the check was written as: every verdict of it stays.
    using Vorex::Shell::Testing::IsDecimalAsWritten;
    const char* cases[] = {"0",
                           "-12",
                           "+7",
                           "  42  ",
                           "\t\n\v\f\r9\r\n",
                           "",
                           " ",
                           "-",
                           "+-1",
                           "--1",
                           "1-",
                           "1 2",
                           "0x1F",
                           "1e3",
                           "1.0",
                           "\xef\xbc\x91",
                           "12a",
                           "a12",
                           " - 1",
                           "007",
                           "\x85"
                           "1",
                           "1\xa0"};
    for (const char* text : cases)
        EXPECT_EQ(RefusedAsNotDecimal(text), !IsDecimalAsWritten(text)) << '"' << text << '"';
    // And over every text of up to three characters from the pattern's alphabet and its neighbours.
    const std::string alphabet = " \t-+09/:a";
    std::vector<std::string> texts{""};
    for (std::size_t length = 0, from = 0; length < 3; ++length) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i)
            for (char c : alphabet)
                texts.push_back(texts[i] + c);
        from = to;
    }
    for (const std::string& text : texts)
        EXPECT_EQ(RefusedAsNotDecimal(text), !IsDecimalAsWritten(text)) << '"' << text << '"';
}

TEST_F(LDataTest, LongBigIntegerTextsAreCheckedOnASmallStack) {
    ASerializer::Init();
    const std::string megabyte(1 << 20, '1');
    Vorex::Testing::RunOnSmallStack([&] {
        // What a per-character engine walked furthest before failing: long runs refused at their end.
        EXPECT_TRUE(RefusedAsNotDecimal(megabyte + "x"));
        EXPECT_TRUE(RefusedAsNotDecimal(std::string(1 << 20, ' ') + "x"));
        EXPECT_TRUE(RefusedAsNotDecimal("-" + megabyte + " x"));
        // The stored text of 40,000 digits reads as its value.
        const std::string digits(40000, '9');
        const std::vector<std::uint8_t> bytes = BigIntegerBytes(digits);
        std::size_t position = 0;
        EXPECT_EQ(BigIntegerExporter(bytes, position), BigInteger(digits));
    });
}

TEST_F(LDataTest, BigIntegersPerPlayerAndInTheirErrorLine) {
    ASerializer::Init();
    LData::SaveByPsid("p", "big", BigInteger(-5));
    EXPECT_EQ(LData::GetByPsid("p", "big", BigInteger(0)), BigInteger(-5));
    EXPECT_EQ(LData::GetByPsid("", "big", BigInteger(12)), BigInteger(12));
    ASSERT_EQ(lines.errors.size(), 1u);
    EXPECT_NE(lines.errors[0].find(FormatText(LData::kGetByPsidError, {"big", "", "12"})), std::string::npos);
}

TEST_F(LDataTest, BigIntegersNeedInit) {
    EXPECT_THROW(ASerializer::SerializeNoJson(BigInteger(1)), std::logic_error);
    EXPECT_EQ(ASerializer::DeserializeNoJson<BigInteger>("AQ=="), BigInteger(0));
    EXPECT_EQ(lines.errors.size(), 1u);
}

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(VOREX_LDATA_SEEDS) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

struct HostileCase {
    const char* file;
    const char* message; // a fragment of the error's message
};

TEST_F(LDataTest, HostileStoredTextsLogAndReadAsTheTypesDefault) {
    Kavo::Shared::IO::DeflateStream::SetMaxInflatedLength(1 << 20);
    const HostileCase cases[] = {
        {"not-base64.txt", Base64::kInvalid},
        {"truncated-string.txt", ""},
        {"random-bytes.txt", ""},
        {"inflates-past-limit.txt", ""},
    };
    for (const HostileCase& c : cases) {
        const std::string stored = Fixture(c.file);
        PlayerPrefs::SetString(std::string("ld1_") + c.file, stored);
        lines.errors.clear();
        EXPECT_EQ(LData::Get<std::string>(c.file, "caller's default"), "") << c.file; // T's default
        ASSERT_EQ(lines.errors.size(), 1u) << c.file;
        const std::string& line = lines.errors[0];
        const std::string head = std::string(ASerializer::kDeserializeFailed) + "\t" + stored + "\t";
        EXPECT_NE(line.find("][Exception]" + head), std::string::npos) << c.file << ": " << line.substr(0, 200);
        EXPECT_NE(line.find(std::string("\t") + c.message), std::string::npos) << c.file;
        // Four values: the message, then the call stack, each after a tab.
        const std::size_t afterHead = line.find(head) + head.size();
        EXPECT_NE(line.find("\t  at ", afterHead), std::string::npos) << c.file;
        EXPECT_EQ(PlayerPrefs::GetString(std::string("ld1_") + c.file), stored) << c.file; // the text stays
    }
    // Integers: not Base64, and bytes whose first is no integer tag.
    for (const char* file : {"not-base64.txt", "random-bytes.txt"}) {
        lines.errors.clear();
        EXPECT_EQ(ASerializer::DeserializeNoJson<std::int32_t>(Fixture(file)), 0) << file;
        EXPECT_EQ(lines.errors.size(), 1u) << file;
    }
    // A value cut short: an integer tag without its payload.
    lines.errors.clear();
    EXPECT_EQ(ASerializer::DeserializeNoJson<std::int32_t>("DQ=="), 0);
    EXPECT_EQ(lines.errors.size(), 1u);
    Kavo::Shared::IO::DeflateStream::SetMaxInflatedLength(Kavo::Shared::IO::DeflateStream::kDefaultMaxInflatedLength);
}

TEST_F(LDataTest, JsonTextThroughTheLibrary) {
    EXPECT_EQ(ASerializer::Serialize(std::vector<int>{1, 2}), "[1,2]");
    EXPECT_EQ(ASerializer::Deserialize<std::vector<int>>("[3,4]"), (std::vector<int>{3, 4}));
    EXPECT_THROW(ASerializer::Deserialize<int>("{"), nlohmann::json::exception);
}

} // namespace
