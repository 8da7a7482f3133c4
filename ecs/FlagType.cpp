/*
 * Reads and updates entity flag buffers in place, moving the length, the hash and the 64-bit words
 * through memcpy. A single-flag write patches the hash from the one word it touches, while SetAll
 * rebuilds it; Equals then uses the hash to turn down unequal buffers before it compares words.
 * Contains hands the word scan to AccelHelper. The length has to be set before any call that loops
 * over the words or checks an index.
 */
#include "ecs/FlagType.h"

#include <cstring>
#include <stdexcept>

#include "ecs/AccelHelper.h"
#include "native/core/memory/CompositeFormat.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

std::int32_t ReadInt(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteInt(std::uint8_t* p, std::int32_t v) {
    std::memcpy(p, &v, sizeof v);
}

void WriteWord(std::uint8_t* buffer, int word, std::uint64_t value) {
    std::memcpy(buffer + FlagTypeBuffer::HEADER + word * 8, &value, sizeof value);
}

} // namespace

void FlagTypeBuffer::SetLength(std::uint8_t* buffer, std::int32_t length) {
    WriteInt(buffer, length);
}

std::int32_t FlagTypeBuffer::Hash(const std::uint8_t* buffer) {
    return ReadInt(buffer + 4);
}

std::uint64_t FlagTypeBuffer::Word(const std::uint8_t* buffer, int word) {
    std::uint64_t v;
    std::memcpy(&v, buffer + HEADER + word * 8, sizeof v);
    return v;
}

void FlagTypeBuffer::Set(std::uint8_t* buffer, int index, bool value) {
    // Flag 70 lands in word 70 >> 6 = 1, at bit 70 & 63 = 6.
    const int wordIndex = index >> 6;
    const std::uint64_t old = Word(buffer, wordIndex);
    const std::uint64_t mask = std::uint64_t{1} << (index & 63);
    const std::uint64_t now = value ? (old | mask) : (old & ~mask);
    WriteWord(buffer, wordIndex, now);
    // XOR undoes itself: the old word's hash is taken out and the new one put in without reading
    // the other words. When the flag already has this value, old equals now and the two terms
    // cancel.
    const std::int32_t hash = Hash(buffer) ^ NC::NativeBitMap::WordHash(static_cast<std::int64_t>(old)) ^
                              NC::NativeBitMap::WordHash(static_cast<std::int64_t>(now));
    WriteInt(buffer + 4, hash);
}

bool FlagTypeBuffer::Get(const std::uint8_t* buffer, int index) {
    return ((Word(buffer, index >> 6) >> (index & 63)) & 1u) != 0;
}

void FlagTypeBuffer::IndexValidate(const std::uint8_t* buffer, int index) {
    // The product is taken in 64 bits so that a large length cannot overflow int. With two words,
    // 127 passes and 128 throws; with length 0 every index throws.
    if (index < 0 || static_cast<std::int64_t>(index) >= 64 * static_cast<std::int64_t>(Length(buffer)))
        throw std::out_of_range(NC::Format(kIndexOutOfRange, index));
}

bool FlagTypeBuffer::IsEmpty(const std::uint8_t* buffer) {
    const int length = Length(buffer);
    if (length <= 0)
        return true;
    std::uint64_t acc = 0;
    for (int i = 0; i < length; ++i)
        acc |= Word(buffer, i);
    return acc == 0;
}

bool FlagTypeBuffer::Contains(const std::uint8_t* self, const std::uint8_t* other) {
    const int length = Length(self);
    if (length != Length(other))
        return false;
    // The length is doubled because the count is in 32-bit units: two words give 4.
    return AccelHelper::BitmapContainsAll(Words(self), Words(other), static_cast<std::uint32_t>(length) * 2u);
}

bool FlagTypeBuffer::Contains(const std::uint8_t* self, NC::NativeBitMap bitmap) {
    const int length = Length(self);
    if (length != bitmap.Length())
        return false;
    return AccelHelper::BitmapContainsAll(Words(self), bitmap.GetDataPtr(), static_cast<std::uint32_t>(length) * 2u);
}

void FlagTypeBuffer::SetAll(std::uint8_t* buffer, bool value) {
    const int length = Length(buffer);
    // Starts from 0, not from the stored hash, so the result does not depend on what the buffer
    // held before.
    std::int32_t hash = 0;
    const std::uint64_t word = value ? ~std::uint64_t{0} : 0u;
    for (int i = 0; i < length; ++i) {
        WriteWord(buffer, i, word);
        hash ^= NC::NativeBitMap::WordHash(static_cast<std::int64_t>(word));
    }
    WriteInt(buffer + 4, hash);
}

bool FlagTypeBuffer::Equals(const std::uint8_t* a, const std::uint8_t* b) {
    if (!a || !b)
        return a == b;
    const int length = Length(a);
    // Equal hashes do not prove equal words: flag 0 alone and flag 32 alone both hash to 1, so the
    // words are still compared. The length test has to come before memcmp, which would otherwise
    // read past the end of a shorter b.
    return Hash(a) == Hash(b) && length == Length(b) &&
           std::memcmp(a + HEADER, b + HEADER, static_cast<std::size_t>(length) * 8u) == 0;
}

std::string FlagTypeBuffer::ToString(const std::uint8_t* buffer) {
    std::string text = kToString;
    const int bits = Length(buffer) * 64;
    for (int i = 0; i < bits; ++i) {
        if (Get(buffer, i))
            text += NC::Format(kFlagItem, i);
    }
    return text;
}

} // namespace ECS
