// native/core/memory/NArray.h
//
// NArray — a fixed-length int array in one unmanaged block, for the free-chunk catalogue's index levels:
// int 0 is Length, int 1 the stay (the array's index in the list that owns it, plus 1; -1 while spare in a
// pool; 0 after Dispose), the items follow. Copies share the block. No bounds checks: callers stay within
// Length. Not thread-safe: the owning heap's lock guards it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace framework::Native::core {

class NArray {
public:
    static constexpr const char* kNullText = "Null";
    static constexpr const char* kHeadText = "Addr:{0} stay:{1}";
    static constexpr const char* kLengthText = " len={0}  (";

    NArray() = default;
    // A block of `len` items with every byte set to `initValue` (0xFF makes every item -1); stay -1.
    NArray(int len, std::uint8_t initValue);

    int Length() const { return _buffer[0]; }
    int stayIndex() const { return _buffer[1] - 1; }
    // The stay itself: index + 1, -1 while spare, 0 after Dispose.
    int stay() const { return _buffer[1]; }
    void SetStay(int value) { _buffer[1] = value; }
    void SetStayIndex(int value) { _buffer[1] = value + 1; }
    // True while this array serves entry `index` of its list.
    bool IsStayAt(int index) const { return _buffer[1] == index + 1; }
    bool isAllocated() const { return _buffer != nullptr && _buffer[1] != 0; }
    std::int32_t& operator[](int index) { return _buffer[2 + index]; }
    std::int32_t operator[](int index) const { return _buffer[2 + index]; }
    // True when the items equal the first Length ints at `target`. Inline, with no call into the memory back
    // end: every page the catalogue deletes asks it of its level-3 array.
    bool CompareData(const std::int32_t* target) const {
        return std::equal(_buffer + 2, _buffer + 2 + Length(), target);
    }
    void Dispose();
    std::string ToString() const;

    std::int32_t* _buffer = nullptr;
};

static_assert(sizeof(NArray) == 8);

} // namespace framework::Native::core
