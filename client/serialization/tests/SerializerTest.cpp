// The serializer and the deserializer end to end: the format's worked examples byte for byte, the golden files of
// the sample types (written from the format's rules by fixtures/make_kavo_fixtures.py), the dispatch order,
// custom importers and exporters, and the errors that must come on every call.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <queue>
#include <stack>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/Serializer.h"
#include "client/serialization/codec/WrapperManifest.h"
#include "client/serialization/mgr/ObjectPool.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/tests/KavoSampleTypes.h"
#include "client/serialization/tests/PythonZlib.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"

namespace SerializerTestTypes {

using Kavo::Serialization::Object;
using KavoTest::Record;

struct Pair {
    std::int32_t number = 0;
    std::string text;
};
KAVO_TYPE(Pair, "SerializerTest.Pair", KAVO_SERIALIZE(false))
KAVO_FIELD(number, KAVO_MEMBER(0))
KAVO_FIELD(text, KAVO_MEMBER(1))
KAVO_END()

struct Plain {
    std::int32_t value = 0;
};
KAVO_TYPE(Plain, "SerializerTest.Plain")
KAVO_FIELD(value, KAVO_MEMBER(0))
KAVO_END()

struct EmptyIndexed {
    std::int32_t unmarked = 0;
};
KAVO_TYPE(EmptyIndexed, "SerializerTest.EmptyIndexed", KAVO_SERIALIZE(false))
KAVO_FIELD(unmarked)
KAVO_END()

struct EmptyIncludeAll {};
KAVO_TYPE(EmptyIncludeAll, "SerializerTest.EmptyIncludeAll", KAVO_SERIALIZE(true))
KAVO_END()

struct HoldsSet {
    std::unordered_set<std::int32_t> set;
};
KAVO_TYPE(HoldsSet, "SerializerTest.HoldsSet", KAVO_SERIALIZE(false))
KAVO_FIELD(set, KAVO_MEMBER(0))
KAVO_END()

struct HoldsObject {
    Object value;
};
KAVO_TYPE(HoldsObject, "SerializerTest.HoldsObject", KAVO_SERIALIZE(false))
KAVO_FIELD(value, KAVO_MEMBER(0))
KAVO_END()

// A type with custom functions: written as its text.
struct Big {
    std::string digits;
};
KAVO_TYPE(Big, "SerializerTest.Big")
KAVO_END()

struct HoldsBig {
    std::shared_ptr<Big> big;
    std::int32_t after = 0;
};
KAVO_TYPE(HoldsBig, "SerializerTest.HoldsBig", KAVO_SERIALIZE(false))
KAVO_FIELD(big, KAVO_MEMBER(0))
KAVO_FIELD(after, KAVO_MEMBER(1))
KAVO_END()

struct ExportOnly {
    std::int32_t n = 0;
};
KAVO_TYPE(ExportOnly, "SerializerTest.ExportOnly")
KAVO_END()

// A type with a code-generated helper: found through its static KavoSerializationHelper, never by reflection.
struct Generated;
class GeneratedHelper final : public Kavo::Serialization::KavoWrapperBase<Generated> {
public:
    void Serialize(const Generated* val, Kavo::Serialization::Writer& writer) override;
    std::optional<Generated> Deserialize(Kavo::Serialization::Reader& reader) override;
};
struct Generated {
    std::int32_t n = 0;
    static inline GeneratedHelper KavoSerializationHelper;
};
KAVO_TYPE(Generated, "SerializerTest.Generated")
KAVO_END()
inline void GeneratedHelper::Serialize(const Generated* val, Kavo::Serialization::Writer& writer) {
    writer.Write(val != nullptr);
    if (val != nullptr)
        writer.CompressAndWrite(val->n);
}
inline std::optional<Generated> GeneratedHelper::Deserialize(Kavo::Serialization::Reader& reader) {
    if (!reader.ReadBool())
        return std::nullopt;
    return Generated{reader.DecompressAndReadNumber<std::int32_t>()};
}

struct ImportOnly {
    std::int32_t n = 0;
};
KAVO_TYPE(ImportOnly, "SerializerTest.ImportOnly")
KAVO_END()

// The same include-all layout under another member set, to feed foreign entries.
struct Loose {
    std::int32_t a = 1;
    std::string p = "keep";
};
KAVO_TYPE(Loose, "SerializerTest.Loose", KAVO_SERIALIZE(true))
KAVO_FIELD(a)
KAVO_FIELD(p)
KAVO_END()

// One base reached at the start of one derived type and past another base in the other, and the same members
// flat: fields are reached by their place in the class once it is known, which each type must find for itself.
struct Tagged {
    std::int32_t tag = 0;
    std::string label;
};
KAVO_TYPE(Tagged, "SerializerTest.Tagged", KAVO_SERIALIZE(false))
KAVO_FIELD(tag, KAVO_MEMBER(0))
KAVO_FIELD(label, KAVO_MEMBER(1))
KAVO_END()

struct Padding {
    std::int64_t pad[3] = {};
};

struct TagFirst : Tagged {
    std::int32_t own = 0;
    std::string note;
};
KAVO_TYPE(TagFirst, "SerializerTest.TagFirst", KAVO_SERIALIZE(false))
KAVO_BASE(Tagged)
KAVO_FIELD(own, KAVO_MEMBER(2))
KAVO_FIELD(note, KAVO_MEMBER(3))
KAVO_END()

struct TagAfterPadding : Padding, Tagged {
    std::int32_t own = 0;
    std::string note;
};
KAVO_TYPE(TagAfterPadding, "SerializerTest.TagAfterPadding", KAVO_SERIALIZE(false))
KAVO_BASE(Tagged)
KAVO_FIELD(own, KAVO_MEMBER(2))
KAVO_FIELD(note, KAVO_MEMBER(3))
KAVO_END()

struct TagFlat {
    std::int32_t tag = 0;
    std::string label;
    std::int32_t own = 0;
    std::string note;
};
KAVO_TYPE(TagFlat, "SerializerTest.TagFlat", KAVO_SERIALIZE(false))
KAVO_FIELD(tag, KAVO_MEMBER(0))
KAVO_FIELD(label, KAVO_MEMBER(1))
KAVO_FIELD(own, KAVO_MEMBER(2))
KAVO_FIELD(note, KAVO_MEMBER(3))
KAVO_END()

// Counts the instances its parameterless constructor makes.
struct Counted {
    static inline int made = 0;
    Counted() { ++made; }
    std::int32_t value = 5;
    std::string text = "made";
};
KAVO_TYPE(Counted, "SerializerTest.Counted", KAVO_SERIALIZE(false))
KAVO_FIELD(value, KAVO_MEMBER(0))
KAVO_FIELD(text, KAVO_MEMBER(1))
KAVO_END()

} // namespace SerializerTestTypes

namespace {

using namespace Kavo::Serialization;
using namespace SerializerTestTypes;
using Kavo::Shared::InvalidCastException;
using Kavo::Shared::InvalidOperationException;
using Kavo::Shared::NullReferenceException;
using Kavo::Shared::Mgr::ObjectPool;
using KavoTest::Bytes;

constexpr auto kRaw = CompressOption::NoCompression;

class SerializerTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

Bytes Golden(const char* name) {
    return Vorex::Testing::ReadFileBytes(std::string(VOREX_KAVO_FIXTURES) + "/" + name + ".kavo");
}

// Indexed object, object array, list, the root integer, strings: the format's worked examples.
TEST_F(SerializerTest, ProducesTheWorkedExamples) {
    EXPECT_EQ(Serializer::Serialize(Pair{1, "x"}, kRaw), (Bytes{0x01, 0x0A, 0x01, 0x01, 0x0A, 0x02, 0x78, 0x00}));
    EXPECT_EQ(Serializer::Serialize(Array<Object>{Object::Box(std::int32_t{1})}, kRaw),
              (Bytes{0x01, 0x0A, 0x01, 0xC2, 0xEF, 0x84, 0x42, 0x0A, 0x01}));
    EXPECT_EQ(Serializer::Serialize(std::vector<std::int32_t>{1, 2, 3}, kRaw),
              (Bytes{0x01, 0x0A, 0x03, 0x0A, 0x01, 0x0A, 0x02, 0x0A, 0x03}));
    // Integers are never compressed, whatever the option.
    EXPECT_EQ(Serializer::Serialize(std::int32_t{300}), (Bytes{0x0D, 0x2C, 0x01}));
    EXPECT_EQ(Serializer::Serialize(std::string("abc"), kRaw),
              (Bytes{0x01, 0x0A, 0x06, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}));
}

TEST_F(SerializerTest, DefaultOptionStoresRawDeflateThatAnIndependentInflaterReads) {
    EXPECT_EQ(KavoTest::PythonRawInflate(Serializer::Serialize(Object())), Bytes{0x00});
    const Record record = KavoTest::SampleRecord();
    const Bytes stored = Serializer::Serialize(record);
    EXPECT_EQ(KavoTest::PythonRawInflate(stored), Serializer::Serialize(record, kRaw));
    EXPECT_EQ(Deserializer::Deserialize<Record>(stored), record);
}

TEST_F(SerializerTest, SampleTypesMatchTheirGoldenFiles) {
    // Element types that a collection may name by code: the derived shape, and the int held as an object.
    TypeModel::AddCacheTypes({TypeOf<KavoTest::Circle>(), TypeOf<KavoTest::Shape>(), TypeOf<std::int32_t>()});

    EXPECT_EQ(Serializer::Serialize(KavoTest::SampleRecord(), kRaw), Golden("indexed-record"));
    EXPECT_EQ(Deserializer::Deserialize<Record>(Golden("indexed-record"), kRaw), KavoTest::SampleRecord());

    EXPECT_EQ(Serializer::Serialize(KavoTest::SampleSettings(), kRaw), Golden("include-all-settings"));
    KavoTest::Settings settings = Deserializer::Deserialize<KavoTest::Settings>(Golden("include-all-settings"), kRaw);
    EXPECT_EQ(settings, (KavoTest::Settings{5, 0, "on"})); // the ignored field is not stored

    EXPECT_EQ(Serializer::Serialize(KavoTest::SampleDrawing(), kRaw), Golden("derived-drawing"));
    const auto drawing = Deserializer::Deserialize<KavoTest::Drawing>(Golden("derived-drawing"), kRaw);
    ASSERT_EQ(drawing.shapes.size(), 2u);
    EXPECT_EQ(typeid(*drawing.shapes[0]), typeid(KavoTest::Shape));
    const auto* circle = dynamic_cast<const KavoTest::Circle*>(drawing.shapes[1].get());
    ASSERT_NE(circle, nullptr) << "an element naming a registered derived type decodes as that type";
    EXPECT_EQ(circle->id, 2);
    EXPECT_EQ(circle->radius, 1.5f);
    // Declared as the base: written and read with the base's members only.
    ASSERT_NE(drawing.main, nullptr);
    EXPECT_EQ(typeid(*drawing.main), typeid(KavoTest::Shape));
    EXPECT_EQ(drawing.main->id, 2);

    EXPECT_EQ(Serializer::Serialize(KavoTest::SampleNest(), kRaw), Golden("nested-nest"));
    const auto nest = Deserializer::Deserialize<KavoTest::Nest>(Golden("nested-nest"), kRaw);
    EXPECT_EQ(nest.grid, KavoTest::SampleNest().grid);
    ASSERT_EQ(nest.named.count("k"), 1u);
    ASSERT_NE(nest.named.at("k").As<std::int32_t>(), nullptr);
    EXPECT_EQ(*nest.named.at("k").As<std::int32_t>(), -1);
}

// A list of a basic type goes through its wrapper (no type codes), one of a reflected type through the reflected
// form (a code per element); containers without a list or dictionary form are only for the typed entry points.
TEST_F(SerializerTest, DispatchChoosesWrapperReflectedOrRefuses) {
    EXPECT_EQ(Serializer::Serialize(std::vector<Pair>{Pair{}}, kRaw),
              (Bytes{0x01, 0x0A, 0x01, 0x58, 0x3A, 0xB9, 0x7C, 0x01, 0x0A, 0x00, 0x01, 0x0A, 0x00}));

    EXPECT_THROW(Serializer::Serialize(HoldsSet{{1}}, kRaw), InvalidOperationException);
    EXPECT_THROW(Deserializer::Deserialize<HoldsSet>(Bytes{0x01, 0x01, 0x0A, 0x00}, kRaw), InvalidOperationException);

    const std::unordered_set<std::int32_t> set{4, 5};
    EXPECT_EQ(Deserializer::DeserializeHashSet<std::int32_t>(Serializer::Serialize(set)), set);
    std::queue<std::string> queue;
    queue.push("head");
    queue.push("tail");
    EXPECT_EQ(Deserializer::DeserializeQueue<std::string>(Serializer::Serialize(queue)), queue);
    std::stack<std::int32_t> stack;
    stack.push(1);
    stack.push(2);
    stack.push(3);
    const Bytes stackBytes = Serializer::Serialize(stack, kRaw);
    EXPECT_EQ(stackBytes[8], 3) << "written from the top";
    EXPECT_EQ(Deserializer::DeserializeStack<std::int32_t>(stackBytes, kRaw), stack);
    EXPECT_EQ(Deserializer::DeserializeStack<std::int32_t>(Bytes{0x00}, kRaw), std::nullopt);
}

// A type without KavoSerializeAttribute raises on every call, not only the first; the failing calls give their
// pooled writers and readers back.
TEST_F(SerializerTest, MissingAttributeRaisesOnEveryCallAndReturnsThePooledCursors) {
    const std::string message =
        std::string(TypeModel::kMissingAttribute) + "SerializerTest.Plain" + TypeModel::kMissingAttributeTail;
    (void)Serializer::Serialize(std::int32_t{1});
    (void)Deserializer::Deserialize<std::int32_t>(Bytes{0x0A, 0x01});
    const std::int32_t writers = ObjectPool<Writer>::Count();
    const std::int32_t readers = ObjectPool<Reader>::Count();
    for (int call = 0; call < 3; ++call) {
        try {
            (void)Serializer::Serialize(Plain{});
            FAIL() << "call " << call;
        } catch (const InvalidOperationException& e) {
            EXPECT_EQ(e.what(), message) << "call " << call;
        }
        try {
            (void)Deserializer::Deserialize<Plain>(Bytes{0x01, 0x0A, 0x01}, kRaw);
            FAIL() << "call " << call;
        } catch (const InvalidOperationException& e) {
            EXPECT_EQ(e.what(), message) << "call " << call;
        }
    }
    EXPECT_EQ(ObjectPool<Writer>::Count(), writers);
    EXPECT_EQ(ObjectPool<Reader>::Count(), readers);
}

TEST_F(SerializerTest, MemberlessModelsGiveTheSameBytesEveryTime) {
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(Serializer::Serialize(EmptyIndexed{}, kRaw), Bytes{0x01}) << "call " << call;
        EXPECT_EQ(Serializer::Serialize(EmptyIncludeAll{}, kRaw), (Bytes{0x01, 0x0A, 0x00})) << "call " << call;
    }
    EXPECT_EQ(Deserializer::Deserialize<EmptyIndexed>(Bytes{0x01}, kRaw).unmarked, 0);
}

TEST_F(SerializerTest, NullsWithoutATypeAreRefused) {
    EXPECT_EQ(Serializer::Serialize(HoldsObject{Object::Box(std::string("s"))}, kRaw),
              (Bytes{0x01, 0x01, 0x0A, 0x02, 0x73, 0x00}));
    try {
        (void)Serializer::Serialize(HoldsObject{}, kRaw);
        FAIL();
    } catch (const InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), Serializer::kFailedToRetrieveUnboxType);
    }
    EXPECT_THROW(Serializer::Serialize(Array<Object>{Object()}, kRaw), NullReferenceException);
    EXPECT_THROW(Serializer::Serialize(std::vector<std::shared_ptr<KavoTest::Shape>>{nullptr}, kRaw),
                 NullReferenceException);
}

TEST_F(SerializerTest, CustomImporterAndExporterMakeOneWrapper) {
    Serializer::AddCustomImporter<Big>([](const Big& big, Writer& writer) { writer.Write(big.digits); });
    Deserializer::AddCustomExporter<Big>([](Reader&) { return Big{"first"}; });
    Deserializer::AddCustomExporter<Big>([](Reader& reader) { return Big{reader.ReadString().value_or("")}; });
    const std::int32_t wrappers = WrapperManifest::Count();

    HoldsBig holder{std::make_shared<Big>(Big{"12"}), 3};
    const Bytes bytes = Serializer::Serialize(holder, kRaw);
    EXPECT_EQ(bytes, (Bytes{0x01, 0x01, 0x01, 0x0A, 0x04, 0x31, 0x00, 0x32, 0x00, 0x0A, 0x03}));
    const auto back = Deserializer::Deserialize<HoldsBig>(bytes, kRaw);
    ASSERT_NE(back.big, nullptr);
    EXPECT_EQ(back.big->digits, "12") << "the second exporter replaced the first";
    EXPECT_EQ(back.after, 3);
    EXPECT_EQ(Serializer::Serialize(HoldsBig{nullptr, 3}, kRaw), (Bytes{0x01, 0x00, 0x0A, 0x03}));
    EXPECT_EQ(WrapperManifest::Count(), wrappers);

    // A built-in wrapper cannot take custom functions, and stays.
    EXPECT_THROW(Serializer::AddCustomImporter<std::int32_t>([](const std::int32_t&, Writer&) {}),
                 InvalidCastException);
    EXPECT_EQ(Serializer::Serialize(std::int32_t{5}), (Bytes{0x0A, 0x05}));
}

TEST_F(SerializerTest, GeneratedHelpersArePromotedToRegisteredWrappers) {
    IKavoWrapper<>* wrapper = nullptr;
    EXPECT_FALSE(WrapperManifest::TryGetWrapper(TypeOf<Generated>(), wrapper));
    EXPECT_EQ(TypeModel::GeneratedWrapper(TypeOf<Generated>()->HashCode()), &Generated::KavoSerializationHelper);
    const Bytes bytes = Serializer::Serialize(std::vector<Generated>{Generated{300}}, kRaw);
    EXPECT_EQ(bytes, (Bytes{0x01, 0x0A, 0x01, 0x11, 0xA2, 0x6E, 0x5C, 0x01, 0x0D, 0x2C, 0x01}));
    ASSERT_TRUE(WrapperManifest::TryGetWrapper(TypeOf<Generated>(), wrapper));
    EXPECT_EQ(wrapper, &Generated::KavoSerializationHelper);
    const auto back = Deserializer::DeserializeList<Generated>(bytes, kRaw);
    ASSERT_TRUE(back && back->size() == 1);
    EXPECT_EQ((*back)[0].n, 300);
}

TEST_F(SerializerTest, ReflectedArraysByPresence) {
    EXPECT_EQ(Deserializer::Deserialize<std::optional<Array<Pair>>>(Bytes{0x00}, kRaw), std::nullopt);
    const auto empty = Deserializer::Deserialize<std::optional<Array<Pair>>>(Bytes{0x01}, kRaw);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    const auto two = Deserializer::Deserialize<Array<Pair>>(
        Serializer::Serialize(Array<Pair>{Pair{1, "a"}, Pair{2, "b"}}, kRaw), kRaw);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].text, "b");
}

TEST_F(SerializerTest, ImporterWithoutExporterRaisesWhenDecoding) {
    Serializer::AddCustomImporter<ImportOnly>(
        [](const ImportOnly& v, Writer& writer) { writer.Write(std::uint8_t(v.n)); });
    EXPECT_EQ(Serializer::Serialize(ImportOnly{7}, kRaw), (Bytes{0x01, 0x07}));
    EXPECT_EQ(Deserializer::Deserialize<ImportOnly>(Bytes{0x00}, kRaw).n, 0) << "null needs no exporter";
    try {
        (void)Deserializer::Deserialize<ImportOnly>(Bytes{0x01, 0x07}, kRaw);
        FAIL();
    } catch (const InvalidOperationException& e) {
        EXPECT_EQ(e.what(), std::string("Exporter is null for type: SerializerTest.ImportOnly"));
    }
}

TEST_F(SerializerTest, ExporterWithoutImporterRaisesWhenEncoding) {
    Deserializer::AddCustomExporter<ExportOnly>([](Reader& reader) { return ExportOnly{reader.ReadByte()}; });
    EXPECT_EQ(Deserializer::Deserialize<ExportOnly>(Bytes{0x01, 0x07}, kRaw).n, 7);
    try {
        (void)Serializer::Serialize(ExportOnly{}, kRaw);
        FAIL();
    } catch (const InvalidOperationException& e) {
        EXPECT_EQ(e.what(), std::string("Importer is null for type: SerializerTest.ExportOnly"));
    }
}

TEST_F(SerializerTest, NonCompressibleRootsAreReadUncompressedWhateverTheOption) {
    EXPECT_EQ(Deserializer::Deserialize<std::int32_t>(Serializer::Serialize(std::int32_t{5}, kRaw)), 5);
    EXPECT_EQ(Deserializer::Deserialize<KavoTest::Color>(Bytes{0x0D, 0x2C, 0x01}), KavoTest::Color::Blue);
    EXPECT_EQ(Deserializer::Deserialize(TypeOf<std::int32_t>(), Bytes{0x0B, 0xFF}).As<std::int32_t>()[0], -1);
}

TEST_F(SerializerTest, IndexedDataCutShortKeepsConstructorValues) {
    Bytes bytes = Serializer::Serialize(KavoTest::SampleRecord(), kRaw);
    // Presence, id (2 bytes), name (1 + 2 + 4 bytes): the data ends after the second member.
    bytes.resize(1 + 2 + 7);
    const Record record = Deserializer::Deserialize<Record>(bytes, kRaw);
    EXPECT_EQ(record.id, 42);
    EXPECT_EQ(record.name, "x\xC3\xA9");
    EXPECT_EQ(record.color, KavoTest::Color::Red);
    EXPECT_TRUE(record.scores.empty());
    EXPECT_EQ(record.level, 7);
}

// Members of a base at offset 0 in one type and past 24 bytes in another, each type used in turn with the base
// itself between them: every field lands in its own type's place (the padding untouched), with the bytes of the
// flat type.
TEST_F(SerializerTest, FieldsOfABaseAtDifferentPlacesKeepTheirOwnPlaceInEachType) {
    for (int round = 0; round < 2; ++round) {
        const std::int32_t n = 100 * round + 1;
        const std::string label = "label-" + std::to_string(round) + "-long-enough-for-the-heap";
        const std::string note = "note " + std::to_string(round);
        const Bytes flat = Serializer::Serialize(TagFlat{n, label, n + 1, note}, kRaw);
        const Bytes base = Serializer::Serialize(Tagged{n, label}, kRaw);
        ASSERT_EQ(Bytes(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(base.size())), base);
        auto expectTagged = [&](const Tagged& tagged) {
            EXPECT_EQ(tagged.tag, n);
            EXPECT_EQ(tagged.label, label);
        };
        auto baseStillRight = [&] {
            EXPECT_EQ(Serializer::Serialize(Tagged{n, label}, kRaw), base);
            expectTagged(Deserializer::Deserialize<Tagged>(base, kRaw));
        };
        // One derived type D: written with the flat type's bytes, and read back into its own fields.
        auto checkDerived = [&]<class D>(D written) {
            written.tag = n;
            written.label = label;
            written.own = n + 1;
            written.note = note;
            EXPECT_EQ(Serializer::Serialize(written, kRaw), flat);
            baseStillRight();
            const D read = Deserializer::Deserialize<D>(flat, kRaw);
            expectTagged(read);
            EXPECT_EQ(read.own, n + 1);
            EXPECT_EQ(read.note, note);
            if constexpr (std::is_base_of_v<Padding, D>) {
                EXPECT_EQ(read.pad[0] | read.pad[1] | read.pad[2], 0);
            }
            baseStillRight();
        };
        // Each order in turn, so that either derived type may be the first to reach the base's fields.
        if (round == 0) {
            checkDerived(TagAfterPadding{});
            checkDerived(TagFirst{});
        } else {
            checkDerived(TagFirst{});
            checkDerived(TagAfterPadding{});
        }
        const auto readFlat = Deserializer::Deserialize<TagFlat>(flat, kRaw);
        EXPECT_EQ(readFlat.tag, n);
        EXPECT_EQ(readFlat.label, label);
        EXPECT_EQ(readFlat.own, n + 1);
        EXPECT_EQ(readFlat.note, note);
    }
}

// A typed root is one new instance from the parameterless constructor, filled as made; data cut short keeps that
// instance's values. Null (and the end of data) sets T's default value afresh.
TEST_F(SerializerTest, ATypedRootIsOneInstanceFilledAsMade) {
    Counted written;
    written.value = -7;
    written.text = "written";
    const Bytes whole = Serializer::Serialize(written, kRaw);
    const Bytes cut(whole.begin(), whole.begin() + 3); // presence and the first member
    struct Case {
        const char* name;
        Bytes bytes;
        int made;
        std::int32_t value;
        const char* text;
    };
    for (const Case& c : {Case{"whole", whole, 1, -7, "written"}, Case{"cut short", cut, 1, -7, "made"},
                          Case{"null", Bytes{0x00}, 2, 5, "made"}, Case{"empty", Bytes{}, 2, 5, "made"},
                          Case{"whole again", whole, 1, -7, "written"}}) {
        SCOPED_TRACE(c.name);
        Counted::made = 0;
        const Counted read = Deserializer::Deserialize<Counted>(c.bytes, kRaw);
        EXPECT_EQ(Counted::made, c.made);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.text, c.text);
    }
}

// Entries are trusted only as their member's declared type or a registered type it can hold.
TEST_F(SerializerTest, IncludeAllEntriesOfForeignTypesAreNeverMade) {
    std::vector<std::string> warnings;
    const int sink = Platform::Log::AddSink([&](const Platform::LogEntry& entry) {
        if (entry.level == Platform::LogLevel::Warning)
            warnings.push_back(entry.message);
    });
    Writer writer(kRaw);
    writer.Write(Format::kPresent);
    writer.CompressAndWrite(std::int32_t{3});
    writer.Write("gone"); // a member the type lacks: read past and dropped
    writer.Write("System.Int32, Kavo.Core");
    writer.CompressAndWrite(std::int32_t{9});
    writer.Write("a"); // an unrelated registered type for an int member: read past, the member kept
    writer.Write(TypeOf<Pair>()->AssemblyQualifiedName());
    writer.WriteCommonVal(Pair{4, "q"});
    writer.Write("p"); // an unknown type name: the reading stops here
    writer.Write("Nowhere.Type, Elsewhere");
    writer.Write("never read");
    const Loose loose = Deserializer::Deserialize<Loose>(writer.ToBytes(), kRaw);
    Platform::Log::RemoveSink(sink);
    EXPECT_EQ(loose.a, 1);
    EXPECT_EQ(loose.p, "keep");
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            std::string(Deserializer::kSkippedMemberEntry) + TypeOf<Pair>()->AssemblyQualifiedName(),
                            std::string(Deserializer::kUnknownEntryType) + "Nowhere.Type, Elsewhere"}));
}

TEST_F(SerializerTest, SegmentsOutsideTheirArrayAreRefused) {
    const Bytes bytes{0xFF, 0x0A, 0x05, 0xFF};
    EXPECT_EQ(Deserializer::Deserialize<std::int32_t>(Deserializer::Segment(bytes, 1, 2)), 5);
    EXPECT_THROW(Deserializer::Segment(bytes, 3, 2), Kavo::Shared::ArgumentOutOfRangeException);
    EXPECT_THROW(Deserializer::Segment(bytes, -1, 1), Kavo::Shared::ArgumentOutOfRangeException);
}

TEST_F(SerializerTest, Lz4IsRefusedBothWays) {
    EXPECT_THROW(Serializer::Serialize(std::string("a"), CompressOption::Lz4), Platform::NotSupportedException);
    EXPECT_THROW(Deserializer::Deserialize<std::string>(Bytes{0x00}, CompressOption::Lz4),
                 Platform::NotSupportedException);
}

} // namespace
