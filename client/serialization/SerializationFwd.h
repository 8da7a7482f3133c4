// client/serialization/SerializationFwd.h
//
// Declarations of the serializer's types for headers that only name them.
#pragma once
#include <cstdint>

namespace Kavo::Serialization {
enum class CompressType : std::uint8_t;
enum class CompressOption : std::uint8_t;
struct Decimal;
class TypeDescriptor;
using Type = const TypeDescriptor*;
class Object;
template <class T> class Array;
class Writer;
class Reader;
class Serializer;
class Deserializer;
class TypeModel;
class WrapperManifest;
// IKavoWrapper<> is the non-generic wrapper interface, IKavoWrapper<T> the typed one.
template <class T = void> class IKavoWrapper;
template <class T> class KavoWrapperBase;
template <class T> class GenericWrapper;
} // namespace Kavo::Serialization

namespace Kavo::Shared {
template <class T> class UncheckedList;
template <class T> class UncheckedStack;
template <class T> class FunctorComparer;
} // namespace Kavo::Shared

namespace Kavo::Shared::IO {
template <class T> class ExtensibleBuffer;
class FlexibleStream;
class DeflateStream;
enum class CompressionMode : std::int32_t;
} // namespace Kavo::Shared::IO

namespace Kavo::Shared::Mgr {
template <class T> class ObjectPool;
template <class T> class ArrayPool;
class BufferPool;
class CompressMgr;
} // namespace Kavo::Shared::Mgr
