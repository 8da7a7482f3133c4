// Key types of the ECS core's shape, with exactly the rules its maps rely on: chunk handles equal by buffer
// address, features equal by their bitmap, filters comparing `_all` and `_andFlag` first with their hashes in
// wrapping 32-bit arithmetic, and command buffers equal by entity id and printed as their commands. The maps
// are proven for these here; the ECS core runs the same cases on its own types.
#pragma once
#include <cstdint>
#include <string>

#include "native/core/containers/NativeBitMap.h"

namespace framework::Native::core::testing {

// Wrapping 32-bit arithmetic, as the hashes are stated.
inline std::int32_t Wrap(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

struct ArchetypeChunk {
    void* _buffer = nullptr;
    bool Equals(const ArchetypeChunk& other) const { return _buffer == other._buffer; }
    std::int32_t GetHashCode() const {
        return Wrap(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(_buffer)));
    }
};

struct ArchetypeFeature {
    NativeBitMap componentTypeArrays;
    std::int32_t _count = 0;
    bool Equals(const ArchetypeFeature& other) const { return componentTypeArrays.Equals(other.componentTypeArrays); }
    std::int32_t GetHashCode() const { return componentTypeArrays.GetHashCode(); }
    std::string ToString() const { return componentTypeArrays.ToString(); }
};

struct ArchetypeFilter {
    NativeBitMap _none;
    NativeBitMap _all;
    bool Equals(const ArchetypeFilter& other) const { return _all.Equals(other._all) && _none.Equals(other._none); }
    std::int32_t GetHashCode() const {
        return Wrap(static_cast<std::uint32_t>(_none.GetHashCode()) ^
                    (static_cast<std::uint32_t>(_all.GetHashCode()) * 397u));
    }
};

struct FlagFilter {
    NativeBitMap _andFlag;
    NativeBitMap _notFlag;
    bool Equals(const FlagFilter& other) const {
        return _andFlag.Equals(other._andFlag) && _notFlag.Equals(other._notFlag);
    }
    std::int32_t GetHashCode() const {
        return Wrap(
            (static_cast<std::uint32_t>(_andFlag.GetHashCode()) + static_cast<std::uint32_t>(_notFlag.GetHashCode())) *
            1521134295u);
    }
};

// One component command of a command buffer, printed by its own text.
struct ComponentCmd {
    std::int32_t type;
    std::string ToString() const { return "cmd" + std::to_string(type); }
};

struct SystemCommandBuffer {
    struct Buffer {
        const ComponentCmd* _unmanagedComponentCmdsPtr = nullptr; // the first of _cmdCount commands
        std::int32_t _cmdCount = 0;
        std::int32_t _entity = 0;
        bool Equals(const Buffer& other) const { return _entity == other._entity; }
        std::int32_t GetHashCode() const { return _entity; }
        std::string ToString() const {
            std::string text;
            for (int i = 0; _unmanagedComponentCmdsPtr && i < _cmdCount; ++i)
                text += _unmanagedComponentCmdsPtr[i].ToString() + ",";
            return text;
        }
    };
};

} // namespace framework::Native::core::testing
