// client/serialization/codec/WrapperManifest.h
//
// WrapperManifest — the wrapper registry that the serializer and the deserializer consult before any reflection:
// one wrapper per type. At start it holds the 45 built-in wrappers (BuiltInWrappers.h): for each basic type its
// scalar wrapper, its array wrapper and its list wrapper; the string array and list wrappers are also registered
// for containers of std::optional<std::string>, which hold null strings. Custom importers and exporters and
// promoted code-generated helpers add entries. Entries are added or replaced, never removed, and a replaced
// wrapper stays alive for the process, so a wrapper found once may be used while another thread replaces it.
// Threads: any thread. A lookup is one atomic load from the type's descriptor; changes are made under one lock.
#pragma once
#include <cstdint>
#include <memory>

#include "client/serialization/model/FunctionRef.h"
#include "client/serialization/model/TypeDescriptor.h"
#include "client/serialization/wrappers/IKavoWrapper.h"

namespace Kavo::Serialization {

class WrapperManifest {
public:
    // A wrapper registered under a type it does not encode.
    static constexpr const char* kWrongWrappedType = "The wrapper does not encode the type: ";
    static constexpr std::int32_t BuiltInCount = 45;

    static bool TryGetWrapper(Type type, IKavoWrapper<>*& wrapper);
    // The wrapper of `type`, or null: TryGetWrapper's one atomic load, inline, for a caller inside an encoding or
    // decoding whose root already went through TryGetWrapper (so the built-ins are in).
    static IKavoWrapper<>* FindReady(Type type) { return type->Cache().wrapper.load(std::memory_order_acquire); }
    // Stores or replaces the entry for `type`; a wrapper whose WrappedType() is another type raises
    // ArgumentException(kWrongWrappedType + name) and changes nothing.
    static void AddWrapper(Type type, std::shared_ptr<IKavoWrapper<>> wrapper);
    // A wrapper with static storage (a code-generated helper): registered without ownership.
    static void AddWrapper(Type type, IKavoWrapper<>* wrapper);
    // The wrapper of `type`, or, when there is none, the one `make` gives, registered; in one step.
    static IKavoWrapper<>* GetOrAddWrapper(Type type, FunctionRef<std::shared_ptr<IKavoWrapper<>>()> make);
    // Types with a wrapper.
    static std::int32_t Count();
};

} // namespace Kavo::Serialization
