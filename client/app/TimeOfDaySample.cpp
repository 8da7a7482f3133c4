/*
 * Plays one simulated day through the environment and volume managers and checks that the main
 * light changes hands as expected. A loader supplies a two-key cycle and the sky shader, and a
 * local clock variable, moved by the loop, decides where in the cycle the managers stand. At each
 * step the code lets frames pass, reads back the blended profile, the light and the shader
 * globals, and switches the indirect lighting when the light's owner changes. Scene settings and
 * lightmaps are saved at the start and put back at the end, also after a failure.
 */
#include "client/app/TimeOfDaySample.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/LightProbes.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/ReflectionProbe.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "time-of-day/environment/lighting/IndirectLighting.h"
#include "time-of-day/environment/lighting/LightingComponents.h"
#include "time-of-day/environment/lighting/WindWaterControllers.h"
#include "time-of-day/environment/sky/CelestialControllers.h"
#include "time-of-day/environment/sky/SkyController.h"
#include "time-of-day/volume/manager/VolumeManager.h"

namespace Vorex::Client {

namespace {

using namespace Elvora;

constexpr int kCycleId = 1;
constexpr int kDaySeconds = 600, kNightSeconds = 600;
// The loop runs from 0 to 16 inclusive, so 17 positions are sampled and both ends fall on
// midnight.
constexpr int kSteps = 16;
// The two must differ: the main light's intensity is how the loop tells the sun from the moon.
constexpr float kSunIntensity = 1.2f, kMoonIntensity = 0.3f;

std::string Fixed(float v) {
    // A longer number would be cut to fit the buffer, since snprintf writes no more than its size.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}
std::string Triple(float a, float b, float c) {
    return "(" + Fixed(a) + ", " + Fixed(b) + ", " + Fixed(c) + ")";
}

// Serves the sample's weather asset (its sky shader) and its cycle: midnight at 0, noon at 0.5, dawn and dusk at
// a day/night level of 0.5 between them.
class SampleLoader : public IEnvironmentLoader {
public:
    // Does not call back. The sample enters a volume of type Cycle, whose profile comes from the
    // method below.
    void LoadProfileByID(int, std::function<void(std::shared_ptr<VolumeProfile>)>) override {}
    // Answers before returning, and calls `done` with null for an unknown id so that the caller
    // still gets a reply.
    void LoadCycleProfileByID(int id, std::function<void(std::shared_ptr<VolumeCycleProfile>)> done) override {
        done(id == kCycleId ? MakeCycle() : nullptr);
    }
    void LoadWeatherAssets(const std::string& path, std::function<void(std::shared_ptr<AssetBase>)> done) override {
        if (path != EnvironmentManager::WEATHER_ASSET_PATH) {
            done(nullptr);
            return;
        }
        auto assets = std::make_shared<WeatherAssets>();
        assets->skyShader = std::make_shared<Platform::Shader>("Elvora/Skybox");
        done(assets);
    }
    void LoadObject(const std::string&, std::function<void(std::shared_ptr<Platform::Object>)>) override {}
    void UnloadAsset(const std::string&, std::shared_ptr<Platform::Object>) override {}

private:
    // Builds the midnight and noon keys. Both add the same components, so each value has a
    // counterpart to blend with, and the values that change over the day are derived from `level`.
    static std::shared_ptr<VolumeCycleProfile> MakeCycle() {
        auto cycle = std::make_shared<VolumeCycleProfile>("SampleCycle");
        cycle->ProfileId = kCycleId;
        struct Key {
            float time, level;
            Platform::Color sky, fog;
        };
        // Level 1 is full night and 0 full day. Halfway between the keys, at 0.25 or 0.75, the
        // level is 0.5.
        const Key keys[] = {{0.0f, 1, {0.05f, 0.07f, 0.15f, 1}, {0.1f, 0.1f, 0.2f, 1}},
                            {0.5f, 0, {0.55f, 0.7f, 0.9f, 1}, {0.8f, 0.85f, 0.9f, 1}}};
        for (const Key& key : keys) {
            // Inserting at the current size appends, which keeps the key frames in the ascending
            // time order of `keys`.
            auto frame = cycle->InsertKeyFrame(static_cast<int>(cycle->KeyFrameList.size()));
            frame->Time = key.time;
            // The number selects the component and the cast is unchecked, so each number here must
            // match the type it is cast to; a mismatch would be undefined behaviour.
            auto env = std::static_pointer_cast<EnvironmentComponent>(frame->AddComponent(4, true));
            env->dayNightLevel.SetValue(key.level);
            env->ambientSkyColor.SetValue(key.sky);
            auto fog = std::static_pointer_cast<FogComponent>(frame->AddComponent(1, true));
            fog->color.SetValue(key.fog);
            // The fog ends at 200 at midnight and at 400 at noon.
            fog->end.SetValue(400 - 200 * key.level);
            auto bilinear = std::static_pointer_cast<BilinearFogComponent>(frame->AddComponent(13, true));
            bilinear->firstDistanceColor.SetValue(key.fog);
            bilinear->distanceDensity.SetValue(0.5f + key.level);
            auto sun = std::static_pointer_cast<SunComponent>(frame->AddComponent(10, true));
            // The same in both keys, as is the moon's below, so that blending does not move it
            // away from the constant the loop compares with.
            sun->mainLightIntensity.SetValue(kSunIntensity);
            sun->enableSunDisk.SetValue(true);
            auto moon = std::static_pointer_cast<MoonComponent>(frame->AddComponent(3, true));
            moon->mainLightIntensity.SetValue(kMoonIntensity);
            moon->mainLightColor.SetValue({0.6f, 0.7f, 1, 1});
            moon->enableMoonDisk.SetValue(true);
            auto star = std::static_pointer_cast<StarComponent>(frame->AddComponent(9, true));
            star->starIntensity.SetValue(key.level);
            auto sky = std::static_pointer_cast<SkyComponent>(frame->AddComponent(7, true));
            // Gives an exposure of 0.4 at midnight and 1.2 at noon.
            sky->skyExposure.SetValue(1.2f - 0.8f * key.level);
            frame->AddComponent(11, true); // wind
        }
        return cycle;
    }
};

} // namespace

// Returns true when no check failed. A missing indirect-lighting record is not a failure: the day
// still runs, and only the check on the number of switches is dropped.
bool RunTimeOfDaySample(Platform::Engine& engine, const std::string& root) {
    RegisterLightingComponents();
    // Both are copies, so what the sample sets later does not alter them.
    const auto savedScene = Platform::RenderSettings::Current();
    const auto savedLightmaps = Platform::LightmapSettings::Lightmaps();

    // The sample scene: its main light and two reflection probes.
    auto lightObject = Platform::SceneObject::Create(EnvironmentManager::kSunObjectName);
    auto light = lightObject->AddComponent<Platform::Light>();
    std::vector<std::shared_ptr<Platform::ReflectionProbe>> probes;
    for (int i = 0; i < 2; ++i)
        probes.push_back(
            Platform::SceneObject::Create("probe" + std::to_string(i))->AddComponent<Platform::ReflectionProbe>());

    // The scene's indirect-lighting record, its textures named after the maps it lists.
    auto& indirect = IndirectLightingManager::Instance();
    const std::string recordPath = (std::filesystem::path(root) / kTimeOfDayRecord).string();
    std::shared_ptr<IndirectLightingInfo> info;
    if (std::filesystem::exists(recordPath)) {
        // The callback makes a 1x1 placeholder for each map name, enough for the printed lines to
        // show which texture was chosen.
        info = IndirectLightingInfo::Load(recordPath, [](const std::string& name) {
            auto texture = std::make_shared<Platform::Texture2D>(1, 1);
            texture->SetName(name);
            return texture;
        });
    } else {
        PrintLine("time-of-day: no indirect-lighting record at " + recordPath + "; the lighting will not switch");
    }
    // The manager keeps this callback beyond the current statement, so it holds the record by
    // shared pointer and not by reference. Any path but the sample scene's gets null.
    indirect.SetLoader([info](const std::string& path) -> std::shared_ptr<Platform::Object> {
        return path == std::string(IndirectLightingManager::assetDirPath) + "SampleScene" ? info : nullptr;
    });
    indirect.InitData("SampleScene");
    if (info)
        ReflectionProbeManager::SetProbesHDR(info->hdrDecodeValues);

    EnvironmentManager::CreateInstance(std::make_shared<SampleLoader>());
    auto environment = EnvironmentManager::Instance();
    environment->SceneLoaded(nullptr, light);
    auto volumes = VolumeManager::GetInstance();
    volumes->EnterVolume(kCycleId, 0, VolumeProfileType::Cycle, 0, false);
    double now = 0;
    // The clock reads the local `now` by reference, so the loop moves the day by writing to it.
    // For that reason the volume manager's object has to go before this function returns.
    volumes->InitCycleWeather(kDaySeconds, kNightSeconds, [&now] { return now; });

    const int fogColor = Platform::Shader::PropertyToID("_FogColor");
    const int fogInfo = Platform::Shader::PropertyToID("_FogInfo");
    std::string lastOwner, failure;
    int handOvers = 0, switches = 0;
    for (int step = 0; step <= kSteps; ++step) {
        // Cycle position step / kSteps: the day runs from 0.25 to 0.75 of the axis.
        now = (static_cast<double>(step) / kSteps - 0.25) * 2 * kDaySeconds;
        if (now < 0)
            now += kDaySeconds + kNightSeconds;
        // The new clock value gets three frames and an explicit update before anything is read
        // back.
        for (int frame = 0; frame < 3; ++frame)
            engine.Step(1.0f / 60);
        volumes->UpdateEnvironment();
        const auto profile = volumes->CycleController() ? volumes->CycleController()->CachedProfile() : nullptr;
        std::shared_ptr<EnvironmentComponent> env;
        if (!profile || !profile->TryGet(env)) {
            failure = "no blended profile at step " + std::to_string(step);
            // Leaves only the loop, so the teardown below still runs.
            break;
        }
        // The comparison is exact: any intensity other than the two constants reads as nobody.
        const std::string owner = light->Intensity() == kSunIntensity    ? "sun"
                                  : light->Intensity() == kMoonIntensity ? "moon"
                                                                         : "nobody";
        const auto& scene = Platform::RenderSettings::Current();
        const auto colour = Platform::ShaderGlobals::GetColor(fogColor).value_or(Platform::Color::Clear());
        const auto fog = Platform::ShaderGlobals::GetVector(fogInfo).value_or(Platform::Vector4{});
        PrintLine("time-of-day: cycle " + Fixed(volumes->CycleController()->CycleProgress()) + ", level " +
                  Fixed(env->dayNightLevel.value()) + ", main light " + owner + ", ambient sky " +
                  Triple(scene.ambientSkyColor.r, scene.ambientSkyColor.g, scene.ambientSkyColor.b) + ", fog colour " +
                  Triple(colour.r, colour.g, colour.b) + ", fog info " + Triple(fog.x, fog.y, fog.z));
        // The walk starts at midnight, so the expected order is moon (start), sun (dawn), moon
        // (dusk): two hand-overs but three switches, because the start also loads a set.
        if (owner != lastOwner && owner != "nobody") {
            // The scene starts on the set of its first owner; every hand-over after that switches it.
            const char* when = lastOwner.empty() ? "start" : owner == "sun" ? "dawn" : "dusk";
            if (!lastOwner.empty())
                ++handOvers;
            const bool day = owner == "sun";
            if (auto lightmaps = indirect.GetLightmapDatas(day)) {
                EnvironmentController::SetLightmapDatas(&*lightmaps, nullptr);
                Platform::LightmapSettings::SetLightmaps(*lightmaps);
                indirect.SetReflectionProbesBakeTexture(probes, day);
                // Taken before the probes change, so that the difference printed below counts only
                // the rebuilds this switch caused.
                const int rebuilds = Platform::LightProbes::TetrahedralizeAsyncCount();
                indirect.ChangeLightProbes(day);
                ++switches;
                const auto& first = Platform::LightmapSettings::Lightmaps().front();
                PrintLine(std::string("time-of-day: ") + when + ": the " + owner + " holds the main light; " +
                          (day ? "day" : "night") + " lightmaps (" + std::to_string(lightmaps->size()) + ", first " +
                          first.lightmapColor->GetName() + "), probe 0 cubemap " +
                          (probes[0]->bakedTexture ? probes[0]->bakedTexture->GetName() : std::string("none")) +
                          ", light probes rebuilt " +
                          std::to_string(Platform::LightProbes::TetrahedralizeAsyncCount() - rebuilds) + " time(s)");
            }
        }
        // The loop goes on after this, so when several steps have no owner the last one is
        // reported.
        if (owner == "nobody")
            failure = "nobody holds the main light at step " + std::to_string(step);
        lastOwner = owner;
    }
    // The count checks apply only when nothing failed earlier, so the first cause is not
    // overwritten by its consequences.
    if (failure.empty() && handOvers != 2)
        failure = std::to_string(handOvers) + " hand-overs of the main light instead of 2";
    if (failure.empty() && info && switches != 3)
        failure = std::to_string(switches) + " indirect-lighting switches instead of 3 (start, dawn, dusk)";

    // Everything down again: the controllers end (keywords off, the scene's ambient back), the objects go.
    if (auto object = volumes->GetSceneObject())
        Platform::Object::DestroyImmediate(object);
    EnvironmentManager::Dispose();
    Platform::Object::DestroyImmediate(lightObject);
    for (const auto& probe : probes)
        Platform::Object::DestroyImmediate(probe->GetSceneObject());
    // One more frame runs after the objects are destroyed, and the saved settings are put back
    // after it, so that they override whatever the teardown wrote.
    engine.Step(1.0f / 60);
    Platform::RenderSettings::Set(savedScene);
    Platform::LightmapSettings::SetLightmaps(savedLightmaps);
    PrintLine(failure.empty()
                  ? "time-of-day: a day went by: " + std::to_string(handOvers) + " hand-overs of the main light, " +
                        std::to_string(switches) + " indirect-lighting switches"
                  : "time-of-day: FAILED " + failure);
    return failure.empty();
}

} // namespace Vorex::Client
