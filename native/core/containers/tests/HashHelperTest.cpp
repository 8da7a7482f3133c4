// The prime sizes: the table and the search past it, checked against coreutils' factor as an independent
// judge, and the doubling rule with its cap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/core/containers/HashHelper.h"

namespace framework::Native::core {
namespace {

// factor's verdict on each number: true when its only prime factor is itself.
std::map<std::int64_t, bool> FactorSaysPrime(const std::vector<std::int64_t>& numbers) {
    std::string command = "factor";
    for (const std::int64_t n : numbers)
        command += " " + std::to_string(n);
    std::map<std::int64_t, bool> verdicts;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return verdicts;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string head;
        in >> head;
        const std::int64_t n = std::stoll(head.substr(0, head.size() - 1));
        std::vector<std::int64_t> factors;
        for (std::int64_t f; in >> f;)
            factors.push_back(f);
        verdicts[n] = factors.size() == 1 && factors[0] == n;
    }
    pclose(pipe);
    return verdicts;
}

TEST(HashHelperTest, GetPrimeCases) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 3}, {1, 3}, {3, 3}, {4, 7}, {6, 7}, {22, 23}, {24, 29}, {7199369, 7199369}, {7199370, 7199371},
    };
    for (const auto& [min, prime] : cases)
        EXPECT_EQ(HashHelper::GetPrime(min), prime) << "GetPrime(" << min << ")";
}

TEST(HashHelperTest, NegativeMinimumIsRefused) {
    try {
        HashHelper::GetPrime(-1);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), HashHelper::kNegativePrime);
    }
}

TEST(HashHelperTest, ExpandPrimeDoublesUpToTheCap) {
    EXPECT_EQ(HashHelper::ExpandPrime(3), 7);
    EXPECT_EQ(HashHelper::ExpandPrime(7), 17);
    EXPECT_EQ(HashHelper::ExpandPrime(37), 89);
    EXPECT_EQ(HashHelper::ExpandPrime(1100000000), HashHelper::MaxPrimeArrayLength);
    EXPECT_EQ(HashHelper::ExpandPrime(HashHelper::MaxPrimeArrayLength / 2 + 1), HashHelper::MaxPrimeArrayLength);
}

TEST(HashHelperTest, EveryTablePrimeIsPrimeByFactor) {
    const std::vector<std::int64_t> table(HashHelper::primes.begin(), HashHelper::primes.end());
    const auto verdicts = FactorSaysPrime(table);
    ASSERT_EQ(verdicts.size(), 72u) << "factor did not answer for every number";
    for (const std::int64_t p : table) {
        EXPECT_TRUE(verdicts.at(p)) << p;
        EXPECT_TRUE(HashHelper::IsPrime(static_cast<std::int32_t>(p))) << p;
    }
}

// Past the table, the answer is the first odd number from min | 1 that is prime and not 1 more than a multiple
// of 101: every number skipped is composite by factor or excluded by that rule.
TEST(HashHelperTest, SearchPastTheTableTakesTheFirstAdmittedNumber) {
    for (const std::int32_t min : {7199370, 7199372, 10000000, 123456789, 2000000000}) {
        const std::int32_t found = HashHelper::GetPrime(min);
        ASSERT_GE(found, min);
        std::vector<std::int64_t> candidates;
        for (std::int64_t a = min | 1; a <= found; a += 2)
            candidates.push_back(a);
        const auto verdicts = FactorSaysPrime(candidates);
        ASSERT_EQ(verdicts.size(), candidates.size()) << "factor did not answer for every number";
        EXPECT_TRUE(verdicts.at(found)) << found;
        EXPECT_NE((found - 1) % 101, 0) << found;
        for (std::int64_t a : candidates) {
            if (a != found) {
                EXPECT_TRUE(!verdicts.at(a) || (a - 1) % 101 == 0) << "skipped " << a << " for min " << min;
            }
        }
    }
}

TEST(HashHelperTest, GetHashClearsTheSignBit) {
    EXPECT_EQ(HashHelper::GetHash(std::int32_t{-5}), -5 & 0x7FFFFFFF);
    EXPECT_EQ(HashHelper::GetHash(std::int32_t{42}), 42);
    EXPECT_EQ(HashHelper::KeyHash(std::int64_t{0x0000000100000002}), 3);
}

// The buckets' remainder without a division is the remainder, for the table's primes, the sizes past it and the
// extremes of both operands (a divisor of 1 and the largest ones).
TEST(HashHelperTest, FastModuloIsTheRemainder) {
    std::vector<std::int32_t> divisors(HashHelper::primes.begin(), HashHelper::primes.end());
    for (const std::int32_t d : {1, 2, 8, 7199371, 123456791, HashHelper::MaxPrimeArrayLength, 0x7FFFFFFF})
        divisors.push_back(d);
    std::vector<std::int32_t> values = {0, 1, 2, 0x7FFFFFFE, 0x7FFFFFFF};
    std::uint32_t x = 12345;
    for (int i = 0; i < 2000; ++i) {
        x = x * 1664525u + 1013904223u;
        values.push_back(static_cast<std::int32_t>(x & 0x7FFFFFFF));
    }
    for (const std::int32_t d : divisors) {
        const std::uint64_t inverse = HashHelper::ModuloInverse(d);
        // Worked out wide: d + 1 and 2d - 1 pass the int range for the largest divisors.
        for (const std::int64_t v :
             {std::int64_t{d} - 1, std::int64_t{d}, std::int64_t{d} + 1, 2 * std::int64_t{d} - 1})
            if (v >= 0 && v <= 0x7FFFFFFF)
                values.push_back(static_cast<std::int32_t>(v));
        for (const std::int32_t v : values)
            ASSERT_EQ(HashHelper::FastModulo(v, inverse, d), v % d) << v << " % " << d;
        values.resize(2005);
    }
}

} // namespace
} // namespace framework::Native::core
