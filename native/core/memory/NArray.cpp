#include "native/core/memory/NArray.h"

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

NArray::NArray(int len, std::uint8_t initValue) {
    const int bytes = (len + 2) * UnsafeUtility::sizeofInt;
    _buffer = reinterpret_cast<std::int32_t*>(UnsafeUtility::Malloc(bytes, false));
    UnsafeUtility::MemSet(reinterpret_cast<std::uint8_t*>(_buffer), initValue, static_cast<std::uint32_t>(bytes));
    _buffer[0] = len;
    _buffer[1] = -1; // spare
}

void NArray::Dispose() {
    if (_buffer != nullptr && _buffer[1] != 0) {
        _buffer[1] = 0;
        UnsafeUtility::Free(_buffer);
        _buffer = nullptr;
    }
}

std::string NArray::ToString() const {
    if (!_buffer)
        return kNullText;
    std::string text =
        Format(kHeadText, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(_buffer)), stayIndex());
    text += Format(kLengthText, Length());
    for (int i = 0; i < Length(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string((*this)[i]);
    }
    text += ')';
    return text;
}

} // namespace framework::Native::core
