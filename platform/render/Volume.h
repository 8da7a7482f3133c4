// platform/render/Volume.h
//
// The pipeline's volume framework. A VolumeParameter holds a value with an override state and blends towards
// another parameter's value by its own interpolation (floats, colours and vectors linearly; ints rounded;
// bools and textures switch at t > 0). A VolumeComponent is a typed set of parameters (a derived component
// lists its parameters once, in its constructor, in a fixed order) with an active flag; a VolumeProfile is an
// ordered list of components, at most one per type, with a cached profile name. The VolumeManager keeps one
// default component per registered type and the stack: a component per type, reset to the defaults and blended
// from the global volumes (by priority, then weight) each Update. ReplaceData resets the stack to the defaults.
// MotionBlur is the pipeline's motion-blur component (its mode the quality settings switch).
// Custom post effects are stack components derived from CustomPostProcessComponent; the pipeline runs those
// that are active at their point (before or after its built-in stack) through two ping-pong targets, swapping
// them only after an Execute that returned true.
// Threads: main thread only. The process reset forgets the manager's types, volumes and stack.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/render/ScriptableRenderer.h"

namespace Platform {

class VolumeParameter {
public:
    virtual ~VolumeParameter() = default;
    bool overrideState = false;
    // Takes `other`'s value; a parameter of another value type is left as it is (false).
    virtual bool SetValue(const VolumeParameter& other) = 0;
    // This parameter's value becomes its interpolation from `from` to `to` at t.
    virtual void Interp(const VolumeParameter& from, const VolumeParameter& to, float t) = 0;
    // The engine's blend, callable from outside the pipeline.
    void ElvoraInterp(const VolumeParameter& from, const VolumeParameter& to, float t) { Interp(from, to, t); }
};

template <class T> class VolumeParam : public VolumeParameter {
public:
    explicit VolumeParam(T v = T{}, bool overridden = false) : value(std::move(v)) { overrideState = overridden; }
    T value;

    bool SetValue(const VolumeParameter& other) override {
        const auto* typed = dynamic_cast<const VolumeParam<T>*>(&other);
        if (!typed)
            return false;
        value = typed->value;
        return true;
    }
    void Interp(const VolumeParameter& from, const VolumeParameter& to, float t) override {
        const auto* a = dynamic_cast<const VolumeParam<T>*>(&from);
        const auto* b = dynamic_cast<const VolumeParam<T>*>(&to);
        if (!a || !b)
            return;
        value = Blend(a->value, b->value, t);
    }

private:
    static T Blend(const T& a, const T& b, float t) {
        if constexpr (std::is_same_v<T, float>) {
            return a + (b - a) * t;
        } else if constexpr (std::is_same_v<T, int>) {
            return static_cast<int>(std::lround(static_cast<float>(a) + static_cast<float>(b - a) * t));
        } else if constexpr (std::is_same_v<T, Color>) {
            return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
        } else if constexpr (std::is_same_v<T, Vector4>) {
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        } else {
            return t > 0 ? b : a;
        }
    }
};

class VolumeComponent : public ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;
    VolumeComponent(const VolumeComponent&) = delete;
    bool active = true;
    const std::vector<VolumeParameter*>& parameters() const { return m_parameters; }
    // A new component of the same type with default values and every override off.
    virtual std::shared_ptr<VolumeComponent> CreateInstance() const = 0;
    std::type_index Type() const { return typeid(*this); }
    void SetAllOverridesTo(bool state) {
        for (auto* p : m_parameters)
            p->overrideState = state;
    }

protected:
    // Derived constructors list their parameters, in their fixed order.
    void AddParameters(std::initializer_list<VolumeParameter*> list) {
        m_parameters.insert(m_parameters.end(), list.begin(), list.end());
    }

private:
    std::vector<VolumeParameter*> m_parameters;
};

// Implements CreateInstance for a concrete component type.
template <class Derived, class Base = VolumeComponent> class VolumeComponentOf : public Base {
public:
    std::shared_ptr<VolumeComponent> CreateInstance() const override {
        auto made = std::make_shared<Derived>();
        made->SetAllOverridesTo(false);
        return made;
    }
};

class VolumeProfile : public ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;
    std::vector<std::shared_ptr<VolumeComponent>> components;

    // The cached name; when empty it first takes the asset name and keeps it.
    const std::string& ProfileName();
    // The first component whose type is exactly `type`, else null.
    std::shared_ptr<VolumeComponent> GetComponent(std::type_index type) const;
    template <class T> std::shared_ptr<T> GetComponent() const {
        return std::dynamic_pointer_cast<T>(GetComponent(typeid(T)));
    }
    // Adds a component of T (overrides as given); an existing one of that type is returned as it is.
    template <class T> std::shared_ptr<T> Add(bool overrides = false) {
        if (auto have = GetComponent<T>())
            return have;
        auto made = std::make_shared<T>();
        made->SetAllOverridesTo(overrides);
        components.push_back(made);
        return made;
    }
    // This profile becomes a copy of `from` (component order of `from`, overrides and values by parameter
    // index); components of types `from` lacks are removed. Null throws std::invalid_argument.
    void CopyFrom(const VolumeProfile* from);

    std::string _profileName;
};

class Volume {
public:
    bool isGlobal = true;
    float weight = 1;
    float priority = 0;
    std::shared_ptr<VolumeProfile> sharedProfile;
};

class VolumeStack {
public:
    std::vector<std::shared_ptr<VolumeComponent>> components;
    std::shared_ptr<VolumeComponent> GetComponent(std::type_index type) const;
    // The stack's component of T; null, with a logged error, when the stack holds another type under T.
    template <class T> std::shared_ptr<T> GetComponent() const {
        auto found = GetComponent(typeid(T));
        auto typed = std::dynamic_pointer_cast<T>(found);
        if (found && !typed)
            ReportMismatch(typeid(T));
        return typed;
    }

private:
    static void ReportMismatch(std::type_index type);
};

class VolumeManager {
public:
    static VolumeManager& instance();

    // Makes T a stack type with its default component.
    template <class T> void RegisterComponentType() { Register(std::make_shared<T>()); }
    void Register(std::shared_ptr<VolumeComponent> defaults);
    void AddVolume(std::shared_ptr<Volume> volume);
    void RemoveVolume(const std::shared_ptr<Volume>& volume);

    // Resets the stack to the defaults, then blends every global volume's active components into it.
    void Update();
    // Every stack parameter back to override off and its default value.
    void ReplaceData();
    // How often ReplaceData ran (Update's own resets included).
    int ReplaceDataCount() const { return m_replaceDataCount; }

    VolumeStack& stack() { return m_stack; }
    // Every volume added and not removed, in the order added.
    const std::vector<std::shared_ptr<Volume>>& volumes() const { return m_volumes; }
    const std::vector<std::shared_ptr<VolumeComponent>>& defaults() const { return m_defaults; }

private:
    std::vector<std::shared_ptr<VolumeComponent>> m_defaults;
    std::vector<std::shared_ptr<Volume>> m_volumes;
    VolumeStack m_stack;
    int m_replaceDataCount = 0;
};

// The pipeline's motion blur: camera-only blurs by the camera's motion alone, camera-and-objects also by the
// objects' motion vectors.
enum class MotionBlurMode : int { CameraOnly = 0, CameraAndObjects = 1 };
const char* MotionBlurModeName(MotionBlurMode mode);

class MotionBlur : public VolumeComponentOf<MotionBlur> {
public:
    MotionBlur() { AddParameters({&mode, &intensity}); }
    VolumeParam<MotionBlurMode> mode{MotionBlurMode::CameraAndObjects};
    VolumeParam<float> intensity{0};
};

enum class EPostProcessEvent : int { BeforeStack = 0, AfterStack = 1 };

class CustomPostProcessComponent : public VolumeComponent {
public:
    using VolumeComponent::VolumeComponent;
    virtual EPostProcessEvent Env() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsTileCompatible() const { return false; }
    virtual bool CheckActiveFromData(const CameraData& /*cameraData*/) const { return IsActive(); }
    virtual void Cleanup() {}
    // Records the effect reading `source` and writing `destination`; true when it wrote destination.
    virtual bool Execute(CameraData& cameraData, CommandBuffer& cmd, const std::shared_ptr<RenderTexture>& source,
                         const std::shared_ptr<RenderTexture>& destination) = 0;
};

// Runs the stack's active custom effects of one point over the camera colour with two ping-pong targets.
class CustomPostProcessPass : public ScriptableRenderPass {
public:
    static constexpr const char* kBufferName = "Custom Post Process";
    explicit CustomPostProcessPass(EPostProcessEvent env);
    static std::shared_ptr<CustomPostProcessPass> Before();
    static std::shared_ptr<CustomPostProcessPass> After();
    EPostProcessEvent Env() const { return m_env; }
    void Execute(ScriptableRenderContext& context, RenderingData& renderingData) override;

private:
    EPostProcessEvent m_env;
};

} // namespace Platform
