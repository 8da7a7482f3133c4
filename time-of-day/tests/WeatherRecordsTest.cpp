/*
 * Builds weather records from JSON texts into a real bundle, loads that bundle and runs the rain
 * and snow controllers on the records it yields. Each test calls Open with its own rain record,
 * then Serve, which puts the bundle's records in place of the fixture's and makes the environment
 * manager ask the loader again. One test follows a well-formed record from its fields to the
 * particles it produces. The other feeds in three malformed rain records and checks the logged
 * error, the missing rain and the unaffected snow.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bundles/AssetBundle.h"
#include "platform/log/Log.h"
#include "platform/testing/TempFolder.h"
#include "time-of-day/tests/WeatherFixture.h"
#include "time-of-day/weather/PrecipitationComponents.h"
#include "time-of-day/weather/PrecipitationControllers.h"
#include "time-of-day/weather/WeatherRecords.h"
#include "tools/content-builder/AssetJson.h"
#include "tools/content-builder/BundleBuilder.h"

using namespace Elvora;
namespace CB = Vorex::Tools::ContentBuilder;

namespace {

// The weather records as the content builder writes them, served from a real bundle by the test loader.
class WeatherRecordsTest : public TimeOfDayTests::WeatherFixture {
protected:
    void SetUp() override {
        // The base set-up puts its own hand-made records in the loader. Serve replaces the rain
        // and snow ones later, so the order of the two steps matters.
        WeatherFixture::SetUp();
        WeatherRecords::Register();
    }
    // Only the rain record varies. The argument is spliced in as JSON text, so it must be a
    // complete object. The other assets are the same each time and supply what the records refer
    // to.
    std::shared_ptr<Platform::AssetBundle> Open(const std::string& rainRecord) {
        // Records refer to assets by lower-case name without folder or .json ending:
        // "Shared/Splash.mesh.json" is named "splash.mesh", and
        // "Shared/RainParticles.template.json" is "rainparticles.template".
        const std::vector<std::pair<std::string, std::string>> files = {
            {"Shared/Rain.asset.json", R"({"recordType": "RainAssets", "record": )" + rainRecord + "}"},
            {"Shared/Snow.asset.json",
             R"({"recordType": "SnowAssets", "record": {"snowMaterial": "snow.mat", "snowAlbedo": "white.tex"}})"},
            {"Shared/Lightnings.asset.json",
             R"({"recordType": "MultiLightningAssets", "record": {"lightningShader": "bolt.shader",
                 "LightningList": ["bolt.template", "bolt.template"]}})"},
            {"Shared/Rain.mat.json", R"({"shader": "Weather/Rain", "floats": {"_FadingWithNum": 0.25}})"},
            {"Shared/Snow.mat.json", R"({"shader": "Weather/Snow"})"},
            {"Shared/Splash.mesh.json", R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,1,2]})"},
            {"Shared/Bolt.shader.json", R"({"name": "Weather/Bolt", "passes": []})"},
            {"Shared/RainParticles.template.json", R"({"name": "RainParticlesTemplate"})"},
            {"Shared/Bolt.template.json", R"({"name": "Bolt"})"},
            {"Shared/White.tex.json", R"({"width": 1, "height": 1, "pixels": [[1, 1, 1, 1]]})"},
        };
        CB::BundleDescription bundle{"weather", {}, {}};
        for (const auto& [path, text] : files)
            bundle.assets.push_back(CB::AssetJson::FromFile(path, std::vector<std::uint8_t>(text.begin(), text.end())));
        CB::BundleBuildDescription build;
        build.bundles = {bundle};
        CB::BundleBuilder::WriteFolder(CB::BundleBuilder::Build(build), dir / "out", false);
        // The file carries the name given in the bundle description, "weather". The tests assert
        // that the result is not null before using it.
        return Platform::AssetBundle::LoadFromFile(dir / "out/weather");
    }
    // The loader answers with what the bundle makes of each record ("Shared/Rain.asset" is "rain.asset").
    void Serve(const std::shared_ptr<Platform::AssetBundle>& bundle) {
        const std::pair<const char*, const char*> paths[] = {
            {EnvironmentManager::RAIN_ASSET_PATH, "rain.asset"},
            {EnvironmentManager::SNOW_ASSET_PATH, "snow.asset"},
            {EnvironmentManager::LIGHTNING_ASSET_PATH, "lightnings.asset"}};
        // A record that the bundle refuses, or one that is not an AssetBase, becomes a null entry.
        // It overwrites the fixture's record, so a bad record cannot be hidden by the hand-made
        // one.
        for (const auto& [path, name] : paths)
            loader->assets[path] = std::dynamic_pointer_cast<AssetBase>(bundle->LoadAsset(name));
        // Clearing the manager's rain and snow makes the next request go to the loader and so
        // reach the bundle's records.
        EnvironmentManager::SetRainAssets(nullptr);
        EnvironmentManager::SetSnowAssets(nullptr);
    }
    Vorex::Testing::TempFolder dir;
};

TEST_F(WeatherRecordsTest, RecordsAreMadeWithTheirStoredFieldNamesAndDriveTheirEffects) {
    auto bundle = Open(R"({"rainMaterial": "rain.mat", "rainParticlesObj": "rainparticles.template",
                           "rainSplash": "rain.mat", "rainSplashMesh": "splash.mesh",
                           "lightningMeshs": ["splash.mesh", ""]})");
    ASSERT_TRUE(bundle);
    Serve(bundle);
    auto rain = EnvironmentManager::GetRainAssets();
    ASSERT_NE(rain, nullptr);
    // The record text has no Identify member, so the value comes from the asset's name in the
    // bundle.
    EXPECT_EQ(rain->Identify, "rain.asset");
    ASSERT_NE(rain->rainMaterial, nullptr);
    EXPECT_FLOAT_EQ(rain->rainMaterial->GetFloat("_FadingWithNum"), 0.25f);
    // Both fields name "rain.mat", and both get the same material object, not one each.
    EXPECT_EQ(rain->rainSplash, rain->rainMaterial);
    // An empty name keeps its place in the list, so the indexes of the other meshes do not shift.
    ASSERT_EQ(rain->lightningMeshs.size(), 2u);
    EXPECT_NE(rain->lightningMeshs[0], nullptr);
    EXPECT_EQ(rain->lightningMeshs[1], nullptr) << "an empty name is no mesh";
    // A field left out of the text stays null and is no error.
    EXPECT_EQ(rain->vapourMaterial, nullptr);

    auto snow = EnvironmentManager::GetSnowAssets();
    ASSERT_NE(snow, nullptr);
    // The snow text does not mention this field either, so this is its default.
    EXPECT_EQ(snow->SnowRoadagName, "SnowRoad");
    EXPECT_NE(snow->snowAlbedo, nullptr);
    auto lightnings = EnvironmentManager::GetMultiLightningsAssets();
    ASSERT_NE(lightnings, nullptr);
    // The same template named twice counts as two entries; the list is not reduced to distinct
    // ones.
    EXPECT_EQ(lightnings->LightningList.size(), 2u);
    EXPECT_NE(lightnings->lightningShader, nullptr);

    RainController controller;
    controller.Begin();
    controller.Apply({std::make_shared<RainComponent>()});
    EXPECT_NE(WeatherChild("RainParticles"), nullptr) << "made from the bundle's template";
    controller.End();
}

// A record of bad shape is refused naming the field: no record, the rain stays off (asking again each apply), the
// snow of the same bundle still plays.
TEST_F(WeatherRecordsTest, RecordOfBadShapeLeavesOnlyItsEffectOff) {
    struct Case {
        const char* record;
        const char* field;
    };
    // In turn: a number where an asset name belongs, a name the bundle does not have, and a
    // material in a list of meshes. The last has a good first entry, so the error must point to
    // index 1.
    const Case cases[] = {{R"({"rainMaterial": 7})", "rainMaterial"},
                          {R"({"rainSplashMesh": "missing.mesh"})", "rainSplashMesh"},
                          {R"({"lightningMeshs": ["splash.mesh", "rain.mat"]})", "lightningMeshs[1]"}};
    for (const auto& c : cases) {
        // The capture starts before the bundle is opened, so it sees errors from opening as well
        // as from loading the records, and each case sees only its own.
        Platform::LogCapture log;
        auto bundle = Open(c.record);
        ASSERT_TRUE(bundle);
        Serve(bundle);
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, c.field)) << c.field;
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "rain.asset")) << c.field;
        // Taken after Serve, so that only loads made by the controller's own Apply can raise the
        // count.
        const int loads = loader->assetLoads;
        RainController rain;
        rain.Begin();
        rain.Apply({std::make_shared<RainComponent>()});
        EXPECT_EQ(WeatherChild("RainParticles"), nullptr);
        EXPECT_GT(loader->assetLoads, loads) << "the apply asks again";
        SnowController snow;
        snow.Apply({std::make_shared<SnowComponent>()});
        EXPECT_NE(EnvironmentManager::GetSnowAssets(), nullptr);
        rain.End();
        snow.End();
        // The bundle is released before its folder is deleted, and the folder goes so that the
        // next case writes the same file name afresh.
        bundle->Unload(true);
        std::filesystem::remove_all(dir / "out");
    }
}

} // namespace
