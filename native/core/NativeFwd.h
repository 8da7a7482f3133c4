// native/core/NativeFwd.h
//
// Declarations of the native memory layer's and the containers' types, for headers that only name them (the
// containers, the ECS core). Include the type's own header where its definition is needed.
#pragma once
#include <cstdint>

namespace framework::Native::core {

class NativePtr;
enum class AllocatorType : std::int32_t;

class IUnsafe;
class DefaultUnsafe;
class UnsafeUtility;
class NAssert;

class NativeMemAllocException;
class NativeMemFreeException;
class NativeAllocatorNullException;
class NativeAlignException;
class NativeOutOfMemoryException;

class IAllocator;
class BaseAllocator;
class PersistentAllocator;
class TempAllocator;
class SystemAllocator;
class AllocatorManager;
class AllocRecorder;
class AllocRecorderTemp;
struct NativeObject;
struct BlockHeader;

class NArray;
template <class T> class NList;
struct Word;
struct PageLine;
struct Page;
struct PageFindContext;
class Catalogue;
class Pool;
struct MemChunk;
class MemHeap;

template <class T> class NativeArray;
template <class T> class NativeArrayFix;
template <class T> class NativeArrayFixExt;
struct ArrayFixBuffer;
class NativeBitMap;
struct BitMapBuffer;
template <class T> class NativeNullReferenceException;
template <class T> class NativeConvertException;
class NativeArgumentOutOfRangeException;
struct EntryListData;
struct EntryBuffer;
struct ListEntry;
struct LinkedListEntry;
struct HashMapEntry;
struct SetEntry;
class HashHelper;
struct HashMapBuffer;
struct HashSetBuffer;
struct ListBuffer;
struct LinkedListBuffer;
template <class TKey, class TValue> struct KV;
template <class TKey, class TValue> class MapEnumerator;
template <class TKey, class TValue> class NativeHashMap;
template <class T> class SetEnumerator;
template <class T> class NativeHashSet;
template <class T> class NativeList;
template <class T> class NativeLinkedList;

} // namespace framework::Native::core

namespace Game::structs {

template <class T> struct KeyIndex;
template <class TKey, class TValue> class FastDictionary;

} // namespace Game::structs

namespace VeRaze {

class QmDebug;
class IQmDebug;
class IDebugContext;
class DefaultDebugContext;
class DefaultDebug;

} // namespace VeRaze
