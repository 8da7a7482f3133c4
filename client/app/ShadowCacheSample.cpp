/*
 * Drives the shadow cache from a player-loop system and measures how much caster drawing it saves.
 * Starting prepares the lighting state, hands a sun and a player to the cache's shell and, once
 * the shell reports itself initialised, builds the renderer and registers the frame and quit
 * callbacks. Each frame moves the player, tells the shell, counts the cascades due for drawing and
 * then renders and counts the shadow draws. Quitting unhooks the frame callback before the cache
 * is finished.
 */
#include "client/app/ShadowCacheSample.h"

#include <cmath>
#include <memory>
#include <string>

#include "client/app/ClientRun.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/PipelineHelper.h"
#include "shadow-cache/ShadowCacheFeature.h"
#include "shadow-cache/ShadowCacheShell.h"

namespace Vorex::Client {
namespace {

using namespace Platform;

constexpr const char* kSystemName = "ShadowCacheSample";
// The player's walking speed, in units per second.
constexpr float kWalkSpeed = 4;

class Sample {
public:
    // Returns false before any callback is registered, so after a failed start neither the frame
    // nor the quit code runs and the members they use may stay null.
    bool Start() {
        // The headless build has no shader set: the one the settings name stands in for the engine's.
        Shader::Register(ShadowCache::ConfigData::kBlitToCornerShaderName);
        auto& lighting = PipelineShadows::Lighting();
        // Index 0 refers to the single visible light, and the bounds list has one entry to match.
        lighting.mainLightIndex = 0;
        lighting.visibleLightCount = 1;
        lighting.shadowCasterBounds = {true};

        auto& shell = ShadowCache::ShadowCacheShell::Instance();
        if (!shell.Config()) {
            PrintLine("shadow cache: no settings: " + ShadowCache::ConfigDataManager::Instance().LastLoadError());
            return false;
        }
        auto sunObject = SceneObject::Create(shell.Config()->LightName.empty() ? "sun" : shell.Config()->LightName);
        sunObject->GetTransform()->SetLocalEulerAngles({50, 30, 0});
        m_sun = sunObject->AddComponent<Light>();
        m_player = SceneObject::Create("shadow sample player");
        shell.InitDirectionalLight(m_sun);
        shell.InitTarget(m_player);
        shell.StartShadowCache();
        if (!shell.IsInited()) {
            PrintLine("shadow cache: start failed");
            return false;
        }
        // Read once and used as the number of cascades, both for the loop in Frame and for the
        // uncached total in Print.
        m_cascades = ShadowCache::ConfigDataManager::Instance().CascadeType();
        m_renderer = std::make_shared<ScriptableRenderer>();
        m_renderer->AddRendererFeature(std::make_shared<ShadowCache::ShadowCacheFeature>());
        m_startTime = Time::TimeSinceStart();
        m_systemId = PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, kSystemName, [this] { Frame(); });
        Engine::quitting.Add([this] { Quit(); });
        return true;
    }

private:
    // Without a main camera the frame is neither counted nor rendered, and the player stays where
    // it is until a camera is there again.
    void Frame() {
        auto camera = Camera::Main();
        if (!camera)
            return;
        // The position comes from the elapsed time and not from a sum of steps, so the frame rate
        // does not change the path. After 2.5 s `walked` is 10 and the player stands at (10, 0,
        // 5).
        const float walked = static_cast<float>(Time::TimeSinceStart() - m_startTime) * kWalkSpeed;
        m_player->GetTransform()->SetPosition({walked, 0, 0.5f * walked});
        ShadowCache::ShadowCacheShell::Instance().UpdatePlayerPos(m_player->GetTransform()->GetPosition());
        // Asked after the shell has the new position and before Render, so the count reflects what
        // is due for this frame.
        for (int i = 0; i < m_cascades; ++i)
            m_regenerated += ShadowCache::PipelineHelper::Instance().IsCascadeNeedToDraw(i);
        ScriptableRenderContext context;
        context.SetKeepExecuted(false); // counted, not read back
        m_renderer->Render(context, {camera});
        m_casterDraws += context.CommandCount(RenderCommandKind::DrawShadows);
        ++m_frames;
        // Prints on the first frame of each new whole second: 3.2 and 3.9 both floor to 3, and 4.0
        // prints again. A long frame that skips a second yields one line, not two.
        const long second = static_cast<long>(std::floor(Time::TimeSinceStart()));
        if (second != m_lastSecond) {
            m_lastSecond = second;
            Print();
        }
    }

    void Print() const {
        PrintLine("shadow cache: " + std::to_string(m_frames) + " frames, " + std::to_string(m_regenerated) +
                  " cascades regenerated, " + std::to_string(m_casterDraws) +
                  " caster draws (every cascade each frame: " + std::to_string(m_frames * m_cascades) + ")");
    }

    void Quit() {
        // The id is -1 before a successful start and after the first quit, so a repeated call does
        // nothing.
        if (m_systemId < 0)
            return;
        PlayerLoop::RemoveSystem(m_systemId);
        m_systemId = -1;
        Print();
        // Must come before the line below, which reads the sun's shadow setting to report what
        // finishing did to it.
        ShadowCache::ShadowCacheShell::Instance().FinishShadowCache(false);
        PrintLine(std::string("shadow cache: finished, sun shadows ") +
                  (m_sun->GetShadows() != LightShadows::None ? "restored" : "left off"));
    }

    std::shared_ptr<Light> m_sun;
    std::shared_ptr<SceneObject> m_player;
    std::shared_ptr<ScriptableRenderer> m_renderer;
    double m_startTime = 0;
    int m_cascades = 0;
    long m_frames = 0, m_regenerated = 0, m_casterDraws = 0, m_lastSecond = -1;
    int m_systemId = -1;
};

Sample* g_sample = nullptr;

} // namespace

void StartShadowCacheSample() {
    if (g_sample)
        return;
    // Static because the frame and quit callbacks keep its `this` pointer. `g_sample` is set
    // before Start and its result is not used, so a failed start is not tried again.
    static Sample sample;
    g_sample = &sample;
    sample.Start();
}

} // namespace Vorex::Client
