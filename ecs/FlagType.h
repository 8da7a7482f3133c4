// ecs/FlagType.h
//
// FlagTypeBuffer — the byte layout of an entity's flags: length (int32, words), hash (int32), then `length`
// 64-bit words; flag n is bit n % 64 of word n / 64. Inside a record it starts at byte 12 with two words
// (128 flags), so its words are not 8-byte aligned: every field is read and written through memcpy.
// The hash is XOR over the words of (low 32 bits XOR high 32 bits), the rule NativeBitMap keeps, so a flag
// buffer and a bitmap with equal words hash alike. Set keeps it in constant time; SetAll(true) sets every bit
// (all-ones words hash to 0 under the rule).
// FlagType — a handle (one pointer) to such a buffer; Null for none. Equality: two nulls are equal, one null is
// not, otherwise hash, length and words.
// Threads: no state of its own; job workers read buffers only while the main thread leaves them alone.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "native/core/containers/NativeBitMap.h"

namespace ECS {

struct FlagTypeBuffer {
    static constexpr int HEADER = 8;
    // The words of a record's flag buffer (128 flags).
    static constexpr int kRecordWords = 2;
    // {0}: the index.
    static constexpr const char* kIndexOutOfRange = "FlagType index {0} out of range";
    static constexpr const char* kToString = "FlagType: ";
    static constexpr const char* kFlagItem = "[{0}]";

    static std::int32_t Length(const std::uint8_t* buffer) {
        std::int32_t length;
        std::memcpy(&length, buffer, sizeof length);
        return length;
    }
    static void SetLength(std::uint8_t* buffer, std::int32_t length);
    static std::int32_t Hash(const std::uint8_t* buffer);
    static std::uint8_t* Words(std::uint8_t* buffer) { return buffer + HEADER; }
    static const std::uint8_t* Words(const std::uint8_t* buffer) { return buffer + HEADER; }
    static std::uint64_t Word(const std::uint8_t* buffer, int word);

    // The index is not checked (IndexValidate is the check).
    static void Set(std::uint8_t* buffer, int index, bool value);
    static bool Get(const std::uint8_t* buffer, int index);
    // std::out_of_range(kIndexOutOfRange) when index < 0 or index >= 64 x length.
    static void IndexValidate(const std::uint8_t* buffer, int index);
    // True when length <= 0 or every word is 0.
    static bool IsEmpty(const std::uint8_t* buffer);
    // src's length words, then its header (length and hash). Inline, with a record's two words as one fixed-size
    // copy: entity moves copy one flag buffer per record.
    static void CopyTo(const std::uint8_t* src, std::uint8_t* target) {
        if (const std::int32_t length = Length(src); length == kRecordWords) {
            std::memcpy(target, src, HEADER + 8 * kRecordWords);
        } else {
            std::memcpy(target + HEADER, src + HEADER, static_cast<std::size_t>(length) * 8u);
            std::memcpy(target, src, HEADER);
        }
    }
    // False when the lengths differ; else every bit of `other` is set in `self`.
    static bool Contains(const std::uint8_t* self, const std::uint8_t* other);
    static bool Contains(const std::uint8_t* self, framework::Native::core::NativeBitMap bitmap);
    // false: all words 0, hash 0; true: all bits set, hash by the rule (0).
    static void SetAll(std::uint8_t* buffer, bool value);
    static bool Equals(const std::uint8_t* a, const std::uint8_t* b);
    // "FlagType: " then "[n]" for every set flag, ascending.
    static std::string ToString(const std::uint8_t* buffer);
};

struct FlagType {
    static const FlagType Null;

    std::uint8_t* _flag = nullptr;

    constexpr FlagType() = default;
    constexpr explicit FlagType(std::uint8_t* flag) : _flag(flag) {}

    bool isEmpty() const { return FlagTypeBuffer::IsEmpty(_flag); }
    std::uint8_t* buffer() const { return _flag; }
    std::uint8_t* arrayData() const { return FlagTypeBuffer::Words(_flag); }
    void Set(int index, bool value) const { FlagTypeBuffer::Set(_flag, index, value); }
    void SetAll(bool value) const { FlagTypeBuffer::SetAll(_flag, value); }
    bool Get(int index) const { return FlagTypeBuffer::Get(_flag, index); }
    void CopyTo(FlagType target) const { FlagTypeBuffer::CopyTo(_flag, target._flag); }
    bool Contains(FlagType other) const { return FlagTypeBuffer::Contains(_flag, other._flag); }
    bool Contains(framework::Native::core::NativeBitMap bitMap) const {
        return FlagTypeBuffer::Contains(_flag, bitMap);
    }
    std::string ToString() const { return FlagTypeBuffer::ToString(_flag); }
    bool Equals(const FlagType& other) const { return FlagTypeBuffer::Equals(_flag, other._flag); }
    friend bool operator==(const FlagType& a, const FlagType& b) { return a.Equals(b); }
    std::int32_t GetHashCode() const { return _flag ? FlagTypeBuffer::Hash(_flag) : 0; }
};

inline constexpr FlagType FlagType::Null{};

} // namespace ECS
