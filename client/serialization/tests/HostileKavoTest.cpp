// Hostile Kavo bytes: the golden samples cut short, with bytes replaced (tags wider than their targets, huge
// counts and lengths among them) and with huge counts put in, decoded as their sample types and as boxed values.
// Each decoding must end in a value or in one of the serializer's stated errors, and no single allocation may be
// larger than the bytes given could describe. Under AddressSanitizer the reader's buffer past the data is
// poisoned, so a read outside the data is reported too. These inputs also seed the reader's fuzz target.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/tests/KavoSampleTypes.h"
#include "platform/io/IOException.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"

// The replaced global allocation functions below pair malloc with free by design.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// The largest single allocation made on this thread while tracking is on.
thread_local bool t_tracking = false;
thread_local std::size_t t_largest = 0;

} // namespace

void* operator new(std::size_t size) {
    if (t_tracking && size > t_largest)
        t_largest = size;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (t_tracking && size > t_largest)
        t_largest = size;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace Kavo::Serialization;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kRaw = CompressOption::NoCompression;
// Per byte of input: the largest element (a string, a shared object's control block) a reflected or wrapped
// element can cost, with room for the fixed cost of a decoding.
constexpr std::size_t kBytesPerInputByte = 64;
constexpr std::size_t kFixedAllowance = 4096;

Bytes Golden(const std::string& name) {
    return Vorex::Testing::ReadFileBytes(std::string(VOREX_KAVO_FIXTURES) + "/" + name + ".kavo");
}

std::vector<Bytes> Mutations(const Bytes& valid) {
    std::vector<Bytes> out;
    for (std::size_t cut = 0; cut < valid.size(); ++cut)
        out.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::uint8_t replacements[] = {0x00, 0x01, 0x09, 0x0F, 0x10, 0x11, 0x7F, 0xFF};
    for (std::size_t at = 0; at < valid.size(); ++at) {
        for (std::uint8_t value : replacements) {
            Bytes changed = valid;
            changed[at] = value;
            out.push_back(changed);
        }
        Bytes flipped = valid;
        flipped[at] ^= 0x80;
        out.push_back(flipped);
        // A huge count or length put in front of this byte.
        Bytes huge = valid;
        const std::uint8_t count[] = {0x0F, 0xFF, 0xFF, 0xFF, 0x7F};
        huge.insert(huge.begin() + static_cast<std::ptrdiff_t>(at), std::begin(count), std::end(count));
        out.push_back(huge);
    }
    return out;
}

// Decodes `bytes`; returns the stated error's kind, or "value".
template <class Decode> std::string Outcome(const Bytes& bytes, Decode decode) {
    try {
        decode(bytes);
        return "value";
    } catch (const Kavo::Shared::InvalidOperationException&) {
        return "invalid operation";
    } catch (const Kavo::Shared::InvalidCastException&) {
        return "invalid cast";
    } catch (const Kavo::Shared::ArgumentException&) {
        return "argument";
    } catch (const Platform::IOException&) {
        return "io";
    }
}

class HostileKavoTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        TypeModel::AddCacheTypes({TypeOf<KavoTest::Circle>(), TypeOf<KavoTest::Shape>(), TypeOf<std::int32_t>()});
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

template <class T> void Survives(const Bytes& valid) {
    // Models and registrations are made on the first decoding, outside the tracked region.
    (void)Deserializer::Deserialize<T>(valid, kRaw);
    std::size_t cases = 0;
    for (const Bytes& bytes : Mutations(valid)) {
        for (CompressOption option : {kRaw, CompressOption::Zlib}) {
            t_largest = 0;
            t_tracking = true;
            const std::string typed =
                Outcome(bytes, [&](const Bytes& b) { (void)Deserializer::Deserialize<T>(b, option); });
            const std::string boxed =
                Outcome(bytes, [&](const Bytes& b) { (void)Deserializer::Deserialize(TypeOf<T>(), b, option); });
            t_tracking = false;
            EXPECT_EQ(typed, boxed) << "one dispatch for both entry points";
            if (option == kRaw) {
                EXPECT_LE(t_largest, bytes.size() * kBytesPerInputByte + kFixedAllowance) << bytes.size();
            }
            ++cases;
        }
    }
    EXPECT_GT(cases, valid.size());
}

TEST_P(HostileKavoTest, MutatedSamplesEndInAValueOrAStatedError) {
    const std::string name = GetParam();
    const Bytes valid = Golden(name);
    if (name == "indexed-record")
        Survives<KavoTest::Record>(valid);
    else if (name == "include-all-settings")
        Survives<KavoTest::Settings>(valid);
    else if (name == "derived-drawing")
        Survives<KavoTest::Drawing>(valid);
    else
        Survives<KavoTest::Nest>(valid);
}
INSTANTIATE_TEST_SUITE_P(Samples, HostileKavoTest,
                         ::testing::Values("indexed-record", "include-all-settings", "derived-drawing", "nested-nest"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(HostileKavo, HugeCountsAllocateOnlyWhatTheBytesHold) {
    const Bytes list{0x01, 0x0F, 0xFF, 0xFF, 0xFF, 0x7F, 0x0A, 0x01, 0x0A, 0x02};
    // First uses (descriptors, models, pooled readers) are made outside the tracked region.
    (void)Deserializer::Deserialize<std::vector<std::int32_t>>(list, kRaw);
    (void)Deserializer::Deserialize<std::vector<std::string>>(list, kRaw);
    (void)Deserializer::DeserializeList<KavoTest::Record>(list, kRaw);
    t_largest = 0;
    t_tracking = true;
    const auto ints = Deserializer::Deserialize<std::vector<std::int32_t>>(list, kRaw);
    const auto strings = Deserializer::Deserialize<std::vector<std::string>>(list, kRaw);
    const auto reflected = Deserializer::DeserializeList<KavoTest::Record>(list, kRaw);
    t_tracking = false;
    EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 2}));
    EXPECT_LE(strings.size(), list.size());
    ASSERT_TRUE(reflected);
    EXPECT_LE(reflected->size(), list.size());
    EXPECT_LE(t_largest, list.size() * kBytesPerInputByte);
}

TEST(HostileKavo, TagsWiderThanTheirTargetAreRefused) {
    try {
        (void)Deserializer::Deserialize<std::int32_t>(Bytes{0x11, 1, 0, 0, 0, 0, 0, 0, 0});
        FAIL();
    } catch (const Kavo::Shared::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), Reader::kTagWiderThanTarget);
    }
    EXPECT_EQ(Deserializer::Deserialize<std::int64_t>(Bytes{0x11, 1, 0, 0, 0, 0, 0, 0, 0}), 1);
}

} // namespace
