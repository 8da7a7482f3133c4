/*
 * Keeps track of the current root and drives AsyncManager from its frame callback. Awake registers
 * the root, and destruction withdraws it.
 */
#include "framework/core/kernel/AppRoot.h"

#include <vector>

#include "framework/core/kernel/AsyncManager.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace Vorex::Core {
namespace {

// A weak reference, so registration does not keep the root in memory.
std::weak_ptr<AppRoot> s_Instance; // main thread only

} // namespace

std::shared_ptr<AppRoot> AppRoot::Instance() {
    auto root = s_Instance.lock();
    // A destroyed root may still be held by someone, so a successful lock is not enough.
    return Platform::IsAlive(root) ? root : nullptr;
}

void AppRoot::_InitMemoryAllocation(std::int64_t size) {
    if (size <= 0)
        return;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
    // Touch the block so the allocation is not elided.
    volatile std::uint8_t* touch = block.data();
    touch[0] = 0;
}

void AppRoot::Awake() {
    // A later root replaces an earlier one here.
    s_Instance = std::static_pointer_cast<AppRoot>(shared_from_this());
    if (auto owner = GetSceneObject())
        Platform::Object::DontDestroyOnLoad(owner);
    m_FrameNumber = 0;
}

void AppRoot::Update() {
    ++m_FrameNumber;
    AsyncManager::Instance().Update();
}

void AppRoot::OnDestory() {
    // An older root that goes away must not clear a newer one's registration.
    if (s_Instance.lock().get() == this)
        s_Instance.reset();
}

void AppRoot::OnDestroy() {
    OnDestory();
}

} // namespace Vorex::Core
