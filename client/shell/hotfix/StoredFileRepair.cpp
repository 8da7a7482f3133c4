/*
 * Finds the bundles in the writable package whose CRC-32 differs from the catalogue's, and
 * replaces files by whole downloads. DamagedBundles and DamagedBundleOf both go through
 * DamagedBundle, which only reads; their items have the form Fetch takes. Fetch removes,
 * downloads, checks and renames, one item after another, and puts each path it finishes into
 * exactly one list of the outcome.
 */
#include "client/shell/hotfix/StoredFileRepair.h"

#include <filesystem>
#include <system_error>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/utility/UriUtil.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/net/DownloadHandler.h"
#include "platform/net/WebRequest.h"

namespace Vorex::Shell {
namespace {

namespace fs = std::filesystem;
using Core::FileSystem::InnerPackage;
using Core::FileSystem::OuterPackage;
using Framework::Asset::AssetBundleUtils;

std::optional<StoredFileRepair::Item> DamagedBundle(const std::string& bundle) {
    const std::string path = AssetBundleUtils::GetRelativeBundlePath(bundle);
    // A bundle without a writable copy has nothing to repair, so it does not count as damaged.
    if (!OuterPackage::Exists(path))
        return std::nullopt;
    const std::uint32_t crc = AssetBundleUtils::GetCrc(bundle);
    std::uint32_t stored = 0;
    try {
        stored = static_cast<std::uint32_t>(CRC32Util::GetCrc32FromFile(OuterPackage::GetRealPath(path)));
    } catch (const std::exception&) {
        // A copy that cannot be read counts as damaged. The item's version stays empty, which
        // makes Fetch use its own `version`.
        return StoredFileRepair::Item{path, crc, std::nullopt, {}};
    }
    if (stored == crc)
        return std::nullopt;
    return StoredFileRepair::Item{path, crc, std::nullopt, {}};
}

} // namespace

std::vector<StoredFileRepair::Item> StoredFileRepair::DamagedBundles() {
    std::vector<Item> damaged;
    for (const auto& bundle : AssetBundleUtils::GetAllAssetBundles())
        if (auto item = DamagedBundle(bundle))
            damaged.push_back(std::move(*item));
    return damaged;
}

std::optional<StoredFileRepair::Item> StoredFileRepair::DamagedBundleOf(const std::string& assetPath) {
    std::optional<std::string> bundle, asset;
    // An asset without a known bundle gives none, the same answer as an intact copy.
    if (!AssetBundleUtils::TryGetAssetBundleName(assetPath, bundle, asset) || !bundle)
        return std::nullopt;
    return DamagedBundle(*bundle);
}

// The arguments are taken by value because the coroutine goes on after the call has returned;
// references could dangle by then.
Platform::Routine StoredFileRepair::Fetch(std::vector<Item> items, std::vector<std::string> bases, std::string version,
                                          std::shared_ptr<Outcome> outcome) {
    for (const Item& item : items) {
        const std::string real = OuterPackage::GetRealPath(item.virtualPath);
        std::error_code ec;
        // Removed before any request, so that a damaged copy need not stay in place when no base
        // can deliver. The error code keeps a failed removal from raising.
        fs::remove(real, ec);
        bool placed = false;
        for (const std::string& base : bases) {
            const std::string& from = item.version.empty() ? version : item.version;
            auto request =
                Platform::WebRequest::Get(Core::UriUtil::CombineUri({base, "files", from, item.virtualPath}));
            auto operation = request->SendWebRequest();
            co_yield operation;
            if (request->Result() != Platform::WebRequestResult::Success)
                continue;
            const auto& bytes = request->GetDownloadHandler()->Data();
            // A check the item lacks is skipped; when it has both, both must match. A mismatch
            // moves on to the next base, like a failed request.
            if ((item.crc32 && CRC32Util::Crc32Algorithm::Compute(bytes) != *item.crc32) ||
                (item.md5 && MD5Util::GetMD5FromBytes(bytes) != *item.md5))
                continue;
            // The temporary file lies in the target's folder, so the bytes are complete before the
            // rename gives them the real name.
            const std::string aside = real + ".vorextemp";
            fs::create_directories(fs::path(real).parent_path(), ec);
            Platform::FileSystem::WriteAllBytes(aside, bytes);
            fs::rename(aside, real, ec);
            // After a failed rename `placed` stays false and the next base is tried.
            if (!ec) {
                placed = true;
                break;
            }
        }
        if (placed) {
            outcome->repaired.push_back(item.virtualPath);
            Platform::Log::Warning(std::string(kRepaired) + item.virtualPath);
        } else if (InnerPackage::ExistsFile(item.virtualPath)) {
            outcome->fellBack.push_back(item.virtualPath);
            Platform::Log::Warning(std::string(kFellBack) + item.virtualPath);
        } else {
            outcome->lost.push_back(item.virtualPath);
            Platform::Log::Error(std::string(kLost) + item.virtualPath);
        }
    }
}

} // namespace Vorex::Shell
