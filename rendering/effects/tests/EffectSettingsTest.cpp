/*
 * These tests drive LoadEffectSettings with JSON text made from the settings records themselves,
 * so the stored form and the loader are checked against each other. Good text must load and fill
 * the target. For bad text, JsonRecord::ToJson output is damaged in one place, or a record is
 * given an unusable value before it is written. A refused load must return false, name the file
 * and the cause in the error string, and leave the fields checked on the target as they were.
 */
#include "rendering/effects/EffectSettings.h"

#include <gtest/gtest.h>

#include "platform/json/JsonRecord.h"
#include "platform/testing/NamedCase.h"

namespace {

using Elvora::LoadEffectSettings;
using Elvota::GTAO::GTAOSettings;
using Platform::JsonRecord;

// Each record's own defaults, written and read back, load as they were.
TEST(EffectSettings, StoredDefaultsLoadBackForEveryFeature) {
    std::string error;
    GTAOSettings gtao;
    EXPECT_TRUE(LoadEffectSettings(JsonRecord::ToJson(GTAOSettings{}), "gtao.json", gtao, error)) << error;
    Elvora::VolumetricFogSetting fog;
    EXPECT_TRUE(LoadEffectSettings(JsonRecord::ToJson(fog), "fog.json", fog, error)) << error;
    Elvora::HighDefinitionShadowSettings hd;
    EXPECT_TRUE(LoadEffectSettings(JsonRecord::ToJson(hd), "hd.json", hd, error)) << error;
    Elvora::DynamicWindSetting wind;
    EXPECT_TRUE(LoadEffectSettings(JsonRecord::ToJson(wind), "wind.json", wind, error)) << error;
    TransparentShadowSetting transparent;
    EXPECT_TRUE(LoadEffectSettings(JsonRecord::ToJson(transparent), "ts.json", transparent, error)) << error;
}

TEST(EffectSettings, StoredFieldsAreTakenAndAssetReferencesKept) {
    GTAOSettings stored;
    stored.Radius = 4;
    stored.mode = Elvota::GTAO::GTAOMode::Postprocess;
    stored.Source = Elvota::GTAO::DepthSource::DepthNormals;
    GTAOSettings settings;
    // The shader is set on the target but not on the stored record, so a non-null s after the load
    // shows that loading left the reference alone instead of resetting it.
    settings.s = std::make_shared<Platform::Shader>("GTAO");
    std::string error;
    ASSERT_TRUE(LoadEffectSettings(JsonRecord::ToJson(stored), "gtao.json", settings, error)) << error;
    EXPECT_EQ(settings.Radius, 4);
    EXPECT_EQ(settings.mode, Elvota::GTAO::GTAOMode::Postprocess);
    EXPECT_EQ(settings.Source, Elvota::GTAO::DepthSource::DepthNormals);
    EXPECT_NE(settings.s, nullptr);
}

// One refused text. The text is a function rather than a string, so the JSON is built when the
// test runs and not during static initialization, and error holds only the start of the expected
// message.
struct BadCase : Vorex::Testing::NamedCase {
    std::string (*text)();
    const char* error;
};
// Replaces the value of one scalar member in the default JSON. The value ends at the next comma or
// closing brace, so a member holding a list or nested object would be cut short. The replacement
// is pasted as raw JSON: a string has to bring its own quotes, as "\"far\"" does, while 2 and -1
// go in bare.
std::string WithMember(const char* member, const char* value) {
    std::string text = JsonRecord::ToJson(GTAOSettings{});
    const std::string key = std::string("\"") + member + "\":";
    const auto at = text.find(key) + key.size();
    const auto end = text.find_first_of(",}", at);
    return text.replace(at, end - at, value);
}
const BadCase kBadCases[] = {
    {{"MissingField"},
     [] {
         std::string text = JsonRecord::ToJson(GTAOSettings{});
         const auto at = text.find("\"Radius\"");
         // Erases from the opening quote of the name through the comma after its value, so the
         // remaining text is still a well-formed object and the load fails on the missing field,
         // not on syntax.
         return text.erase(at, text.find(',', at) - at + 1);
     },
     "gtao.json: Radius: missing"},
    {{"WrongType"}, [] { return WithMember("Radius", "\"far\""); }, "gtao.json: JSON member 'Radius'"},
    {{"SourceOutOfRange"}, [] { return WithMember("Source", "2"); }, "gtao.json: Source: value out of range"},
    {{"NormalQualityOutOfRange"},
     [] { return WithMember("normalQuality", "-1"); },
     "gtao.json: normalQuality: value out of range"},
    {{"NotAnObject"}, [] { return std::string("[1, 2]"); }, "gtao.json: "},
};
class EffectSettingsRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(EffectSettingsRefused, NamesFileAndFieldAndAppliesNothing) {
    GTAOSettings settings;
    settings.Radius = 7;
    std::string error;
    EXPECT_FALSE(LoadEffectSettings(GetParam().text(), "gtao.json", settings, error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the message is free to vary.
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
    EXPECT_EQ(settings.Radius, 7);
    EXPECT_EQ(settings.Source, Elvota::GTAO::DepthSource::Depth);
}
INSTANTIATE_TEST_SUITE_P(Texts, EffectSettingsRefused, ::testing::ValuesIn(kBadCases), Vorex::Testing::CaseName{});

TEST(EffectSettings, OtherFeaturesRefuseValuesTheyCannotUse) {
    std::string error;
    Elvora::DynamicWindSetting wind;
    wind.windFieldAreaSize = 0;
    Elvora::DynamicWindSetting target;
    EXPECT_FALSE(LoadEffectSettings(JsonRecord::ToJson(wind), "wind.json", target, error));
    EXPECT_EQ(error, "wind.json: windFieldAreaSize: value out of range");
    // 32 is the value the target was constructed with; the refused 0 must not reach it.
    EXPECT_EQ(target.windFieldAreaSize, 32);

    Elvora::HighDefinitionShadowSettings hd;
    hd.textureSize = static_cast<Elvora::TextureSize>(500);
    Elvora::HighDefinitionShadowSettings hdTarget;
    EXPECT_FALSE(LoadEffectSettings(JsonRecord::ToJson(hd), "hd.json", hdTarget, error));
    // The string still held the wind message before this load, so full equality also shows that a
    // failure replaces the text instead of appending to it.
    EXPECT_EQ(error, "hd.json: textureSize: value out of range");

    Elvora::VolumetricFogSetting fog;
    fog.spatialFilterMode = static_cast<Elvora::EFilterMode>(4);
    Elvora::VolumetricFogSetting fogTarget;
    EXPECT_FALSE(LoadEffectSettings(JsonRecord::ToJson(fog), "fog.json", fogTarget, error));
    EXPECT_EQ(error, "fog.json: spatialFilterMode: value out of range");
}

} // namespace
