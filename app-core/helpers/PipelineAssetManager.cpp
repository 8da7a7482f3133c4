// app-core/helpers/PipelineAssetManager.cpp
#include "app-core/helpers/PipelineAssetManager.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace OrbCore {
namespace {

// Turns a graphic mode and a quality level into a render pipeline asset and hands that to the
// engine's settings. OnEnable publishes the asset as the shared instance and selects the first
// level; SetLevel and SetMode go through Entry, which throws before any state has changed. The
// instance is a weak pointer, so it does not keep the asset alive.
constexpr std::size_t kListCapacity = 3;

std::weak_ptr<PipelineAssetManager>& TheInstance() {
    static std::weak_ptr<PipelineAssetManager> instance;
    return instance;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::AppCore, "PipelineAssetManager", [] { TheInstance().reset(); });

} // namespace

PipelineAssetManager::PipelineAssetManager() : Platform::SettingsAsset("PipelineAssetManager") {
    _phoneMode.reserve(kListCapacity);
    _ARMode.reserve(kListCapacity);
    _VRMode.reserve(kListCapacity);
    _glassesMode.reserve(kListCapacity);
}

std::shared_ptr<PipelineAssetManager> PipelineAssetManager::Instance() {
    auto instance = TheInstance().lock();
    // Someone may still hold a pointer to an asset the engine has destroyed, so a successful lock
    // alone is not enough.
    return Platform::IsAlive(instance) ? instance : nullptr;
}

const PipelineAssetManager::PipelineList* PipelineAssetManager::ListOf(GraphicMode m) const {
    switch (m) {
    case GraphicMode::Phone:
        return &_phoneMode;
    case GraphicMode::AR:
        return &_ARMode;
    case GraphicMode::VR:
        return &_VRMode;
    default:
        return nullptr;
    }
}

const std::shared_ptr<Platform::RenderPipelineAsset>& PipelineAssetManager::Entry(GraphicMode m, int level) const {
    const PipelineList* list = ListOf(m);
    if (list == nullptr)
        throw std::invalid_argument(kNoModeList);
    // A list of 3 takes levels 0 to 2; an empty list refuses every level.
    if (level < 0 || static_cast<std::size_t>(level) >= list->size())
        throw std::out_of_range(std::string(kLevelOutOfRange) + " (" + std::to_string(level) + ")");
    return (*list)[static_cast<std::size_t>(level)];
}

void PipelineAssetManager::SetLevel(int level) {
    const auto& pipeline = Entry(_runtimeMode, level); // checked before anything changes
    _level = level;
    Platform::RenderPipelineSettings::SetQualityLevelPipeline(pipeline);
    Platform::RenderPipelineSettings::SetDefaultPipeline(pipeline);
}

bool PipelineAssetManager::SetMode(GraphicMode m) {
    if (m == _runtimeMode)
        return false;
    // Without this check SetLevel would throw with the new mode already stored. The level is -1
    // until one has been selected, so until then a change of mode is refused.
    Entry(m, _level); // refused before the mode changes
    _runtimeMode = m;
    SetLevel(_level);
    return true;
}

void PipelineAssetManager::OnEnable() {
    TheInstance() = std::static_pointer_cast<PipelineAssetManager>(shared_from_this());
    // Has to precede SetLevel, which looks the entry up by runtime mode.
    _runtimeMode = _mode;
    try {
        SetLevel(0);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
    }
}

void PipelineAssetManager::OnDisable() {
    // If another asset was enabled after this one, it is the instance now and must stay so.
    if (TheInstance().lock().get() == this)
        TheInstance().reset();
}

} // namespace OrbCore
