// The sample types of the object-model tests, the golden byte files (fixtures/kavo, written by
// make_kavo_fixtures.py from the format's rules alone) and the reader's fuzz seeds. Each sample's bytes are
// spelled out in that script; Sample*() below build the same values.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/serialization/model/TypeOf.h"

namespace KavoTest {

using Kavo::Serialization::Array;
using Kavo::Serialization::Object;

enum class Color : std::int32_t { Red = 0, Green = 1, Blue = 300 };
KAVO_ENUM(Color, "KavoTest.Color")

// Indexed model: members by index across fields and a property.
struct Record {
    std::int32_t id = 0;
    std::string name;
    Color color = Color::Red;
    std::vector<std::int32_t> scores;
    double ratio = 0;
    std::int64_t level = 7; // a constructor value that data cut short keeps

    std::int64_t Level() const { return level; }
    void SetLevel(std::int64_t value) { level = value; }
    bool operator==(const Record&) const = default;
};
KAVO_TYPE(Record, "KavoTest.Record", KAVO_SERIALIZE(false))
KAVO_FIELD(id, KAVO_MEMBER(0))
KAVO_FIELD(name, KAVO_MEMBER(1))
KAVO_FIELD(color, KAVO_MEMBER(2))
KAVO_FIELD(scores, KAVO_MEMBER(3))
KAVO_FIELD(ratio, KAVO_MEMBER(4))
KAVO_PROPERTY(Level, Level, SetLevel, KAVO_MEMBER(5))
KAVO_END()

// Include-all model: fields in order, then properties; an ignored field is left out.
struct Settings {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::string p;

    const std::string& P() const { return p; }
    void SetP(std::string value) { p = std::move(value); }
    bool operator==(const Settings&) const = default;
};
KAVO_TYPE(Settings, "KavoTest.Settings", KAVO_SERIALIZE(true))
KAVO_FIELD(a)
KAVO_FIELD(b, KAVO_IGNORE)
KAVO_PROPERTY(P, P, SetP)
KAVO_END()

// A base and a derived type, for collections of the base holding derived instances.
struct Shape {
    virtual ~Shape() = default;
    std::int32_t id = 0;
};
KAVO_TYPE(Shape, "KavoTest.Shape", KAVO_SERIALIZE(false))
KAVO_FIELD(id, KAVO_MEMBER(0))
KAVO_END()

struct Circle : Shape {
    float radius = 0;
};
KAVO_TYPE(Circle, "KavoTest.Circle", KAVO_SERIALIZE(false))
KAVO_BASE(Shape)
KAVO_FIELD(radius, KAVO_MEMBER(1))
KAVO_END()

struct Drawing {
    std::vector<std::shared_ptr<Shape>> shapes;
    std::shared_ptr<Shape> main; // declared as the base: written with the base's members only
};
KAVO_TYPE(Drawing, "KavoTest.Drawing", KAVO_SERIALIZE(false))
KAVO_FIELD(shapes, KAVO_MEMBER(0))
KAVO_FIELD(main, KAVO_MEMBER(1))
KAVO_END()

// Nested collections: a list of int lists (reflected, each element a wrapped list) and a dictionary.
struct Nest {
    std::vector<std::vector<std::int32_t>> grid;
    std::unordered_map<std::string, Object> named;
};
KAVO_TYPE(Nest, "KavoTest.Nest", KAVO_SERIALIZE(false))
KAVO_FIELD(grid, KAVO_MEMBER(0))
KAVO_FIELD(named, KAVO_MEMBER(1))
KAVO_END()

inline Record SampleRecord() {
    return Record{42, "x\xC3\xA9", Color::Blue, {1, -1, 40000}, 1.5, -3};
}
inline Settings SampleSettings() {
    return Settings{5, 9, "on"};
}
inline Drawing SampleDrawing() {
    auto circle = std::make_shared<Circle>();
    circle->id = 2;
    circle->radius = 1.5f;
    auto plain = std::make_shared<Shape>();
    plain->id = 1;
    return Drawing{{plain, circle}, circle};
}
inline Nest SampleNest() {
    Nest nest;
    nest.grid = {{1, 2}, {}, {300}};
    nest.named.emplace("k", Object::Box(std::int32_t{-1}));
    return nest;
}

} // namespace KavoTest
