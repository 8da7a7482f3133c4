// native/core/containers/NativeBitMap.h
//
// NativeBitMap — a fixed number of 64-bit words of bits in unmanaged memory with a cached 32-bit content hash,
// the ECS core's flag set and map key. A header record (BitMapBuffer: words, word count, hash) and the word
// block, both from one allocator kind of AllocatorManager. Follows the handle protocol of INative.h except:
// - Equality and hash are by content: two bitmaps with the same words are equal and hash alike whatever their
//   buffers; two empty handles are equal, an empty and a live one are not. Equals of a type-erased value is
//   false for an empty value or another type.
// - The hash is XOR over the words of (low 32 bits XOR high 32 bits), kept current by Set in constant time.
// Bit i is bit i % 64 of word i / 64, bit 0 the least significant. Lengths are word counts.
// Indices and lengths are checked only in NATIVE_DEBUG builds: Set and Get need 0 <= index < Length() * 64,
// CopyTo a target of the same word count there (of at least this one's in normal builds).
// Threads: none of its own (INative.h); Set changes a word and the hash in two steps.
#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <string>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/INative.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

// The header record of a bitmap, a block of AllocatorManager.
struct BitMapBuffer {
    std::int64_t* arrayData; // the words
    std::int32_t length;     // word count
    std::int32_t hash;       // the content hash, current after every change
};

static_assert(sizeof(BitMapBuffer) == 16 && offsetof(BitMapBuffer, arrayData) == 0 &&
              offsetof(BitMapBuffer, length) == 8 && offsetof(BitMapBuffer, hash) == 12);

class NativeBitMap {
public:
    static const NativeBitMap Null;
    static constexpr const char* kPrintFlags = "NativeBitMap PrintFlags: ";
    static constexpr const char* kNullText = " Null ";
    static constexpr const char* kWordText = "[{0}]:";
    static constexpr const char* kWordEnd = ";";
    static constexpr const char* kIndexOutOfRange = "NativeBitMap index out of range";
    static constexpr const char* kLengthsDiffer = "Arg_ArrayLengthsDiffer";

    constexpr NativeBitMap() = default;
    // `len` zero words (len x 64 bits), hash 0. AllocatorManager's errors for a kind it does not serve or a
    // negative or oversized count.
    NativeBitMap(int len, AllocatorType allocator);

    static NativeBitMap ConvertFrom(NativePtr ptr);

    // The word count.
    int Length() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->length;
    }
    std::int64_t* GetDataPtr() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->arrayData;
    }
    void Set(int index, bool value) {
        NATIVE_CHECK(IndexValidate(index));
        std::int64_t& word = _buffer->arrayData[index >> 6];
        const std::int64_t mask = Mask(index);
        _buffer->hash ^= WordHash(word);
        word = value ? (word | mask) : (word & ~mask);
        _buffer->hash ^= WordHash(word);
    }
    bool Get(int index) const {
        NATIVE_CHECK(IndexValidate(index));
        return (_buffer->arrayData[index >> 6] & Mask(index)) != 0;
    }
    // Every bit to `value`. All ones hashes to 0 under the content rule, as all zeros does.
    void SetAll(bool value);
    // Every bit false, hash 0.
    void Clear();
    // Copies this bitmap's words from word 0 into `target` and gives it this hash; the target's word count
    // stays (it must be at least this one's).
    void CopyTo(NativeBitMap target) const;
    // True when every bit set in `other` is set here; false when `other` has more words, even zero ones.
    // Inline word loops here and in Equals: a call through UnsafeUtility's replaceable back end costs more than
    // the few words of a flag set.
    bool Contains(NativeBitMap other) const {
        NATIVE_CHECK(SafeCheck());
        const int length = other.Length();
        if (_buffer->length < length)
            return false;
        const std::int64_t* mine = _buffer->arrayData;
        const std::int64_t* theirs = other._buffer->arrayData;
        for (int i = 0; i < length; ++i) {
            if ((theirs[i] & ~mine[i]) != 0)
                return false;
        }
        return true;
    }

    NativePtr ToPtr() const { return NativePtr(static_cast<void*>(_buffer)); }
    // Points this handle at `ptr`; the kind stays, the previous bitmap is not freed.
    void Convert(NativePtr ptr);
    AllocatorType allocator() const { return detail::ResolveAllocator(_allocator, _buffer); }
    bool isAllocated() const { return detail::IsLiveBuffer(_buffer); }
    void Dispose();

    // Content equality; the cached hashes reject most unequal bitmaps before the words are compared.
    bool Equals(const NativeBitMap& other) const {
        if (!_buffer || !other._buffer)
            return _buffer == other._buffer;
        if (_buffer->hash != other._buffer->hash || _buffer->length != other._buffer->length)
            return false;
        const std::int64_t* mine = _buffer->arrayData;
        const std::int64_t* theirs = other._buffer->arrayData;
        for (int i = 0; i < _buffer->length; ++i) {
            if (mine[i] != theirs[i])
                return false;
        }
        return true;
    }
    bool Equals(const std::any& other) const;
    friend bool operator==(const NativeBitMap& a, const NativeBitMap& b) { return a.Equals(b); }
    // The cached content hash; 0 for an empty handle, which equals only other empty handles.
    std::int32_t GetHashCode() const {
        if (!_buffer)
            return 0;
        NATIVE_CHECK(SafeCheck());
        return _buffer->hash;
    }

    // kPrintFlags, then "[" i "]:" word ";" per word (the word in signed decimal), or kNullText when not
    // allocated. No line feeds.
    std::string ToString() const;

    // The hash contribution of one word.
    static std::int32_t WordHash(std::int64_t word) {
        const auto bits = static_cast<std::uint64_t>(word);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
    }

private:
    static void Allocate(int length, NativeBitMap& array, AllocatorType allocator);
    static std::int64_t Mask(int index) { return static_cast<std::int64_t>(std::uint64_t{1} << (index & 63)); }

#ifdef NATIVE_DEBUG
    void SafeCheck() const;
    void NullCheck() const;
    void IndexValidate(int index) const;
    void LengthValidate(const NativeBitMap& other) const;
#endif

    BitMapBuffer* _buffer = nullptr;
    mutable AllocatorType _allocator = AllocatorType::None;
};

inline constexpr NativeBitMap NativeBitMap::Null{};

} // namespace framework::Native::core
