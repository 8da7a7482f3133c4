// The type model: member order of the indexed and include-all models, the errors of model creation (raised on
// every call, nothing cached), the type questions, the spelling of full names that feeds the type hash code, and
// the refusal of two registered types whose names hash alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/serialization/model/ConstMgr.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/model/TypeOf.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Hash.h"
#include "client/serialization/tests/KavoSampleTypes.h"
#include "platform/engine/Application.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"

namespace TypeModelTestTypes {

// Declaration order (five, two, three) differs from index order (2, 3, 5), so a model that skipped
// the sort would be noticed.
struct Indexed {
    std::int32_t five = 0;
    std::int32_t two = 0;
    // Registered without an index, so a model that is not include-all leaves it out.
    std::int32_t unmarked = 0;
    // This field is not registered itself; its value reaches the model only through the Three
    // property and its accessors.
    std::int32_t three = 0;
    std::int32_t Three() const { return three; }
    void SetThree(std::int32_t value) { three = value; }
};
KAVO_TYPE(Indexed, "TypeModelTest.Indexed", KAVO_SERIALIZE(false))
KAVO_FIELD(five, KAVO_MEMBER(5))
KAVO_FIELD(two, KAVO_MEMBER(2))
KAVO_FIELD(unmarked)
KAVO_PROPERTY(Three, Three, SetThree, KAVO_MEMBER(3))
KAVO_END()

struct GetOnly {
    std::int32_t a = 0;
    std::int32_t Computed() const { return a + 1; }
};
// Computed has a getter and no setter. KAVO_IGNORE does not spare it: the check for both accessors
// still applies, and creating the model throws.
KAVO_TYPE(GetOnly, "TypeModelTest.GetOnly", KAVO_SERIALIZE(true))
KAVO_FIELD(a)
KAVO_PROPERTY_GET(Computed, Computed, KAVO_IGNORE)
KAVO_END()

struct TwiceIndexed {
    std::int32_t a = 0;
    std::int32_t b = 0;
};
// Both fields claim index 1, which makes their order undecidable and model creation fail.
KAVO_TYPE(TwiceIndexed, "TypeModelTest.TwiceIndexed", KAVO_SERIALIZE(false))
KAVO_FIELD(a, KAVO_MEMBER(1))
KAVO_FIELD(b, KAVO_MEMBER(1))
KAVO_END()

struct Unmarked {};
// Registered by name but without KAVO_SERIALIZE, so the type can be looked up while asking for its
// model throws.
KAVO_TYPE(Unmarked, "TypeModelTest.Unmarked")
KAVO_END()

struct Memberless {};
// Serializable but with nothing to serialize. This is no error: a model is made and cached, with
// Valid set to false.
KAVO_TYPE(Memberless, "TypeModelTest.Memberless", KAVO_SERIALIZE(false))
KAVO_END()

// Two names that hash alike under the format's string hash.
struct ClashA {};
// Only one of ClashA and ClashB can be registered in a process, so TypeOf on the other throws.
// Tests must not use either without first finding out which one was kept.
KAVO_TYPE(ClashA, "Test.Clash1743", KAVO_SERIALIZE(false))
KAVO_END()
struct ClashB {};
KAVO_TYPE(ClashB, "Test.Clash1825", KAVO_SERIALIZE(false))
KAVO_END()

} // namespace TypeModelTestTypes

namespace {

using namespace Kavo::Serialization;
using namespace TypeModelTestTypes;
using Kavo::Shared::ArgumentException;
using Kavo::Shared::InvalidOperationException;
using Kavo::Shared::Mgr::ConstMgr;
using Kavo::Shared::Util::Hash;

// Models and cache types are shared across the process, so tests that expect an absent entry
// before the first use depend on this reset.
class TypeModelTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

// Returns the names in the model's own order, so comparing the vectors checks order and count
// together. Errors from GetModel pass through to the caller.
std::vector<std::string> MemberNames(Type type) {
    std::vector<std::string> names;
    for (const TypeModel::Member& member : TypeModel::GetModel(type).Members)
        names.push_back(member.Name());
    return names;
}

TEST_F(TypeModelTest, MembersFollowIndicesOrDeclarationOrder) {
    // Indices 2, 3 and 5 put two first, then the property Three, then five. Gaps between indices
    // are allowed.
    EXPECT_EQ(MemberNames(TypeOf<Indexed>()), (std::vector<std::string>{"two", "Three", "five"}));
    // Fields first, then properties; the ignored field does not count.
    EXPECT_EQ(MemberNames(TypeOf<KavoTest::Settings>()), (std::vector<std::string>{"a", "P"}));
    // Inherited members come first.
    EXPECT_EQ(MemberNames(TypeOf<KavoTest::Circle>()), (std::vector<std::string>{"id", "radius"}));
    const TypeModel& model = TypeModel::GetModel(TypeOf<Indexed>());
    EXPECT_TRUE(model.Valid);
    EXPECT_FALSE(model.IncludeAll);
    // Position 1 is the property Three, which shows that a property reports the type its accessors
    // exchange.
    EXPECT_EQ(model.Members[1].DeclaredType, TypeOf<std::int32_t>());
}

TEST_F(TypeModelTest, CreationErrorsRaiseOnEveryCallAndCacheNothing) {
    // The expected text is put together from the model's own constants, so this checks which
    // member and type are named and how the parts join, not the wording.
    const std::string getOnly = std::string(TypeModel::kCannotReadOrWrite) + "Computed" +
                                TypeModel::kCannotReadOrWriteIn + "TypeModelTest.GetOnly" +
                                TypeModel::kCannotReadOrWriteTail;
    const std::string unmarked =
        std::string(TypeModel::kMissingAttribute) + "TypeModelTest.Unmarked" + TypeModel::kMissingAttributeTail;
    // The second pass is the point of the loop: a failed creation that left a model behind would
    // succeed or answer differently the second time.
    for (int call = 0; call < 2; ++call) {
        try {
            (void)TypeModel::GetModel(TypeOf<GetOnly>());
            FAIL() << "a get-only property is refused even when ignored";
        } catch (const InvalidOperationException& e) {
            EXPECT_EQ(e.what(), getOnly);
        }
        // The same fault surfaces in two ways: GetModel throws for duplicate indices, while
        // TryGetModel turns it into false.
        EXPECT_THROW((void)TypeModel::GetModel(TypeOf<TwiceIndexed>()), ArgumentException);
        const TypeModel* model = nullptr;
        EXPECT_FALSE(TypeModel::TryGetModel(TypeOf<TwiceIndexed>(), model)) << "duplicate indices cache nothing";
        // TryGetModel does not swallow everything: a type lacking the serialize mark raises here
        // too, so callers cannot rely on a plain false.
        try {
            (void)TypeModel::TryGetModel(TypeOf<Unmarked>(), model);
            FAIL();
        } catch (const InvalidOperationException& e) {
            EXPECT_EQ(e.what(), unmarked);
        }
    }
}

TEST_F(TypeModelTest, TypeQuestions) {
    // The enum Color belongs in this list although no built-in type code names it; it is treated
    // like the integer beneath it.
    for (Type type : {TypeOf<std::int32_t>(), TypeOf<std::uint32_t>(), TypeOf<std::int64_t>(), TypeOf<std::uint64_t>(),
                      TypeOf<std::uint8_t>(), TypeOf<std::int8_t>(), TypeOf<std::int16_t>(), TypeOf<std::uint16_t>(),
                      TypeOf<bool>(), TypeOf<char16_t>(), TypeOf<Decimal>(), TypeOf<double>(), TypeOf<float>(),
                      TypeOf<DateTime>(), TypeOf<KavoTest::Color>()})
        EXPECT_TRUE(TypeModel::IsNonCompressibleType(type)) << type->FullName();
    for (Type type :
         {TypeOf<std::string>(), TypeOf<Array<std::int32_t>>(), TypeOf<KavoTest::Record>(), TypeOf<Object>()})
        EXPECT_FALSE(TypeModel::IsNonCompressibleType(type)) << type->FullName();
    EXPECT_TRUE(TypeModel::IsEnum(TypeOf<KavoTest::Color>()));
    EXPECT_FALSE(TypeModel::IsEnum(TypeOf<std::int32_t>()));
    // An enum answers with the code of its underlying integer, so a switch on type codes cannot
    // tell Color from int. IsEnum has to be asked for that.
    EXPECT_EQ(TypeModel::GetTypeCode(TypeOf<KavoTest::Color>()), TypeCode::Int32);
    EXPECT_EQ(TypeModel::GetTypeCode(TypeOf<std::string>()), TypeCode::String);
    EXPECT_EQ(TypeModel::GetTypeCode(TypeOf<Object>()), TypeCode::Object);
    EXPECT_EQ(TypeModel::GetTypeCode(TypeOf<KavoTest::Record>()), TypeCode::Object);
}

// The model's maps read by their names, keyed by type hash code: the start-up type code table, the fourteen
// never-compressed basic types (enums are the model's own addition), "none" for the basic types' helpers, and the
// models as they are made. A code no registered type has is an absent key everywhere.
TEST_F(TypeModelTest, TheTypeMapsAnswerByHashCode) {
    const std::pair<Type, TypeCode> table[] = {
        {TypeOf<Object>(), TypeCode::Object},        {TypeOf<bool>(), TypeCode::Boolean},
        {TypeOf<char16_t>(), TypeCode::Char},        {TypeOf<std::int8_t>(), TypeCode::SByte},
        {TypeOf<std::uint8_t>(), TypeCode::Byte},    {TypeOf<std::int16_t>(), TypeCode::Int16},
        {TypeOf<std::uint16_t>(), TypeCode::UInt16}, {TypeOf<std::int32_t>(), TypeCode::Int32},
        {TypeOf<std::uint32_t>(), TypeCode::UInt32}, {TypeOf<std::int64_t>(), TypeCode::Int64},
        {TypeOf<std::uint64_t>(), TypeCode::UInt64}, {TypeOf<float>(), TypeCode::Single},
        {TypeOf<double>(), TypeCode::Double},        {TypeOf<Decimal>(), TypeCode::Decimal},
        {TypeOf<DateTime>(), TypeCode::DateTime},    {TypeOf<std::string>(), TypeCode::String},
    };
    for (const auto& [type, code] : table) {
        const std::int32_t hash = type->HashCode();
        EXPECT_EQ(TypeModel::TypeCodes(hash), code) << type->FullName();
        // Of the sixteen rows, Object and String are excluded, which leaves the fourteen basic
        // types expected in the no-compression map.
        const bool fixedWidth = code != TypeCode::Object && code != TypeCode::String;
        EXPECT_EQ(TypeModel::NoCompressionTypes(hash), fixedWidth) << type->FullName();
        // A null wrapper is the expected answer for basic types, the same answer an unknown code
        // gets further down.
        EXPECT_EQ(TypeModel::GeneratedWrapper(hash), nullptr) << type->FullName();
    }
    const Type color = TypeOf<KavoTest::Color>();
    // The raw map and the question differ for enums: the map has no entry for Color, yet
    // IsNonCompressibleType says true. Code that reads the map directly must handle enums itself.
    EXPECT_FALSE(TypeModel::NoCompressionTypes(color->HashCode()));
    EXPECT_TRUE(TypeModel::IsNonCompressibleType(color));
    EXPECT_EQ(TypeModel::TypeCodes(color->HashCode()), TypeCode::Int32);
    EXPECT_TRUE(TypeModel::IsEnumTypeCache(color));
    EXPECT_FALSE(TypeModel::IsEnumTypeCache(TypeOf<std::int32_t>()));

    const Type indexed = TypeOf<Indexed>();
    // This has to come before GetModel, because obtaining the Type must not create the model by
    // itself. Afterwards the map holds the very object GetModel returned, so the addresses are
    // compared.
    EXPECT_EQ(TypeModel::TypeModels(indexed->HashCode()), nullptr);
    const TypeModel& model = TypeModel::GetModel(indexed);
    EXPECT_EQ(TypeModel::TypeModels(indexed->HashCode()), &model);
    const Type memberless = TypeOf<Memberless>();
    const TypeModel& invalid = TypeModel::GetModel(memberless);
    // An invalid model is stored like any other, so finding an entry does not mean the type can be
    // serialized; Valid must be read as well.
    ASSERT_EQ(TypeModel::TypeModels(memberless->HashCode()), &invalid);
    EXPECT_FALSE(invalid.Valid);
    const Type unmarked = TypeOf<Unmarked>();
    EXPECT_THROW(TypeModel::GetModel(unmarked), InvalidOperationException);
    // Unlike Memberless, a creation that throws leaves no entry behind.
    EXPECT_EQ(TypeModel::TypeModels(unmarked->HashCode()), nullptr);

    const Type circle = TypeOf<KavoTest::Circle>();
    // Having a Type handle does not place it in this map; AddCacheTypes does.
    EXPECT_EQ(TypeModel::AllTypes(circle->HashCode()), nullptr);
    TypeModel::AddCacheTypes({circle});
    EXPECT_EQ(TypeModel::AllTypes(circle->HashCode()), circle);

    const std::int32_t absent = Hash::GetStringHashCode(std::string_view("TypeModelTest.NoSuchType"));
    // Guards the checks below: if some registered type happened to hash to this code, the null
    // answers would prove nothing.
    ASSERT_EQ(TypeRegistry::FindByHashCode(absent), nullptr);
    EXPECT_EQ(TypeModel::TypeModels(absent), nullptr);
    // The missing code comes back as nullopt, which keeps it distinct from every real TypeCode,
    // Object included.
    EXPECT_EQ(TypeModel::TypeCodes(absent), std::nullopt);
    EXPECT_EQ(TypeModel::GeneratedWrapper(absent), nullptr);
    EXPECT_FALSE(TypeModel::NoCompressionTypes(absent));
    EXPECT_EQ(TypeModel::AllTypes(absent), nullptr);
}

// Holds the address of a function rather than a Type, so the registry is first asked when the test
// body calls it, not while the static table is being initialised.
struct NameCase : Vorex::Testing::NamedCase {
    Type (*type)();
    const char* fullName;
};
// Covers the spelling rules: an array appends [] to its element's full name, a generic adds a
// backtick and its argument count, then each argument in its own brackets, as in
// Dictionary`2[[System.String],[System.Int32]]. An open definition stops after the count. An
// optional string spells the same as a plain one, so the two share a hash code.
const NameCase kNames[] = {
    {{"Int"}, &TypeOf<std::int32_t>, "System.Int32"},
    {{"String"}, &TypeOf<std::string>, "System.String"},
    {{"NullableString"}, &TypeOf<std::optional<std::string>>, "System.String"},
    {{"DateTime"}, &TypeOf<DateTime>, "System.DateTime"},
    {{"Object"}, &TypeOf<Object>, "System.Object"},
    {{"IntArray"}, &TypeOf<Array<std::int32_t>>, "System.Int32[]"},
    {{"IntList"}, &TypeOf<std::vector<std::int32_t>>, "System.Collections.Generic.List`1[[System.Int32]]"},
    {{"Dictionary"},
     &TypeOf<std::unordered_map<std::string, std::int32_t>>,
     "System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]"},
    {{"Set"}, &TypeOf<std::unordered_set<std::int64_t>>, "System.Collections.Generic.HashSet`1[[System.Int64]]"},
    {{"ArrayOfLists"}, &TypeOf<Array<std::vector<bool>>>, "System.Collections.Generic.List`1[[System.Boolean]][]"},
    {{"Registered"}, &TypeOf<KavoTest::Record>, "KavoTest.Record"},
    {{"ListDefinition"}, &ConstMgr::ListDefType, "System.Collections.Generic.List`1"},
};
class TypeNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(TypeNames, SpellTheFullNameThatIsHashed) {
    const Type type = GetParam().type();
    EXPECT_EQ(type->FullName(), GetParam().fullName);
    // The code depends on the full name alone, so altering any spelling alters the type's hash
    // code.
    EXPECT_EQ(Hash::GetTypeHashCode(type), Hash::GetStringHashCode(std::string_view(GetParam().fullName)));
    // Both the full name and the assembly-qualified name must lead back to a type with the same
    // full name. Names are compared, not handles.
    EXPECT_EQ(TypeRegistry::FindByName(type->FullName())->FullName(), type->FullName());
    EXPECT_EQ(TypeRegistry::FindByName(type->AssemblyQualifiedName())->FullName(), type->FullName());
}
INSTANTIATE_TEST_SUITE_P(Spelling, TypeNames, ::testing::ValuesIn(kNames), Vorex::Testing::CaseName{});

TEST_F(TypeModelTest, TypeHashCodesAreTheFormatsValues) {
    // These literals pin the hash function itself. The name tests compare two results of the same
    // hashing, which could change together unnoticed. The casts let the signed codes be compared
    // with unsigned hex values.
    EXPECT_EQ(static_cast<std::uint32_t>(Hash::GetTypeHashCode(ConstMgr::IntType())), 0x4284EFC2u);
    EXPECT_EQ(static_cast<std::uint32_t>(Hash::GetTypeHashCode(ConstMgr::StringType())), 0x09C0547Fu);
    EXPECT_THROW(Hash::GetTypeHashCode(nullptr), Kavo::Shared::NullReferenceException);
    EXPECT_EQ(ConstMgr::ByteListType(), TypeOf<std::vector<std::uint8_t>>());
    EXPECT_TRUE(ConstMgr::EmptyParam().empty());
}

TEST_F(TypeModelTest, NamesThatHashAlikeAreRefusedAtRegistration) {
    // The test rests on this collision; if the string hash changed, both types would register and
    // a new pair of names would be needed.
    ASSERT_EQ(Hash::GetStringHashCode(std::string_view("Test.Clash1743")),
              Hash::GetStringHashCode(std::string_view("Test.Clash1825")));
    // Whichever registered first at start stays; the other is refused, on every use.
    const bool aFirst = TypeRegistry::FindByName("Test.Clash1743") != nullptr;
    // The message names the type already registered first and the refused one second, so the
    // expected text depends on which won at start.
    const std::string expected = aFirst ? "duplicate hash code with Test.Clash1743 and Test.Clash1825"
                                        : "duplicate hash code with Test.Clash1825 and Test.Clash1743";
    // Asking twice shows that the refusal is not a one-time error after which the second type
    // slips in.
    for (int call = 0; call < 2; ++call) {
        try {
            if (aFirst)
                (void)TypeOf<ClashB>();
            else
                (void)TypeOf<ClashA>();
            FAIL();
        } catch (const InvalidOperationException& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST_F(TypeModelTest, CacheTypesAreFoundByCodeUntilReset) {
    const Type circle = TypeOf<KavoTest::Circle>();
    EXPECT_EQ(TypeModel::FindCacheType(circle->HashCode()), nullptr);
    // The same type is passed twice on purpose: a duplicate within one call is accepted, and the
    // lookup still finds it.
    TypeModel::AddCacheTypes({circle, circle});
    EXPECT_EQ(TypeModel::FindCacheType(circle->HashCode()), circle);
    // The reset empties the cache types but not the registration, so the circle handle taken
    // earlier can still be used for the last lookup.
    Vorex::Testing::FreshProcess();
    EXPECT_EQ(TypeModel::FindCacheType(circle->HashCode()), nullptr);
}

TEST_F(TypeModelTest, AssetPathIsTheApplicationsDataFolder) {
    Platform::ApplicationConfig config;
    // The path names a package file, not a directory, and AssetPath must return it unchanged.
    // Configure has to run before it is read.
    config.dataPath = "/data/app/base.apk";
    Platform::Application::Configure(config);
    EXPECT_EQ(ConstMgr::AssetPath(), "/data/app/base.apk");
}

} // namespace
