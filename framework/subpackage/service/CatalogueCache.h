// framework/subpackage/service/CatalogueCache.h
//
// CatalogueCache — the subpackage and optional-tag catalogues of the download service's level, kept in memory while
// they are used: a watchdog on the thread pool drops each one after kCatalogueIdle without use or when its file
// changed, and stops once neither is cached. A holder of a catalogue keeps its copy when the cache drops it.
// Threads: any. Every member takes `catalogueLock`, a leaf of the service's lock order; the watchdog holds the
// cache weakly, so the cache (made with std::make_shared) goes with its owner.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"

namespace Platform {
class Sleeper;
}

namespace Vorex::Framework::Asset::Subpackage {

class CatalogueCache final : public std::enable_shared_from_this<CatalogueCache> {
public:
    using WaitClock = std::chrono::steady_clock;

    CatalogueCache();
    // Wakes the watchdog, which then finds the cache gone.
    ~CatalogueCache();
    CatalogueCache(const CatalogueCache&) = delete;
    CatalogueCache& operator=(const CatalogueCache&) = delete;

    // The level the catalogues are loaded for; empty when none is set.
    std::string Level() const;
    // Sets the level and drops both catalogues.
    void SetLevel(const std::string& level);

    // The cached catalogue, loaded for the level when none is cached (an empty one when loading gave none); its
    // last use becomes now and the watchdog runs.
    std::shared_ptr<SubPackageBundleInfoContainer> Bundles();
    std::shared_ptr<SubPackageOptionalTagInfoContainer> Optional();

    // Whether the subpackage catalogue or the optional-tag catalogue has `tag`.
    bool IsRequiredTag(const std::string& tag) { return Bundles()->ContainsTag(tag); }
    bool IsOptionalTag(const std::string& tag) { return Optional()->ContainsTag(tag); }

    // Drops the catalogues whose files changed since they were loaded.
    void DropStale();
    // Drops both catalogues.
    void Drop();
    // Drops the subpackage catalogue alone (a batch that ended has read its last of it).
    void DropBundles();

private:
    template <class Container, class Load, class ModifyTime>
    std::shared_ptr<Container> Cached(std::shared_ptr<Container>& cached, WaitClock::time_point& lastUse,
                                      typename Container::Clock::time_point& fileTime, Load load,
                                      ModifyTime modifyTime);
    void StartWatchdog();
    static void WatchdogLoop(std::weak_ptr<CatalogueCache> weak, std::shared_ptr<Platform::Sleeper> sleeper);

    mutable std::mutex catalogueLock; // the cached catalogues, their times and the level
    std::string subpackageLevel;      // set on the main thread
    std::shared_ptr<SubPackageBundleInfoContainer> bundleCatalogue;
    WaitClock::time_point bundleCatalogueLastUse = WaitClock::time_point::min();
    SubPackageBundleInfoContainer::Clock::time_point bundleCatalogueFileTime =
        SubPackageBundleInfoContainer::Clock::time_point::min();
    std::shared_ptr<SubPackageOptionalTagInfoContainer> optionalCatalogue;
    WaitClock::time_point optionalCatalogueLastUse = WaitClock::time_point::min();
    SubPackageOptionalTagInfoContainer::Clock::time_point optionalCatalogueFileTime =
        SubPackageOptionalTagInfoContainer::Clock::time_point::min();
    std::atomic<std::int32_t> watchdogRunning{0};
    std::shared_ptr<Platform::Sleeper> watchdogSleeper;
};

} // namespace Vorex::Framework::Asset::Subpackage
