/*
 * Wraps a tree of nlohmann values behind untyped node handles. Parse checks the depth, then builds
 * the tree; a new document starts as null and is filled through write handles. Both handle kinds
 * point straight into the tree the document owns, so walking copies nothing and Dump sees each
 * write at once. Library parse errors leave Parse as JsonException.
 */
#include "platform/json/JsonDocument.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json/JsonDepth.h"
#include "platform/json/JsonException.h"

namespace Platform {

namespace {

// Member order is kept as written, so records come out in their declared order.
using Json = nlohmann::ordered_json;

// The cast holds because every handle is made in this file from the address of a Json value.
const Json& Of(const void* value) {
    return *static_cast<const Json*>(value);
}
Json& Of(void* value) {
    return *static_cast<Json*>(value);
}

template <class T> bool IntegralFromDouble(double d, T& out) {
    // Bounds as doubles: min is exact, max + 1 is exact, so the half-open range is precise.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // Converting max itself would round for 64-bit types. For int64, max / 2 + 1 is 2^62, which a
    // double holds exactly, and doubling it gives 2^63. So 2^63 is refused before the cast, where
    // it would be undefined behaviour.
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d >= hiExclusive)
        return false;
    out = static_cast<T>(d);
    return true;
}

} // namespace

JsonKind JsonReadNode::Kind() const {
    const Json& j = Of(m_value);
    if (j.is_boolean())
        return JsonKind::Boolean;
    if (j.is_number())
        return JsonKind::Number;
    if (j.is_string())
        return JsonKind::String;
    if (j.is_array())
        return JsonKind::Array;
    if (j.is_object())
        return JsonKind::Object;
    // Whatever matched no test above is reported as Null.
    return JsonKind::Null;
}

bool JsonReadNode::GetBool() const {
    return Of(m_value).get<bool>();
}

bool JsonReadNode::TryGetInt64(std::int64_t& value) const {
    const Json& j = Of(m_value);
    // The library's is_number_integer is also true for unsigned values, so those are excluded here
    // and range-checked below.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        value = j.get<std::int64_t>();
        return true;
    }
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        // Without this test 9223372036854775808 would wrap to a negative number.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        value = static_cast<std::int64_t>(u);
        return true;
    }
    return j.is_number_float() && IntegralFromDouble(j.get<double>(), value);
}

bool JsonReadNode::TryGetUInt64(std::uint64_t& value) const {
    const Json& j = Of(m_value);
    if (j.is_number_unsigned()) {
        value = j.get<std::uint64_t>();
        return true;
    }
    if (j.is_number_integer())
        return false; // negative
    return j.is_number_float() && IntegralFromDouble(j.get<double>(), value);
}

double JsonReadNode::GetDouble() const {
    return Of(m_value).get<double>();
}

const std::string& JsonReadNode::GetString() const {
    return Of(m_value).get_ref<const std::string&>();
}

std::size_t JsonReadNode::Size() const {
    const Json& j = Of(m_value);
    // The library's size() also counts object members and gives 1 for a scalar, hence the array
    // test.
    return j.is_array() ? j.size() : 0;
}

JsonReadNode JsonReadNode::At(std::size_t index) const {
    return JsonReadNode(&Of(m_value)[index]);
}

std::optional<JsonReadNode> JsonReadNode::Member(std::string_view name) const {
    const Json& j = Of(m_value);
    if (!j.is_object())
        return std::nullopt;
    const auto it = j.find(name);
    if (it == j.end())
        return std::nullopt;
    return JsonReadNode(&*it);
}

void JsonWriteNode::SetNull() {
    Of(m_value) = nullptr;
}
void JsonWriteNode::SetBool(bool value) {
    Of(m_value) = value;
}
void JsonWriteNode::SetInt64(std::int64_t value) {
    Of(m_value) = value;
}
void JsonWriteNode::SetUInt64(std::uint64_t value) {
    Of(m_value) = value;
}
void JsonWriteNode::SetDouble(double value) {
    Of(m_value) = value;
}
void JsonWriteNode::SetString(std::string_view value) {
    Of(m_value) = std::string(value);
}

void JsonWriteNode::SetFloat(float value) {
    // Infinity and NaN have no decimal digits to carry over; they are stored as they are, and Dump
    // turns them into null.
    if (!std::isfinite(value)) {
        Of(m_value) = static_cast<double>(value);
        return;
    }
    // The double nearest to the float's shortest decimal form prints as that form.
    char buffer[32];
    // For 0.1f the buffer holds "0.1", which reads back as the double 0.1. Widening the float
    // directly would print 0.10000000149011612. The text has no terminating zero, so its end is
    // passed on.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double d = 0;
    std::from_chars(buffer, end, d);
    Of(m_value) = d;
}

void JsonWriteNode::MakeArray() {
    Of(m_value) = Json::array();
}

JsonWriteNode JsonWriteNode::Append() {
    Json& j = Of(m_value);
    // Growing the array may move its elements, which is why handles to earlier ones stop being
    // valid.
    j.push_back(nullptr);
    return JsonWriteNode(&j.back());
}

void JsonWriteNode::MakeObject() {
    Of(m_value) = Json::object();
}

JsonWriteNode JsonWriteNode::Member(std::string_view name) {
    // An ordered object keeps its members in a vector, so adding a new name can move the existing
    // ones, just as in Append.
    return JsonWriteNode(&Of(m_value)[std::string(name)]);
}

struct JsonDocument::Impl {
    Json root;
};

JsonDocument::JsonDocument() : m_impl(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
JsonDocument::~JsonDocument() = default;
// The tree stays at its heap address, so existing handles follow the move. The moved-from document
// has no tree and must be assigned to before Root, MutableRoot or Dump is called on it.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

JsonDocument JsonDocument::Parse(std::string_view text) {
    if (auto tooDeep = JsonDepthError(text, kMaxDepth))
        throw JsonException(*tooDeep);
    JsonDocument doc;
    try {
        doc.m_impl->root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw JsonException(std::string("malformed JSON: ") + e.what());
    }
    return doc;
}

JsonReadNode JsonDocument::Root() const {
    return JsonReadNode(&m_impl->root);
}

JsonWriteNode JsonDocument::MutableRoot() {
    return JsonWriteNode(&m_impl->root);
}

std::string JsonDocument::Dump(bool prettyPrint) const {
    // An indent of -1 selects the compact form. The replace handler keeps dump from throwing on
    // strings with invalid UTF-8, which SetString stores unchecked.
    return m_impl->root.dump(prettyPrint ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

} // namespace Platform
