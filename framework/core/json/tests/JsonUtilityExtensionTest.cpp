/*
 * Checks the text JsonUtilityExtension writes for lists, records and absent values, and the values
 * its readers build from text. Most checks compare a complete text or a complete value, so a
 * change in member order or spacing fails them. Reader errors are told apart by exception type:
 * FromJsonTArray raises a different one from FromJson and FromJsonArray.
 */
#include "framework/core/json/JsonUtilityExtension.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/json/JsonException.h"

using namespace Vorex::Core;

namespace {

// Written members follow the order in Fields(), so swapping the two entries would change the
// expected texts below. The defaulted comparison lets whole records and lists of them be compared.
struct AppStoreUrl {
    std::string appId;
    std::string url;
    bool operator==(const AppStoreUrl&) const = default;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(AppStoreUrl, appId), PLATFORM_JSON_FIELD(AppStoreUrl, url));
    }
};

} // namespace

TEST(JsonUtilityExtensionTest, TopLevelListsTravelThroughAPack) {
    EXPECT_EQ(JsonUtilityExtension::ToJson(std::vector<int>{1, 2}), "[1,2]");
    EXPECT_EQ(JsonUtilityExtension::ToJson(std::vector<int>{}), "[]");
    // ToJson gives 0.1 for 0.1f, while VorexJSON::Serialize gives 0.100000001 for the same float.
    EXPECT_EQ(JsonUtilityExtension::ToJson(std::array<float, 2>{0.5f, 0.1f}), "[0.5,0.1]");
    EXPECT_EQ(JsonUtilityExtension::FromJsonArray<std::vector<int>>("[1,2]"), (std::vector<int>{1, 2}));
    EXPECT_EQ(JsonUtilityExtension::FromJsonArray<std::vector<std::string>>(R"(["a.dll", "b.dll"])"),
              (std::vector<std::string>{"a.dll", "b.dll"}));

    const std::vector<AppStoreUrl> urls = {{"1", "https://x/1"}, {"2", ""}};
    const std::string text = JsonUtilityExtension::ToJson(urls);
    EXPECT_EQ(text, R"([{"appId":"1","url":"https://x/1"},{"appId":"2","url":""}])");
    EXPECT_EQ(JsonUtilityExtension::FromJsonArray<std::vector<AppStoreUrl>>(text), urls);
    // FromJson can yield std::nullopt, yet compares directly with a plain list: an empty result
    // would simply be unequal.
    EXPECT_EQ(JsonUtilityExtension::FromJson<std::vector<AppStoreUrl>>(text), urls);
}

TEST(JsonUtilityExtensionTest, RecordsAndNoValue) {
    const AppStoreUrl record{"7", "u"};
    EXPECT_EQ(JsonUtilityExtension::ToJson(record), R"({"appId":"7","url":"u"})");
    EXPECT_EQ(JsonUtilityExtension::FromJson<AppStoreUrl>(R"({"appId":"7","url":"u"})"), record);

    EXPECT_EQ(JsonUtilityExtension::ToJson(nullptr), JsonUtilityExtension::kNull);
    // The casts give the null pointer a concrete record or list type, a different argument type
    // from the bare nullptr above.
    EXPECT_EQ(JsonUtilityExtension::ToJson(static_cast<const AppStoreUrl*>(nullptr)), JsonUtilityExtension::kNull);
    EXPECT_EQ(JsonUtilityExtension::ToJson(static_cast<const std::vector<int>*>(nullptr)), JsonUtilityExtension::kNull);
    EXPECT_EQ(JsonUtilityExtension::ToJson(std::optional<AppStoreUrl>()), JsonUtilityExtension::kNull);
    EXPECT_EQ(JsonUtilityExtension::ToJson(&record), R"({"appId":"7","url":"u"})");
    // Null text gives an empty result, not a record with empty members or an empty list.
    EXPECT_EQ(JsonUtilityExtension::FromJson<AppStoreUrl>(JsonUtilityExtension::kNull), std::nullopt);
    EXPECT_EQ(JsonUtilityExtension::FromJson<std::vector<int>>(JsonUtilityExtension::kNull), std::nullopt);
}

TEST(JsonUtilityExtensionTest, ReaderErrorsReachTheCaller) {
    // Three separate causes: a list left open, an object where a list is expected, and a quoted
    // number, which is not converted to int.
    EXPECT_THROW(JsonUtilityExtension::FromJsonArray<std::vector<int>>("[1,2"), Platform::JsonException);
    EXPECT_THROW(JsonUtilityExtension::FromJsonArray<std::vector<int>>(R"({"a":1})"), Platform::JsonException);
    EXPECT_THROW(JsonUtilityExtension::FromJsonArray<std::vector<int>>(R"(["1"])"), Platform::JsonException);
    EXPECT_THROW(JsonUtilityExtension::FromJson<AppStoreUrl>("[]"), Platform::JsonException);
    // Code that catches just Platform::JsonException has to handle this type as well when it reads
    // through FromJsonTArray.
    EXPECT_THROW(JsonUtilityExtension::FromJsonTArray<int>("[1"), VorexJSONInvalidException);
}

TEST(JsonUtilityExtensionTest, ShortNamesForTheTypedReaders) {
    EXPECT_EQ(JsonUtilityExtension::FromJsonTArray<int>("[1,2]"), (std::vector<int>{1, 2}));
    EXPECT_EQ(JsonUtilityExtension::FromJsonStringStringDic(R"({"k":"v"})"),
              (OrderedDictionary<std::string, std::string>{{"k", "v"}}));
    EXPECT_EQ(JsonUtilityExtension::FromJsonStringIntDic("{b:2,a:1}"),
              (OrderedDictionary<std::string, std::int32_t>{{"b", 2}, {"a", 1}}));
    EXPECT_EQ(JsonUtilityExtension::FromJsonStringFloatDic("{x:0.5}"),
              (OrderedDictionary<std::string, float>{{"x", 0.5f}}));
}
