/*
 * Applies two quality levels to a private render pipeline during a run and prints what each one
 * changed. Start loads the data pack, builds the pipeline, installs the level-change handler and
 * applies High; a player-loop system then watches the elapsed time and applies Low at the half-way
 * point. Both levels pass through Apply, which swaps the pipeline in, changes the level, swaps it
 * out and calls Report. Report reads the features and the pipeline asset through pointers kept in
 * the sample, and the rest from global state.
 */
#include "client/app/QualitySample.h"

#include <cstdio>
#include <memory>
#include <string>

#include "artcode/quality/CustomSettings.h"
#include "client/app/ClientRun.h"
#include "client/app/StartOnce.h"
#include "engine/render-features/FXAAFeature.h"
#include "engine/render-features/OutlineFeatures.h"
#include "engine/render-features/TerrainBlendingFeature.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/runtime/GlobalDefine.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FindObjects.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Time.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ShaderGlobals.h"
#include "quality-levels/PerformanceClassificationManager.h"
#include "rendering/effects/GTAORenderFeature.h"
#include "rendering/effects/HighDefinitionShadowFeature.h"
#include "rendering/effects/VolumetricFogFeature.h"
#include "shadow-cache/ShadowCacheFeature.h"
#include "shadow-cache/ShadowCacheShell.h"
#include "water/data/RippleSetting.h"
#include "water/runtime/Water.h"

namespace Vorex::Client {
namespace {

using namespace Platform;
using namespace ArtCode::TATools;

constexpr const char* kSystemName = "QualitySample";
constexpr const char* kPackPath = "Assets/Common/QualityLevels.asset";

std::string OnOff(bool on) {
    return on ? "on" : "off";
}

// %g drops trailing zeros, so 20, 40.5 and 60 come out as "20,40.5,60".
std::string Triple(Vector3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g,%g", v.x, v.y, v.z);
    return text;
}

// For shader globals that may never have been set: no value prints "unset", which keeps it apart
// from a real "0,0,0". The fourth component is left out.
std::string Triple(const std::optional<Vector4>& v) {
    return v ? Triple(Vector3{v->x, v->y, v->z}) : std::string("unset");
}

// Holds the pack reference, the pipeline and the features for the whole run. The callbacks
// registered in Start capture a bare `this`, so the object must stay at its address for as long as
// they can be called.
class Sample {
public:
    void Start(double seconds) {
        m_seconds = seconds;
        m_startTime = Time::TimeSinceStart();
        // The pack and setting types are registered ahead of the load, whose result is then cast
        // to the pack type. Keep this order.
        PerformanceClassificationDataPack::RegisterPackRecordType();
        RegisterCustomSettingTypes();
        // A missing asset and an asset of another type both end as a null `pack`. The reference is
        // kept in a member, so it is held beyond Start.
        m_packRef = Framework::Asset::AssetManager::LoadAsset(kPackPath);
        auto pack = m_packRef ? std::dynamic_pointer_cast<PerformanceClassificationDataPack>(m_packRef->AssetObject())
                              : nullptr;
        // Leaving here means that no handler, frame system or quit callback is registered, so the
        // failure line is the sample's last output.
        if (!pack) {
            PrintLine(std::string("quality: FAILED no data pack at ") + kPackPath);
            return;
        }
        auto& manager = PerformanceClassificationManager::GetInstance();
        manager.SetPerformanceDataPack(pack);
        PrintLine("quality: pack " + std::string(kPackPath) + ", " + std::to_string(pack->leveledData.size()) +
                  " levels, valid " + (manager.isValid() ? "true" : "false") + ", starting at level " +
                  std::string(PerformanceLevelName(manager.GetCurLevel())));
        // Must come before the first Apply, since Apply installs m_asset and Report dereferences
        // the feature pointers without a check.
        MakePipeline();
        // The driving code's steps after a level: its shader-quality keyword, and the grass setting, which tunes the
        // foliage outside the level's apply walk.
        manager.AddChangeLevel([](const std::shared_ptr<PerformanceClassificationData>& data) {
            // The handler can be called with no level data, and then there is no quality or grass
            // setting to take over.
            if (!data)
                return;
            PerformanceClassificationManager::GetInstance().SetKeywordMutex(0, data->shaderQuality);
            // The grass step is optional: it is skipped when the level has no entry of that name
            // or the entry is of another type.
            if (const auto* grass = data->customSettingObjs.Find("GrassSetting"))
                if (auto setting = std::dynamic_pointer_cast<GrassSetting>(*grass))
                    setting->SetShaderLevel();
        });
        // Applied after the handler is added, so that High gets the keyword and grass steps just
        // as Low does later.
        Apply(PerformanceLevel::High);
        m_systemId = PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, kSystemName, [this] { Frame(); });
        Engine::quitting.Add([this] { Quit(); });
    }

private:
    // Each feature is kept twice, in a member with its concrete type and in the renderer as a base
    // pointer. Both point to the same object, so Report sees the changes a level makes through the
    // pipeline.
    void MakePipeline() {
        m_fxaa = std::make_shared<Elvora::FXAAFeature>();
        m_outline = std::make_shared<Elvora::OutlineBlurFeature>();
        m_terrain = std::make_shared<Elvora::TerrainBlendingFeature>();
        m_gtao = std::make_shared<Elvota::GTAO::GTAORenderFeature>();
        m_fog = std::make_shared<Elvora::VolumetricFogFeature>();
        m_hd = std::make_shared<Elvora::HighDefinitionShadowFeature>();
        m_cache = std::make_shared<ShadowCache::ShadowCacheFeature>();
        auto renderer = std::make_shared<ScriptableRenderer>();
        for (const std::shared_ptr<ScriptableRendererFeature>& f :
             std::initializer_list<std::shared_ptr<ScriptableRendererFeature>>{m_fxaa, m_outline, m_terrain, m_gtao,
                                                                               m_fog, m_hd, m_cache})
            renderer->AddRendererFeature(f);
        m_asset = std::make_shared<ScriptablePipelineAsset>("QualitySamplePipeline");
        m_asset->renderers.push_back(renderer);
    }

    // Ends with the earlier quality pipeline back in place, so a caller finds the global setting
    // as it was.
    void Apply(PerformanceLevel level) {
        // The sample's pipeline is the current one only while the level is applied.
        const auto previous = RenderPipelineSettings::QualityLevelPipeline();
        RenderPipelineSettings::SetQualityLevelPipeline(m_asset);
        PerformanceClassificationManager::GetInstance().ChangeLevelAndApply(level);
        RenderPipelineSettings::SetQualityLevelPipeline(previous);
        // Runs with the earlier pipeline already restored. That does no harm, since the report
        // takes its pipeline values from m_asset and not from the current pipeline.
        Report(level);
    }

    // Prints five lines and changes nothing. It must run right after a level is applied, because
    // it shows the state of the moment and labels it with the level passed in.
    void Report(PerformanceLevel level) const {
        const std::string name(PerformanceLevelName(level));
        PrintLine("quality: " + name + " features FXAA " + OnOff(m_fxaa->internalActive) + ", OutlineBlur " +
                  OnOff(m_outline->isActive()) + ", TerrainBlending " + OnOff(m_terrain->isActive()) + " (downsample " +
                  std::to_string(m_terrain->settings()->downsampleLevel) + "), GTAO " + OnOff(m_gtao->internalActive) +
                  ", VolumetricFog " + OnOff(m_fog->internalActive) + " (" + std::to_string(m_fog->settings.stepCount) +
                  " steps), HighDefinitionShadow " + OnOff(m_hd->internalActive) + ", ShadowCache " +
                  OnOff(m_cache->internalActive) + "; TAA " + OnOff(m_asset->m_TAAEnable) + ", msaa " +
                  std::to_string(m_asset->msaaSampleCount));
        const auto& shell = ShadowCache::ShadowCacheShell::Instance();
        const auto& shadows = PipelineShadows::Settings();
        // The shadow distance is cut to a whole number, so 45.5 would read 45.
        PrintLine(
            "quality: " + name + " shadow cache " + (shell.IsInited() ? "running" : "stopped") + ", root " +
            (shell.Root() ? "kept" : "none") + "; shadow distance " + std::to_string(int(shadows.shadowDistance)) +
            ", cascades " + std::to_string(m_asset->shadowCascadeCount) + ", main light map " +
            std::to_string(m_asset->mainLightShadowmapResolution) + ", soft " + OnOff(m_asset->supportsSoftShadows));
        // Without a grass object in the scene the line says so, and the two shader globals are not
        // read.
        const auto grass = FindObjectOfType<Foliage::FoliageMagic>();
        PrintLine("quality: " + name + " grass " +
                  (grass ? "LOD distance " + Triple(grass->LODDistance()) + ", percent " +
                               Triple(ShaderGlobals::GetVector(Foliage::GlobalDefine::_LODPercent)) + ", blend " +
                               Triple(ShaderGlobals::GetVector(Foliage::GlobalDefine::_LODBlend))
                         : std::string("none in the scene")));
        std::string keywords;
        // The loop variable hides the parameter `level`. The line prefix is unaffected, because
        // `name` was made from the parameter before the loop.
        for (const auto& level : PerformanceClassificationManager::GetInstance().ShaderLevelToArray()) {
            const auto keyword = PerformanceClassificationManager::ShaderLevelToKeyworld(level);
            // Each enabled keyword brings its own leading space, so with none enabled the line
            // still reads properly as "keywords; water ripples".
            if (ShaderGlobals::IsKeywordEnabled(keyword))
                keywords += " " + keyword;
        }
        // Tries all nine combinations of group and grade, for example "FOGQUALITY_" and "LOW" as
        // "FOGQUALITY_LOW".
        for (const char* group : {"UBERPOST_QUALITY_", "FOGQUALITY_", "WEATHER_QUALITY_"})
            for (const char* grade : {"LOW", "MEDIUM", "HIGH"})
                if (ShaderGlobals::IsKeywordEnabled(std::string(group) + grade))
                    keywords += " " + std::string(group) + grade;
        PrintLine("quality: " + name + " keywords" + keywords + "; water ripples " +
                  OnOff(WaterSystem::Data::RippleSetting::globalRippleToggle) + ", " +
                  std::to_string(WaterSystem::Water::waters().size()) + " waters refreshed");
        const auto& q = QualitySettings::values();
        // The bias text is cut to its first four characters: 1.5 becomes "1.500000" and then
        // "1.50", while 10 would show as "10.0".
        PrintLine("quality: " + name + " engine texture limit " + std::to_string(q.masterTextureLimit) +
                  ", anisotropic " + std::to_string(static_cast<int>(q.anisotropicFiltering)) + ", mip streaming " +
                  OnOff(q.streamingMipmapsActive) + " (" + std::to_string(int(q.streamingMipmapsMemoryBudget)) +
                  " MB), lod bias " + std::to_string(QualitySettings::lodBias()).substr(0, 4));
    }

    void Frame() {
        // The share of the run that has passed, which can go beyond 1. A run length of 0 or less
        // counts as finished, which avoids the division and brings Low on the first frame.
        const double progress = m_seconds > 0 ? (Time::TimeSinceStart() - m_startTime) / m_seconds : 1;
        if (!m_switched && progress >= 0.5) {
            // Set before Apply, so the switch happens once although the condition stays true for
            // the rest of the run. In a 60-second run it comes at the first frame at or after 30
            // seconds.
            m_switched = true;
            Apply(PerformanceLevel::Low);
        }
    }

    void Quit() {
        // A negative id means no system is registered, so a repeated call prints nothing and
        // removes nothing.
        if (m_systemId < 0)
            return;
        PlayerLoop::RemoveSystem(m_systemId);
        m_systemId = -1;
        // Clears the manager's change handlers, so later level changes no longer run the keyword
        // and grass steps added in Start.
        PerformanceClassificationManager::GetInstance().ClearChangeLevel();
        PrintLine(std::string("quality: at quit level ") +
                  std::string(PerformanceLevelName(PerformanceClassificationManager::GetInstance().GetCurLevel())));
    }

    double m_seconds = 0;
    double m_startTime = 0;
    bool m_switched = false;
    int m_systemId = -1;
    std::shared_ptr<Framework::Asset::IAssetRef> m_packRef;
    std::shared_ptr<ScriptablePipelineAsset> m_asset;
    std::shared_ptr<Elvora::FXAAFeature> m_fxaa;
    std::shared_ptr<Elvora::OutlineBlurFeature> m_outline;
    std::shared_ptr<Elvora::TerrainBlendingFeature> m_terrain;
    std::shared_ptr<Elvota::GTAO::GTAORenderFeature> m_gtao;
    std::shared_ptr<Elvora::VolumetricFogFeature> m_fog;
    std::shared_ptr<Elvora::HighDefinitionShadowFeature> m_hd;
    std::shared_ptr<ShadowCache::ShadowCacheFeature> m_cache;
};

} // namespace

// The length is in seconds and sets the moment of the switch to Low; it does not end the run.
void StartQualitySample(double seconds) {
    StartOnce<Sample>(seconds);
}

} // namespace Vorex::Client
