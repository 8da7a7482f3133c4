/*
 * Plays a dry stretch, a spell of rain and a cleared end over a run of the given length, and
 * prints how the rain, its draws and the lightning behave. Start registers the component and
 * record types, creates the environment manager over its own loader, and builds the renderer and a
 * profile in code. Frame then goes by the share of the run elapsed: it enters at one half, applies
 * the profile each frame before rendering, and clears the environment at nine tenths. Report
 * prints the figures Frame has gathered. Quit ends a spell that is still open and disposes of the
 * manager.
 */
#include "client/app/WeatherSample.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "client/app/ClientRun.h"
#include "client/app/Progress.h"
#include "client/app/StartOnce.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/weather/CloudComponents.h"
#include "time-of-day/weather/LightningComponents.h"
#include "time-of-day/weather/LightningControllers.h"
#include "time-of-day/weather/PrecipitationComponents.h"
#include "time-of-day/weather/RainFeature.h"
#include "time-of-day/weather/WeatherRecords.h"

namespace Vorex::Client {
namespace {

using namespace Platform;
namespace Asset = Vorex::Framework::Asset;

constexpr const char* kSystemName = "WeatherSample";
// The weather records sit under this folder of the sample content.
constexpr const char* kContentFolder = "Weather/";

// The game's environment loader over the asset manager: records by path under the weather folder, each answer
// held until the environment gives it back. The weather assets and profiles are the sample's own.
class SampleWeatherLoader : public Elvora::IEnvironmentLoader {
public:
    // Handed out for WEATHER_ASSET_PATH. Start fills it before the manager is created, so it is
    // there from the first request. It never enters m_held, so UnloadAsset ignores it.
    std::shared_ptr<Elvora::WeatherAssets> weather;

    // Both loads by ID drop the request without calling back. The sample does not need them, as it
    // passes its own profile straight to ApplyEnvironment.
    void LoadProfileByID(int, std::function<void(std::shared_ptr<Elvora::VolumeProfile>)>) override {}
    void LoadCycleProfileByID(int, std::function<void(std::shared_ptr<Elvora::VolumeCycleProfile>)>) override {}
    void LoadWeatherAssets(const std::string& path,
                           std::function<void(std::shared_ptr<Elvora::AssetBase>)> done) override {
        if (path == Elvora::EnvironmentManager::WEATHER_ASSET_PATH) {
            done(weather);
            return;
        }
        auto ref = Asset::AssetManager::LoadAsset(kContentFolder + path);
        // A record of another type counts as missing too, since the cast then gives null.
        auto record = ref ? std::dynamic_pointer_cast<Elvora::AssetBase>(ref->AssetObject()) : nullptr;
        // A path the content lacks (snow, ash) answers nothing: that effect stays off.
        if (!record)
            return;
        // The reference is retained and entered before the callback runs, so an UnloadAsset made
        // from inside the callback already finds it.
        ref->Retain();
        m_held[record.get()] = ref;
        done(record);
    }
    // Same path as for the weather records but with no type check; a missing object again means
    // the callback is never called.
    void LoadObject(const std::string& path, std::function<void(std::shared_ptr<Object>)> done) override {
        auto ref = Asset::AssetManager::LoadAsset(kContentFolder + path);
        if (!ref || !ref->AssetObject())
            return;
        ref->Retain();
        m_held[ref->AssetObject().get()] = ref;
        done(ref->AssetObject());
    }
    void UnloadAsset(const std::string&, std::shared_ptr<Object> obj) override {
        // Looks the object up by its address and ignores the path. An object this loader does not
        // hold is left alone.
        auto it = m_held.find(obj.get());
        if (it == m_held.end())
            return;
        // Released before the erase, which invalidates the iterator and may drop the last pointer
        // to the reference.
        it->second->Release();
        m_held.erase(it);
    }

private:
    // Keyed by the loaded object's address, because the object is what UnloadAsset is given to
    // find the reference by.
    std::map<const Object*, std::shared_ptr<Asset::IAssetRef>> m_held;
};

class Sample {
public:
    void Start(double seconds) {
        m_seconds = seconds;
        // Frame measures from here, so the shares of the run do not depend on how long the engine
        // ran before the sample started.
        m_startTime = Time::TimeSinceStart();
        Elvora::RegisterPrecipitationComponents();
        Elvora::RegisterLightningComponents();
        Elvora::RegisterCloudComponents();
        Elvora::WeatherRecords::Register();
        auto loader = std::make_shared<SampleWeatherLoader>();
        loader->weather = std::make_shared<Elvora::WeatherAssets>("SampleWeather");
        loader->weather->skyShader = std::make_shared<Shader>("Sample/Sky");
        Elvora::EnvironmentManager::CreateInstance(loader);
        m_manager = Elvora::EnvironmentManager::Instance();

        m_camera = Camera::Main();
        if (!m_camera) {
            auto object = SceneObject::Create("weather sample camera");
            object->SetTag(Camera::kMainCameraTag);
            m_camera = object->AddComponent<Camera>();
            m_camera->SetTargetTexture(std::make_shared<RenderTexture>(64, 36, 24, RenderTextureFormat::Default));
        }
        auto sun = SceneObject::Create("weather sample sun");
        m_light = sun->AddComponent<Light>();
        m_light->SetIntensity(1);
        // Needs both the camera and the light, so it follows their creation.
        m_manager->SceneLoaded(m_camera, m_light);

        m_renderer = std::make_shared<ScriptableRenderer>();
        m_feature = std::make_shared<Elvora::RainFeature>();
        m_renderer->AddRendererFeature(m_feature);
        MakeProfile();
        m_systemId = PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, kSystemName, [this] { Frame(); });
        Engine::quitting.Add([this] { Quit(); });
    }

private:
    void MakeProfile() {
        m_profile = std::make_shared<Elvora::VolumeProfile>("SampleRain");
        m_rain = std::make_shared<Elvora::RainComponent>();
        // The rain component is kept as a member because Frame changes this value in place; the
        // profile holds the same object and so sees each change.
        m_rain->rainProgress.SetValue(0);
        auto lightning = std::make_shared<Elvora::LightningComponent>();
        // A bright bolt every five applies, flashing from its third.
        lightning->boltBrightnessScaleCurve.SetValue(Elvora::StraightCurve(0, 0, 1, 20));
        lightning->lightningPeriod.SetValue(0.1f);
        lightning->singlelightningTime.SetValue(0.05f);
        auto source = SceneObject::Create("weather sample bolt source");
        source->GetTransform()->SetPosition({0, 120, 60});
        auto target = SceneObject::Create("weather sample bolt target");
        target->GetTransform()->SetPosition({10, 0, 50});
        lightning->sourceBox.SetValue(source);
        lightning->targetBox.SetValue(target);
        auto xen = std::make_shared<Elvora::XenCloudComponent>();
        xen->moveSpeedU.SetValue(1);
        auto shadow = std::make_shared<Elvora::FakeSkyShadowComponent>();
        shadow->fakeSkyShadowStrength.SetValue(0.5f);
        for (const std::shared_ptr<Elvora::VolumeComponent>& c :
             std::initializer_list<std::shared_ptr<Elvora::VolumeComponent>>{m_rain, lightning, xen, shadow}) {
            c->OnEnable();
            // The slot comes from the component's own index, not from its place in the list above.
            m_profile->Components[static_cast<std::size_t>(c->EnumIndex())] = c;
        }
    }

    // Counts the starts of flashes, not the frames they last: off, on, on, off, on adds 2. It has
    // to run once per frame, and a flash that begins and ends between two calls is not seen. While
    // there is no controller, it counts as not flashing.
    int Flashes() {
        auto single = m_manager->GetController<Elvora::LightningController>();
        const bool now = single && single->flashing();
        if (now && !m_wasFlashing)
            ++m_flashes;
        m_wasFlashing = now;
        return m_flashes;
    }

    void Report(const char* when) {
        PrintLine(std::string("weather: ") + when + " rain " + FormatFixed(m_rain->rainProgress.value(), 2) +
                  ", splashes " + std::to_string(m_splashes) + ", instanced draws " + std::to_string(m_instanced) +
                  ", flashes " + std::to_string(m_flashes) + ", temporary targets " +
                  std::to_string(RenderTexture::TemporaryCount()));
    }

    void Frame() {
        const double t = Time::TimeSinceStart() - m_startTime;
        // A run length of zero or less counts as finished, so the first frame enters and leaves at
        // once and no raining line is printed. With 20 s the rain begins at 10 s and ends at 18 s.
        const double progress = m_seconds > 0 ? t / m_seconds : 1;
        if (!m_entered && progress >= 0.5) {
            m_entered = true;
            m_enteredAt = t;
            PrintLine("weather: entered the rain weather at " + FormatFixed(t, 1) + " s");
        }
        if (m_entered && !m_left && progress >= 0.9) {
            m_left = true;
            m_manager->ClearEnvironment();
            // The manager is cleared and the value set back before this frame renders, so the line
            // after leaving describes a frame without the profile applied.
            m_rain->rainProgress.SetValue(0);
            PrintLine("weather: left the rain weather at " + FormatFixed(t, 1) + " s");
        }
        if (m_entered && !m_left) {
            // The rain rises to full over the first quarter of the rainy part of the run.
            const double ramp = std::max(1e-6, 0.1 * m_seconds);
            // With 20 s the ramp lasts 2 s, so the rain is at half at 11 s and full at 12 s, then
            // held at 1. The entering frame itself applies 0. The floor on the ramp keeps the
            // divisor above zero for very short runs.
            m_rain->rainProgress.SetValue(static_cast<float>(std::min(1.0, (t - m_enteredAt) / ramp)));
            m_manager->ApplyEnvironment(m_profile);
        }
        ScriptableRenderContext context;
        context.SetKeepExecuted(false);
        // The recording's size is noted before rendering, so that earlier draws stay out of this
        // frame's figures. If it goes from 40 to 43, three draws are new and the loop below looks
        // at entries 40 to 42. This relies on Render only appending.
        const std::size_t before = Graphics::Recording().instanced.size();
        m_renderer->Render(context, {m_camera});
        // This frame's draws of the rain feature: the splashes drawn are the instances of the splash draw.
        const auto& drawn = Graphics::Recording().instanced;
        m_instanced = static_cast<int>(drawn.size() - before);
        // Splashes and draws start afresh each frame, while the flashes add up over the run.
        // Without rain assets the splashes stay at 0.
        m_splashes = 0;
        auto rain = Elvora::EnvironmentManager::GetRainAssets();
        for (std::size_t i = before; i < drawn.size(); ++i)
            if (rain && drawn[i].mesh == rain->rainSplashMesh && drawn[i].material == rain->rainSplash)
                m_splashes += drawn[i].count;
        Flashes();
        // While it rains: on entering, once the rain is full, then once per second.
        const bool full = m_rain->rainProgress.value() >= 1;
        // The last report time starts at -1, so the first rainy frame reports whatever its time.
        // Reaching full rain adds one line even within the second, and the next second is counted
        // from that line.
        if (m_entered && !m_left && (t - m_lastReport >= 1 || (full && !m_reportedFull))) {
            m_lastReport = t;
            m_reportedFull = m_reportedFull || full;
            Report("raining:");
        }
        // Checked after rendering, so it reports in the leaving frame itself with that frame's own
        // draws.
        if (m_left && !m_reportedAfter) {
            m_reportedAfter = true;
            Report("after leaving:");
        }
    }

    void Quit() {
        if (m_systemId < 0)
            return;
        PlayerLoop::RemoveSystem(m_systemId);
        m_systemId = -1;
        // Covers a run that stops while it still rains. A run that never reached the rain prints
        // no closing line, and one that already reported is not reported twice.
        if (m_entered && !m_reportedAfter) {
            m_manager->ClearEnvironment();
            m_rain->rainProgress.SetValue(0);
            // No frame is rendered after the clearing here, so the last rainy frame's counts would
            // otherwise be printed as if they came after it.
            m_splashes = m_instanced = 0;
            Report("after leaving:");
        }
        // Comes last, since the clearing and the report above still work with the environment.
        Elvora::EnvironmentManager::Dispose();
    }

    double m_seconds = 0, m_startTime = 0, m_enteredAt = 0, m_lastReport = -1;
    std::shared_ptr<Elvora::EnvironmentManager> m_manager;
    std::shared_ptr<Elvora::VolumeProfile> m_profile;
    std::shared_ptr<Elvora::RainComponent> m_rain;
    std::shared_ptr<ScriptableRenderer> m_renderer;
    std::shared_ptr<Elvora::RainFeature> m_feature;
    std::shared_ptr<Camera> m_camera;
    std::shared_ptr<Light> m_light;
    // The first four only ever go from false to true, which makes each stage happen once per run;
    // the last one follows the lightning from frame to frame.
    bool m_entered = false, m_left = false, m_reportedAfter = false, m_reportedFull = false, m_wasFlashing = false;
    int m_flashes = 0, m_instanced = 0, m_splashes = 0;
    int m_systemId = -1;
};

} // namespace

void StartWeatherSample(double seconds) {
    StartOnce<Sample>(seconds);
}

} // namespace Vorex::Client
