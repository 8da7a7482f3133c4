// The catalogue cache of the download service and its watchdog.
#include "framework/subpackage/service/CatalogueCache.h"

#include <type_traits>

#include "framework/subpackage/service/DownloadServiceConstants.h"
#include "platform/threading/Sleeper.h"
#include "platform/threading/ThreadPool.h"
#include "platform/threading/WaitClock.h"

namespace Vorex::Framework::Asset::Subpackage {

namespace {
using Constants = DownloadServiceConstants;
}

// The sleeper is shared rather than owned outright, because WatchdogLoop keeps its own reference
// and may still be waiting on it after the cache is gone.
CatalogueCache::CatalogueCache() : watchdogSleeper(std::make_shared<Platform::Sleeper>()) {}

CatalogueCache::~CatalogueCache() {
    watchdogSleeper->Wake();
}

std::string CatalogueCache::Level() const {
    std::lock_guard lock(catalogueLock);
    return subpackageLevel;
}

// Level and catalogues change under one lock, so Cached cannot hand out a catalogue of the old
// level once the new one is set.
void CatalogueCache::SetLevel(const std::string& level) {
    std::lock_guard lock(catalogueLock);
    subpackageLevel = level;
    bundleCatalogue.reset();
    optionalCatalogue.reset();
}

// Bundles and Optional share this path; the caller passes the fields of its own catalogue by
// reference, and they are touched only under catalogueLock. Loading also happens under the lock,
// so threads that ask at the same time wait for one load instead of starting several.
template <class Container, class Load, class ModifyTime>
std::shared_ptr<Container> CatalogueCache::Cached(std::shared_ptr<Container>& cached, WaitClock::time_point& lastUse,
                                                  typename Container::Clock::time_point& fileTime, Load load,
                                                  ModifyTime modifyTime) {
    std::shared_ptr<Container> catalogue;
    {
        std::lock_guard lock(catalogueLock);
        // Set on a hit as well as on a load, since the watchdog measures idleness from this time.
        lastUse = Platform::WaitClock::Now();
        if (!cached) {
            cached = load(subpackageLevel);
            if (!cached) {
                // An empty container takes the level when its type can be built from a string, and
                // is default-made otherwise. It is cached like a loaded one, so a failed load is
                // not retried on the next call.
                if constexpr (std::is_constructible_v<Container, std::string>)
                    cached = std::make_shared<Container>(subpackageLevel);
                else
                    cached = std::make_shared<Container>();
            }
            fileTime = modifyTime(subpackageLevel);
        }
        catalogue = cached;
    }
    StartWatchdog();
    return catalogue;
}

std::shared_ptr<SubPackageBundleInfoContainer> CatalogueCache::Bundles() {
    return Cached(bundleCatalogue, bundleCatalogueLastUse, bundleCatalogueFileTime,
                  &SubPackageBundleInfoContainer::LoadSubPackageInfo,
                  &SubPackageBundleInfoContainer::GetSubPackageInfoLastModifyTime);
}

std::shared_ptr<SubPackageOptionalTagInfoContainer> CatalogueCache::Optional() {
    return Cached(optionalCatalogue, optionalCatalogueLastUse, optionalCatalogueFileTime,
                  &SubPackageOptionalTagInfoContainer::LoadSubPackageOptionalTagInfoContainer,
                  &SubPackageOptionalTagInfoContainer::GetOptionalTagInfoContainerLastModifyTime);
}

// The exchange from 0 to 1 lets one caller queue a loop. Cached stores its catalogue under
// catalogueLock before coming here, and the loop clears the flag under that lock only when both
// are empty. So either the loop still sees the new catalogue or this exchange succeeds.
void CatalogueCache::StartWatchdog() {
    std::int32_t idle = 0;
    if (!watchdogRunning.compare_exchange_strong(idle, 1))
        return;
    // The loop holds the cache weakly: holders of a catalogue keep theirs when the loop drops the cached one.
    Platform::ThreadPool::QueueUserWorkItem(
        [weak = weak_from_this(), sleeper = watchdogSleeper] { WatchdogLoop(weak, sleeper); });
}

void CatalogueCache::WatchdogLoop(std::weak_ptr<CatalogueCache> weak, std::shared_ptr<Platform::Sleeper> sleeper) {
    for (;;) {
        sleeper->WaitFor(Constants::kWatchdogInterval);
        // The strong reference lasts one turn, so a sleeping loop does not keep the cache alive.
        // It is declared before the lock and therefore released after it, which matters if it is
        // the last one: the mutex is unlocked before it is destroyed.
        auto self = weak.lock();
        if (!self)
            return;
        std::lock_guard lock(self->catalogueLock);
        const auto now = Platform::WaitClock::Now();
        if (self->bundleCatalogue && (now - self->bundleCatalogueLastUse > Constants::kCatalogueIdle ||
                                      SubPackageBundleInfoContainer::GetSubPackageInfoLastModifyTime(
                                          self->subpackageLevel) > self->bundleCatalogueFileTime))
            self->bundleCatalogue.reset();
        if (self->optionalCatalogue && (now - self->optionalCatalogueLastUse > Constants::kCatalogueIdle ||
                                        SubPackageOptionalTagInfoContainer::GetOptionalTagInfoContainerLastModifyTime(
                                            self->subpackageLevel) > self->optionalCatalogueFileTime))
            self->optionalCatalogue.reset();
        if (!self->bundleCatalogue && !self->optionalCatalogue) {
            self->watchdogRunning.store(0);
            return;
        }
    }
}

// Makes the watchdog's file check at once, without its idle check. An equal modification time
// keeps the catalogue; only a later one drops it.
void CatalogueCache::DropStale() {
    std::lock_guard lock(catalogueLock);
    if (bundleCatalogue &&
        SubPackageBundleInfoContainer::GetSubPackageInfoLastModifyTime(subpackageLevel) > bundleCatalogueFileTime)
        bundleCatalogue.reset();
    if (optionalCatalogue && SubPackageOptionalTagInfoContainer::GetOptionalTagInfoContainerLastModifyTime(
                                 subpackageLevel) > optionalCatalogueFileTime)
        optionalCatalogue.reset();
}

void CatalogueCache::Drop() {
    std::lock_guard lock(catalogueLock);
    bundleCatalogue.reset();
    optionalCatalogue.reset();
}

void CatalogueCache::DropBundles() {
    std::lock_guard lock(catalogueLock);
    bundleCatalogue.reset();
}

} // namespace Vorex::Framework::Asset::Subpackage
