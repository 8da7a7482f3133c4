/*
 * Carries out the bitmap work that is not inline in the class: allocation, whole-map fills and
 * copies, release, text and the debug checks. A bitmap is two blocks, a header and the word array
 * it points to, and copies of a handle share both. Bulk operations write the words and then store
 * the matching hash directly, since Equals trusts the cached hash before looking at the words.
 */
#include "native/core/containers/NativeBitMap.h"

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"

namespace framework::Native::core {

NativeBitMap::NativeBitMap(int len, AllocatorType allocator) {
    Allocate(len, *this, allocator);
}

void NativeBitMap::Allocate(int length, NativeBitMap& array, AllocatorType allocator) {
    array = NativeBitMap();
    array._allocator = allocator;
    BitMapBuffer* header = AllocatorManager::Alloc<BitMapBuffer>(allocator, true);
    // If the word block cannot be allocated, the header is freed here, as no handle refers to it
    // yet; the caller's handle stays empty because its buffer is set last.
    try {
        header->arrayData = AllocatorManager::AllocArray<std::int64_t>(length, allocator, true);
    } catch (...) {
        AllocatorManager::Free(header);
        throw;
    }
    header->length = length;
    header->hash = 0;
    array._buffer = header;
}

NativeBitMap NativeBitMap::ConvertFrom(NativePtr ptr) {
    NativeBitMap bitmap;
    bitmap._buffer = ptr.ToPointer<BitMapBuffer>();
    return bitmap;
}

void NativeBitMap::SetAll(bool value) {
    if (!value) {
        Clear();
        return;
    }
    NATIVE_CHECK(SafeCheck());
    UnsafeUtility::MemSet(_buffer->arrayData, 0xFF, static_cast<std::uint32_t>(_buffer->length));
    // h(-1) is 0 for every word.
    _buffer->hash = 0;
}

void NativeBitMap::Clear() {
    NATIVE_CHECK(SafeCheck());
    UnsafeUtility::ClearArray(_buffer->arrayData, static_cast<std::uint32_t>(_buffer->length));
    _buffer->hash = 0;
}

void NativeBitMap::CopyTo(NativeBitMap target) const {
    NATIVE_CHECK(SafeCheck());
    NATIVE_CHECK(target.SafeCheck());
    NATIVE_CHECK(LengthValidate(target));
    // With equal word counts the copied words are the target's whole content, so its hash can be
    // taken over without recomputing.
    UnsafeUtility::MemCopy(_buffer->arrayData, target._buffer->arrayData, static_cast<std::uint32_t>(_buffer->length));
    target._buffer->hash = _buffer->hash;
}

void NativeBitMap::Convert(NativePtr ptr) {
    NATIVE_CHECK(NullCheck());
    _buffer = ptr.ToPointer<BitMapBuffer>();
}

void NativeBitMap::Dispose() {
    if (!isAllocated())
        return;
    // The words go first because their address is read from the header. Only this handle is
    // emptied; copies keep the old address.
    AllocatorManager::Free(_buffer->arrayData);
    AllocatorManager::Free(_buffer);
    _buffer = nullptr;
}

bool NativeBitMap::Equals(const std::any& other) const {
    // The pointer form of any_cast yields null on a type mismatch instead of throwing.
    const auto* bitmap = std::any_cast<NativeBitMap>(&other);
    return bitmap && Equals(*bitmap);
}

std::string NativeBitMap::ToString() const {
    std::string text = kPrintFlags;
    if (!isAllocated())
        return text + kNullText;
    // Words 5 and -1 print as [0]:5;[1]:-1; after the prefix.
    for (int i = 0; i < _buffer->length; ++i)
        text += Format(kWordText, i) + std::to_string(_buffer->arrayData[i]) + kWordEnd;
    return text;
}

#ifdef NATIVE_DEBUG
void NativeBitMap::SafeCheck() const {
    if (!isAllocated())
        throw NativeNullReferenceException<NativeBitMap>(*this);
}

void NativeBitMap::NullCheck() const {
    if (_buffer)
        throw NativeConvertException<NativeBitMap>(*this);
}

void NativeBitMap::IndexValidate(int index) const {
    // Two words accept 0 to 127. A negative index is refused before Length() checks the handle.
    if (index < 0 || index >= Length() * 64)
        throw NativeArgumentOutOfRangeException({}, kIndexOutOfRange);
}

void NativeBitMap::LengthValidate(const NativeBitMap& other) const {
    if (Length() != other.Length())
        throw NativeArgumentOutOfRangeException({}, kLengthsDiffer);
}
#endif

} // namespace framework::Native::core
