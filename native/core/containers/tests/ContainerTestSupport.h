// Test support of the native containers: the manager set up fresh per test, the three allocator kinds as a
// parameter table, and a count of the blocks the manager has handed out.
// System blocks are one C-runtime allocation each, so under AddressSanitizer a write past a container's
// block, or a use of a block a growth freed, is caught in the System rows of a kind table.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "native/core/memory/AllocRecorder.h"
#include "native/core/memory/AllocRecorderTemp.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/tests/MemoryTestSupport.h"
#include "platform/testing/NamedCase.h"

namespace framework::Native::core::testing {

struct KindCase : Vorex::Testing::NamedCase {
    AllocatorType kind;
};

inline const KindCase kKinds[] = {
    {{"System"}, AllocatorType::System},
    {{"Persistent"}, AllocatorType::Persistent},
    {{"Temp"}, AllocatorType::Temp},
};

// A fresh manager, with the allocator kind of the row.
class KindTest : public ManagerTest, public ::testing::WithParamInterface<KindCase> {
protected:
    static AllocatorType Kind() { return GetParam().kind; }
};

// Blocks recorded so far: live main-table records plus this frame's temporary ones, which stay counted until
// ClearTemp. Rises with every allocation, so an unchanged count means nothing was allocated.
inline int RecordedBlocks() {
    return AllocatorManager::recorder().Count() + AllocatorManager::tempRecorder().count();
}

// The elements a container's range-for walks, in its order.
template <class Container> auto ToVector(const Container& container) {
    std::vector<std::decay_t<decltype(*container.begin())>> elements;
    for (const auto& element : container)
        elements.push_back(element);
    return elements;
}

} // namespace framework::Native::core::testing
