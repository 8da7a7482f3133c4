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
#include "client/serialization/codec/Serializer.h"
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

namespace HostileKavoTestTypes {

// A type that holds itself: hostile data may nest it as deep as its bytes go, and shared objects may form a cycle.
struct Node {
    std::shared_ptr<Node> next;
};
KAVO_TYPE(Node, "HostileKavoTest.Node", KAVO_SERIALIZE(false))
KAVO_FIELD(next, KAVO_MEMBER(0))
KAVO_END()

// A chain whose every level ends in an integer, read by a built-in wrapper after the level below.
struct Leafy {
    std::shared_ptr<Leafy> next;
    std::int32_t value = 0;
};
KAVO_TYPE(Leafy, "HostileKavoTest.Leafy", KAVO_SERIALIZE(false))
KAVO_FIELD(next, KAVO_MEMBER(0))
KAVO_FIELD(value, KAVO_MEMBER(1))
KAVO_END()

} // namespace HostileKavoTestTypes

namespace {

using namespace Kavo::Serialization;
using HostileKavoTestTypes::Node;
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

TEST(HostileKavo, NestingDeeperThanTheLimitStopsTheCall) {
    // One presence byte per level: within the limit decodes, past it raises instead of exhausting the stack.
    const auto depthOf = [](const Node& node) {
        int depth = 0;
        for (const Node* at = node.next.get(); at != nullptr; at = at->next.get())
            ++depth;
        return depth;
    };
    EXPECT_EQ(depthOf(Deserializer::Deserialize<Node>(Bytes(100, 0x01), kRaw)), 99);
    try {
        (void)Deserializer::Deserialize<Node>(Bytes(100000, 0x01), kRaw);
        FAIL();
    } catch (const Kavo::Shared::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), Serializer::kNestingTooDeep);
    }
    auto cycle = std::make_shared<Node>();
    cycle->next = cycle;
    EXPECT_THROW(Serializer::Serialize(*cycle, kRaw), Kavo::Shared::InvalidOperationException);
    cycle->next.reset();
}

// The bound holds to the level for members read by built-in wrappers too: the deepest chain that decodes and the
// first that raises are where they are for members read through the full dispatch.
TEST(HostileKavo, NestingBoundIsExactForMembersOfBuiltInTypes) {
    const auto chain = [](int levels) {
        Bytes bytes(static_cast<std::size_t>(levels), 0x01); // presence of each level
        bytes.push_back(0x00);                               // the deepest has no next
        for (int level = 0; level < levels; ++level)
            bytes.insert(bytes.end(), {0x0A, 0x07}); // each level's value, innermost first
        return bytes;
    };
    int deepest = 0;
    for (int levels = 1; levels < 400; ++levels) {
        try {
            const HostileKavoTestTypes::Leafy root =
                Deserializer::Deserialize<HostileKavoTestTypes::Leafy>(chain(levels), kRaw);
            EXPECT_EQ(root.value, 7);
            deepest = levels;
        } catch (const Kavo::Shared::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), Serializer::kNestingTooDeep);
            break;
        }
    }
    EXPECT_EQ(deepest, 254);
    // Encoding counts one step fewer at the root than decoding does: 255 links fit, and one more raises.
    const auto build = [](int levels) {
        auto root = std::make_shared<HostileKavoTestTypes::Leafy>();
        auto at = root;
        for (int level = 1; level < levels; ++level) {
            at->value = 7;
            at->next = std::make_shared<HostileKavoTestTypes::Leafy>();
            at = at->next;
        }
        at->value = 7;
        return root;
    };
    int written = 0;
    for (int levels = 1; levels < 400; ++levels) {
        try {
            (void)Serializer::Serialize(*build(levels), kRaw);
            written = levels;
        } catch (const Kavo::Shared::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), Serializer::kNestingTooDeep);
            break;
        }
    }
    EXPECT_EQ(written, 255);
}

} // namespace
