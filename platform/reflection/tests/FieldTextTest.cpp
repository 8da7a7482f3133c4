// Fields with text accessors: the standard conversions and their refusals, and a record's fields read and
// written as text through its registered type, base fields after its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>

#include "platform/reflection/TypeRegistry.h"

namespace {

using namespace Platform::Reflection;

TEST(FieldText, ConvertsNumbersBoolsAndTextsAndRefusesWhatDoesNotConvert) {
    EXPECT_EQ(FieldText::Parse<int>(" -42 "), -42);
    EXPECT_EQ(FieldText::Parse<int>("+7"), 7);
    EXPECT_EQ(FieldText::Parse<std::int64_t>("9000000000"), 9000000000LL);
    EXPECT_DOUBLE_EQ(FieldText::Parse<double>("2.5e3"), 2500.0);
    EXPECT_FLOAT_EQ(FieldText::Parse<float>("-0.25"), -0.25f);
    EXPECT_TRUE(FieldText::Parse<bool>("TRUE"));
    EXPECT_FALSE(FieldText::Parse<bool>(" False"));
    EXPECT_EQ(FieldText::Parse<std::string>(" as is "), " as is ");
    EXPECT_EQ(FieldText::Parse<std::string>(""), "");

    for (const char* bad : {"", " ", "+", "+-1", "12a", "1.5", "0x10", "--1", "3000000000"})
        EXPECT_THROW(FieldText::Parse<int>(bad), FormatException) << bad;
    EXPECT_THROW(FieldText::Parse<std::uint8_t>("256"), FormatException);
    EXPECT_THROW(FieldText::Parse<std::uint32_t>("-1"), FormatException);
    for (const char* bad : {"", "1,5", "one", "1.0f"})
        EXPECT_THROW(FieldText::Parse<double>(bad), FormatException) << bad;
    for (const char* bad : {"", "1", "yes", "truth"})
        EXPECT_THROW(FieldText::Parse<bool>(bad), FormatException) << bad;

    EXPECT_EQ(FieldText::ToText(0.1), "0.1");
    EXPECT_EQ(FieldText::Parse<double>(FieldText::ToText(1.0 / 3.0)), 1.0 / 3.0);
    EXPECT_EQ(FieldText::ToText(true), "true");
    EXPECT_EQ(FieldText::ToText(-3), "-3");
}

struct BaseRow : Object {
    std::string note;
};
struct Row : BaseRow {
    int id = 0;
    float weight = 0;
    bool enabled = false;
    static constexpr int kSize = 3;
};
struct Other : Object {};

const Type& RowType() {
    TypeRegistry::EnsureModule("ReflectionTest.Rows", [](ModuleBuilder& m) {
        m.Class<BaseRow>("Test.Rows.BaseRow").Field<&BaseRow::note>("note");
        m.Class<Row>("Test.Rows.Row")
            .Base<BaseRow>()
            .Field<&Row::id>("id")
            .Field({"kSize", nullptr, true, true, true})
            .Field({"hidden", nullptr, false})
            .Field<&Row::weight>("weight")
            .Field<&Row::enabled>("enabled")
            .Constructor<Row>();
        m.Class<Other>("Test.Rows.Other");
    });
    return TypeOf<Row>();
}

TEST(FieldText, ARegisteredRecordsFieldsAreReadAndWrittenAsTextOwnFieldsFirst) {
    const Type& type = RowType();
    const auto fields = type.PublicInstanceFields();
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0]->name, "id");
    EXPECT_EQ(fields[1]->name, "weight");
    EXPECT_EQ(fields[2]->name, "enabled");
    EXPECT_EQ(fields[3]->name, "note");
    EXPECT_EQ(fields[0]->type, &TypeOf<int>());
    for (const FieldMember* field : fields)
        EXPECT_TRUE(field->HasTextAccessors()) << field->name;
    EXPECT_FALSE(type.Fields()[1].HasTextAccessors());

    auto made = type.CreateInstance();
    Row& row = dynamic_cast<Row&>(*made);
    fields[0]->set(row, fields[0]->parse("12"));
    fields[1]->set(row, fields[1]->parse("0.5"));
    fields[2]->set(row, fields[2]->parse("True"));
    fields[3]->set(row, fields[3]->parse("a, b"));
    EXPECT_EQ(row.id, 12);
    EXPECT_FLOAT_EQ(row.weight, 0.5f);
    EXPECT_TRUE(row.enabled);
    EXPECT_EQ(row.note, "a, b");
    EXPECT_EQ(fields[0]->getText(row), "12");
    EXPECT_EQ(fields[3]->getText(row), "a, b");

    EXPECT_THROW(fields[0]->parse("twelve"), FormatException);
    EXPECT_EQ(row.id, 12);
    Other other;
    EXPECT_THROW(fields[0]->set(other, fields[0]->parse("1")), std::bad_cast);
}

} // namespace
