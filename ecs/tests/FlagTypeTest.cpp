// Flag buffers against native bitmaps (one hash rule, one vector), the flag texts and limits, and the
// component type rules.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "ecs/ComponentType.h"
#include "ecs/FlagType.h"
#include "ecs/tests/EcsTestSupport.h"
#include "native/core/containers/NativeBitMap.h"

namespace ECS {
namespace {
namespace NC = framework::Native::core;

// A two-word flag buffer at an odd address, as in a record.
struct Buffer {
    // One spare byte, the header, then 16 bytes for two 64-bit words. The 8-byte alignment plus
    // the spare byte makes p odd on every run, and zero filling means no flag is set at the start.
    // p points into this object's own raw, so a copied Buffer would still write to its source.
    alignas(8) std::uint8_t raw[1 + FlagTypeBuffer::HEADER + 16] = {};
    std::uint8_t* p = raw + 1;
    // The length counts 64-bit words, so 2 gives flags 0 to 127.
    Buffer() { FlagTypeBuffer::SetLength(p, 2); }
};

class FlagBufferTest : public ::testing::Test {
protected:
    void SetUp() override { NC::AllocatorManager::Init(); }
    void TearDown() override { NC::AllocatorManager::Dispose(); }
};

TEST_F(FlagBufferTest, SharesTheHashRuleWithNativeBitMap) {
    struct Step {
        int flag;
        bool value;
    };
    // One vector for both: set 5 twice, set 70 and 127, clear 5 and 70.
    const Step steps[] = {{5, true}, {5, true}, {70, true}, {127, true}, {5, false}, {70, false}};
    Buffer buffer;
    NC::NativeBitMap bitmap(2, NC::AllocatorType::Persistent);
    // The hash after each step, for comparing states later. The flags set run {5}, {5}, {5, 70},
    // {5, 70, 127}, {70, 127}, {127}.
    std::vector<std::int32_t> hashes;
    for (const Step& s : steps) {
        FlagTypeBuffer::Set(buffer.p, s.flag, s.value);
        bitmap.Set(s.flag, s.value);
        EXPECT_EQ(FlagTypeBuffer::Hash(buffer.p), bitmap.GetHashCode()) << s.flag;
        EXPECT_EQ(FlagTypeBuffer::Get(buffer.p, s.flag), s.value);
        hashes.push_back(FlagTypeBuffer::Hash(buffer.p));
    }
    EXPECT_EQ(hashes[0], hashes[1]); // set twice equals once
    // Reaches {127} with a single Set, while the first buffer got there in six steps. Equal hashes
    // show that the value depends on the flags now set and not on the path to them.
    Buffer only127;
    FlagTypeBuffer::Set(only127.p, 127, true);
    EXPECT_EQ(hashes[5], FlagTypeBuffer::Hash(only127.p)); // set then clear restores the hash
    FlagTypeBuffer::Set(buffer.p, 127, false);
    EXPECT_EQ(FlagTypeBuffer::Hash(buffer.p), 0);
    EXPECT_TRUE(FlagTypeBuffer::IsEmpty(buffer.p));

    FlagTypeBuffer::SetAll(buffer.p, true);
    bitmap.SetAll(true);
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(FlagTypeBuffer::Get(buffer.p, i)) << i;
    EXPECT_EQ(FlagTypeBuffer::Hash(buffer.p), bitmap.GetHashCode());
    // Both sides hold all 128 flags here, so this also shows that an equal set counts as
    // contained.
    EXPECT_TRUE(FlagTypeBuffer::Contains(buffer.p, bitmap));
    FlagTypeBuffer::Set(buffer.p, 9, false); // the rule still holds after SetAll
    bitmap.Set(9, false);
    EXPECT_EQ(FlagTypeBuffer::Hash(buffer.p), bitmap.GetHashCode());
    FlagTypeBuffer::SetAll(buffer.p, false);
    EXPECT_EQ(FlagTypeBuffer::Hash(buffer.p), 0);
    EXPECT_TRUE(FlagTypeBuffer::IsEmpty(buffer.p));
    bitmap.Dispose();
}

TEST_F(FlagBufferTest, TextsContainsEqualityAndTheIndexLimit) {
    Buffer a, b;
    // 63 is the last bit of the first word; 127 and 0 below are the last and first bits of the
    // whole buffer, so the word boundary and both ends are covered.
    FlagTypeBuffer::Set(a.p, 63, true);
    EXPECT_EQ(FlagTypeBuffer::ToString(a.p), "FlagType: [63]");
    // Set in descending order on purpose: the text still lists flags by ascending index.
    FlagTypeBuffer::Set(b.p, 127, true);
    FlagTypeBuffer::Set(b.p, 0, true);
    EXPECT_EQ(FlagTypeBuffer::ToString(b.p), "FlagType: [0][127]");
    EXPECT_FALSE(FlagType(a.p) == FlagType(b.p));
    // The copy goes from the receiver to the argument. FlagType works on the bytes it points to,
    // so a's own buffer now holds 0 and 127, and a new FlagType over it compares equal.
    FlagType(b.p).CopyTo(FlagType(a.p));
    EXPECT_TRUE(FlagType(a.p) == FlagType(b.p));
    EXPECT_TRUE(FlagType() == FlagType::Null);
    EXPECT_FALSE(FlagType() == FlagType(a.p));

    Buffer shortBuffer;
    FlagTypeBuffer::SetLength(shortBuffer.p, 1);
    EXPECT_FALSE(FlagTypeBuffer::Contains(a.p, shortBuffer.p)); // lengths differ, bits would match
    // With a length of 0 there are no words to look at, and the buffer counts as empty.
    FlagTypeBuffer::SetLength(shortBuffer.p, 0);
    EXPECT_TRUE(FlagTypeBuffer::IsEmpty(shortBuffer.p));

    // The nearest values outside the range of a two-word buffer, one on each side; 127 below is
    // the highest index accepted.
    for (int bad : {-1, 128}) {
        try {
            FlagTypeBuffer::IndexValidate(a.p, bad);
            ADD_FAILURE() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "FlagType index " + std::to_string(bad) + " out of range");
        }
    }
    EXPECT_NO_THROW(FlagTypeBuffer::IndexValidate(a.p, 127));
}

using ComponentTypes = testing::EcsTest;

TEST_F(ComponentTypes, EqualityOrderNamesAndLimits) {
    // The fixture's SetUp registers the type first, so the id is read at run time and the expected
    // text is built from it.
    const int id = TypeID<testing::Position>::id;
    const ComponentType a = ComponentType::Create(static_cast<std::uint16_t>(id), 12, 0, -1);
    // Differs from a only in the third argument, which equality must ignore.
    const ComponentType b = ComponentType::Create(static_cast<std::uint16_t>(id), 12, 40, -1);
    const ComponentType sub = ComponentType::Subtractive(static_cast<std::uint16_t>(id));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == sub);
    // With the same id, the ordinary type sorts before the subtractive one.
    EXPECT_TRUE(a < sub);
    // The name was registered as EcsTest.Position, but the text carries it without the prefix.
    EXPECT_EQ(a.ToString(), std::to_string(id) + ":Position");
    EXPECT_FALSE(a.needDispose);
    // The argument list says nothing about disposal: the flag follows from the registration, where
    // Owned was given a dispose handler and Position was not.
    EXPECT_TRUE(ComponentType::Create(static_cast<std::uint16_t>(TypeID<testing::Owned>::id), 4, 0, -1).needDispose);
    EXPECT_THROW(TypeUtility::GetTypeNameByIndex(600), std::out_of_range);
    try {
        TypeUtility::GetTypeInfo(600);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Invalid Typeindex 600");
    }
    EXPECT_THROW(ComponentType::Create(640, 4, 0, -1), std::out_of_range);
    // Sits on both upper limits at once, id 639 and tag 31; 640 above is the first id refused.
    EXPECT_NO_THROW(ComponentType::Create(639, 4, 0, 31));
    for (int tag : {-2, 32}) {
        try {
            // Id 1 is within range, so only the tag can cause the throw. Both tags fit in an int8,
            // so the cast leaves them unchanged.
            ComponentType::Create(1, 4, 0, static_cast<std::int8_t>(tag));
            ADD_FAILURE() << tag;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()),
                      "component tag index " + std::to_string(tag) + " out of range: -1 or 0 to 31");
        }
    }
}

} // namespace
} // namespace ECS
