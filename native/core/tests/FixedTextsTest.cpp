// Every fixed text of the native layer, memory and containers (messages, log lines, diagnostic fragments),
// pinned once against its literal. Behaviour tests match these texts through the constants; this table is the one place
// that says what each constant must hold.
#include <gtest/gtest.h>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/EntryListData.h"
#include "native/core/containers/HashHelper.h"
#include "native/core/containers/IEnumerator.h"
#include "native/core/containers/ListBuffer.h"
#include "native/core/containers/NativeArray.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeArrayFixExt.h"
#include "native/core/containers/NativeBitMap.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeLinkedList.h"
#include "native/core/containers/NativeList.h"
#include "native/core/containers/detail/ContainerText.h"
#include "native/core/containers/detail/EnumeratorIterator.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/Catalogue.h"
#include "native/core/memory/DefaultDebug.h"
#include "native/core/memory/MemChunk.h"
#include "native/core/memory/MemHeap.h"
#include "native/core/memory/NArray.h"
#include "native/core/memory/NAssert.h"
#include "native/core/memory/NList.h"
#include "native/core/memory/NativeExceptions.h"
#include "native/core/memory/Page.h"
#include "native/core/memory/PersistentAllocator.h"
#include "native/core/memory/Pool.h"
#include "native/core/memory/QmDebug.h"
#include "native/core/memory/TempAllocator.h"
#include "native/core/memory/UnsafeUtility.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace framework::Native::core;
using VeRaze::DefaultDebug;
using VeRaze::QmDebug;
using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

const FixedText kMessages[] = {
    {"NativeMemAllocException", NativeMemAllocException::kMessage, "Native memory allocate error type={0} size={1}"},
    {"NativeMemFreeException", NativeMemFreeException::kMessage,
     "Native memory free error type={0} version={1} size={2}"},
    {"NativeAllocatorNullException", NativeAllocatorNullException::kMessage, "Native Allocator not find type={0}"},
    {"NativeAlignException", std::string(NativeAlignException::kPrefix) + "{0}" + NativeAlignException::kMiddle + "{1}",
     "type={0} is not align 4 in Native Struct {1}"},
    {"NativeOutOfMemoryException", NativeOutOfMemoryException::kMessage, "system allocator fail size {0}"},
    {"UnsafeUtility_kLeakMessage", UnsafeUtility::kLeakMessage, "native memory has leak,Check UnsafeUtility.Malloc"},
    {"UnsafeUtility_kAlign4Message", UnsafeUtility::kAlign4Message, "pointer adress not align 4"},
    {"NAssert_IsTrue", std::string("{0}") + NAssert::kFalseSuffix, "{0} Assert failed,value is False"},
    {"NAssert_IsFalse", std::string("{0}") + NAssert::kTrueSuffix, "{0} Assert failed,value is True"},
    {"NAssert_NotAllocZero", std::string(NAssert::kAllocZeroPrefix) + "{0}", "alloc mem size must greater zero, {0}"},
    {"NAssert_IsNullPointer", std::string(NAssert::kPointerNotNullPrefix) + "{0}", "pointer is not null,{0}"},
    {"NAssert_IsNullObject", std::string(NAssert::kObjectNotNullPrefix) + "{0}", "Object is not null,{0}"},
    {"NAssert_NotZero", std::string("{0}") + NAssert::kSizeZeroSuffix, "{0} size is zero"},
    {"AllocatorManager_kAllocMarked", AllocatorManager::kAllocMarked, "alloc has execute"},
    {"AllocatorManager_kTimeStamp", AllocatorManager::kTimeStamp, "Time: "},
    {"PersistentAllocator_kHeapLimit", PersistentAllocator::kHeapLimit, "mem heap count is more than {0}"},
    {"Catalogue_kPageRepeated", Catalogue::kPageRepeated, "page repeated"},
    {"NativeConvertException", NativeConvertException<NativeBitMap>::kMessage,
     "Native Covert {0} error,object has instanced"},
    {"NativeNullReferenceException", NativeNullReferenceException<NativeBitMap>::kMessage, "Native Object {0} is Null"},
    {"NativeArray_kArrayEmpty", detail::kArrayEmpty, "NativeArray Constructor array is null or empty"},
    {"NativeArray_kCollectionEmpty", detail::kCollectionEmpty, "NativeArray Constructor collection is null or empty"},
    {"NativeArray_kIndexOutOfRange", NativeArray<int>::kIndexOutOfRange,
     "native array index out of range index:{0} length:{1}"},
    {"NativeArrayFix_kIndexOutOfRange", NativeArrayFix<int>::kIndexOutOfRange,
     "native array index out of range index={0} len={1}"},
    {"NativeArrayFix_kInsertOutOfRange", NativeArrayFix<int>::kInsertOutOfRange,
     "native array insert index out of range index={0} len={1}"},
    {"NativeArrayFix_kMustBePositive", detail::kMustBePositive, "must be > 0"},
    {"NativeArrayFix_kCapacityParam", detail::kCapacityParam, "capacity"},
    {"NativeBitMap_kIndexOutOfRange", NativeBitMap::kIndexOutOfRange, "NativeBitMap index out of range"},
    {"NativeBitMap_kLengthsDiffer", NativeBitMap::kLengthsDiffer, "Arg_ArrayLengthsDiffer"},
    {"EntryListData_kNotFound", EntryListData::kNotFound, "can not find node={0} capacity={1} nextCapacity={2}"},
    {"HashHelper_kNegativePrime", HashHelper::kNegativePrime, "prime number must greator zero"},
    {"HashMapBuffer_kSameKey", HashMapBuffer::kSameKey, "NativeHashMap has same key {0}"},
    {"KV_kNullData", KV<int, int>::kNullData, "KeyValue data is null"},
    {"kEnumFailedVersion", detail::kEnumFailedVersion, "EnumFailedVersion"},
    {"kEnumOpCantHappen", detail::kEnumOpCantHappen, "EnumOpCantHappen"},
    {"NativeList_kLengthMustBePositive", detail::kLengthMustBePositive, "Length must be > 0"},
    {"NativeList_kLengthParam", detail::kLengthParam, "length"},
    {"NativeList_kCountIsZero", detail::kCountIsZero, "count is zero"},
    {"NativeList_kIndexOutOfRange", NativeList<int>::kIndexOutOfRange, "native array index out of range"},
    {"ListBuffer_kRemoveAtFailed", ListBuffer::kRemoveAtFailed, "NativeList RemoveAt internal error"},
    {"NativeLinkedList_kTargetEmpty", NativeLinkedList<int>::kTargetEmpty, "NativeLinkedList Add with target is empty"},
    {"NativeLinkedList_kLinkedNode", NativeLinkedList<int>::kLinkedNode, "LinkedNode"},
};
VOREX_PIN_FIXED_TEXTS(Messages, kMessages);

const FixedText kLogLines[] = {
    {"PersistentAllocator_kHeapCreated", PersistentAllocator::kHeapCreated, "create mem heap:{0} total:{1}"},
    {"TempAllocator_kFallback", TempAllocator::kFallback, "temp allocator fallback size:{0}"},
    {"DefaultDebug_kInfo", DefaultDebug::kInfo, "INFO[{0}]"},
    {"DefaultDebug_kWarning", DefaultDebug::kWarning, "WARNING[{0}]"},
    {"DefaultDebug_kError", DefaultDebug::kError, "ERROR[{0}]"},
    {"DefaultDebug_kException", DefaultDebug::kException, "EXCEPTION[{0}]"},
    {"DefaultDebug_Assert", std::string(DefaultDebug::kAssertPrefix) + "{0}" + DefaultDebug::kAssertSuffix,
     "ASSERT-[{0}]"},
    {"QmDebug_Target", std::string(QmDebug::kTargetPrefix) + "{0}" + QmDebug::kTargetSuffix + "{1}", "target[{0}] {1}"},
};
VOREX_PIN_FIXED_TEXTS(LogLines, kLogLines);

const FixedText kDiagnostics[] = {
    {"NArray_kNullText", NArray::kNullText, "Null"},
    {"NArray_kHeadText", NArray::kHeadText, "Addr:{0} stay:{1}"},
    {"NArray_kLengthText", NArray::kLengthText, " len={0}  ("},
    {"NList_kNullText", NList<NativePtr>::kNullText, "Null"},
    {"NList_kEmptyText", NList<NativePtr>::kEmptyText, "Empty"},
    {"Catalogue_kProfileLevel1", Catalogue::kProfileLevel1, "Level1[{0}]:("},
    {"Catalogue_kProfileLevel2", Catalogue::kProfileLevel2, "Level2[{0}]:\n{{\n"},
    {"Catalogue_kProfileLevel3", Catalogue::kProfileLevel3, "Level3[{0}]:\n{{\n"},
    {"Catalogue_kProfilePages", Catalogue::kProfilePages, "Pages[{0}]:\n"},
    {"Page_kProfileNumber", Page::kProfileNumber, "PageNumber:{0} "},
    {"Page_kProfileLv3Array", Page::kProfileLv3Array, "Lv3Array:"},
    {"Page_kProfileLv3Index", Page::kProfileLv3Index, "lv3Index:{0} "},
    {"Page_kProfileSizeRange", Page::kProfileSizeRange, "SizeRange:[{0},{1}] "},
    {"Page_kProfileTotalWord", Page::kProfileTotalWord, "TotalWord:{0} "},
    {"Page_kProfileLines", Page::kProfileLines, "Lines:[index-size-count]"},
    {"Page_kProfileLineOpen", Page::kProfileLineOpen, "\t\n("},
    {"Pool_kProfileLevel3", Pool::kProfileLevel3, "Level3PoolCount: "},
    {"Pool_kProfileWords", Pool::kProfileWords, " wordPoolCount: {0}"},
    {"Pool_kProfilePages", Pool::kProfilePages, " pagePoolCount: {0}"},
    {"MemHeap_kProfileHeap", MemHeap::kProfileHeap, "==============Heap_{0}============\n"},
    {"MemHeap_kProfileAddress", MemHeap::kProfileAddress, "Address:[{0}]"},
    {"MemHeap_kProfileTotal", MemHeap::kProfileTotal, " Total:[{0}]"},
    {"MemHeap_kProfileAlloc", MemHeap::kProfileAlloc, " Alloc:[{0}]"},
    {"MemHeap_kProfileLastAlloc", MemHeap::kProfileLastAlloc, " LastAlloc:[{0}]"},
    {"MemHeap_kProfilePool", MemHeap::kProfilePool, "\n=========Pool=========\n"},
    {"MemHeap_kProfileCatalogue", MemHeap::kProfileCatalogue, "\n=========Catalogue=========\n"},
    {"MemChunk_Text",
     std::string(MemChunk::kTextAddr) + "{0}" + MemChunk::kTextDataSize + "{1}" + MemChunk::kTextState + "{2}" +
         MemChunk::kTextEnd,
     "(Addr:{0} DataSize:{1} state:{2})"},
    {"MemChunk_Profile", std::string(MemChunk::kProfileHeap) + MemChunk::kProfileAddr, "Heap:{0}( Addr:"},
    {"NativeArray_Text",
     std::string(detail::kLengthText) + "{0}" + NativeArray<int>::kAllocatorText + "{1}\n" + detail::kIndexText +
         "{2}" + detail::kValueText + "{3}" + detail::kElementEnd,
     "Length={0} Allocator={1}\n[index={2},value={3}]\n"},
    {"NativeArray_kNullText", detail::kArrayNullText, "NativeArray<T>.Null"},
    {"NativeArrayFixExt_kNullText", NativeArrayFixExt<NativeArrayFix<int>>::kNullText, "NativeArrayFixExt<T>.Null"},
    {"NativeBitMap_Text",
     std::string(NativeBitMap::kPrintFlags) + NativeBitMap::kWordText + "{1}" + NativeBitMap::kWordEnd,
     "NativeBitMap PrintFlags: [{0}]:{1};"},
    {"NativeBitMap_kNullText", std::string(NativeBitMap::kPrintFlags) + NativeBitMap::kNullText,
     "NativeBitMap PrintFlags:  Null "},
    {"Container_kNullText", detail::kNullText, "Null"},
    {"Container_kEmptyText", detail::kEmptyText, "Empty"},
    {"Container_CountLine", std::string(detail::kCapacityText) + "{0}" + detail::kCountText + "{1}\n",
     "Capacity={0},Count={1}\n"},
    {"NativeHashMap_Entry", std::string(detail::kKeyText) + "{0}" + detail::kValueText + "{1}" + detail::kElementEnd,
     "[key={0},value={1}]\n"},
    {"NativeHashSet_Entry", std::string(detail::kKeyText) + "{0}" + detail::kElementEnd, "[key={0}]\n"},
    {"NativeLinkedList_kLinkText", NativeLinkedList<int>::kLinkText, "[{0}]->"},
};
VOREX_PIN_FIXED_TEXTS(Diagnostics, kDiagnostics);

} // namespace
