// The handle protocol, written once and run against every container handle: empty handles, the pointer round
// trip and the lazily resolved kind, disposal seen through copies, equality and hash by buffer, Convert onto a
// live handle, equality with a type-erased value, and the two debug checks' errors.
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/NativeArray.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeArrayFixExt.h"
#include "native/core/containers/NativeBitMap.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"
#include "native/core/containers/NativeLinkedList.h"
#include "native/core/containers/NativeList.h"
#include "native/core/containers/tests/ContainerTestSupport.h"
#include "native/core/memory/TypeText.h"

namespace framework::Native::core {
namespace {

using testing::kKinds;
using testing::ManagerTest;

using IntArrayFixExt = NativeArrayFixExt<NativeArrayFix<int>>;

// How each handle type is made with a few blocks behind it and used by an operation that needs a live buffer.
template <class H> struct Handles;
// The four elements are never written: the protocol tests need only a live buffer behind the
// handle, and Use needs a member that reads that buffer.
template <> struct Handles<NativeArray<int>> {
    static NativeArray<int> Make(AllocatorType kind) { return NativeArray<int>(4, kind); }
    static int Use(const NativeArray<int>& h) { return h.Length(); }
};
template <> struct Handles<NativeArrayFix<int>> {
    static NativeArrayFix<int> Make(AllocatorType kind) {
        NativeArrayFix<int> array(2, kind);
        array.Add(7);
        return array;
    }
    static int Use(const NativeArrayFix<int>& h) { return h.Count(); }
};
template <> struct Handles<IntArrayFixExt> {
    // Owns two element arrays, so that disposal has elements to free.
    static IntArrayFixExt Make(AllocatorType kind) {
        // Capacity 1 makes the second Add grow the outer block, so disposal also has to cope with
        // an owner that has grown.
        IntArrayFixExt array(1, kind);
        // The temporary handle passed here is never disposed in this function. Its buffer belongs
        // to the outer array from now on and is freed by the outer Dispose.
        array.Add(NativeArrayFix<int>(1, kind));
        array.Add(NativeArrayFix<int>(3, kind));
        return array;
    }
    static int Use(const IntArrayFixExt& h) { return h.Count(); }
};
template <> struct Handles<NativeBitMap> {
    static NativeBitMap Make(AllocatorType kind) {
        NativeBitMap bitmap(2, kind);
        // Bit 70 lies past the first 64 bits (70 - 64 = 6), so hash and equality have content in
        // the second word to take into account.
        bitmap.Set(70, true);
        return bitmap;
    }
    static int Use(const NativeBitMap& h) { return h.Length(); }
};

template <> struct Handles<NativeHashMap<int, int>> {
    static NativeHashMap<int, int> Make(AllocatorType kind) {
        NativeHashMap<int, int> map(2, kind);
        map[1] = 2;
        return map;
    }
    static int Use(const NativeHashMap<int, int>& h) { return h.Count(); }
};
template <> struct Handles<NativeHashSet<int>> {
    static NativeHashSet<int> Make(AllocatorType kind) {
        NativeHashSet<int> set(2, kind);
        set.Add(5);
        return set;
    }
    static int Use(const NativeHashSet<int>& h) { return h.Count(); }
};
template <> struct Handles<NativeList<int>> {
    static NativeList<int> Make(AllocatorType kind) {
        NativeList<int> list(2, kind);
        list.Add(3);
        return list;
    }
    static int Use(const NativeList<int>& h) { return h.Count(); }
};
template <> struct Handles<NativeLinkedList<int>> {
    static NativeLinkedList<int> Make(AllocatorType kind) {
        NativeLinkedList<int> list(2, kind);
        list.AddLast(3);
        return list;
    }
    static int Use(const NativeLinkedList<int>& h) { return h.Count(); }
};

// Binds the per-type Make to the test bodies, which therefore stay the same for every handle type.
// A new handle needs a Handles specialization and an entry in HandleTypes.
template <class H> class HandleProtocolTest : public ManagerTest {
protected:
    static H Make(AllocatorType kind) { return Handles<H>::Make(kind); }
    // Selects the bitmap's expectations where they differ from the pointer-compared handles: two
    // buffers with the same bits are equal, the hash is not tied to the address, and a foreign
    // std::any compares unequal instead of throwing.
    static constexpr bool kByContent = std::is_same_v<H, NativeBitMap>;
};

// Gives the suites readable names. The text is cut at the first '<', so the nested
// NativeArrayFixExt keeps only its outer name; a name without '<' makes find return npos, and
// substr then keeps it whole.
struct HandleName {
    template <class H> static std::string GetName(int) {
        const std::string name = SimpleTypeName(typeid(H));
        return name.substr(0, name.find('<'));
    }
};

using HandleTypes =
    ::testing::Types<NativeArray<int>, NativeArrayFix<int>, IntArrayFixExt, NativeBitMap, NativeHashMap<int, int>,
                     NativeHashSet<int>, NativeList<int>, NativeLinkedList<int>>;
TYPED_TEST_SUITE(HandleProtocolTest, HandleTypes, HandleName);

TYPED_TEST(HandleProtocolTest, NullAndDefaultHandlesAreEmpty) {
    // The loop variable is a copy because initializer_list elements are const, while Dispose below
    // changes the handle.
    for (TypeParam h : {TypeParam::Null, TypeParam()}) {
        EXPECT_FALSE(h.isAllocated());
        EXPECT_TRUE(h.ToPtr().IsNull());
        EXPECT_EQ(h.GetHashCode(), 0);
        EXPECT_TRUE(h == TypeParam::Null);
        // Disposing an empty handle must be harmless and leave it empty.
        h.Dispose();
        EXPECT_FALSE(h.isAllocated());
        // Asked twice because the kind is resolved on demand: whatever the first call stores must
        // not change the second answer.
        EXPECT_EQ(h.allocator(), AllocatorType::Invalidate);
        EXPECT_EQ(h.allocator(), AllocatorType::Invalidate);
    }
}

TYPED_TEST(HandleProtocolTest, ConvertFromItsPointerEqualsItAndResolvesItsKind) {
    for (const auto& row : kKinds) {
        SCOPED_TRACE(row.name);
        TypeParam h = this->Make(row.kind);
        TypeParam converted = TypeParam::ConvertFrom(h.ToPtr());
        // Compared while the converted handle still holds the kind None and the original its own kind.
        EXPECT_TRUE(converted == h);
        EXPECT_EQ(converted.GetHashCode(), h.GetHashCode());
        if constexpr (!TestFixture::kByContent) {
            // Handles compared by pointer hash to their address, so the hash changes with the
            // buffer and not with the elements.
            EXPECT_EQ(h.GetHashCode(), h.ToPtr().ToInt32());
        }
        // The pointer carries no kind, so it is found from the buffer here. Asking before the
        // comparisons above would end the None state they are meant to cover.
        EXPECT_EQ(converted.allocator(), row.kind);
        EXPECT_TRUE(converted.isAllocated());
        // Both handles share one buffer, so a single Dispose releases it.
        h.Dispose();
    }
}

TYPED_TEST(HandleProtocolTest, DisposeFreesEveryBlockAndLeavesEarlierCopiesStale) {
    // Tests compare with a baseline instead of zero, so blocks recorded earlier do not matter.
    const int before = testing::RecordedBlocks();
    TypeParam h = this->Make(AllocatorType::Persistent);
    TypeParam copy = h;
    ASSERT_GT(testing::RecordedBlocks(), before);
    h.Dispose();
    // Returning exactly to the baseline shows that inner blocks went too, such as the two element
    // arrays owned by the nested handle.
    EXPECT_EQ(testing::RecordedBlocks(), before);
    EXPECT_TRUE(h == TypeParam::Null);
    // Dispose resets only the handle it is called on. The copy still holds the old pointer and
    // must find out by itself that the buffer is gone.
    EXPECT_FALSE(copy.isAllocated());
    copy.Dispose();
    EXPECT_EQ(testing::RecordedBlocks(), before);
}

TYPED_TEST(HandleProtocolTest, DistinctBuffersAreUnequalUnlessComparedByContent) {
    TypeParam a = this->Make(AllocatorType::Persistent);
    // Make writes the same content in both kinds, so the bitmaps compare equal across allocators
    // while the other handles differ by address.
    TypeParam b = this->Make(AllocatorType::System);
    EXPECT_EQ(a == b, TestFixture::kByContent);
    EXPECT_FALSE(a == TypeParam::Null);
    a.Dispose();
    b.Dispose();
}

TYPED_TEST(HandleProtocolTest, EqualsOfATypeErasedValue) {
    TypeParam h = this->Make(AllocatorType::Persistent);
    EXPECT_TRUE(h.Equals(std::any(TypeParam::ConvertFrom(h.ToPtr()))));
    EXPECT_FALSE(h.Equals(std::any(TypeParam::Null)));
    if constexpr (TestFixture::kByContent) {
        EXPECT_FALSE(h.Equals(std::any()));
        EXPECT_FALSE(h.Equals(std::any(42)));
    } else {
        // An empty any and one of a foreign type fail differently: std::bad_any_cast does not
        // derive from std::logic_error, so the two expectations cannot stand in for each other.
        EXPECT_THROW(h.Equals(std::any()), std::logic_error);
        EXPECT_THROW(h.Equals(std::any(42)), std::bad_any_cast);
    }
    h.Dispose();
}

#ifndef NATIVE_DEBUG
TYPED_TEST(HandleProtocolTest, ConvertOntoALiveHandleLeavesItsOldBufferAlive) {
    TypeParam a = this->Make(AllocatorType::Persistent);
    TypeParam b = this->Make(AllocatorType::Persistent);
    // Convert overwrites the pointer without freeing its target, so the old address is saved
    // first; it is the only way back to that buffer.
    const NativePtr old = a.ToPtr();
    a.Convert(b.ToPtr());
    EXPECT_EQ(a.ToPtr(), b.ToPtr());
    TypeParam left = TypeParam::ConvertFrom(old);
    EXPECT_TRUE(left.isAllocated());
    left.Dispose();
    // After Convert, a and b name the same buffer; disposing b covers both, and left has released
    // the old one.
    b.Dispose();
}
#else
TYPED_TEST(HandleProtocolTest, DebugChecksNameTheHandleType) {
    const std::string type = FullTypeName(typeid(TypeParam));
    TypeParam a = this->Make(AllocatorType::Persistent);
    // Serves twice: as a record of a's buffer after the refused Convert, and as a stale handle
    // once a is disposed.
    TypeParam stale = a;
    TypeParam b = this->Make(AllocatorType::Persistent);
    try {
        a.Convert(b.ToPtr());
        ADD_FAILURE() << "Convert onto a live handle was accepted";
    } catch (const NativeConvertException<TypeParam>& e) {
        EXPECT_EQ(e.Message(), "Native Covert " + type + " error,object has instanced");
        EXPECT_STREQ(e.what(), e.Message().c_str());
    }
    // The refusal must come before any change, so a still points to its own buffer and can be
    // disposed normally.
    EXPECT_EQ(a.ToPtr(), stale.ToPtr());
    a.Dispose();
    try {
        Handles<TypeParam>::Use(stale);
        ADD_FAILURE() << "a stale handle was used";
    } catch (const NativeNullReferenceException<TypeParam>& e) {
        EXPECT_EQ(e.Message(), "Native Object " + type + " is Null");
    }
    // A handle that never had a buffer raises the same exception type as a stale one.
    EXPECT_THROW(Handles<TypeParam>::Use(TypeParam::Null), NativeNullReferenceException<TypeParam>);
    b.Dispose();
}
#endif

} // namespace
} // namespace framework::Native::core
