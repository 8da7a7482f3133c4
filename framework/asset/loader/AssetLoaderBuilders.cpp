#include "framework/asset/loader/AssetLoaderBuilders.h"

#include <map>

#include "framework/asset/loader/AssetTypes.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {
namespace {

std::map<AssetLoaderType, AssetLoaderBuilder>& Table() {
    static std::map<AssetLoaderType, AssetLoaderBuilder> table;
    return table;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkAsset, "AssetLoaderBuilders", [] { AssetLoaderBuilders::Clear(); });

} // namespace

void AssetLoaderBuilders::Set(AssetLoaderType type, AssetLoaderBuilder builder) {
    Table()[type] = std::move(builder);
}

const AssetLoaderBuilder* AssetLoaderBuilders::Find(AssetLoaderType type) {
    const auto found = Table().find(type);
    return found == Table().end() || !found->second.buildLoader ? nullptr : &found->second;
}

void AssetLoaderBuilders::Clear() {
    Table().clear();
}

} // namespace Vorex::Framework::Asset
