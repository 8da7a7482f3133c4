/*
 * Holds the two pieces of process-wide state behind the memory layer: the installed back end and a
 * table of pinned objects. Both live in function-local statics, so they are built on first use,
 * even during static initialization. Byte operations read the back end through a raw pointer
 * without a lock, while pin, convert and free calls go through the table under its mutex. A pinned
 * object stays alive until its handle is released or the table is cleared.
 */
#include "native/core/memory/UnsafeUtility.h"

#include <mutex>
#include <string>
#include <vector>

#include "native/core/memory/DefaultUnsafe.h"
#include "platform/process/ProcessReset.h"

namespace framework::Native::core {
namespace {

struct Backend {
    // Must stay declared before `handle`, whose initializer reads it; members are initialized in
    // declaration order.
    std::shared_ptr<IUnsafe> owner = std::make_shared<DefaultUnsafe>();
    // Read on every operation from any thread; written only by Init-time installs, before any other thread
    // uses the layer.
    IUnsafe* handle = owner.get();
};

Backend& TheBackend() {
    static Backend backend;
    return backend;
}

// The handle table: slot + 1 in the low 32 bits of a handle value (so no handle is Zero), the slot's
// generation in the high 32 bits (so a freed handle never reaches the slot's next object).
class RefTable {
public:
    NativePtr Pin(std::shared_ptr<const void> object, const std::type_info& type) {
        std::lock_guard lock(m_mutex);
        std::uint32_t slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        Slot& s = m_slots[slot];
        s.object = std::move(object);
        s.type = &type;
        ++m_count;
        // Slot 0 in its first generation gives 0x100000001; after one release the same slot gives
        // 0x200000001, so the older value no longer matches.
        return NativePtr(static_cast<std::intptr_t>((static_cast<std::uint64_t>(s.generation) << 32) | (slot + 1u)));
    }

    std::shared_ptr<const void> Take(NativePtr& ptr, bool release, const std::type_info* type) {
        std::lock_guard lock(m_mutex);
        Slot* s = Find(ptr);
        if (!s) {
            // A stale handle is still set to Zero on release, so the caller's variable ends up the
            // same whether or not the slot was found.
            if (release)
                ptr = NativePtr::Zero;
            return nullptr;
        }
        // A type mismatch yields null but does not stop the release below. FreeRefObject passes no
        // type because it drops the object without handing it back.
        std::shared_ptr<const void> object = (type && *s->type == *type) ? s->object : nullptr;
        if (release) {
            s->object.reset();
            s->type = nullptr;
            ++s->generation;
            m_free.push_back(static_cast<std::uint32_t>(s - m_slots.data()));
            --m_count;
            ptr = NativePtr::Zero;
        }
        return object;
    }

    std::size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_slots.clear();
        m_free.clear();
        m_count = 0;
    }

private:
    struct Slot {
        std::shared_ptr<const void> object;
        const std::type_info* type = nullptr;
        std::uint32_t generation = 1;
    };

    Slot* Find(NativePtr ptr) {
        const auto value = static_cast<std::uint64_t>(ptr.ToInt64());
        const auto slot = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
        const auto generation = static_cast<std::uint32_t>(value >> 32);
        if (slot == 0 || slot > m_slots.size())
            return nullptr;
        Slot& s = m_slots[slot - 1];
        // A free slot has a null type, so it is rejected even if the generation agrees.
        return s.type && s.generation == generation ? &s : nullptr;
    }

    std::mutex m_mutex;
    std::vector<Slot> m_slots;         // under m_mutex
    std::vector<std::uint32_t> m_free; // under m_mutex
    std::size_t m_count = 0;           // under m_mutex
};

RefTable& TheRefTable() {
    static RefTable table;
    return table;
}

// The initializer exists for its side effect: it registers the reset callback during static
// initialization, and the callback looks the table up when it runs.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::NativeCore, "UnsafeUtility.RefObjects", [] { TheRefTable().Clear(); });

} // namespace

IUnsafe& UnsafeUtility::unsafeHandle() {
    return *Handle();
}

IUnsafe* UnsafeUtility::Handle() {
    return TheBackend().handle;
}

void UnsafeUtility::SetUnsafeHandle(std::shared_ptr<IUnsafe> handle) {
    if (!handle)
        return;
    Backend& backend = TheBackend();
    backend.owner = std::move(handle);
    // The raw pointer must follow the owner at once, since operations go through it and the
    // previous back end may be gone after the assignment above.
    backend.handle = backend.owner.get();
}

void UnsafeUtility::ResetUnsafeHandle() {
    SetUnsafeHandle(std::make_shared<DefaultUnsafe>());
}

void UnsafeUtility::MemLeakCheck() {
    if (Handle()->MemLeakCheck())
        throw std::runtime_error(kLeakMessage);
}

void UnsafeUtility::Align4Check(NativePtr ptr) {
    // An address is a multiple of 4 when its two low bits are clear: 0x1008 passes, 0x1006 leaves
    // 2 and throws.
    if ((ptr.ToInt64() & 3) != 0)
        throw std::runtime_error(kAlign4Message);
}

NativePtr UnsafeUtility::PinRef(std::shared_ptr<const void> object, const std::type_info& type) {
    return TheRefTable().Pin(std::move(object), type);
}

std::shared_ptr<const void> UnsafeUtility::ConvertRef(NativePtr& ptr, bool free, const std::type_info& type) {
    return TheRefTable().Take(ptr, free, &type);
}

void UnsafeUtility::FreeRefObject(NativePtr& ptr) {
    if (ptr.IsNull())
        return;
    TheRefTable().Take(ptr, true, nullptr);
}

std::size_t UnsafeUtility::RefObjectCount() {
    return TheRefTable().Count();
}

} // namespace framework::Native::core
