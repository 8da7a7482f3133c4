// The slots of the asset-manager bridges; see AssetsBridge.h.
#include "framework/subpackage/bridge/AssetsBridge.h"

#include <utility>

#include "framework/core/base/BridgeSlot.h"
#include "framework/subpackage/VorexAssetException.h"

namespace Vorex::Framework::Asset::Subpackage::Bridge {
namespace {
// Passed to every slot below, so that all of them belong to the same ProcessReset layer.
constexpr auto kLayer = Platform::ProcessReset::Layer::FrameworkSubpackage;
// The signature returns a reference, and it has to stay one: a value here would cut callers off
// from the live list.
Vorex::Core::BridgeSlot<AssetsBridge::Strings&()> s_getRemoteURL(kLayer, "AssetsBridge.GetRemoteURL");
Vorex::Core::BridgeSlot<bool()>
    s_getEnableOptionalPackageHasDuplicateAssets(kLayer, "AssetsBridge.GetEnableOptionalPackageHasDuplicateAssets");
Vorex::Core::BridgeSlot<std::string(const std::string&)>
    s_getAssetBundleOuterPackagePath(kLayer, "AssetsBridge.AssetBundleUtils.GetAssetBundleOuterPackagePath");
Vorex::Core::BridgeSlot<AssetsBridge::Strings(const std::string&)>
    s_getAssetBundlePathParts(kLayer, "AssetsBridge.AssetBundleUtils.GetAssetBundlePathParts");
// Returns nothing; the result travels through the second argument, which the target fills.
Vorex::Core::BridgeSlot<void(const std::string&, AssetsBridge::Strings&)>
    s_getAssetBundlePathPartsRef(kLayer, "AssetsBridge.AssetBundleUtils.GetAssetBundlePathPartsRef");
Vorex::Core::BridgeSlot<AssetsBridge::Strings(const std::string&)>
    s_getAssetBundleRelativePathParts(kLayer, "AssetsBridge.AssetBundleUtils.GetAssetBundleRelativePathParts");
Vorex::Core::BridgeSlot<std::string(const std::string&)>
    s_getAssetBundleRelativePath(kLayer, "AssetsBridge.AssetBundleUtils.GetAssetBundleRelativePath");
} // namespace

void AssetsBridge::InitGetRemoteURL(std::function<AssetsBridge::Strings&()> getRemoteURL) {
    // The function is taken by value and moved on, so a caller that hands over a temporary pays
    // for no copy of its captures. The other Init methods do the same.
    s_getRemoteURL.Set(std::move(getRemoteURL));
}

AssetsBridge::Strings& AssetsBridge::GetRemoteURL() {
    // Take yields the stored function or raises the given error with the given message; the last
    // pair of parentheses then calls it. The reference comes straight from the target, so a change
    // made through it changes the target's list, and its lifetime is the target's affair.
    return s_getRemoteURL.Take<VorexAssetException>(kNoGetRemoteURL)();
}

void AssetsBridge::InitGetEnableOptionalPackageHasDuplicateAssets(
    std::function<bool()> getEnableOptionalPackageHasDuplicateAssets) {
    s_getEnableOptionalPackageHasDuplicateAssets.Set(std::move(getEnableOptionalPackageHasDuplicateAssets));
}

bool AssetsBridge::GetEnableOptionalPackageHasDuplicateAssets() {
    // An empty slot raises an error instead of answering false, so a forgotten Init cannot pass
    // for a disabled option.
    return s_getEnableOptionalPackageHasDuplicateAssets.Take<VorexAssetException>(
        kNoGetEnableOptionalPackageHasDuplicateAssets)();
}

void AssetsBridge::AssetBundleUtils::InitGetAssetBundleOuterPackagePath(
    std::function<std::string(const std::string&)> getAssetBundleOuterPackagePath) {
    s_getAssetBundleOuterPackagePath.Set(std::move(getAssetBundleOuterPackagePath));
}

std::string AssetsBridge::AssetBundleUtils::GetAssetBundleOuterPackagePath(const std::string& abName) {
    // The bundle name goes to the target as given; the bridge neither checks nor normalizes it, so
    // an empty name gets there too.
    return s_getAssetBundleOuterPackagePath.Take<VorexAssetException>(kNoGetAssetBundleOuterPackagePath)(abName);
}

void AssetsBridge::AssetBundleUtils::InitGetAssetBundlePathParts(
    std::function<AssetsBridge::Strings(const std::string&)> getAssetBundlePathParts) {
    s_getAssetBundlePathParts.Set(std::move(getAssetBundlePathParts));
}

AssetsBridge::Strings AssetsBridge::AssetBundleUtils::GetAssetBundlePathParts(const std::string& abName) {
    // Returns a list of its own, which the caller may keep or change.
    return s_getAssetBundlePathParts.Take<VorexAssetException>(kNoGetAssetBundlePathParts)(abName);
}

// The parameter is the type that the header calls GetAssetBundlePathPartsRefDelegate, written out.
// If that alias changes, this definition must change with it.
void AssetsBridge::AssetBundleUtils::InitGetAssetBundlePathPartsRef(
    std::function<void(const std::string&, AssetsBridge::Strings&)> getAssetBundlePathPartsRef) {
    s_getAssetBundlePathPartsRef.Set(std::move(getAssetBundlePathPartsRef));
}

void AssetsBridge::AssetBundleUtils::GetAssetBundlePathPartsRef(const std::string& abName, Strings& savePathParts) {
    // Does not clear the caller's list first; whether old entries survive is up to the target.
    s_getAssetBundlePathPartsRef.Take<VorexAssetException>(kNoGetAssetBundlePathPartsRef)(abName, savePathParts);
}

void AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePathParts(
    std::function<AssetsBridge::Strings(const std::string&)> getAssetBundleRelativePathParts) {
    s_getAssetBundleRelativePathParts.Set(std::move(getAssetBundleRelativePathParts));
}

AssetsBridge::Strings AssetsBridge::AssetBundleUtils::GetAssetBundleRelativePathParts(const std::string& abName) {
    // Uses a slot apart from GetAssetBundlePathParts, so each of the two needs its own Init.
    return s_getAssetBundleRelativePathParts.Take<VorexAssetException>(kNoGetAssetBundleRelativePathParts)(abName);
}

void AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePath(
    std::function<std::string(const std::string&)> getAssetBundleRelativePath) {
    s_getAssetBundleRelativePath.Set(std::move(getAssetBundleRelativePath));
}

std::string AssetsBridge::AssetBundleUtils::GetAssetBundleRelativePath(const std::string& abName) {
    // Delivers one string where the method above delivers parts; the bridge does not derive either
    // from the other.
    return s_getAssetBundleRelativePath.Take<VorexAssetException>(kNoGetAssetBundleRelativePath)(abName);
}

} // namespace Vorex::Framework::Asset::Subpackage::Bridge
