// client/serialization/codec/Serializer.h
//
// Serializer — the public entry of encoding: a value to its stored bytes in the Kavo format. It takes a pooled
// writer, picks the value's encoding by a fixed order of tests (a registered wrapper, an enum, a code-generated
// helper, an array, a list or dictionary, null, then the type's reflected model), recurses through the same
// dispatch for nested values, and stores the buffer by the CompressOption (Zlib by default). A root of a
// non-compressible type (TypeModel::IsNonCompressibleType) is stored uncompressed whatever the option; the typed
// collection entry points apply the option as given.
// - Errors raise and reach the caller; the call's writer goes back to its pool on every path. A type with no
//   wrapper, enum, helper or KavoSerializeAttribute raises the type model's missing-attribute error on every call
//   (sets, queues and stacks held by a reflected member included: only the typed entry points write them).
// - A member declared as a base type is written with the base type's members; one declared as Object, and every
//   element of a reflected collection, as its value's run-time type.
// Threads: any thread; each call has its own writer (a top-level call takes its thread's kept one, without a lock,
// when it is idle). Register custom importers before use.
#pragma once
#include <cstdint>
#include <functional>
#include <queue>
#include <stack>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "client/serialization/codec/Writer.h"
#include "client/serialization/model/TypeOf.h"

namespace Kavo::Serialization {

class Serializer {
public:
    static constexpr const char* kFailedToRetrieveUnboxType = "Failed to retrieve unbox type";
    // A value handed in as a type that it is not.
    static constexpr const char* kValueNotOfType = "The value is not of the type it is written as: ";
    // Values nested deeper than kMaxDepth (a cycle of shared objects, or hostile data) stop the call.
    static constexpr std::int32_t kMaxDepth = 256;
    static constexpr const char* kNestingTooDeep = "Kavo values are nested too deep";

    template <class T> using ImporterDelegate = std::function<void(const T&, Writer&)>;

    // By the run-time type of `val`; the null object is the single byte 0.
    static std::vector<std::uint8_t> Serialize(const Object& val, CompressOption option = CompressOption::Zlib);
    // By T's type (a shared_ptr<Base> holding a derived instance is written as Base).
    template <class T>
    static std::vector<std::uint8_t> Serialize(const T& val, CompressOption option = CompressOption::Zlib) {
        return Serialize(TypeOf<T>(), StaticValueOf(val), nullptr, option, true);
    }
    // The typed collection entry points: a registered wrapper for the container type, else the reflected form.
    template <class T>
    static std::vector<std::uint8_t> Serialize(const Array<T>& val, CompressOption option = CompressOption::Zlib) {
        return SerializeCollection(TypeOf<Array<T>>(), &val, option);
    }
    template <class T>
    static std::vector<std::uint8_t> Serialize(const std::vector<T>& val,
                                               CompressOption option = CompressOption::Zlib) {
        return SerializeCollection(TypeOf<std::vector<T>>(), &val, option);
    }
    template <class T>
    static std::vector<std::uint8_t> Serialize(const std::unordered_set<T>& val,
                                               CompressOption option = CompressOption::Zlib) {
        return SerializeCollection(TypeOf<std::unordered_set<T>>(), &val, option);
    }
    template <class T>
    static std::vector<std::uint8_t> Serialize(const std::queue<T>& val, CompressOption option = CompressOption::Zlib) {
        return SerializeCollection(TypeOf<std::queue<T>>(), &val, option);
    }
    template <class T>
    static std::vector<std::uint8_t> Serialize(const std::stack<T>& val, CompressOption option = CompressOption::Zlib) {
        return SerializeCollection(TypeOf<std::stack<T>>(), &val, option);
    }
    template <class K, class V>
    static std::vector<std::uint8_t> Serialize(const std::unordered_map<K, V>& val,
                                               CompressOption option = CompressOption::Zlib) {
        return SerializeCollection(TypeOf<std::unordered_map<K, V>>(), &val, option);
    }

    // Registers `action` as the encoding of T (GenericWrapper<T>), replacing an earlier importer; another kind of
    // wrapper registered for T raises InvalidCastException(GenericWrapper<T>::kNotACustomWrapper + name) and
    // stays.
    template <class T> static void AddCustomImporter(ImporterDelegate<T> action);

    // The central dispatch, also reached from Writer::WriteCommonVal for nested values (returnValue false: the
    // bytes are appended to `writer` and nothing is returned). A top-level call (returnValue true) takes a
    // pooled writer when `writer` is null, initialises it and returns the stored bytes.
    static std::vector<std::uint8_t> Serialize(Type type, ConstValue value, Writer* writer, CompressOption option,
                                               bool returnValue);

private:
    static std::vector<std::uint8_t> SerializeCollection(Type type, const void* value, CompressOption option);
};

} // namespace Kavo::Serialization

#include "client/serialization/codec/GenericWrapper.h"
#include "client/serialization/codec/WrapperManifest.h"

namespace Kavo::Serialization {

template <class T> void Serializer::AddCustomImporter(ImporterDelegate<T> action) {
    GenericWrapper<T>::ForType().SetImporter(std::move(action));
}

} // namespace Kavo::Serialization
