// Attributes along the base chain, abstract types, construction from an argument list with the missing-member
// error, and finding a registered type from an object's dynamic type.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflection/TypeRegistry.h"

namespace {

using namespace Platform::Reflection;

struct Tag : Attribute {
    explicit Tag(std::string t) : text(std::move(t)) {}
    std::string text;
};
struct Special : Tag {
    using Tag::Tag;
};
struct Mark : Attribute {};

struct Shape : Object {};
struct Circle : Shape {
    Circle() = default;
    Circle(int r, std::string n) : radius(r), name(std::move(n)) {}
    int radius = 0;
    std::string name;
};

const RegisteredModule& Module() {
    return TypeRegistry::EnsureModule("ReflectionTest.Attributes", [](ModuleBuilder& m) {
        m.Class<Shape>("Test.Attr.Shape").Abstract().Attribute<Tag>("shape").Attribute<Mark>();
        m.Class<Circle>("Test.Attr.Circle")
            .Base<Shape>()
            .Attribute<Special>("circle")
            .Constructor<Circle>()
            .Constructor<Circle, int, std::string>();
    });
}

TEST(TypeAttributesTest, OwnAttributesFirstThenInheritedOnesByKind) {
    Module();
    const Type& circle = TypeOf<Circle>();
    std::vector<std::string> texts;
    for (const Tag* tag : circle.GetCustomAttributes<Tag>())
        texts.push_back(tag->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"circle", "shape"}));
    EXPECT_EQ(circle.GetCustomAttributes<Tag>(false).size(), 1u);
    EXPECT_TRUE(circle.HasAttribute<Mark>());
    EXPECT_FALSE(circle.HasAttribute<Mark>(false));
    EXPECT_EQ(circle.GetCustomAttributes<Special>().size(), 1u);
    EXPECT_TRUE(TypeOf<Shape>().IsAbstract());
    EXPECT_FALSE(circle.IsAbstract());
    EXPECT_TRUE(circle.IsSubclassOf(TypeOf<Shape>()));
    EXPECT_EQ(circle.FullName(), "Test.Attr.Circle");
}

TEST(TypeAttributesTest, ConstructionPicksTheMatchingConstructorOrRaisesMissingMember) {
    Module();
    std::unique_ptr<Object> made = TypeOf<Circle>().CreateInstance({std::any(3), std::any(std::string("c"))});
    auto* circle = dynamic_cast<Circle*>(made.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius, 3);
    EXPECT_EQ(circle->name, "c");
    EXPECT_NE(dynamic_cast<Circle*>(TypeOf<Circle>().CreateInstance().get()), nullptr);
    EXPECT_EQ(TypeRegistry::Find(typeid(*made)), &TypeOf<Circle>());
    EXPECT_EQ(TypeRegistry::Find(typeid(Mark)), nullptr);

    const std::vector<std::vector<std::any>> refused{{std::any(3)}, {std::any(3L), std::any(std::string("c"))}};
    for (const auto& arguments : refused) {
        try {
            TypeOf<Circle>().CreateInstance(arguments);
            ADD_FAILURE() << "constructed";
        } catch (const MissingMemberException& e) {
            EXPECT_STREQ(e.what(), "Constructor on type 'Test.Attr.Circle' not found.");
        }
    }
    EXPECT_THROW(TypeOf<Shape>().CreateInstance(), MissingMemberException); // abstract
}

} // namespace
