// time-of-day/weather/CloudControllers.h
//
// The controllers of the four cloud techniques and of the fake sky shadow. Each cloud controller writes its
// component's values to the skybox material (captured at Init, taken again when it appeared later) through the
// change-only writers, one cache per property, and switches its technique's keyword: on in Begin, off in End and
// at Init. Agile, six-direction lit and tiled clouds switch it on the material, xen clouds as a global keyword.
// Xen clouds also scroll two texture offsets by the frame step per application (main and detail, the detail
// layer scaled) and publish them as "_XenCloudOffsetUV"; the offsets grow without wrapping and live as long as
// the controller. The fake sky shadow writes six globals; its End zeroes only the strength.
// A first component of the wrong class logs "<Component> is null"; a missing skybox "SkyboxMat is null".
// SetCumulusMaterial feeds a cumulus mesh's material with the multiple-lightnings arrays each frame.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Material.h"
#include "time-of-day/environment/ComponentControllerBase.h"

namespace Elvora {

// Change-only writes keyed by property name, each with its own cache (the id resolved on first use).
class CachedProperties {
public:
    void Float(std::string_view name, float value, Platform::Material* material);
    void Color(std::string_view name, Platform::Color value, Platform::Material* material);
    void Vector(std::string_view name, Platform::Vector4 value, Platform::Material* material);
    void Vector(std::string_view name, Platform::Vector3 value, Platform::Material* material);
    void Texture(std::string_view name, const std::shared_ptr<Platform::Texture>& value, Platform::Material* material);
    void TextureScale(std::string_view name, Platform::Vector2 value, Platform::Material* material);

private:
    template <class T> struct Slot {
        int id;
        T cached{};
    };
    // The slots by name, and by the caller's name pointer in the order of the calls: an Apply names its properties
    // in the same order every time, so the next call is found with one pointer compare and no hashing.
    // Moved, never copied: `order` points into the nodes of `byName`, which a move hands over.
    template <class T> struct Slots {
        Slots() = default;
        Slots(Slots&&) = default;
        Slots& operator=(Slots&&) = default;
        std::unordered_map<std::string_view, Slot<T>> byName;
        std::vector<std::pair<std::string_view, Slot<T>*>> order;
        std::size_t next = 0;
    };
    template <class T> Slot<T>& Get(Slots<T>& slots, std::string_view name);
    Slots<float> _floats;
    Slots<Platform::Color> _colors;
    Slots<Platform::Vector4> _vectors;
    Slots<Platform::Vector3> _vectors3;
    Slots<std::shared_ptr<Platform::Texture>> _textures;
    Slots<Platform::Vector2> _scales;
};

// What every cloud technique shares: the skybox material and its keyword.
class SkyCloudController : public ComponentControllerBase {
public:
    static constexpr const char* kNoSkybox = "SkyboxMat is null";
    void Init() override;
    void Begin() override;
    void End() override;

protected:
    SkyCloudController(const char* keyword, bool globalKeyword) : _keyword(keyword), _globalKeyword(globalKeyword) {}
    // The skybox material, or null after logging kNoSkybox.
    Platform::Material* Skybox();
    std::shared_ptr<Platform::Material> _skybox;
    CachedProperties _values;

private:
    const char* _keyword;
    bool _globalKeyword;
};

class AgileCloudController : public SkyCloudController {
public:
    static constexpr const char* kWrongComponent = "AgileCloudComponent is null";
    AgileCloudController() : SkyCloudController("_AGILECLOUD_ON", false) {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
};

class XenCloudController : public SkyCloudController {
public:
    static constexpr const char* kWrongComponent = "XenCloudComponent is null";
    XenCloudController() : SkyCloudController("_XENCLOUD_ON", true) {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    Platform::Vector2 mainOffsetUV() const { return _mainOffsetUV; }
    Platform::Vector2 detailOffsetUV() const { return _detailOffsetUV; }

private:
    Platform::Vector2 _mainOffsetUV, _detailOffsetUV;
};

class SixDirLightCloudsController : public SkyCloudController {
public:
    static constexpr const char* kWrongComponent = "SixDirLightCloudsComponent is null";
    SixDirLightCloudsController() : SkyCloudController("_SIXCLOUD_ON", false) {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;

private:
    float _cachedOpenFlowLayer = 0, _cachedOpenCirrusTex = 0;
};

class SixDirTiledCloudsController : public SkyCloudController {
public:
    static constexpr const char* kWrongComponent = "SixDirTiledCloudsComponent is null";
    SixDirTiledCloudsController() : SkyCloudController("_SIXCLOUD_TILED_ON", false) {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
};

class FakeSkyShadowController : public ComponentControllerBase {
public:
    static constexpr const char* kWrongComponent = "FakeSkyShadowComponent is null";
    void Init() override {}
    void Begin() override {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    void End() override;

private:
    CachedProperties _values;
};

class SetCumulusMaterial : public Platform::Behaviour {
public:
    void OnEnable() override;
    void OnValidate() { OnEnable(); }
    void Update() override;
    std::shared_ptr<Platform::Material> _material;
};

} // namespace Elvora
