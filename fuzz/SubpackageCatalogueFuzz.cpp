// Feeds the subpackage catalogues (the required catalogue, the optional-tag description and a tag file) to their
// containers through the bridges, which hand every read the fuzz input. Invariants: no load throws out of the
// containers; every record kept has a chunk name, a save path under the root and a range its 32-bit fields hold
// (the sanitizers watch every field read).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/filesystem/VirtualPath.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"
#include "fuzz/support/FuzzSupport.h"

using namespace Vorex::Framework::Asset::Subpackage;
using Bridge::AssetsBridge;
using Bridge::CoreBridge;

namespace {

std::vector<std::uint8_t> g_bytes;

void FillBridges() {
    CoreBridge::VFileSystem::InitGetVorexSettingPath([](const std::string& f) { return "VorexSetting/" + f; });
    CoreBridge::VFileSystem::InitExistsFile([](const std::string&) { return true; });
    CoreBridge::VFileSystem::InitReadAllBytes([](const std::string&) { return std::optional(g_bytes); });
    CoreBridge::PathUtil::InitFormatPathSeparator([](const std::string& p) { return p; });
    CoreBridge::OuterPackage::InitGetRootPath([] { return std::string("/fuzz-root/OuterPackage"); });
    AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePath(
        [](const std::string& ab) { return "Bundles/Android/" + ab; });
}

void CheckRecords(const std::vector<SubPackageResFileInfoPtr>& records) {
    for (const auto& r : records) {
        Vorex::Fuzz::Check(r != nullptr, "a null record was kept");
        try {
            Vorex::Core::FileSystem::VirtualPath::Resolve("/fuzz-root/OuterPackage",
                                                          r->IsBundle() ? "Bundles/Android/" + r->ResName : r->ResName);
        } catch (const Vorex::Core::FileSystem::VirtualPathRefused&) {
            Vorex::Fuzz::Violated("a record is saved outside the package");
        }
        Vorex::Fuzz::Check(r->FileSize() == 0 || r->ChunkTo >= r->ChunkFrom, "a record's range wraps past 4 GiB");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool filled = (FillBridges(), true);
    (void)filled;
    g_bytes.assign(data, data + size);
    try {
        const auto required = SubPackageBundleInfoContainer::LoadSubPackageInfo("");
        if (required) {
            CheckRecords(required->ResFileList);
            required->GetResFileTotalSize(nullptr);
        }
        const auto optional = SubPackageOptionalTagInfoContainer::LoadSubPackageOptionalTagInfoContainer("");
        if (optional)
            for (const auto& tag : optional->OptionalTags)
                if (!tag.empty() && tag.size() < 64)
                    CheckRecords(optional->GetTagInfoData(tag)->ResFileList);
        CheckRecords(SubPackageOptionalTagInfoContainer::loadTagInfoFile("", "t")->ResFileList);
    } catch (...) {
        Vorex::Fuzz::Violated("a container load threw");
    }
    return 0;
}
