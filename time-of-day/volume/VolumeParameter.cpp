/*
 * Implements how volume parameters blend, copy and print their values, together with the pool of
 * temporary engine profiles that profile blending writes into. Each Interp stores its result in
 * the parameter's own m_Value; simple vectors blend per component, while directions, gradients,
 * textures and whole profiles have their own rules. Parameters that own a mutable object copy
 * contents into it instead of taking over the source's pointer, so later blends do not write into
 * the source. VolumeProfileParameter takes its target from PostProcessProfilePool by Spawn and
 * gives a replaced one back by Recycle, and the pool ignores profiles it did not hand out.
 */
#include "time-of-day/volume/VolumeParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <sstream>

#include "platform/process/ProcessReset.h"

namespace Elvora {

namespace detail {
// Combines the raw bit patterns as h * 31 + bits, so two values a and b give bits(a) * 31 +
// bits(b). Unsigned arithmetic lets the sum wrap without undefined behaviour. Since bits are
// compared and not numbers, 0.0 and -0.0 hash differently; a count of 0 gives 0.
std::int32_t HashFloats(const float* values, int count) {
    std::uint32_t h = 0;
    for (int i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        h = h * 31u + bits;
    }
    return static_cast<std::int32_t>(h);
}

template <class T> std::string ValueText(const T& value) {
    std::ostringstream out;
    // This test has to come before the arithmetic one, because bool is arithmetic too and would
    // print as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
        out << (value ? "True" : "False");
    } else if constexpr (std::is_arithmetic_v<T>) {
        out << value;
    } else if constexpr (std::is_same_v<T, Platform::Vector2>) {
        out << "(" << value.x << ", " << value.y << ")";
    } else if constexpr (std::is_same_v<T, Platform::Vector3>) {
        out << "(" << value.x << ", " << value.y << ", " << value.z << ")";
    } else if constexpr (std::is_same_v<T, Platform::Vector4> || std::is_same_v<T, Platform::Quaternion>) {
        out << "(" << value.x << ", " << value.y << ", " << value.z << ", " << value.w << ")";
    } else if constexpr (std::is_same_v<T, Platform::Color>) {
        out << "RGBA(" << value.r << ", " << value.g << ", " << value.b << ", " << value.a << ")";
    } else {
        // The remaining types are shared pointers, of which only presence is printed, not content.
        out << (value ? "object" : "null");
    }
    return out.str();
}
// The template body lives in this source file, so other files can link only against the types
// instantiated here; a new parameter type needs its own line.
template std::string ValueText(const int&);
template std::string ValueText(const float&);
template std::string ValueText(const bool&);
template std::string ValueText(const Platform::Color&);
template std::string ValueText(const Platform::Vector2&);
template std::string ValueText(const Platform::Vector3&);
template std::string ValueText(const Platform::Vector4&);
template std::string ValueText(const Platform::Quaternion&);
template std::string ValueText(const std::shared_ptr<Platform::Texture>&);
template std::string ValueText(const std::shared_ptr<Platform::Cubemap>&);
template std::string ValueText(const std::shared_ptr<RangeValue>&);
template std::string ValueText(const std::shared_ptr<CachedGradient>&);
template std::string ValueText(const std::shared_ptr<Platform::Gradient>&);
template std::string ValueText(const std::shared_ptr<Platform::VolumeProfile>&);
template std::string ValueText(const std::shared_ptr<Platform::AnimationCurve>&);
template std::string ValueText(const std::shared_ptr<Platform::SceneObject>&);
} // namespace detail

namespace {
float Clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
// Does not limit c itself; values outside 0 to 1 extrapolate, so callers clamp first.
float Lerp(float a, float b, float c) {
    return a + (b - a) * c;
}
} // namespace

void Vector2Parameter::Interp(Platform::Vector2 from, Platform::Vector2 to, float t) {
    const float c = Clamp01(t);
    m_Value = {Lerp(from.x, to.x, c), Lerp(from.y, to.y, c)};
}

void Vector4Parameter::Interp(Platform::Vector4 from, Platform::Vector4 to, float t) {
    const float c = Clamp01(t);
    m_Value = {Lerp(from.x, to.x, c), Lerp(from.y, to.y, c), Lerp(from.z, to.z, c), Lerp(from.w, to.w, c)};
}

// Blends the four components and scales the result back to unit length. Halfway from (0, 0, 0, 1)
// to (0, 0, 1, 0) the blend is (0, 0, 0.5, 0.5) with length 0.707, which becomes (0, 0, 0.707,
// 0.707).
void QuaternionParameter::Interp(Platform::Quaternion from, Platform::Quaternion to, float t) {
    const float c = Clamp01(t);
    Platform::Quaternion q{Lerp(from.x, to.x, c), Lerp(from.y, to.y, c), Lerp(from.z, to.z, c), Lerp(from.w, to.w, c)};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Opposite inputs such as q and -q cancel at the midpoint, leaving no length to divide by;
    // identity stands in for them.
    m_Value = length > 1e-15f ? Platform::Quaternion{q.x / length, q.y / length, q.z / length, q.w / length}
                              : Platform::Quaternion::Identity();
}

// Turns the direction at an even rate while the length blends separately. From (1, 0, 0) to (0, 3,
// 0) at t = 0.5 the length is 2 and the direction (0.707, 0.707, 0), giving about (1.41, 1.41, 0);
// a straight blend would give the shorter (0.5, 1.5, 0).
void Vector3Parameter::Interp(Platform::Vector3 from, Platform::Vector3 to, float t) {
    const float c = Clamp01(t);
    const float la = from.Magnitude(), lb = to.Magnitude();
    const float length = Lerp(la, lb, c);
    if (la < 1e-15f || lb < 1e-15f) {
        // No direction to turn from (or to): the straight blend.
        m_Value = {Lerp(from.x, to.x, c), Lerp(from.y, to.y, c), Lerp(from.z, to.z, c)};
        return;
    }
    const Platform::Vector3 a = from * (1 / la), b = to * (1 / lb);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN.
    const float dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
    const float angle = std::acos(dot);
    Platform::Vector3 dir;
    // Nearly parallel directions would divide by a sine close to zero, so the start direction is
    // kept.
    if (angle < 1e-6f) {
        dir = a;
    } else {
        const float s = std::sin(angle);
        dir = a * (std::sin((1 - c) * angle) / s) + b * (std::sin(c * angle) / s);
        // The sine is also near zero when the angle is close to pi; the quotient above is then
        // unusable and is replaced.
        if (s < 1e-6f) {
            // Opposite directions: turn through any axis perpendicular to a.
            Platform::Vector3 axis = std::fabs(a.x) < 0.9f ? Platform::Vector3{1, 0, 0} : Platform::Vector3{0, 1, 0};
            Platform::Vector3 perp{a.y * axis.z - a.z * axis.y, a.z * axis.x - a.x * axis.z,
                                   a.x * axis.y - a.y * axis.x};
            // The axis was chosen to be well away from a, so the cross product has a length of at
            // least about 0.43 and the division holds. For a = (1, 0, 0) the axis is (0, 1, 0) and
            // perp is (0, 0, 1), which is the direction halfway through the turn.
            perp = perp * (1 / perp.Magnitude());
            dir = a * std::cos(c * angle) + perp * std::sin(c * angle);
        }
    }
    // Dividing by the real length of dir removes rounding drift, so the result has the blended
    // length.
    const float dl = dir.Magnitude();
    m_Value = dir * (dl > 0 ? length / dl : 0);
}

// A single texture cannot hold a mix, so m_Value gets one picked texture while both ends and the
// factor are kept beside it. At t of 1 or more the pair is left as it was, so from and to belong
// to this blend only while interpValue is below 1.
void TextureLerpParameter::Interp(std::shared_ptr<Platform::Texture> a, std::shared_ptr<Platform::Texture> b, float t) {
    // Has to run before the moves below, which empty a and b.
    m_Value = PickLive(a, b, t);
    interpValue = t;
    if (t < 1) {
        from = std::move(a);
        to = std::move(b);
    }
}

void TextureLerpParameter::SetValue(const VolumeParameter& parameter) {
    // The base copy runs for any source; the blend pair follows only when the source is also a
    // TextureLerpParameter and its texture has not been destroyed.
    TextureParameter::SetValue(parameter);
    const auto* source = dynamic_cast<const TextureLerpParameter*>(&parameter);
    if (!source || (source->value() && source->value()->IsDestroyed()))
        return;
    interpValue = source->interpValue;
    if (interpValue < 1) {
        from = source->from;
        to = source->to;
    }
}

// Packs value, minimum and maximum into x, y and z of the stored vector, then refreshes the cached
// copies through the same step that follows loading.
void RangeValue::InitData(float value, float minvalue, float maxvalue, bool isint) {
    _valueMinMax = {value, minvalue, maxvalue};
    _isInt = isint;
    OnAfterDeserialize();
}

// The cached fields mirror the stored ones, so whatever writes _valueMinMax or _isInt directly has
// to call this afterwards.
void RangeValue::OnAfterDeserialize() {
    _cachedValue = _valueMinMax.x;
    _cachedMinValue = _valueMinMax.y;
    _cachedMaxValue = _valueMinMax.z;
    _cachedIsInt = _isInt;
}

// Moves only the value; the limits of m_Value stay as they are. From 2 to 6 at t = 0.25 the value
// is 3. The factor is not clamped here, and a missing end leaves the parameter unchanged. m_Value
// itself must not be null.
void RangeParameter::Interp(std::shared_ptr<RangeValue> from, std::shared_ptr<RangeValue> to, float t) {
    if (!from || !to)
        return;
    m_Value->SetValue(from->Value() + (to->Value() - from->Value()) * t);
}

void RangeParameter::SetValue(const VolumeParameter& parameter) {
    const auto& source = parameter.GetValue<std::shared_ptr<RangeValue>>();
    // Copies the numbers and not the pointer, because Interp writes into m_Value and would
    // otherwise change the source as well.
    if (source)
        m_Value->InitData(source->Value(), source->MinValue(), source->MaxValue(), source->IsInt());
}

void CachedGradient::InitData() {
    _cachedColorKeys = std::make_shared<std::vector<Platform::GradientColorKey>>(_gradient.colorKeys());
    _cachedAlphaKeys = std::make_shared<std::vector<Platform::GradientAlphaKey>>(_gradient.alphaKeys());
}

// Keeps the passed lists themselves, not copies, so a later write to one of them also shows in the
// cached keys. Both pointers are dereferenced and must not be null.
void CachedGradient::SetKeys(std::shared_ptr<std::vector<Platform::GradientColorKey>> colorKeys,
                             std::shared_ptr<std::vector<Platform::GradientAlphaKey>> alphaKeys) {
    _cachedColorKeys = std::move(colorKeys);
    _cachedAlphaKeys = std::move(alphaKeys);
    _gradient.SetKeys(*_cachedColorKeys, *_cachedAlphaKeys);
}

// Interp writes these lists by index without resizing, so their sizes have to stay at 3 and 2.
std::shared_ptr<std::vector<Platform::GradientColorKey>> GradientParameter::color3Keys =
    std::make_shared<std::vector<Platform::GradientColorKey>>(3);
std::shared_ptr<std::vector<Platform::GradientColorKey>> GradientParameter::color2Keys =
    std::make_shared<std::vector<Platform::GradientColorKey>>(2);
std::shared_ptr<std::vector<Platform::GradientAlphaKey>> GradientParameter::alpha3Keys =
    std::make_shared<std::vector<Platform::GradientAlphaKey>>(3);
std::shared_ptr<std::vector<Platform::GradientAlphaKey>> GradientParameter::alpha2Keys =
    std::make_shared<std::vector<Platform::GradientAlphaKey>>(2);

GradientParameter::GradientParameter() : GradientParameter(std::make_shared<CachedGradient>(), false) {}

// A null value is replaced by an empty gradient, because Interp and SetValue write through m_Value
// without checking it. The temporary lists belong to this object since SetValue hands them to its
// gradient, which goes on holding them.
GradientParameter::GradientParameter(std::shared_ptr<CachedGradient> value, bool overrideState)
    : VolumeParameterOf(value ? std::move(value) : std::make_shared<CachedGradient>(), overrideState),
      _tempColor3Keys(std::make_shared<std::vector<Platform::GradientColorKey>>(3)),
      _tempColor2Keys(std::make_shared<std::vector<Platform::GradientColorKey>>(2)),
      _tempAlpha3Keys(std::make_shared<std::vector<Platform::GradientAlphaKey>>(3)),
      _tempAlpha2Keys(std::make_shared<std::vector<Platform::GradientAlphaKey>>(2)) {}

namespace {
// Pads a short source by repeating its last key and drops keys beyond count: two keys A, B copied
// with count 3 give A, B, B. An empty source gives default keys. The target must already have at
// least count elements.
template <class K> void CopyKeys(const std::vector<K>& from, std::vector<K>& into, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        into[i] = i < from.size() ? from[i] : (from.empty() ? K{} : from.back());
}
} // namespace

// Three colour keys on both ends are needed for a real blend; other cases take the keys of one end
// and ignore t. A null end leaves the gradient unchanged.
void GradientParameter::Interp(std::shared_ptr<CachedGradient> from, std::shared_ptr<CachedGradient> to, float t) {
    if (!from || !to)
        return;
    const auto& fc = from->colorKeys();
    const auto& tc = to->colorKeys();
    const bool from3 = fc.size() == 3, to3 = tc.size() == 3;
    if (from3 && to3) {
        const float c = Clamp01(t);
        for (int i = 0; i < 3; ++i) {
            const auto& a = fc[i];
            const auto& b = tc[i];
            (*color3Keys)[i] = {{Lerp(a.color.r, b.color.r, c), Lerp(a.color.g, b.color.g, c),
                                 Lerp(a.color.b, b.color.b, c), Lerp(a.color.a, b.color.a, c)},
                                Lerp(a.time, b.time, c)};
        }
        const auto& fa = from->alphaKeys();
        const auto& ta = to->alphaKeys();
        if (fa.size() == 3 && ta.size() == 3) {
            for (int i = 0; i < 3; ++i)
                (*alpha3Keys)[i] = {Lerp(fa[i].alpha, ta[i].alpha, c), Lerp(fa[i].time, ta[i].time, c)};
            m_Value->SetKeys(color3Keys, alpha3Keys);
        } else {
            // Without three alpha keys on both ends only the first two of each are blended, and a
            // key missing from one end counts as a default key.
            for (std::size_t i = 0; i < 2; ++i) {
                const auto a = i < fa.size() ? fa[i] : Platform::GradientAlphaKey{};
                const auto b = i < ta.size() ? ta[i] : Platform::GradientAlphaKey{};
                (*alpha2Keys)[i] = {Lerp(a.alpha, b.alpha, c), Lerp(a.time, b.time, c)};
            }
            m_Value->SetKeys(color3Keys, alpha2Keys);
        }
        return;
    }
    // Exactly one end has three colour keys, and it supplies the result whole; its alpha keys are
    // cut or padded to two.
    if (from3 != to3) {
        const auto& side = from3 ? *from : *to;
        CopyKeys(side.colorKeys(), *color3Keys, 3);
        CopyKeys(side.alphaKeys(), *alpha2Keys, 2);
        m_Value->SetKeys(color3Keys, alpha2Keys);
        return;
    }
    // Neither has three colour keys (not authored so): take `from`'s keys, so the gradient stays usable.
    if (m_Value != from) {
        // Fresh lists keep the result from sharing key storage with the input gradient.
        auto colors = std::make_shared<std::vector<Platform::GradientColorKey>>(fc);
        auto alphas = std::make_shared<std::vector<Platform::GradientAlphaKey>>(from->alphaKeys());
        m_Value->SetKeys(std::move(colors), std::move(alphas));
    }
}

void GradientParameter::SetValue(const VolumeParameter& parameter) {
    const auto& source = parameter.GetValue<std::shared_ptr<CachedGradient>>();
    if (!source || source == m_Value)
        return;
    const auto& colors = source->colorKeys();
    const auto& alphas = source->alphaKeys();
    // Lists of any size other than 3 end up with two keys: five keys keep their first two, and a
    // single key is doubled.
    auto& colorInto = colors.size() == 3 ? _tempColor3Keys : _tempColor2Keys;
    auto& alphaInto = alphas.size() == 3 ? _tempAlpha3Keys : _tempAlpha2Keys;
    CopyKeys(colors, *colorInto, colorInto->size());
    CopyKeys(alphas, *alphaInto, alphaInto->size());
    m_Value->SetKeys(colorInto, alphaInto);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
// Free temporary profiles first in, first out, and the ones handed out by their engine instance id.
struct ProfilePool {
    std::deque<std::shared_ptr<Platform::VolumeProfile>> cachedProfiles;
    std::unordered_map<int, std::shared_ptr<Platform::VolumeProfile>> inUseProfileDic;
};
ProfilePool& Pool() {
    static ProfilePool pool;
    return pool;
}
// Registers during static initialisation; the variable exists only to make that call happen. The
// callback drops both containers, after which profiles handed out earlier no longer count as
// recyclable.
[[maybe_unused]] const bool kPoolResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::TimeOfDay, "PostProcessProfilePool", [] { Pool() = {}; });
} // namespace

// Discards free profiles whose engine object has been destroyed until a living one turns up, and
// creates a new one when the queue runs dry. A reused profile still carries its old components,
// switched off by Recycle, so the caller has to set up whatever it needs.
std::shared_ptr<Platform::VolumeProfile> PostProcessProfilePool::Spawn() {
    auto& pool = Pool();
    std::shared_ptr<Platform::VolumeProfile> profile;
    while (!profile && !pool.cachedProfiles.empty()) {
        auto front = std::move(pool.cachedProfiles.front());
        pool.cachedProfiles.pop_front();
        if (Platform::IsAlive(front))
            profile = std::move(front);
    }
    if (!profile)
        profile = std::make_shared<Platform::VolumeProfile>(kTempName);
    // This entry is what makes the profile recyclable later; without it Recycle would ignore it.
    pool.inUseProfileDic[profile->GetInstanceID()] = profile;
    return profile;
}

// Does nothing for null, destroyed or foreign profiles. Because the in-use entry is erased here, a
// second call with the same profile stops at the check and cannot queue it twice.
void PostProcessProfilePool::Recycle(const std::shared_ptr<Platform::VolumeProfile>& profile) {
    if (!IsRecyclable(profile))
        return;
    auto& pool = Pool();
    pool.inUseProfileDic.erase(profile->GetInstanceID());
    for (const auto& component : profile->components)
        if (component)
            component->active = false;
    pool.cachedProfiles.push_back(profile);
}

bool PostProcessProfilePool::IsRecyclable(const std::shared_ptr<Platform::VolumeProfile>& profile) {
    if (!Platform::IsAlive(profile))
        return false;
    const auto& inUse = Pool().inUseProfileDic;
    const auto it = inUse.find(profile->GetInstanceID());
    // The object is compared as well as the id, so a different profile found under the same id is
    // not accepted.
    return it != inUse.end() && it->second == profile;
}

// Profiles destroyed while waiting are still counted until Spawn removes them.
int PostProcessProfilePool::FreeCount() {
    return static_cast<int>(Pool().cachedProfiles.size());
}

std::unordered_set<std::type_index> VolumeProfileParameter::existedComponentTypes;

// With two ends, blends component by component into a pooled profile, led by the components of
// `to`. With one end, copies that profile whatever t is; with none, leaves m_Value alone.
void VolumeProfileParameter::Interp(std::shared_ptr<Platform::VolumeProfile> from,
                                    std::shared_ptr<Platform::VolumeProfile> to, float t) {
    if (!from && !to)
        return;
    if (from && to) {
        // Ends with equal names are treated as the same profile, and m_Value keeps what it held.
        if (from->ProfileName() == to->ProfileName())
            return;
        std::shared_ptr<Platform::VolumeProfile> marked;
        // Writing into m_Value while it is also an input would change that input in the middle of
        // the blend, so the result goes to a fresh profile and the old one is set aside.
        if (m_Value == from || m_Value == to) {
            marked = m_Value;
            m_Value = PostProcessProfilePool::Spawn();
        } else if (!m_Value) {
            m_Value = PostProcessProfilePool::Spawn();
        }
        existedComponentTypes.clear();
        for (const auto& c : to->components) {
            std::shared_ptr<Platform::VolumeComponent> e;
            for (const auto& candidate : from->components) {
                if (candidate->Type() == c->Type()) {
                    e = candidate;
                    break;
                }
            }
            // Records the type even when the component is inactive, so the final sweep deals only
            // with types that `to` lacks.
            existedComponentTypes.insert(c->Type());
            auto target = m_Value->GetComponent(c->Type());
            if (!target) {
                target = c->CreateInstance();
                m_Value->components.push_back(target);
            }
            target->active = c->active;
            if (!target->active)
                continue;
            const auto& cp = c->parameters();
            const auto& tp = target->parameters();
            // Where both sides override, the parameter blends from e to c; where only `from` does,
            // its value is carried over unchanged.
            if (e && e->active) {
                const auto& ep = e->parameters();
                for (std::size_t i = 0; i < cp.size() && i < tp.size() && i < ep.size(); ++i) {
                    if (cp[i]->overrideState && ep[i]->overrideState) {
                        tp[i]->overrideState = true;
                        tp[i]->ElvoraInterp(*ep[i], *cp[i], t);
                    } else if (ep[i]->overrideState) {
                        tp[i]->overrideState = true;
                        tp[i]->SetValue(*ep[i]);
                    } else {
                        tp[i]->overrideState = false;
                    }
                }
            } else {
                // With no active counterpart in `from` there is nothing to blend with, so the
                // values and override flags of `to` apply at once, whatever t is.
                for (std::size_t i = 0; i < cp.size() && i < tp.size(); ++i) {
                    tp[i]->overrideState = cp[i]->overrideState;
                    tp[i]->SetValue(*cp[i]);
                }
            }
        }
        // Has to wait until the loop is done: recycling switches off the components of the marked
        // profile, and the loop still reads their active flags as input.
        if (marked)
            PostProcessProfilePool::Recycle(marked);
        // A pooled or previously used target can hold types that `to` does not have; they are
        // switched off and stay in the list.
        for (const auto& component : m_Value->components)
            if (!existedComponentTypes.count(component->Type()))
                component->active = false;
        return;
    }
    const auto& present = from ? from : to;
    // CopyFrom overwrites its target, so a value that did not come from the pool, such as a
    // profile assigned from outside, is replaced by a pooled one first.
    if (!PostProcessProfilePool::IsRecyclable(m_Value))
        m_Value = PostProcessProfilePool::Spawn();
    m_Value->CopyFrom(present.get());
}

} // namespace Elvora
