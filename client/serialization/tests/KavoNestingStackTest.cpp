// The reader's nesting bound holds on a small stack: hostile bytes nesting a self-referring type as deep as they go
// stop at Serializer::kMaxDepth with its error, on a thread of 256 KiB, and what decodes within the bound is freed
// there too.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/Serializer.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/shared/Exceptions.h"
#include "platform/testing/SmallStack.h"

namespace KavoNestingStackTestTypes {

// A type that holds itself, once as a shared object and once in a list.
struct Chain {
    std::shared_ptr<Chain> next;
    std::vector<Chain> more;
};
KAVO_TYPE(Chain, "KavoNestingStackTest.Chain", KAVO_SERIALIZE(false))
KAVO_FIELD(next, KAVO_MEMBER(0))
KAVO_FIELD(more, KAVO_MEMBER(1))
KAVO_END()

} // namespace KavoNestingStackTestTypes

namespace {

using namespace Kavo::Serialization;
using KavoNestingStackTestTypes::Chain;
using Bytes = std::vector<std::uint8_t>;

TEST(KavoNestingStack, HostileNestingStopsAtTheBoundOnASmallStack) {
    // Per level: a present shared object (one byte), or one element in the list (the writer's bytes of one level
    // more).
    Bytes viaShared(1 << 20, 0x01);
    Chain one;
    one.more.resize(1);
    const Bytes end = Serializer::Serialize(Chain{}, CompressOption::NoCompression);
    const Bytes level = Serializer::Serialize(one, CompressOption::NoCompression);
    ASSERT_GT(level.size(), end.size());
    const auto lists = [&](int levels) {
        Bytes bytes;
        for (int i = 0; i < levels; ++i)
            bytes.insert(bytes.end(), level.begin(), level.end() - static_cast<std::ptrdiff_t>(end.size()));
        bytes.insert(bytes.end(), end.begin(), end.end());
        return bytes;
    };
    const Bytes viaLists = lists(100000);
    const Bytes fewLists = lists(100);
    Vorex::Testing::RunOnSmallStack([&] {
        for (const Bytes* bytes : {&std::as_const(viaShared), &viaLists}) {
            try {
                (void)Deserializer::Deserialize<Chain>(*bytes, CompressOption::NoCompression);
                ADD_FAILURE() << "decoded past the bound";
            } catch (const Kavo::Shared::InvalidOperationException& e) {
                EXPECT_STREQ(e.what(), Serializer::kNestingTooDeep);
            }
        }
        const Chain within =
            Deserializer::Deserialize<Chain>(Bytes(Serializer::kMaxDepth - 2, 0x01), CompressOption::NoCompression);
        EXPECT_NE(within.next, nullptr);
        int depth = 0;
        const Chain nested = Deserializer::Deserialize<Chain>(fewLists, CompressOption::NoCompression);
        for (const Chain* at = &nested; !at->more.empty(); at = &at->more[0])
            ++depth;
        EXPECT_EQ(depth, 100);
    });
}

} // namespace
