// native/core/memory/NativeProfile.h
//
// NativeProfile — a diagnostics object the application may make to collect heap and block figures; the one
// made last is the current instance until it is disposed. Its counters and its AddHeapInfo and Sample carry no
// behaviour yet.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace framework::Native::core {

struct HeapBlockInfo {
    std::int32_t index;
    std::int32_t size;
    std::int64_t startAddr;
};

struct MemBlockInfo {
    std::int32_t heapIndex;
    std::int32_t offset;
    std::int32_t size;
    bool allocated;
};

class NativeProfile {
public:
    NativeProfile();
    ~NativeProfile();
    NativeProfile(const NativeProfile&) = delete;
    NativeProfile& operator=(const NativeProfile&) = delete;

    static NativeProfile* instance();
    void Dispose();
    void AddHeapInfo() {}
    void Sample() {}

    std::int32_t totalMem = 0;
    std::int32_t allocatorMem = 0;
    std::int32_t userMem = 0;
    std::int32_t usingMem = 0;
    std::int32_t freeMem = 0;
    std::unordered_map<std::int32_t, HeapBlockInfo> heapInfos;
    std::unordered_map<std::int32_t, std::vector<MemBlockInfo>> blockInfos;
};

} // namespace framework::Native::core
