// time-of-day/volume/VolumeParameter.h
//
// Volume parameters of the environment volumes: a typed value with an override flag and a blend rule of its own.
// One blend serves the day and night cycle (key frame to key frame), a weather volume's transition and the volume
// manager's stack; the result is written into the parameter the blend is called on, which may be `from` itself.
// The rules per class: int lerps unclamped and truncates; float lerps unclamped (extrapolates); bool switches at
// 0.5; colours, 2- and 4-vectors and quaternions clamp t to [0, 1] (quaternions are normalised); the 3-vector
// slerps its direction and lerps its length; textures, cube maps, scene objects, curves and legacy gradients pick
// (both present: from below 0.5, else to; one present: that one). Range values blend their value in place; the
// gradient blends its three keys through class-wide arrays; the post-processing profile parameter merges two
// pipeline profiles into a pooled one of its own. A class without its own rule takes `to` for any t above 0.
// Parameters are only blended with or copied from the parameter at the same index of a component of the same
// class, so both sides have the same class. Reading a value never allocates. BlendParameter is the blend of the
// hot paths: the same result, without the virtual calls for the plain classes.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Gradient.h"
#include "platform/render/Texture2D.h"
#include "platform/render/Volume.h"
#include "platform/text/FormatText.h"

namespace Elvora {

template <class T> class VolumeParameterOf;

// The hash of a value as parameters combine it; engine objects hash by identity.
namespace detail {
std::int32_t HashFloats(const float* values, int count);
template <class T> std::int32_t ValueHash(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
        return static_cast<std::int32_t>(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return HashFloats(&value, 1);
    } else if constexpr (std::is_same_v<T, Platform::Vector2>) {
        return HashFloats(&value.x, 2);
    } else if constexpr (std::is_same_v<T, Platform::Vector3>) {
        return HashFloats(&value.x, 3);
    } else if constexpr (std::is_same_v<T, Platform::Vector4> || std::is_same_v<T, Platform::Quaternion>) {
        return HashFloats(&value.x, 4);
    } else if constexpr (std::is_same_v<T, Platform::Color>) {
        return HashFloats(&value.r, 4);
    } else {
        return static_cast<std::int32_t>(std::hash<const void*>{}(value.get()));
    }
}
template <class T> std::string ValueText(const T& value);
} // namespace detail

class VolumeParameter {
public:
    virtual ~VolumeParameter() = default;
    bool m_OverrideState = false;

    virtual bool overrideState() const { return m_OverrideState; }
    virtual void SetOverrideState(bool state) { m_OverrideState = state; }
    // This parameter's value becomes the blend of `from` and `to` at t, by its class's rule.
    virtual void Interp(const VolumeParameter& from, const VolumeParameter& to, float t) = 0;
    // The value becomes the source's (the override flag stays).
    virtual void SetValue(const VolumeParameter& parameter) = 0;
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual std::int32_t GetHashCode() const = 0;
    virtual std::string ToString() const = 0;

    template <class T> const T& GetValue() const { return static_cast<const VolumeParameterOf<T>&>(*this).value(); }
};

template <class T> class VolumeParameterOf : public VolumeParameter {
public:
    static constexpr float k_DefaultInterpSwap = 0.0f;

    VolumeParameterOf() = default;
    VolumeParameterOf(T value, bool overrideState) : m_Value(std::move(value)) { SetOverrideState(overrideState); }

    virtual const T& value() const { return m_Value; }
    virtual void SetValue(T value) { m_Value = std::move(value); }

    void Interp(const VolumeParameter& from, const VolumeParameter& to, float t) override {
        Interp(from.GetValue<T>(), to.GetValue<T>(), t);
    }
    // The default rule: `to` for any t above k_DefaultInterpSwap. Takes copies, since either side may be this one.
    virtual void Interp(T from, T to, float t) { m_Value = t > k_DefaultInterpSwap ? std::move(to) : std::move(from); }
    void SetValue(const VolumeParameter& parameter) override { m_Value = parameter.GetValue<T>(); }
    void Override(T x) {
        SetOverrideState(true);
        m_Value = std::move(x);
    }

    virtual bool Equals(const VolumeParameterOf<T>* other) const {
        if (!other)
            return false;
        return other == this || m_Value == other->m_Value;
    }
    std::int32_t GetHashCode() const override {
        std::uint32_t h = 17u * 23u + static_cast<std::uint32_t>(overrideState() ? 1 : 0);
        return static_cast<std::int32_t>(h * 23u + static_cast<std::uint32_t>(detail::ValueHash(m_Value)));
    }
    std::string ToString() const override {
        return detail::ValueText(m_Value) + " (" + (overrideState() ? "True" : "False") + ")";
    }
    explicit operator T() const { return m_Value; }

protected:
    T m_Value{};
};

// A parameter against a plain value: false for a missing parameter (or a missing reference value).
template <class T> bool operator==(const VolumeParameterOf<T>* p, const T& value) {
    if (!p)
        return false;
    if constexpr (requires { value.get(); }) {
        if (!p->value())
            return false;
    }
    return p->value() == value;
}
template <class T> bool operator!=(const VolumeParameterOf<T>* p, const T& value) {
    return !(p == value);
}

class IntParameter : public VolumeParameterOf<int> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(int from, int to, float t) override {
        m_Value = static_cast<int>(static_cast<float>(to - from) * t + static_cast<float>(from));
    }
};

class FloatParameter : public VolumeParameterOf<float> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(float from, float to, float t) override { m_Value = from + (to - from) * t; }
};

class BoolParameter : public VolumeParameterOf<bool> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(bool from, bool to, float t) override { m_Value = t < 0.5f ? from : to; }
};

class ColorParameter : public VolumeParameterOf<Platform::Color> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(Platform::Color from, Platform::Color to, float t) override {
        const float c = std::clamp(t, 0.0f, 1.0f);
        m_Value = {from.r + (to.r - from.r) * c, from.g + (to.g - from.g) * c, from.b + (to.b - from.b) * c,
                   from.a + (to.a - from.a) * c};
    }
};

// out.Interp(from, to, t) without its virtual calls when all three are exactly one of the plain classes (float,
// colour, bool, int), the bulk of every blend: that class's own rule on the values read straight. Any other class
// (or one whose type record another module holds) takes the virtual path; the result is the same either way.
namespace detail {
template <class P, class T>
bool BlendAs(const std::type_info& type, VolumeParameter& out, const VolumeParameter& from, const VolumeParameter& to,
             float t) {
    if (&type != &typeid(P) || &typeid(from) != &typeid(P) || &typeid(to) != &typeid(P))
        return false;
    static_cast<P&>(out).P::Interp(static_cast<const P&>(from).VolumeParameterOf<T>::value(),
                                   static_cast<const P&>(to).VolumeParameterOf<T>::value(), t);
    return true;
}
} // namespace detail
inline void BlendParameter(VolumeParameter& out, const VolumeParameter& from, const VolumeParameter& to, float t) {
    const std::type_info& type = typeid(out);
    if (!detail::BlendAs<FloatParameter, float>(type, out, from, to, t) &&
        !detail::BlendAs<ColorParameter, Platform::Color>(type, out, from, to, t) &&
        !detail::BlendAs<BoolParameter, bool>(type, out, from, to, t) &&
        !detail::BlendAs<IntParameter, int>(type, out, from, to, t))
        out.Interp(from, to, t);
}

// The pick rule over engine objects: a destroyed object counts as absent.
template <class P> P PickLive(const P& from, const P& to, float t) {
    const bool hasFrom = Platform::IsAlive(from), hasTo = Platform::IsAlive(to);
    if (hasFrom && hasTo)
        return t < 0.5f ? from : to;
    return hasFrom ? from : hasTo ? to : P{};
}
// The pick rule with a plain null test.
template <class P> P PickPresent(const P& from, const P& to, float t) {
    if (from && to)
        return t < 0.5f ? from : to;
    return from ? from : to;
}

class TextureParameter : public VolumeParameterOf<std::shared_ptr<Platform::Texture>> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(std::shared_ptr<Platform::Texture> from, std::shared_ptr<Platform::Texture> to, float t) override {
        m_Value = PickLive(from, to, t);
    }
};

// A texture pick that also keeps the pair being cross-faded and the blend factor, for a shader to fade with.
class TextureLerpParameter : public TextureParameter {
public:
    using TextureParameter::SetValue;
    using TextureParameter::TextureParameter;
    using VolumeParameterOf::Interp;
    std::shared_ptr<Platform::Texture> from;
    std::shared_ptr<Platform::Texture> to;
    float interpValue = 1;
    void Interp(std::shared_ptr<Platform::Texture> a, std::shared_ptr<Platform::Texture> b, float t) override;
    void SetValue(const VolumeParameter& parameter) override;
};

class CubemapParameter : public VolumeParameterOf<std::shared_ptr<Platform::Cubemap>> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(std::shared_ptr<Platform::Cubemap> from, std::shared_ptr<Platform::Cubemap> to, float t) override {
        m_Value = PickLive(from, to, t);
    }
};

// A value within a range, stored as (value, minimum, maximum) and an integer flag, with cached copies for reads.
class RangeValue {
public:
    RangeValue() = default;
    RangeValue(int value, int minvalue, int maxvalue) {
        InitData(static_cast<float>(value), static_cast<float>(minvalue), static_cast<float>(maxvalue), true);
    }
    RangeValue(float value, float minvalue, float maxvalue) { InitData(value, minvalue, maxvalue, false); }
    void InitData(float value, float minvalue, float maxvalue, bool isint);
    float Value() const { return _cachedValue; }
    void SetValue(float value) {
        _cachedValue = value;
        _valueMinMax.x = value;
    }
    float MinValue() const { return _cachedMinValue; }
    float MaxValue() const { return _cachedMaxValue; }
    bool IsInt() const { return _cachedIsInt; }
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    friend bool operator==(const RangeValue& a, const RangeValue& b) {
        return a._valueMinMax == b._valueMinMax && a._isInt == b._isInt;
    }

    Platform::Vector3 _valueMinMax;
    bool _isInt = false;

private:
    float _cachedValue = 0, _cachedMinValue = 0, _cachedMaxValue = 0;
    bool _cachedIsInt = false;
};

class RangeParameter : public VolumeParameterOf<std::shared_ptr<RangeValue>> {
public:
    RangeParameter() : VolumeParameterOf(std::make_shared<RangeValue>(), false) {}
    RangeParameter(std::shared_ptr<RangeValue> value, bool overrideState)
        : VolumeParameterOf(value ? std::move(value) : std::make_shared<RangeValue>(), overrideState) {}
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::SetValue;
    void Interp(std::shared_ptr<RangeValue> from, std::shared_ptr<RangeValue> to, float t) override;
    void SetValue(const VolumeParameter& parameter) override;
};

// A colour gradient with its key arrays cached, so that reading the keys allocates nothing.
class CachedGradient {
public:
    CachedGradient() { InitData(); }
    const std::vector<Platform::GradientColorKey>& colorKeys() const { return *_cachedColorKeys; }
    const std::vector<Platform::GradientAlphaKey>& alphaKeys() const { return *_cachedAlphaKeys; }
    // The cached arrays become the gradient's current keys.
    void InitData();
    // The cached arrays become the given ones (shared, not copied) and the gradient takes their keys.
    void SetKeys(std::shared_ptr<std::vector<Platform::GradientColorKey>> colorKeys,
                 std::shared_ptr<std::vector<Platform::GradientAlphaKey>> alphaKeys);
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { InitData(); }
    const Platform::Gradient& gradient() const { return _gradient; }
    friend bool operator==(const CachedGradient& a, const CachedGradient& b) {
        return a.colorKeys() == b.colorKeys() && a.alphaKeys() == b.alphaKeys();
    }

    Platform::Gradient _gradient;

private:
    std::shared_ptr<std::vector<Platform::GradientColorKey>> _cachedColorKeys;
    std::shared_ptr<std::vector<Platform::GradientAlphaKey>> _cachedAlphaKeys;
};

class GradientParameter : public VolumeParameterOf<std::shared_ptr<CachedGradient>> {
public:
    GradientParameter();
    GradientParameter(std::shared_ptr<CachedGradient> value, bool overrideState);
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::SetValue;
    void Interp(std::shared_ptr<CachedGradient> from, std::shared_ptr<CachedGradient> to, float t) override;
    void SetValue(const VolumeParameter& parameter) override;

    // The class-wide blend results, shared by every gradient last written by a blend.
    static std::shared_ptr<std::vector<Platform::GradientColorKey>> color3Keys, color2Keys;
    static std::shared_ptr<std::vector<Platform::GradientAlphaKey>> alpha3Keys, alpha2Keys;

private:
    std::shared_ptr<std::vector<Platform::GradientColorKey>> _tempColor3Keys, _tempColor2Keys;
    std::shared_ptr<std::vector<Platform::GradientAlphaKey>> _tempAlpha3Keys, _tempAlpha2Keys;
};

class LegacyGradientParameter : public VolumeParameterOf<std::shared_ptr<Platform::Gradient>> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(std::shared_ptr<Platform::Gradient> from, std::shared_ptr<Platform::Gradient> to, float t) override {
        m_Value = PickPresent(from, to, t);
    }
};

class Vector2Parameter : public VolumeParameterOf<Platform::Vector2> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(Platform::Vector2 from, Platform::Vector2 to, float t) override;
};

class Vector3Parameter : public VolumeParameterOf<Platform::Vector3> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(Platform::Vector3 from, Platform::Vector3 to, float t) override;
};

class Vector4Parameter : public VolumeParameterOf<Platform::Vector4> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(Platform::Vector4 from, Platform::Vector4 to, float t) override;
};

class QuaternionParameter : public VolumeParameterOf<Platform::Quaternion> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(Platform::Quaternion from, Platform::Quaternion to, float t) override;
};

// The pool of temporary pipeline post-processing profiles that profile merges write into: Spawn takes the oldest
// free one (skipping destroyed ones) or makes an empty one named "temp", and marks it in use; Recycle takes back
// a live profile in use only (assets are never pooled; a second recycle does nothing), switches its components
// off and queues it; IsRecyclable is that test.
class PostProcessProfilePool {
public:
    static constexpr const char* kTempName = "temp";
    static std::shared_ptr<Platform::VolumeProfile> Spawn();
    static void Recycle(const std::shared_ptr<Platform::VolumeProfile>& profile);
    static bool IsRecyclable(const std::shared_ptr<Platform::VolumeProfile>& profile);
    static int FreeCount();
};

class VolumeProfileParameter : public VolumeParameterOf<std::shared_ptr<Platform::VolumeProfile>> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(std::shared_ptr<Platform::VolumeProfile> from, std::shared_ptr<Platform::VolumeProfile> to,
                float t) override;

    static std::unordered_set<std::type_index> existedComponentTypes;
};

class AnimationCurveParameter : public VolumeParameterOf<std::shared_ptr<Platform::AnimationCurve>> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(std::shared_ptr<Platform::AnimationCurve> from, std::shared_ptr<Platform::AnimationCurve> to,
                float t) override {
        m_Value = PickPresent(from, to, t);
    }
};

class SceneObjectParameter : public VolumeParameterOf<std::shared_ptr<Platform::SceneObject>> {
public:
    using VolumeParameterOf::Interp;
    using VolumeParameterOf::VolumeParameterOf;
    void Interp(std::shared_ptr<Platform::SceneObject> from, std::shared_ptr<Platform::SceneObject> to,
                float t) override {
        m_Value = PickLive(from, to, t);
    }
};

// Display attributes of component fields, read only by editing tools.
struct NiceNameAttribute {
    std::string NiceName;
};
struct RangeAttribute {
    float min = 0;
    float max = 0;
};
struct ColorWithoutHdrAttribute {};

} // namespace Elvora

// A dictionary that also keeps its pairs as two lists, the form stored assets hold.
template <class TKey, class TValue> class SerializableDictionary : public std::unordered_map<TKey, TValue> {
public:
    static constexpr const char* kUnequalLists = "there are {0} keys and {1} values after deserialization. Make sure "
                                                 "that both key and value types are serializable.";
    std::vector<TKey> _keys;
    std::vector<TValue> _values;
    void OnBeforeSerialize() {
        _keys.clear();
        _values.clear();
        for (const auto& [k, v] : *this) {
            _keys.push_back(k);
            _values.push_back(v);
        }
    }
    // Unequal list lengths raise std::runtime_error and leave the dictionary empty.
    void OnAfterDeserialize() {
        this->clear();
        if (_keys.size() != _values.size()) {
            throw std::runtime_error(
                Platform::FormatText(kUnequalLists, {std::to_string(_keys.size()), std::to_string(_values.size())}));
        }
        for (std::size_t i = 0; i < _keys.size(); ++i)
            this->emplace(_keys[i], _values[i]);
    }
};
class DictionaryOfIntAndInt : public SerializableDictionary<int, int> {};
class DictionaryOfIntAndString : public SerializableDictionary<int, std::string> {};
class DictionaryOfStringAndInt : public SerializableDictionary<std::string, int> {};
class DictionaryOfStringAndString : public SerializableDictionary<std::string, std::string> {};

namespace Elvora {
// Curves by type; the keys are stored as the types' full names.
class DictionaryOfTypeAndCurve : public SerializableDictionary<std::string, Platform::AnimationCurve> {};
} // namespace Elvora
