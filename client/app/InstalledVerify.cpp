/*
 * Checks installed files in two passes, first those in the installed-files catalogue, then the
 * remaining bundles in the writable package. Both passes use one helper that returns the reason
 * for a failure, or an empty string. Failures are sorted by how they can be repaired: one list
 * goes to a download routine, the other to the subpackage steps, after which its files are checked
 * again. The counts of both repairs feed the summary and the return value.
 */
#include "client/app/InstalledVerify.h"

#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "client/app/AssetSteps.h"
#include "client/app/ClientRun.h"
#include "client/shell/hotfix/StoredFileRepair.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/hotfix/version/InstalledCatalogue.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/async/Routine.h"
#include "platform/engine/Engine.h"

namespace Vorex::Client {
namespace {

namespace fs = std::filesystem;
using Core::FileSystem::OuterPackage;
using Framework::Asset::AssetBundleUtils;
using Shell::StoredFileRepair;

constexpr double kFetchSeconds = 60;

// One failed file: what the repair needs to fetch it, and the reason to print.
struct Damaged {
    StoredFileRepair::Item item;
    std::string why;
};

// Why the writable copy of `path` fails a size (kAnySize: none) and an MD5 (or a CRC-32); empty when it passes.
constexpr std::int64_t kAnySize = -1;
// Tests run from cheap to costly, and the first failure is the one reported. A digest passed as
// nullopt is not checked.
std::string Failure(const std::string& path, std::int64_t size, const std::optional<std::string>& md5,
                    const std::optional<std::uint32_t>& crc) {
    const std::string real = OuterPackage::GetRealPath(path);
    std::error_code ec;
    if (!fs::is_regular_file(real, ec))
        return "missing";
    // On an error file_size returns its largest value, which the cast turns into -1, so it cannot
    // match a real expected size.
    const auto actual = static_cast<std::int64_t>(fs::file_size(real, ec));
    if (size != kAnySize && actual != size)
        return std::to_string(actual) + " bytes, not " + std::to_string(size);
    // Hashing can throw on a file that cannot be read; that becomes this file's reason and the
    // check goes on with the next one.
    try {
        if (md5 && MD5Util::GetMD5FromFile(real) != *md5)
            return "its MD5 differs from the catalogue's";
        if (crc && static_cast<std::uint32_t>(CRC32Util::GetCrc32FromFile(real)) != *crc)
            return "its CRC-32 differs from the catalogue's";
    } catch (const std::exception& e) {
        return std::string("unreadable: ") + e.what();
    }
    return {};
}

} // namespace

int VerifyInstalled(Platform::Engine& engine, const std::string& server) {
    const auto data = Framework::Hotfix::ResVersionData::Load();
    const std::string version = data ? data->ResVersion : std::string();
    std::size_t checked = 0;
    std::vector<Damaged> fetched, dropped;
    std::set<std::string> seen;
    for (const auto& entry : Framework::Hotfix::InstalledCatalogue::Load()) {
        ++checked;
        // Remembered so that the bundle pass neither checks nor counts the same path twice.
        seen.insert(entry.virtualPath);
        if (auto why = Failure(entry.virtualPath, entry.size, entry.md5, std::nullopt); !why.empty())
            fetched.push_back({{entry.virtualPath, std::nullopt, entry.md5, entry.version}, why});
    }
    const auto subpackage = Core::Service::ServiceFactory::GetSubpackageDownloadService();
    for (const auto& bundle : AssetBundleUtils::GetAllAssetBundles()) {
        const std::string path = AssetBundleUtils::GetRelativeBundlePath(bundle);
        if (seen.count(path) || !OuterPackage::Exists(path))
            continue; // checked above, or on the built-in package's version
        ++checked;
        std::int32_t crc = 0;
        std::uint32_t size = 0;
        std::string chunk;
        std::int64_t from = 0;
        std::vector<std::string> tags;
        // Without a subpackage service, or for a bundle it does not know, no size is available and
        // the CRC alone decides.
        const bool delivered = subpackage && subpackage->TryGetBundleInfo(bundle, crc, size, chunk, from, tags);
        const auto why =
            Failure(path, delivered ? std::int64_t{size} : kAnySize, std::nullopt, AssetBundleUtils::GetCrc(bundle));
        if (why.empty())
            continue;
        Damaged damaged{{path, AssetBundleUtils::GetCrc(bundle), std::nullopt, version}, why};
        // Only a bundle that the subpackage delivers and agrees to drop is left to it; if the drop
        // fails, the bundle joins the whole-file downloads.
        if (delivered && subpackage->DropDamagedFile(bundle))
            dropped.push_back(std::move(damaged));
        else
            fetched.push_back(std::move(damaged));
    }
    for (const auto& list : {&fetched, &dropped})
        for (const auto& d : *list)
            PrintLine("verify: damaged " + d.item.virtualPath + ": " + d.why);

    // Shared with the routine, so the result object stays valid for it even if the wait below ends
    // first.
    auto outcome = std::make_shared<StoredFileRepair::Outcome>();
    if (!server.empty() && !fetched.empty()) {
        std::vector<StoredFileRepair::Item> items;
        for (const auto& d : fetched)
            items.push_back(d.item);
        const auto routine = Platform::StartRoutine(
            Core::VorexCore::InstancePtr(), StoredFileRepair::Fetch(std::move(items), {server}, version, outcome));
        StepWhileWaiting(
            engine, [&] { return !Platform::IsRoutineRunning(routine); }, kFetchSeconds);
    }
    // The subpackage's own road fetches what it lacks: the required tags in their batch, the rest on first load.
    std::size_t redelivered = 0;
    // Each dropped bundle that now passes its CRC adds one. A bundle that will come only on first
    // load is still missing here and counts as not repaired.
    if (!server.empty() && !dropped.empty() && RunSubpackageSteps(engine, ReleaseAt(server).subpackageUrl))
        for (const auto& d : dropped)
            redelivered += Failure(d.item.virtualPath, kAnySize, std::nullopt, d.item.crc32).empty();
    const std::size_t damaged = fetched.size() + dropped.size();
    const std::size_t repaired = outcome->repaired.size() + redelivered;
    const std::size_t fellBack = outcome->fellBack.size();
    // With 5 damaged, 3 repaired and 1 fallen back, 1 is left and the result is 1. The values are
    // unsigned, so a file must not be counted as both repaired and fallen back, or the subtraction
    // could wrap.
    const std::size_t left = damaged - repaired - fellBack;
    PrintLine(Core::FormatNumbered(kVerifySummary,
                                   {std::to_string(checked), std::to_string(damaged), std::to_string(repaired),
                                    std::to_string(fellBack), std::to_string(left)}));
    return left == 0 ? 0 : 1;
}

} // namespace Vorex::Client
