// ecs/ComponentType.h
//
// ComponentType — one component type inside an archetype: its id, data size, offset of its block in the
// record's component area, access mode, tag slot and whether a dispose object is registered for it.
// Equality and hash are by id and access mode only (offset, size and tag are ignored); the order is by id,
// then access mode (ReadWrite first).
// Limits, refused with an error naming them before anything is made: type ids below kTypeIdLimit (the
// 640 bits of every component bitmap), a tag index of -1 or 0 to kTagSlotMax.
// EmptyClass stands for the null literal in the handles' comparisons: only a null one is valid there.
#pragma once
#include <cstdint>
#include <string>

#include "ecs/EcsFwd.h"

namespace Platform::Reflection {
class Type;
}

namespace ECS {

class EmptyClass {};

struct ComponentType {
    enum class AccessMode : std::uint8_t { ReadWrite = 0, Subtractive = 1 };

    static constexpr int COMPONENT_BITMAP_MAX_LENGTH = 10; // 64-bit words of every component bitmap
    static constexpr int COMPONENT_TAG_LEN = 32;           // tag slots per archetype
    static constexpr int kTypeIdLimit = COMPONENT_BITMAP_MAX_LENGTH * 64;
    static constexpr int kTagSlotMax = COMPONENT_TAG_LEN - 1;
    // {0}: the type id.
    static constexpr const char* kTypeIdOutOfRange = "component type id {0} out of range: ids are 0 to 639";
    // {0}: the tag index.
    static constexpr const char* kTagOutOfRange = "component tag index {0} out of range: -1 or 0 to 31";
    static constexpr const char* kToString = "{0}:{1}";

    std::int32_t chunkOffset = 0;
    std::uint16_t id = 0;
    std::uint16_t size = 0;
    AccessMode AccessModeType = AccessMode::ReadWrite;
    std::int8_t tagIndex = -1;
    bool needDispose = false;

    // ReadWrite; needDispose when TypeUtility holds a dispose object for the id. std::out_of_range
    // (kTypeIdOutOfRange, kTagOutOfRange) for a bad id or tag.
    static ComponentType Create(std::uint16_t typeId, std::uint16_t size, int offset, std::int8_t tag);
    // The same type as one that must be absent (filters).
    static ComponentType Subtractive(std::uint16_t typeId);
    // std::out_of_range with the stated texts when the id or tag index is outside its limits.
    // The checks inline (every component added runs them), the raise out of line.
    static void ValidateId(int typeId) {
        if (typeId < 0 || typeId >= kTypeIdLimit)
            RaiseIdOutOfRange(typeId);
    }
    static void ValidateTag(int tagIndex) {
        if (tagIndex < -1 || tagIndex > kTagSlotMax)
            RaiseTagOutOfRange(tagIndex);
    }
    [[noreturn]] static void RaiseIdOutOfRange(int typeId);
    [[noreturn]] static void RaiseTagOutOfRange(int tagIndex);

    bool Equals(const ComponentType& other) const { return id == other.id && AccessModeType == other.AccessModeType; }
    friend bool operator==(const ComponentType& a, const ComponentType& b) { return a.Equals(b); }
    friend bool operator<(const ComponentType& a, const ComponentType& b) {
        return a.id != b.id ? a.id < b.id : a.AccessModeType < b.AccessModeType;
    }
    friend bool operator>(const ComponentType& a, const ComponentType& b) { return b < a; }
    std::int32_t GetHashCode() const { return id; }

    // "{0}:{1}": the id and the type name (TypeUtility's error for an unregistered id).
    std::string ToString() const;
    const Platform::Reflection::Type* GetManagedType() const;
    std::string GetManagedTypeName() const;
};

} // namespace ECS
