// foliage-graph/FoliageAttribute.h
//
// FoliageAttribute — the bit budget of per-instance attributes: each Attribute has a width in bits, a toggle, the
// limits of its width, a group (0 required, 3 custom data, any other optional) and the keys it is found by.
//  - AddAttribute(names, values): nothing unless both lists have the same length; otherwise one new attribute
//    whose fields are set by name, found through the member list platform/reflection describes for Attribute
//    (UsableFields): bool fields parse "true"/"false" (any case), int32 fields a decimal integer, the rest take the
//    text; a name Attribute does not have is passed over, a value that does not parse raises std::invalid_argument.
//  - GetBitMax(key) = 2^(size mod 64) - 1 held to 32 bits; 0 for an absent key.
//  - ResetData(fresh): each attribute takes the one at its position in `fresh`, keeping its toggle and its size
//    clamped to the fresh limits; positions `fresh` has no counterpart for stay as they were; the fresh
//    attributes whose keys are not present yet are appended.
//  - Stored as JSON with these field names; LoadFoliageAttribute checks the shape (limits in order, sizes within
//    0..64) and raises GraphRecordError naming the file and field, returning nothing partial.
// Threads: plain data.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/json/JsonFields.h"

namespace FoliageGraph {

struct Attribute {
    std::string description;
    std::int32_t size = 0;
    bool toggle = false;
    std::int32_t limit_left = 0;
    std::int32_t limit_right = 0;
    std::string argName;
    std::string shaderName;
    std::string shaderType;
    std::int32_t group = 0;
    std::string keyName;
    std::string bindKeyName;

    void SyncVariate(const Attribute& src) {
        size = src.size;
        toggle = src.toggle;
    }
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Attribute, description), PLATFORM_JSON_FIELD(Attribute, size),
                               PLATFORM_JSON_FIELD(Attribute, toggle), PLATFORM_JSON_FIELD(Attribute, limit_left),
                               PLATFORM_JSON_FIELD(Attribute, limit_right), PLATFORM_JSON_FIELD(Attribute, argName),
                               PLATFORM_JSON_FIELD(Attribute, shaderName), PLATFORM_JSON_FIELD(Attribute, shaderType),
                               PLATFORM_JSON_FIELD(Attribute, group), PLATFORM_JSON_FIELD(Attribute, keyName),
                               PLATFORM_JSON_FIELD(Attribute, bindKeyName));
    }
};

class FoliageAttribute {
public:
    void AddAttribute(const std::vector<std::string>& names, const std::vector<std::string>& values);
    const Attribute* GetAttributes(std::string_view key) const;
    std::int32_t GetRequisiteBitCount() const;
    std::int32_t GetOptionalBitCount() const;
    std::int32_t GetCustomDataBitCount() const;
    std::int32_t GetActiveOccupancy() const { return GetRequisiteBitCount() + GetOptionalBitCount(); }
    std::uint32_t GetBitMax(std::string_view key) const;
    bool GetToggle(std::string_view key) const;
    void ResetData(const FoliageAttribute& fresh);

    std::int32_t version = 0;
    std::vector<Attribute> attributes;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(FoliageAttribute, version),
                               PLATFORM_JSON_FIELD(FoliageAttribute, attributes));
    }
};

// Describes Attribute's fields in platform/reflection (once per process).
void RegisterGraphTypes();
FoliageAttribute LoadFoliageAttribute(std::string_view text, const std::string& file);

} // namespace FoliageGraph
