// app-core/helpers/PipelineAssetManager.h
//
// PipelineAssetManager — the settings asset that picks the engine's render pipeline by device mode and quality
// level: one list of pipeline assets per mode (Phone, AR, VR; the glasses list is kept but never selected), the
// entry at the level in use becoming both the quality level's pipeline and the default pipeline. Enabling the
// asset makes it the Instance, takes its configured mode into use and selects level 0.
// A level outside the mode's list, or a mode without a list, is refused with std::out_of_range or
// std::invalid_argument (texts below) and changes nothing; enabling an asset whose level 0 is refused logs that
// error and leaves the pipelines as they were. Like every engine object, the asset is held by a std::shared_ptr.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/SettingsAsset.h"
#include "platform/render/RenderPipeline.h"

namespace OrbCore {

enum class GraphicMode : std::int32_t { None = -1, Phone = 0, AR = 1, VR = 2 };

class PipelineAssetManager : public Platform::SettingsAsset {
public:
    using PipelineList = std::vector<std::shared_ptr<Platform::RenderPipelineAsset>>;

    static constexpr const char* kNoModeList = "PipelineAssetManager: the graphic mode has no pipeline list";
    static constexpr const char* kLevelOutOfRange = "PipelineAssetManager: quality level outside the mode's list";

    PipelineAssetManager();

    // The enabled asset, or none.
    static std::shared_ptr<PipelineAssetManager> Instance();

    int level() const { return _level; }
    GraphicMode mode() const { return _runtimeMode; }

    void SetLevel(int level);
    // False, nothing changed, when `m` is the runtime mode; otherwise takes it into use at the current level.
    bool SetMode(GraphicMode m);

    // The asset's saved data: the lists per mode and the configured mode.
    PipelineList& phoneMode() { return _phoneMode; }
    PipelineList& ARMode() { return _ARMode; }
    PipelineList& VRMode() { return _VRMode; }
    PipelineList& glassesMode() { return _glassesMode; }
    GraphicMode configuredMode() const { return _mode; }
    void SetConfiguredMode(GraphicMode m) { _mode = m; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    const PipelineList* ListOf(GraphicMode m) const;
    // The entry at `level` of mode `m`'s list; throws (texts above) when there is none.
    const std::shared_ptr<Platform::RenderPipelineAsset>& Entry(GraphicMode m, int level) const;

    PipelineList _phoneMode;
    PipelineList _ARMode;
    PipelineList _VRMode;
    PipelineList _glassesMode;
    GraphicMode _mode = GraphicMode::VR;
    GraphicMode _runtimeMode = GraphicMode::None;
    int _level = -1;
};

} // namespace OrbCore
