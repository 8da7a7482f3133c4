// app-core/util/IDTool.h
//
// IDTool — wrapping instance-id counters that never yield 0, one rule for four widths: a counter at its type's
// largest value is first set back to the start value; then it advances by one, except that -1 (for the unsigned
// form: all bits set) advances to 1, skipping 0. The new value is stored in the counter and returned. Arithmetic
// wraps (a start at the largest value gives the smallest next), so no counter ever overflows.
// Threads: the caller owns the counter.
#pragma once
#include <cstdint>
#include <limits>

namespace OrbCore {

class IDTool {
public:
    static std::int32_t CreateInstId(std::int32_t& idIndex,
                                     std::int32_t startIndex = std::numeric_limits<std::int32_t>::min()) {
        return Next(idIndex, startIndex);
    }
    static std::int16_t CreateInstId(std::int16_t& idIndex, std::int16_t startIndex = 0) {
        return Next(idIndex, startIndex);
    }
    static std::uint32_t CreateInstId(std::uint32_t& idIndex, std::uint32_t startIndex = 0) {
        return Next(idIndex, startIndex);
    }
    static std::int64_t CreateInstId(std::int64_t& idIndex,
                                     std::int64_t startIndex = std::numeric_limits<std::int32_t>::min()) {
        return Next(idIndex, startIndex);
    }

private:
    template <class T> static T Next(T& counter, T start) {
        using U = std::make_unsigned_t<T>;
        if (counter == std::numeric_limits<T>::max())
            counter = start;
        const U bits = static_cast<U>(counter);
        counter = bits == static_cast<U>(~U{0}) ? T{1} : static_cast<T>(static_cast<U>(bits + 1u));
        return counter;
    }
};

} // namespace OrbCore
