/*
 * Keeps a set of ints in a native list and finds keys by a linear scan through AccelHelper. Each
 * operation rebuilds the list handle from the stored pointer.
 */
#include "ecs/SimpleIntArraySet.h"

#include "ecs/AccelHelper.h"
#include "native/core/containers/ContainerExceptions.h"

namespace ECS {
namespace NC = framework::Native::core;

SimpleIntArraySet::SimpleIntArraySet(int capacity, NC::AllocatorType type) {
    _arrayPtr = NC::NativeArrayFix<std::int32_t>(capacity, type).ToPtr().ToPointer();
}

bool SimpleIntArraySet::Add(int key) {
    auto list = List();
    if (AccelHelper::IndexOfIntArray(list.GetArrayPtr(), list.Count(), key) >= 0)
        return false;
    // Reached only when the scan found nothing, which is what keeps the keys unique.
    list.Add(key);
    return true;
}

bool SimpleIntArraySet::Remove(int key) {
    auto list = List();
    const int index = AccelHelper::IndexOfIntArray(list.GetArrayPtr(), list.Count(), key);
    if (index < 0)
        return false;
    list.RemoveAtSwapBack(index);
    return true;
}

bool SimpleIntArraySet::Contains(int key) const {
    const auto list = List();
    return AccelHelper::IndexOfIntArray(list.GetArrayPtr(), list.Count(), key) >= 0;
}

void SimpleIntArraySet::SafeCheck() const {
    // Null is tested first, so no list handle is built on a null pointer.
    if (!_arrayPtr || !List().isAllocated())
        throw NC::NativeNullReferenceException<SimpleIntArraySet>(*this);
}

void SimpleIntArraySet::Dispose() {
    if (_arrayPtr)
        List().Dispose();
    // Makes a second Dispose on this handle do nothing; copies of the handle still hold the old
    // address.
    _arrayPtr = nullptr;
}

} // namespace ECS
