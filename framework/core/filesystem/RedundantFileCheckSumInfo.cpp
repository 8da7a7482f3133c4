#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"

#include <exception>

#include <flatbuffers/flatbuffers.h>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/fb/RedundantFileCheckSumInfo_generated.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"

namespace Vorex::Core::FileSystem {

namespace {

std::string CorruptMessage(std::size_t size) {
    return Platform::FormatText(RedundantFileCheckSumInfo::kCorruptRecord, {std::to_string(size)});
}

std::optional<RedundantFileCheckSumInfo> LoadFile(const std::string& fullPath) {
    try {
        if (!Platform::FileSystem::Exists(fullPath))
            return std::nullopt;
        const auto bytes = FileUtil::LoadFileBytes(fullPath);
        return RedundantFileCheckSumInfo::FromFB(bytes);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        return std::nullopt;
    }
}

} // namespace

std::string RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_OuterPackageFullPath() {
    return OuterPackage::GetRealPath(RedundantFileCheckSumInfoFB_RelativePath);
}

std::string RedundantFileCheckSumInfo::TempRedundantFileCheckSumInfoFB_OuterPackageFullPath() {
    return OuterPackage::GetRealPath(TempRedundantFileCheckSumInfoFB_RelativePath);
}

RedundantFileCheckSumInfo RedundantFileCheckSumInfo::FromFB(std::span<const std::uint8_t> bytes) {
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    if (bytes.empty() || !verifier.VerifyBuffer<RedundantFileCheckSumInfoFB>(nullptr))
        throw VorexException(CorruptMessage(bytes.size()));
    const auto* root = flatbuffers::GetRoot<RedundantFileCheckSumInfoFB>(bytes.data());
    RedundantFileCheckSumInfo info;
    if (const auto* infos = root->infos()) {
        for (const auto* element : *infos) {
            const std::string path =
                element->relativePath()
                    ? Framework::PathUtil::FormatPathSeparator(element->relativePath()->string_view())
                    : "";
            info.m_infoDic[path] = element->checkSum() ? element->checkSum()->str() : std::string();
            if (element->isSubPackage())
                info.m_subPackageFiles.insert(path);
        }
    }
    return info;
}

std::optional<RedundantFileCheckSumInfo> RedundantFileCheckSumInfo::LoadInnerInfosFromFB() {
    try {
        if (!InnerPackage::ExistsFile(RedundantFileCheckSumInfoFB_RelativePath))
            return std::nullopt;
        const auto bytes = InnerPackage::ReadAllBytes(RedundantFileCheckSumInfoFB_RelativePath);
        if (!bytes)
            return std::nullopt;
        return FromFB(*bytes);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        return std::nullopt;
    }
}

std::optional<RedundantFileCheckSumInfo> RedundantFileCheckSumInfo::LoadOuterInfosFromFB() {
    if (!OuterPackage::IsInitialized())
        return std::nullopt;
    return LoadFile(RedundantFileCheckSumInfoFB_OuterPackageFullPath());
}

std::optional<RedundantFileCheckSumInfo> RedundantFileCheckSumInfo::LoadTempInfosFromFB() {
    if (!OuterPackage::IsInitialized())
        return std::nullopt;
    return LoadFile(TempRedundantFileCheckSumInfoFB_OuterPackageFullPath());
}

bool RedundantFileCheckSumInfo::TryGetCheckSum(std::string_view relativePath, std::string& checkSum) const {
    const auto it = m_infoDic.find(Framework::PathUtil::FormatPathSeparator(relativePath));
    if (it == m_infoDic.end())
        return false;
    checkSum = it->second;
    return true;
}

} // namespace Vorex::Core::FileSystem
