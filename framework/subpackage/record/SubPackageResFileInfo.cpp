#include "framework/subpackage/record/SubPackageResFileInfo.h"

#include <utility>

#include "framework/core/base/TextFormat.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::AssetsBridge;
using Bridge::CoreBridge;

SubPackageResFileInfo::SubPackageResFileInfo(std::string resName, std::int32_t crc32, std::uint32_t size,
                                             std::string chunk, std::uint32_t from)
    : ResName(std::move(resName)), m_ownChunkFile(std::make_unique<const std::string>(std::move(chunk))),
      ChunkFile(*m_ownChunkFile), ChunkFrom(from), ChunkTo(from + size - 1u), Crc32(crc32) {}

SubPackageResFileInfo::SubPackageResFileInfo(SharedChunkName, std::string resName, std::int32_t crc32,
                                             std::uint32_t size, const std::string& chunk, std::uint32_t from)
    : ResName(std::move(resName)), ChunkFile(chunk), ChunkFrom(from), ChunkTo(from + size - 1u), Crc32(crc32) {}

SubPackageResFileInfo::Strings SubPackageResFileInfo::GetSavePath() {
    return RelativeSavePathParts().value_or(Strings{});
}

void SubPackageResFileInfo::AddTag(const std::string& tag) {
    Tags.Add(tag);
}

std::string SubPackageResFileInfo::TagToString() const {
    if (!Tags || Tags->empty()) {
        Platform::Log::Error(kUnknownTagError);
        return kUnknownTag;
    }
    std::string text;
    for (std::size_t i = 0; i < Tags->size(); ++i) {
        if (i > 0)
            text += ',';
        text += (*Tags)[i];
    }
    return text;
}

std::string SubPackageResFileInfo::ToString() const {
    return "Vorex.Framework.Asset.Subpackage.SubPackageResFileInfo";
}

std::string SubPackageBundleInfo::SavePath() {
    return AssetsBridge::AssetBundleUtils::GetAssetBundleOuterPackagePath(ResName);
}

std::optional<SubPackageResFileInfo::Strings> SubPackageBundleInfo::SavePathParts() {
    return AssetsBridge::AssetBundleUtils::GetAssetBundlePathParts(ResName);
}

void SubPackageBundleInfo::SavePathParts(Strings& parts) {
    AssetsBridge::AssetBundleUtils::GetAssetBundlePathPartsRef(ResName, parts);
}

std::optional<SubPackageResFileInfo::Strings> SubPackageBundleInfo::RelativeSavePathParts() {
    return AssetsBridge::AssetBundleUtils::GetAssetBundleRelativePathParts(ResName);
}

std::string SubPackageBundleInfo::ToString() const {
    return Core::FormatNumbered(kToStringFormat, {ResName, std::to_string(Crc32), std::to_string(FileSize()),
                                                  TagToString(), ChunkFile, std::to_string(ChunkFrom)});
}

std::string SubPackageOtherInfo::SavePath() {
    return CoreBridge::OuterPackage::GetRealPath(ResName);
}

std::optional<SubPackageResFileInfo::Strings> SubPackageOtherInfo::SavePathParts() {
    return Strings{CoreBridge::OuterPackage::GetRootPath(), ResName};
}

void SubPackageOtherInfo::SavePathParts(Strings& parts) {
    if (parts.size() != 2)
        parts = Strings(2);
    parts[0] = CoreBridge::OuterPackage::GetRootPath();
    parts[1] = ResName;
}

std::optional<SubPackageResFileInfo::Strings> SubPackageOtherInfo::RelativeSavePathParts() {
    return Strings{ResName};
}

} // namespace Vorex::Framework::Asset::Subpackage
