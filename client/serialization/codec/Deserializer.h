// client/serialization/codec/Deserializer.h
//
// Deserializer — the public entry of decoding: stored Kavo bytes back to a value. It mirrors the serializer: for
// the requested type it tries, in order, a reflected array or list (a registered wrapper first), a dictionary, a
// registered wrapper, an enum, a code-generated helper and finally the type's reflected model; nested values go
// through the same dispatch on the same pooled reader. A root of a non-compressible type is read uncompressed
// whatever the option, as the serializer stored it.
// - Running out of data is not an error: the result is what was decoded so far (null, an empty or partly filled
//   collection, an instance whose later members keep their constructor values).
// - Each element of a reflected collection names its run-time type by hash code: a type registered with
//   TypeModel::AddCacheTypes and assignable to the element type selects that type where the element's holder
//   can hold it (std::shared_ptr, Object); anything else decodes as the declared element type.
// - An include-all entry is decoded only as its member's declared type or a registered type assignable to it;
//   an entry for a member the type lacks, or of an unrelated registered type, is read past and dropped with a
//   warning, and an entry of a type name no registered type has ends the reading there (its bytes cannot be
//   told apart), with a warning. No type is ever made that the member could not hold.
// - Errors: the type model's missing-attribute and property errors (on every call), "invalid compress type", the
//   reader's wider-tag error, "not support lz4 yet", a repeated dictionary key or member name, nesting deeper than
//   Serializer::kMaxDepth. The call's reader goes back to its pool on every path.
// Threads: any thread; each call has its own reader. Register custom exporters before use.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <span>
#include <stack>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "client/serialization/codec/Reader.h"
#include "client/serialization/model/TypeOf.h"

namespace Kavo::Serialization {

class Deserializer {
public:
    // An include-all entry for a member that cannot hold the entry's type; the type's name follows.
    static constexpr const char* kSkippedMemberEntry =
        "Skipped an include-all entry of a type its member cannot hold: ";
    // An include-all entry whose type name no registered type has; the name follows.
    static constexpr const char* kUnknownEntryType = "Stopped at an include-all entry of an unknown type: ";

    template <class T> using ExporterDelegate = std::function<T(Reader&)>;

    // The bytes [offset, offset + count) of `array`; outside it raises ArgumentOutOfRangeException.
    static std::span<const std::uint8_t> Segment(const std::vector<std::uint8_t>& array, std::int32_t offset,
                                                 std::int32_t count);

    // A T; T's default value for null (std::nullopt, a null std::shared_ptr, a default-made class).
    template <class T>
    static T Deserialize(std::span<const std::uint8_t> data, CompressOption option = CompressOption::Zlib) {
        T val{};
        DeserializeRoot(TypeOf<T>(), FreshSlotOf(val), data, option);
        return val;
    }
    // A value of `type`, boxed; the null object for null.
    static Object Deserialize(Type type, std::span<const std::uint8_t> data,
                              CompressOption option = CompressOption::Zlib);

    // The typed collection entry points: a registered wrapper for the container type, else the reflected form.
    // std::nullopt for a null collection.
    template <class T>
    static std::optional<Array<T>> DeserializeArray(std::span<const std::uint8_t> data,
                                                    CompressOption option = CompressOption::Zlib) {
        return Collection<Array<T>>(data, option);
    }
    template <class T>
    static std::optional<std::vector<T>> DeserializeList(std::span<const std::uint8_t> data,
                                                         CompressOption option = CompressOption::Zlib) {
        return Collection<std::vector<T>>(data, option);
    }
    template <class T>
    static std::optional<std::unordered_set<T>> DeserializeHashSet(std::span<const std::uint8_t> data,
                                                                   CompressOption option = CompressOption::Zlib) {
        return Collection<std::unordered_set<T>>(data, option);
    }
    template <class T>
    static std::optional<std::queue<T>> DeserializeQueue(std::span<const std::uint8_t> data,
                                                         CompressOption option = CompressOption::Zlib) {
        return Collection<std::queue<T>>(data, option);
    }
    template <class T>
    static std::optional<std::stack<T>> DeserializeStack(std::span<const std::uint8_t> data,
                                                         CompressOption option = CompressOption::Zlib) {
        return Collection<std::stack<T>>(data, option);
    }
    template <class K, class V>
    static std::optional<std::unordered_map<K, V>> DeserializeDictionary(std::span<const std::uint8_t> data,
                                                                         CompressOption option = CompressOption::Zlib) {
        return Collection<std::unordered_map<K, V>>(data, option);
    }

    // Registers `func` as the decoding of T (GenericWrapper<T>), replacing an earlier exporter; another kind of
    // wrapper registered for T raises InvalidCastException and stays.
    template <class T> static void AddCustomExporter(ExporterDelegate<T> func);

    // The dispatcher: decodes a value of `type` into `slot`. With no `reader`, a top-level call: a pooled reader is
    // prepared from `data` and given back at the end (returnDispose). Nested calls pass the reader.
    static void Deserialize(Type type, const Slot& slot, std::span<const std::uint8_t> data, Reader* reader,
                            CompressOption option, bool returnDispose);
    // The reflected-collection form of container type `type` into `slot` (no wrapper lookup).
    static void ReadReflectedCollection(Type type, const Slot& slot, Reader& reader);

private:
    // A top-level call for a compile-time type: a registered wrapper or generated helper first, then the dispatch.
    static void DeserializeRoot(Type type, const Slot& slot, std::span<const std::uint8_t> data, CompressOption option);
    static void DeserializeCollection(Type type, const Slot& slot, std::span<const std::uint8_t> data,
                                      CompressOption option);
    template <class C> static std::optional<C> Collection(std::span<const std::uint8_t> data, CompressOption option) {
        std::optional<C> result;
        DeserializeCollection(TypeOf<C>(), SlotOf(result), data, option);
        return result;
    }
};

} // namespace Kavo::Serialization

#include "client/serialization/codec/GenericWrapper.h"

namespace Kavo::Serialization {

template <class T> void Deserializer::AddCustomExporter(ExporterDelegate<T> func) {
    GenericWrapper<T>::ForType().SetExporter(std::move(func));
}

} // namespace Kavo::Serialization
