// Test support of the memory layer: back ends and handlers that record what the layer asks of them, a fixture
// with a fresh manager, and the walk that checks a persistent heap's invariants.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "native/core/memory/AllocRecorder.h"
#include "native/core/memory/AllocRecorderTemp.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/DefaultUnsafe.h"
#include "native/core/memory/IAllocator.h"
#include "native/core/memory/MemHeap.h"
#include "native/core/memory/NativeObject.h"
#include "native/core/memory/PersistentAllocator.h"
#include "native/core/memory/QmDebug.h"
#include "native/core/memory/TempAllocator.h"
#include "platform/testing/FreshProcess.h"

namespace framework::Native::core::testing {

// DefaultUnsafe that counts the calls it receives.
class CountingUnsafe : public DefaultUnsafe {
public:
    std::uint8_t* Malloc(int size, bool clean) override {
        ++mallocs;
        return DefaultUnsafe::Malloc(size, clean);
    }
    void Free(void* ptr) override {
        ++frees;
        DefaultUnsafe::Free(ptr);
    }
    void MemMove(std::uint8_t* buffer, int from, int to, std::uint32_t len) override {
        ++moves;
        DefaultUnsafe::MemMove(buffer, from, to, len);
    }
    bool MemLeakCheck() override { return reportLeak; }

    std::atomic<int> mallocs{0};
    std::atomic<int> frees{0};
    std::atomic<int> moves{0};
    bool reportLeak = false;
};

// A system allocator that records every request and release; its blocks come filled with 0xAB.
class RecordingAllocator : public IAllocator {
public:
    NativePtr Alloc(int size) override {
        std::lock_guard lock(m_mutex);
        requests.push_back(size);
        void* block = std::malloc(static_cast<std::size_t>(size));
        std::memset(block, 0xAB, static_cast<std::size_t>(size));
        live.insert(block);
        return NativePtr(block);
    }
    void Free(NativePtr ptr) override {
        std::lock_guard lock(m_mutex);
        ++frees;
        live.erase(static_cast<void*>(ptr));
        std::free(static_cast<void*>(ptr));
    }
    int Dispose() override {
        std::lock_guard lock(m_mutex);
        for (void* block : live)
            std::free(block);
        disposedWith = live.size();
        live.clear();
        return 0;
    }
    void GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) override { heapSize = allocSize = freeSize = 0; }

    std::vector<int> requests;
    int frees = 0;
    std::unordered_set<void*> live;
    std::size_t disposedWith = 0;

private:
    std::mutex m_mutex;
};

// A QmDebug handler that keeps each call as "<kind>:<text>".
class RecordingDebug : public VeRaze::IQmDebug {
public:
    bool DebugEnabled() const override { return enabled; }
    void SetDebugEnabled(bool value) override { enabled = value; }
    void Log(const std::string& message) override { Add("Log:" + message); }
    void LogWarning(const std::string& message) override { Add("Warning:" + message); }
    void LogError(const std::string& message) override { Add("Error:" + message); }
    void LogException(const std::exception& exception) override {
        Add("Exception:" + VeRaze::QmDebug::ExceptionText(exception));
    }
    void AssetFormat(bool condition, const std::string& fmt) override {
        Add(std::string("Assert:") + (condition ? "true:" : "false:") + fmt);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    bool enabled = true;

private:
    void Add(std::string line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A fresh process with the log going to a RecordingDebug; TearDown disposes whatever the test left.
class FreshLayer : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        VeRaze::QmDebug::SetHandler(log);
    }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    std::shared_ptr<RecordingDebug> log = std::make_shared<RecordingDebug>();
};

// The manager initialised with the default sizes.
class ManagerTest : public FreshLayer {
protected:
    void SetUp() override {
        FreshLayer::SetUp();
        AllocatorManager::Init();
    }
    static PersistentAllocator& Persistent() {
        return *dynamic_cast<PersistentAllocator*>(AllocatorManager::AllocatorOf(AllocatorType::Persistent));
    }
    static TempAllocator& Temp() {
        return *dynamic_cast<TempAllocator*>(AllocatorManager::AllocatorOf(AllocatorType::Temp));
    }
    static BlockHeader HeaderOf(NativePtr data) { return BlockHeader::Read(data.ToPointer() - BlockHeader::SIZE); }
};

// True when `chunk` is filed on the catalogue line of `dataSize`.
bool FiledUnder(MemHeap& heap, MemChunk* chunk, int dataSize);

// Empty when the heap keeps its invariants, else the first broken one.
std::string HeapProblem(MemHeap& heap);

} // namespace framework::Native::core::testing
