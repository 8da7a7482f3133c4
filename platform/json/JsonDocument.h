// platform/json/JsonDocument.h
//
// JsonDocument — one parsed or built JSON value tree, with light node handles for walking it. It is the seam
// between the record templates of JsonRecord.h and the JSON library, which only JsonDocument.cpp includes.
// Handles point into their document and are valid while it lives and, for write handles, until a sibling is
// added after them (add members and elements one at a time and finish each before the next).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JsonDepth.h"

namespace Platform {

enum class JsonKind { Null, Boolean, Number, String, Array, Object };

// Read-only view of one value.
class JsonReadNode {
public:
    JsonKind Kind() const;
    bool GetBool() const;                          // Boolean only
    bool TryGetInt64(std::int64_t& value) const;   // an integral number within range (1, 1.0 and 1e3 count)
    bool TryGetUInt64(std::uint64_t& value) const; // the same, unsigned
    double GetDouble() const;                      // Number only
    const std::string& GetString() const;          // String only
    std::size_t Size() const;                      // elements of an Array, else 0
    JsonReadNode At(std::size_t index) const;      // index < Size()
    std::optional<JsonReadNode> Member(std::string_view name) const; // of an Object; none when absent

private:
    friend class JsonDocument;
    explicit JsonReadNode(const void* value) : m_value(value) {}
    const void* m_value;
};

// Handle for filling one value; each setter replaces what the value held.
class JsonWriteNode {
public:
    void SetNull();
    void SetBool(bool value);
    void SetInt64(std::int64_t value);
    void SetUInt64(std::uint64_t value);
    void SetFloat(float value); // written with the float's shortest digits (0.1f gives 0.1)
    void SetDouble(double value);
    void SetString(std::string_view value);
    void MakeArray();
    JsonWriteNode Append(); // a new null element at the end of the array
    void MakeObject();
    JsonWriteNode Member(std::string_view name); // the member, added last when absent

private:
    friend class JsonDocument;
    explicit JsonWriteNode(void* value) : m_value(value) {}
    void* m_value;
};

class JsonDocument {
public:
    // Deeper nesting than this is refused before parsing, whatever the record types expect (JsonDepth.h).
    static constexpr int kMaxDepth = kJsonMaxDepth;

    JsonDocument(); // a null root, to be filled through MutableRoot()
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;

    // Strict JSON (RFC 8259) of one value with nothing but white space around it. Raises JsonException for
    // malformed or truncated text, invalid UTF-8, or nesting deeper than kMaxDepth.
    static JsonDocument Parse(std::string_view text);

    JsonReadNode Root() const;
    JsonWriteNode MutableRoot();

    // Compact text (no white space) or, with prettyPrint, indented by four spaces. Invalid UTF-8 in strings
    // is written as U+FFFD. Non-finite numbers are written as null.
    std::string Dump(bool prettyPrint = false) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Platform
