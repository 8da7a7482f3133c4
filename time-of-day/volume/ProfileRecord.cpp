/*
 * Turns volume profiles and day-cycle profiles into JSON text and back. Writing and reading both
 * take a component's field names from reflection and pair them by index with its parameters, so
 * the two directions agree as long as that order does. The readers check each value's kind and
 * range, and throw a ProfileRecordError that starts with the path of the bad value. A cycle's key
 * frames hold whole profiles, so one pair of node functions serves both a profile on its own and a
 * nested one. The Load functions sit on top: they read a file, log a failure and return null
 * instead of throwing.
 */
#include "time-of-day/volume/ProfileRecord.h"

#include <cmath>
#include <functional>
#include <limits>

#include "platform/io/FileSystem.h"
#include "platform/json/JsonDocument.h"
#include "platform/json/JsonException.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"

namespace Elvora {

using Platform::JsonKind;
using Platform::JsonReadNode;
using Platform::JsonWriteNode;

namespace {

// ---- writing -------------------------------------------------------------------------------------------------

void WriteFloats(JsonWriteNode node, std::initializer_list<std::pair<const char*, float>> members) {
    // Members are written in the order listed, but ReadFloats finds them by name, so their order
    // in a file does not matter.
    node.MakeObject();
    for (auto [name, value] : members)
        node.Member(name).SetFloat(value);
}
void WriteColor(JsonWriteNode node, const Platform::Color& c) {
    WriteFloats(node, {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}});
}

// The first matching cast wins, so a parameter class derived from one tested earlier would be
// written as its base. ReadValue tests the same classes in the same order. A new class needs a
// branch in both: without one here its value is lost as null, and without one there a stored value
// is refused.
void WriteValue(JsonWriteNode node, const VolumeParameter& p) {
    if (auto* f = dynamic_cast<const FloatParameter*>(&p)) {
        node.SetFloat(f->value());
    } else if (auto* i = dynamic_cast<const IntParameter*>(&p)) {
        node.SetInt64(i->value());
    } else if (auto* b = dynamic_cast<const BoolParameter*>(&p)) {
        node.SetBool(b->value());
    } else if (auto* c = dynamic_cast<const ColorParameter*>(&p)) {
        WriteColor(node, c->value());
    } else if (auto* v2 = dynamic_cast<const Vector2Parameter*>(&p)) {
        WriteFloats(node, {{"x", v2->value().x}, {"y", v2->value().y}});
    } else if (auto* v3 = dynamic_cast<const Vector3Parameter*>(&p)) {
        WriteFloats(node, {{"x", v3->value().x}, {"y", v3->value().y}, {"z", v3->value().z}});
    } else if (auto* v4 = dynamic_cast<const Vector4Parameter*>(&p)) {
        const auto v = v4->value();
        WriteFloats(node, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
    } else if (auto* q = dynamic_cast<const QuaternionParameter*>(&p)) {
        const auto v = q->value();
        WriteFloats(node, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
    } else if (auto* r = dynamic_cast<const RangeParameter*>(&p)) {
        node.MakeObject();
        const auto& range = *r->value();
        // The three numbers are value, lowest and highest, in that order. A range at 3 between 0
        // and 10 is stored as x 3, y 0, z 10.
        WriteFloats(node.Member("_valueMinMax"),
                    {{"x", range.Value()}, {"y", range.MinValue()}, {"z", range.MaxValue()}});
        node.Member("_isInt").SetBool(range.IsInt());
    } else if (auto* g = dynamic_cast<const GradientParameter*>(&p)) {
        // Colour and alpha keys are separate lists because a gradient may have different numbers
        // of each, at different times.
        node.MakeObject();
        auto colors = node.Member("colorKeys");
        colors.MakeArray();
        for (const auto& key : g->value()->colorKeys()) {
            auto k = colors.Append();
            k.MakeObject();
            WriteColor(k.Member("color"), key.color);
            k.Member("time").SetFloat(key.time);
        }
        auto alphas = node.Member("alphaKeys");
        alphas.MakeArray();
        for (const auto& key : g->value()->alphaKeys())
            WriteFloats(alphas.Append(), {{"alpha", key.alpha}, {"time", key.time}});
    } else {
        node.SetNull(); // engine object references are content of their own
    }
}

void WriteProfileNode(JsonWriteNode node, const VolumeProfile& profile) {
    node.MakeObject();
    node.Member("ProfileId").SetInt64(profile.ProfileId);
    node.Member("ProfileName").SetString(profile.ProfileName);
    node.Member("Identify").SetString(profile.Identify);
    auto list = node.Member("components");
    list.MakeArray();
    // Components come out in the order of their kinds, so equal profiles give the same order
    // whatever order they were filled in.
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
        if (!profile.Has(kind))
            continue;
        const auto& component = *profile.Components[kind];
        auto c = list.Append();
        c.MakeObject();
        c.Member("type").SetString(VolumeComponent::KindName(kind));
        c.Member("active").SetBool(component.active);
        // typeid on a reference to a polymorphic object gives the object's actual class, so the
        // fields found are those of the concrete component and not of the base.
        const Platform::Reflection::Type* type = Platform::Reflection::TypeRegistry::Find(typeid(component));
        const auto& fields = VolumeComponentUtility::FieldsOf(type);
        const auto& params = component.parameters();
        // Field i names parameter i. The shorter of the two lists sets the end, so an entry
        // without a partner is skipped rather than read past the end.
        for (std::size_t i = 0; i < params.size() && i < fields.size(); ++i) {
            auto p = c.Member(fields[i].name);
            p.MakeObject();
            // The value is written even when the override is off, so switching it on after a
            // reload brings back the stored value.
            p.Member("m_OverrideState").SetBool(params[i]->overrideState());
            WriteValue(p.Member("m_Value"), *params[i]);
        }
    }
}

// ---- reading -------------------------------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    // The message is the path, then the reason, as in "components[2].type: unknown component
    // type".
    throw ProfileRecordError(path + ": " + what);
}

// For members a record cannot do without. The error gives the full path of the absent member, not
// of the object that should hold it. Optional members are asked of the node directly.
JsonReadNode Need(const JsonReadNode& node, std::string_view name, const std::string& path) {
    auto member = node.Member(name);
    if (!member)
        Fail(path.empty() ? std::string(name) : path + "." + std::string(name), "missing");
    return *member;
}
// At the root the path is empty, and the name then stands alone without a leading dot.
std::string Join(const std::string& path, std::string_view name) {
    return path.empty() ? std::string(name) : path + "." + std::string(name);
}
// Comes before the typed getters, so a value of the wrong kind is reported with its path instead
// of reaching a getter that does not fit it.
void Expect(const JsonReadNode& node, JsonKind kind, const std::string& path, const char* what) {
    if (node.Kind() != kind)
        Fail(path, std::string("expected ") + what);
}
float ReadFloat(const JsonReadNode& node, const std::string& path) {
    Expect(node, JsonKind::Number, path, "a number");
    const double v = node.GetDouble();
    // Checked while still a double, because converting a double beyond float's range is undefined.
    // 1e39 is refused, for example. Very small numbers pass and may round to 0.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        Fail(path, "number out of range");
    return static_cast<float>(v);
}
std::int32_t ReadInt(const JsonReadNode& node, const std::string& path) {
    std::int64_t v = 0;
    // The kind is tested first, so TryGetInt64 is asked only of numbers. The limits are compared
    // in 64 bits, before narrowing: 2147483647 passes and 2147483648 is refused.
    if (node.Kind() != JsonKind::Number || !node.TryGetInt64(v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        Fail(path, "expected a 32-bit integer");
    return static_cast<std::int32_t>(v);
}
bool ReadBool(const JsonReadNode& node, const std::string& path) {
    Expect(node, JsonKind::Boolean, path, "true or false");
    return node.GetBool();
}
std::string ReadString(const JsonReadNode& node, const std::string& path) {
    Expect(node, JsonKind::String, path, "a string");
    return node.GetString();
}
// The listed float members of an object, in order.
template <std::size_t N>
std::array<float, N> ReadFloats(const JsonReadNode& node, const std::string& path, const char* const (&names)[N]) {
    Expect(node, JsonKind::Object, path, "an object");
    std::array<float, N> out{};
    // Each listed member is required and must be a number. Others in the object are ignored.
    for (std::size_t i = 0; i < N; ++i)
        out[i] = ReadFloat(Need(node, names[i], path), Join(path, names[i]));
    return out;
}
// Alpha is required like the rest. The channels are not limited to 1, so brighter colours survive.
Platform::Color ReadColor(const JsonReadNode& node, const std::string& path) {
    static constexpr const char* names[] = {"r", "g", "b", "a"};
    const auto v = ReadFloats(node, path, names);
    return {v[0], v[1], v[2], v[3]};
}

// The reading side of WriteValue. The parameter is changed in place, but a failure throws out of
// the whole read and the half-filled profile is dropped with it, so no caller sees a mixture.
void ReadValue(VolumeParameter& p, const JsonReadNode& node, const std::string& path) {
    static constexpr const char* xy[] = {"x", "y"};
    static constexpr const char* xyz[] = {"x", "y", "z"};
    static constexpr const char* xyzw[] = {"x", "y", "z", "w"};
    if (auto* f = dynamic_cast<FloatParameter*>(&p)) {
        f->SetValue(ReadFloat(node, path));
    } else if (auto* i = dynamic_cast<IntParameter*>(&p)) {
        i->SetValue(ReadInt(node, path));
    } else if (auto* b = dynamic_cast<BoolParameter*>(&p)) {
        b->SetValue(ReadBool(node, path));
    } else if (auto* c = dynamic_cast<ColorParameter*>(&p)) {
        c->SetValue(ReadColor(node, path));
    } else if (auto* v2 = dynamic_cast<Vector2Parameter*>(&p)) {
        const auto v = ReadFloats(node, path, xy);
        v2->SetValue(Platform::Vector2{v[0], v[1]});
    } else if (auto* v3 = dynamic_cast<Vector3Parameter*>(&p)) {
        const auto v = ReadFloats(node, path, xyz);
        v3->SetValue(Platform::Vector3{v[0], v[1], v[2]});
    } else if (auto* v4 = dynamic_cast<Vector4Parameter*>(&p)) {
        const auto v = ReadFloats(node, path, xyzw);
        v4->SetValue(Platform::Vector4{v[0], v[1], v[2], v[3]});
    } else if (auto* q = dynamic_cast<QuaternionParameter*>(&p)) {
        const auto v = ReadFloats(node, path, xyzw);
        q->SetValue(Platform::Quaternion{v[0], v[1], v[2], v[3]});
    } else if (auto* r = dynamic_cast<RangeParameter*>(&p)) {
        Expect(node, JsonKind::Object, path, "an object");
        const auto v = ReadFloats(Need(node, "_valueMinMax", path), Join(path, "_valueMinMax"), xyz);
        const bool isInt = ReadBool(Need(node, "_isInt", path), Join(path, "_isInt"));
        // The range object that the parameter already holds is refilled, in the stored order of
        // value, lowest and highest.
        r->value()->InitData(v[0], v[1], v[2], isInt);
    } else if (auto* g = dynamic_cast<GradientParameter*>(&p)) {
        Expect(node, JsonKind::Object, path, "an object");
        // Keys are gathered in new lists and handed over only after both have been read and found
        // non-empty, so a bad key leaves the gradient untouched.
        auto colors = std::make_shared<std::vector<Platform::GradientColorKey>>();
        auto alphas = std::make_shared<std::vector<Platform::GradientAlphaKey>>();
        const auto colorList = Need(node, "colorKeys", path);
        const std::string colorPath = Join(path, "colorKeys");
        Expect(colorList, JsonKind::Array, colorPath, "an array");
        for (std::size_t k = 0; k < colorList.Size(); ++k) {
            // Paths count from 0, so the second colour key is reported as "colorKeys[1]" at the
            // end of the parameter's path.
            const std::string at = colorPath + "[" + std::to_string(k) + "]";
            const auto key = colorList.At(k);
            Expect(key, JsonKind::Object, at, "an object");
            colors->push_back({ReadColor(Need(key, "color", at), Join(at, "color")),
                               ReadFloat(Need(key, "time", at), Join(at, "time"))});
        }
        const auto alphaList = Need(node, "alphaKeys", path);
        const std::string alphaPath = Join(path, "alphaKeys");
        Expect(alphaList, JsonKind::Array, alphaPath, "an array");
        static constexpr const char* alphaNames[] = {"alpha", "time"};
        for (std::size_t k = 0; k < alphaList.Size(); ++k) {
            const auto v = ReadFloats(alphaList.At(k), alphaPath + "[" + std::to_string(k) + "]", alphaNames);
            alphas->push_back({v[0], v[1]});
        }
        // One key of each sort is the least a gradient can have. A list that is present but empty
        // passes the array check and is caught here.
        if (colors->empty() || alphas->empty())
            Fail(path, "a gradient needs colour and alpha keys");
        g->value()->SetKeys(std::move(colors), std::move(alphas));
    } else if (node.Kind() != JsonKind::Null) {
        // Null is accepted and leaves the parameter as it was created. Anything else has no reader
        // here and is refused instead of being dropped unnoticed.
        Fail(path, "an engine object reference is stored as null");
    }
}

// An exact match, letter case included. -1 means that no kind has the name, and the caller turns
// that into an error with a path.
int KindOfName(const std::string& name) {
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind)
        if (name == VolumeComponent::KindName(kind))
            return kind;
    return -1;
}

// Common to both sorts of profile. The id is required; the two names are optional and keep their
// defaults when left out.
void ReadHeader(const JsonReadNode& root, VolumeProfileBase& profile, const std::string& path) {
    profile.ProfileId = ReadInt(Need(root, "ProfileId", path), Join(path, "ProfileId"));
    if (auto name = root.Member("ProfileName"))
        profile.ProfileName = ReadString(*name, Join(path, "ProfileName"));
    if (auto identify = root.Member("Identify"))
        profile.Identify = ReadString(*identify, Join(path, "Identify"));
}

// The path is empty for a profile that is a record of its own. For one inside a cycle it is the
// place of the key frame, so errors read like "KeyFrameList[1].KeyProfile.components[0].type:
// ...".
std::shared_ptr<VolumeProfile> ReadProfileNode(const JsonReadNode& root, const std::string& path) {
    Expect(root, JsonKind::Object, path.empty() ? "(root)" : path, "an object");
    // Done before other members are read, so a cycle record given by mistake is reported as the
    // wrong kind and not merely as missing its components. A record with both members is read as a
    // profile.
    if (!root.Member("components") && root.Member("KeyFrameList"))
        Fail(path.empty() ? "KeyFrameList" : Join(path, "KeyFrameList"), ProfileRecord::kWrongKind);
    auto profile = std::make_shared<VolumeProfile>();
    ReadHeader(root, *profile, path);
    profile->SetName(profile->ProfileName);
    const auto list = Need(root, "components", path);
    const std::string listPath = Join(path, "components");
    Expect(list, JsonKind::Array, listPath, "an array");
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const std::string at = listPath + "[" + std::to_string(i) + "]";
        const auto c = list.At(i);
        Expect(c, JsonKind::Object, at, "an object");
        const std::string typePath = Join(at, "type");
        const int kind = KindOfName(ReadString(Need(c, "type", at), typePath));
        if (kind < 0)
            Fail(typePath, "unknown component type");
        // A profile holds one component per kind, so a second entry would compete with the first
        // for the same slot. It is refused before Add is called.
        if (profile->Has(kind))
            Fail(typePath, "kind listed twice");
        auto component = profile->Add(kind, false);
        // The name can be a known kind and still have no class to create.
        if (!component)
            Fail(typePath, "no component class of that kind");
        if (auto active = c.Member("active"))
            component->active = ReadBool(*active, Join(at, "active"));
        // The reference makes typeid look at the component itself. Applied to the shared pointer
        // it would give the pointer's type, and no fields would match.
        const VolumeComponent& made = *component;
        const auto* type = Platform::Reflection::TypeRegistry::Find(typeid(made));
        const auto& fields = VolumeComponentUtility::FieldsOf(type);
        const auto& params = component->parameters();
        // Walks the known fields, not the members in the record. A field absent from the record
        // keeps the value it was created with, and a member with an unknown name is passed over
        // without an error.
        for (std::size_t j = 0; j < params.size() && j < fields.size(); ++j) {
            auto member = c.Member(fields[j].name);
            if (!member)
                continue;
            const std::string paramPath = Join(at, fields[j].name);
            Expect(*member, JsonKind::Object, paramPath, "an object");
            // The state and the value are each optional, so a record may switch a parameter on and
            // leave its default value in place.
            if (auto state = member->Member("m_OverrideState"))
                params[j]->SetOverrideState(ReadBool(*state, Join(paramPath, "m_OverrideState")));
            if (auto value = member->Member("m_Value"))
                ReadValue(*params[j], *value, Join(paramPath, "m_Value"));
        }
    }
    return profile;
}

// Syntax errors become ProfileRecordError as well, marked "(text)" because they have no member
// path, so callers of the readers have one error type to deal with for bad records.
Platform::JsonDocument Parse(std::string_view text) {
    try {
        return Platform::JsonDocument::Parse(text);
    } catch (const Platform::JsonException& e) {
        throw ProfileRecordError(std::string("(text): ") + e.what());
    }
}

template <class T> std::shared_ptr<T> LoadFile(const std::string& path, std::shared_ptr<T> (*read)(std::string_view)) {
    // The file read is inside the try as well, so an unreadable file and a bad record end the same
    // way: one logged error with the path and the reason, and null.
    try {
        const auto bytes = Platform::FileSystem::ReadAllBytes(path);
        // The view points into bytes, which lives until the reader has returned. The reader must
        // therefore not keep the view in its result.
        return read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception& e) {
        Platform::Log::Error(Platform::FormatText(ProfileRecord::kRefused, {path, e.what()}));
        return nullptr;
    }
}

} // namespace

std::string ProfileRecord::WriteProfile(const VolumeProfile& profile) {
    Platform::JsonDocument doc;
    WriteProfileNode(doc.MutableRoot(), profile);
    return doc.Dump(true);
}

std::string ProfileRecord::WriteCycleProfile(const VolumeCycleProfile& cycle) {
    Platform::JsonDocument doc;
    auto root = doc.MutableRoot();
    root.MakeObject();
    root.Member("ProfileId").SetInt64(cycle.ProfileId);
    root.Member("ProfileName").SetString(cycle.ProfileName);
    root.Member("Identify").SetString(cycle.Identify);
    auto list = root.Member("KeyFrameList");
    list.MakeArray();
    for (const auto& frame : cycle.KeyFrameList) {
        auto f = list.Append();
        f.MakeObject();
        f.Member("Name").SetString(frame->Name);
        f.Member("Time").SetFloat(frame->Time);
        // A frame without a profile is written as an explicit null, since the reader requires the
        // member. Reading gives such a frame an empty profile, so a null pointer does not come
        // back as null.
        if (frame->KeyProfile)
            WriteProfileNode(f.Member("KeyProfile"), *frame->KeyProfile);
        else
            f.Member("KeyProfile").SetNull();
    }
    return doc.Dump(true);
}

std::shared_ptr<VolumeProfile> ProfileRecord::ReadProfile(std::string_view text) {
    // The document is kept in a local because the nodes taken from it are used throughout the
    // read.
    const auto doc = Parse(text);
    return ReadProfileNode(doc.Root(), "");
}

std::shared_ptr<VolumeCycleProfile> ProfileRecord::ReadCycleProfile(std::string_view text) {
    const auto doc = Parse(text);
    const auto root = doc.Root();
    Expect(root, JsonKind::Object, "(root)", "an object");
    // The mirror of the check in ReadProfileNode: a plain profile given here is named as the wrong
    // kind.
    if (!root.Member("KeyFrameList") && root.Member("components"))
        Fail("components", kWrongKind);
    auto cycle = std::make_shared<VolumeCycleProfile>();
    ReadHeader(root, *cycle, "");
    cycle->SetName(cycle->ProfileName);
    const auto list = Need(root, "KeyFrameList", "");
    Expect(list, JsonKind::Array, "KeyFrameList", "an array");
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const std::string at = "KeyFrameList[" + std::to_string(i) + "]";
        const auto f = list.At(i);
        Expect(f, JsonKind::Object, at, "an object");
        auto frame = std::make_shared<CycleKeyFrame>();
        if (auto name = f.Member("Name"))
            frame->Name = ReadString(*name, Join(at, "Name"));
        const std::string timePath = Join(at, "Time");
        frame->Time = ReadFloat(Need(f, "Time", at), timePath);
        // Both ends are allowed. Frames are kept in the order listed; they are neither sorted nor
        // checked for equal times.
        if (frame->Time < 0 || frame->Time > 1)
            Fail(timePath, "a key frame time lies from 0 to 1");
        // The member must be there even when the frame has no profile, so leaving it out by
        // accident is an error while null is a choice.
        const auto key = Need(f, "KeyProfile", at);
        // A null becomes an empty profile, so code that walks a cycle read from text finds a
        // KeyProfile in each frame.
        if (key.Kind() != JsonKind::Null)
            frame->KeyProfile = ReadProfileNode(key, Join(at, "KeyProfile"));
        else
            frame->KeyProfile = std::make_shared<VolumeProfile>();
        cycle->KeyFrameList.push_back(std::move(frame));
    }
    return cycle;
}

// Null means the load failed and the reason is in the log. A caller that needs the reason itself
// can pass the text to ReadProfile and catch the error.
std::shared_ptr<VolumeProfile> ProfileRecord::LoadProfile(const std::string& path) {
    return LoadFile<VolumeProfile>(path, &ProfileRecord::ReadProfile);
}

std::shared_ptr<VolumeCycleProfile> ProfileRecord::LoadCycleProfile(const std::string& path) {
    return LoadFile<VolumeCycleProfile>(path, &ProfileRecord::ReadCycleProfile);
}

} // namespace Elvora
