#include "framework/core/await/Awaiter.h"

#include <unordered_map>

#include "platform/process/ProcessReset.h"

namespace Vorex::Core {
namespace {

// Main thread only. Holds the pending awaiters, so a wait survives its awaiter being dropped by the caller.
std::unordered_map<Awaiter::CacheKey, std::shared_ptr<Awaiter>>& Cache() {
    static std::unordered_map<Awaiter::CacheKey, std::shared_ptr<Awaiter>> cache;
    return cache;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "Awaiter", [] { Awaiter::Dispose(); });

} // namespace

void Awaiter::OnCompleted(Continuation continuation) {
    if (!continuation)
        return;
    if (!m_IsCompleted)
        m_Continuation.push_back(std::move(continuation));
    else
        continuation();
}

void Awaiter::Dispose() {
    auto entries = std::move(Cache()); // the awaiters may be destroyed here: keep the map out of their way
    Cache().clear();
    for (auto& [key, awaiter] : entries)
        awaiter->m_cacheKey.reset();
}

std::size_t Awaiter::CacheCount() {
    return Cache().size();
}

std::shared_ptr<Awaiter> Awaiter::FindCached(const CacheKey& key) {
    auto found = Cache().find(key);
    return found == Cache().end() ? nullptr : found->second;
}

void Awaiter::StartWaiting(const CacheKey& key, bool done,
                           const std::function<void(std::function<void()>)>& subscribe) {
    if (done) {
        MarkCompletedAtOnce();
        return;
    }
    StoreInCache(key);
    std::weak_ptr<Awaiter> weak = weak_from_this();
    subscribe([weak] {
        if (auto self = weak.lock())
            self->NotifyCompleted();
    });
}

void Awaiter::StoreInCache(CacheKey key) {
    if (m_IsCompleted)
        return;
    auto self = shared_from_this();
    auto& cache = Cache();
    auto [it, inserted] = cache.try_emplace(key, self);
    if (!inserted && it->second != self) {
        std::shared_ptr<Awaiter> replaced = std::exchange(it->second, self);
        replaced->m_cacheKey.reset();
    }
    if (m_cacheKey && *m_cacheKey != key) {
        auto old = cache.find(*m_cacheKey);
        if (old != cache.end() && old->second == self)
            cache.erase(old);
    }
    m_cacheKey = std::move(key);
}

void Awaiter::NotifyCompleted() {
    if (m_IsCompleted)
        return;
    auto self = weak_from_this().lock(); // leaving the cache may drop the last other reference
    auto continuations = std::move(m_Continuation);
    m_Continuation.clear();
    m_IsCompleted = true;
    if (m_cacheKey) {
        auto& cache = Cache();
        auto found = cache.find(*m_cacheKey);
        if (found != cache.end() && found->second.get() == this)
            cache.erase(found);
        m_cacheKey.reset();
    }
    for (auto& continuation : continuations)
        continuation();
}

} // namespace Vorex::Core
