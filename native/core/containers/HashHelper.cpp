/*
 * Picks the prime sizes of the hash containers. A request is answered from an ascending table
 * first and only past its last entry by trial division, so ordinary sizes cost a short scan.
 * Growth doubles the old size and puts the result through the same search.
 */
#include "native/core/containers/HashHelper.h"

#include <cmath>
#include <stdexcept>

namespace framework::Native::core {

const std::array<std::int32_t, 72> HashHelper::primes = {
    3,      7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
    131,    163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
    1327,   1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,  14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
    108631, 130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
    968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369,
};

bool HashHelper::IsPrime(std::int32_t candidate) {
    if ((candidate & 1) == 0)
        return candidate == 2;
    const auto limit = static_cast<std::int32_t>(std::sqrt(static_cast<double>(candidate)));
    // A composite has a factor no larger than its root, and even numbers are gone already, so odd
    // divisors decide it.
    for (std::int32_t divisor = 3; divisor <= limit; divisor += 2) {
        if (candidate % divisor == 0)
            return false;
    }
    return true;
}

std::int32_t HashHelper::GetPrime(std::int32_t min) {
    if (min < 0)
        throw std::runtime_error(kNegativePrime);
    // The first hit is the smallest fit only because the table ascends: 8 gives 11.
    for (const std::int32_t prime : primes) {
        if (prime >= min)
            return prime;
    }
    // 64-bit steps: a + 2 must not wrap past 0x7FFFFFFD.
    for (std::int64_t a = min | 1; a <= 0x7FFFFFFD; a += 2) {
        const auto candidate = static_cast<std::int32_t>(a);
        if (IsPrime(candidate) && (candidate - 1) % 101 != 0)
            return candidate;
    }
    return min;
}

std::int32_t HashHelper::ExpandPrime(std::int32_t oldSize) {
    // Doubled unsigned, since a signed product could overflow: 1500000000 becomes 3000000000,
    // which compares above the maximum and is capped. A size of 3 goes to 6, then 7.
    const auto newSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(oldSize) * 2u);
    if (static_cast<std::uint32_t>(newSize) > static_cast<std::uint32_t>(MaxPrimeArrayLength) &&
        oldSize < MaxPrimeArrayLength)
        return MaxPrimeArrayLength;
    return GetPrime(newSize);
}

} // namespace framework::Native::core
