/*
 * Builds, sums, merges and loads the list of attributes that share a per-instance bit budget.
 * AddAttribute turns name and value strings into a typed attribute by way of the reflected field
 * list and a table of member pointers. The bit counts and key lookups scan the list linearly and
 * cache nothing, so edits to the public vector take effect at once.
 */
#include "foliage-graph/FoliageAttribute.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "foliage-graph/Extensions.h"
#include "foliage-graph/GraphRecord.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"
#include "platform/reflection/TypeRegistry.h"

namespace FoliageGraph {

namespace {

using Platform::Reflection::FieldMember;
using Platform::Reflection::TypeOf;

// Surrounding spaces are not trimmed, so " true" throws. The cast to unsigned char is needed
// because std::tolower is undefined for negative char values.
bool ParseBool(const std::string& text) {
    std::string t;
    for (char c : text)
        t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (t == "true")
        return true;
    if (t == "false")
        return false;
    throw std::invalid_argument("String '" + text + "' was not recognized as a valid Boolean.");
}

std::int32_t ParseInt(const std::string& text) {
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12px"; a value too large for 32 bits fails through ec.
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("Input string '" + text + "' was not in a correct format.");
    return v;
}

// Where each described field lives, for writing.
struct Slot {
    // SlotOf sets at most one of these; the one that is set tells which kind of field the name
    // stands for.
    std::string Attribute::*text = nullptr;
    std::int32_t Attribute::*number = nullptr;
    bool Attribute::*flag = nullptr;
};

Slot SlotOf(std::string_view name) {
    if (name == "description")
        return {&Attribute::description};
    if (name == "argName")
        return {&Attribute::argName};
    if (name == "shaderName")
        return {&Attribute::shaderName};
    if (name == "shaderType")
        return {&Attribute::shaderType};
    if (name == "keyName")
        return {&Attribute::keyName};
    if (name == "bindKeyName")
        return {&Attribute::bindKeyName};
    if (name == "size")
        return {nullptr, &Attribute::size};
    if (name == "limit_left")
        return {nullptr, &Attribute::limit_left};
    if (name == "limit_right")
        return {nullptr, &Attribute::limit_right};
    if (name == "group")
        return {nullptr, &Attribute::group};
    if (name == "toggle")
        return {nullptr, nullptr, &Attribute::toggle};
    // An unknown name gives a slot with all pointers null, which AddAttribute passes over. A field
    // added to RegisterGraphTypes needs its line here too, or its values are dropped silently.
    return {};
}

} // namespace

void RegisterGraphTypes() {
    Platform::Reflection::TypeRegistry::EnsureModule("FoliageGraph", [](Platform::Reflection::ModuleBuilder& m) {
        auto type = m.Class<Attribute>("FoliageGraph.Attribute");
        const auto& text = TypeOf<std::string>();
        const auto& number = TypeOf<std::int32_t>();
        const auto& flag = TypeOf<bool>();
        for (const auto& [name, t] : {std::pair{"description", &text},
                                      {"size", &number},
                                      {"toggle", &flag},
                                      {"limit_left", &number},
                                      {"limit_right", &number},
                                      {"argName", &text},
                                      {"shaderName", &text},
                                      {"shaderType", &text},
                                      {"group", &number},
                                      {"keyName", &text},
                                      {"bindKeyName", &text}}) {
            FieldMember field;
            field.name = name;
            field.type = t;
            type.Field(field);
        }
    });
}

void FoliageAttribute::AddAttribute(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    if (names.size() != values.size())
        return;
    // Must come before UsableFields, which reads the members described here.
    RegisterGraphTypes();
    const auto fields = Extensions::UsableFields(TypeOf<Attribute>(), false, false);
    Attribute attribute;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found =
            std::find_if(fields.begin(), fields.end(), [&](const FieldMember* f) { return f->name == names[i]; });
        if (found == fields.end())
            continue;
        const Slot slot = SlotOf(names[i]);
        // A value is parsed only where the described type and the slot agree. When a name occurs
        // twice, the later value wins.
        if ((*found)->type == &TypeOf<bool>() && slot.flag)
            attribute.*slot.flag = ParseBool(values[i]);
        else if ((*found)->type == &TypeOf<std::int32_t>() && slot.number)
            attribute.*slot.number = ParseInt(values[i]);
        else if (slot.text)
            attribute.*slot.text = values[i];
    }
    // Appended last, so a value that fails to parse leaves the list unchanged.
    attributes.push_back(std::move(attribute));
}

// The first attribute with the key wins. The pointer goes into the vector, so adding attributes,
// as AddAttribute and ResetData can, may leave it dangling.
const Attribute* FoliageAttribute::GetAttributes(std::string_view key) const {
    for (const auto& a : attributes)
        if (a.keyName == key)
            return &a;
    return nullptr;
}

// Group 0 counts whether or not its toggle is set. With sizes 8 (group 0, off), 2 (group 1, on)
// and 4 (group 3, on), this gives 8, GetOptionalBitCount 6 and GetActiveOccupancy 14.
std::int32_t FoliageAttribute::GetRequisiteBitCount() const {
    std::int32_t n = 0;
    for (const auto& a : attributes)
        if (a.group == 0)
            n += a.size;
    return n;
}

std::int32_t FoliageAttribute::GetOptionalBitCount() const {
    std::int32_t n = 0;
    for (const auto& a : attributes)
        if (a.toggle && a.group != 0)
            n += a.size;
    return n;
}

// A subset of GetOptionalBitCount, which already includes group 3; adding the two would count
// these bits twice.
std::int32_t FoliageAttribute::GetCustomDataBitCount() const {
    std::int32_t n = 0;
    for (const auto& a : attributes)
        if (a.toggle && a.group == 3)
            n += a.size;
    return n;
}

std::uint32_t FoliageAttribute::GetBitMax(std::string_view key) const {
    const Attribute* a = GetAttributes(key);
    if (!a)
        return 0;
    // Brings any size, even a negative one, into 0..63, because shifting a 64-bit value by 64 or
    // more is undefined. Size 8 gives 255, 32 and 40 both give 0xFFFFFFFF, and 64 wraps to a shift
    // of 0 and gives 0.
    const auto bits = static_cast<unsigned>(((a->size % 64) + 64) % 64);
    return static_cast<std::uint32_t>((std::uint64_t{1} << bits) - 1);
}

bool FoliageAttribute::GetToggle(std::string_view key) const {
    const Attribute* a = GetAttributes(key);
    return a && a->toggle;
}

void FoliageAttribute::ResetData(const FoliageAttribute& fresh) {
    for (std::size_t i = 0; i < attributes.size() && i < fresh.attributes.size(); ++i) {
        // Copied first, since the next line overwrites the toggle and size that must survive.
        const Attribute old = attributes[i];
        attributes[i] = fresh.attributes[i];
        attributes[i].toggle = old.toggle;
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires. An old size of 12 under limits 2..8 becomes 8.
        attributes[i].size = std::clamp(old.size, fresh.attributes[i].limit_left,
                                        std::max(fresh.attributes[i].limit_left, fresh.attributes[i].limit_right));
    }
    // The loop above has already put the fresh keys in the shared positions, so only fresh entries
    // beyond the old length can be appended here.
    for (const auto& a : fresh.attributes)
        if (!GetAttributes(a.keyName))
            attributes.push_back(a);
}

FoliageAttribute LoadFoliageAttribute(std::string_view text, const std::string& file) {
    FoliageAttribute record;
    try {
        record = Platform::JsonRecord::FromJson<FoliageAttribute>(text);
    } catch (const Platform::JsonException& e) {
        throw GraphRecordError(file + ": " + e.what());
    }
    for (std::size_t i = 0; i < record.attributes.size(); ++i) {
        const Attribute& a = record.attributes[i];
        const std::string field = "attributes[" + std::to_string(i) + "]";
        RequireRange(file, field + ".size", a.size, 0, 64);
        RequireRange(file, field + ".limit_left", a.limit_left, 0, 64);
        // Using limit_left as the lower bound enforces the order: with limit_left 10, limit_right
        // must lie in 10..64. The size is held to 0..64 only, not to these limits.
        RequireRange(file, field + ".limit_right", a.limit_right, a.limit_left, 64);
    }
    return record;
}

} // namespace FoliageGraph
