/*
 * Keeps a count per path of loads started but not yet finished, beside running totals of starts
 * and finishes.
 */
#include "world/streaming/AssetLoadListener.h"

namespace Elvora {

void AssetLoadListener::OnLoadAssetStart(const std::string& assetPath) {
    ++startLoadCount;
    ++loadingAssets[assetPath];
}

void AssetLoadListener::OnLoadAssetFinish(const std::string& assetPath) {
    ++finishLoadCount;
    const auto it = loadingAssets.find(assetPath);
    // Erased at zero, because IsLoading takes an empty map to mean that nothing is pending.
    if (it != loadingAssets.end() && --it->second <= 0)
        loadingAssets.erase(it);
}

std::vector<std::string> AssetLoadListener::GetLoadingAssets() {
    std::vector<std::string> out;
    out.reserve(loadingAssets.size());
    for (const auto& [path, count] : loadingAssets)
        out.push_back(path);
    return out;
}

void AssetLoadListener::ClearLoadCount() {
    startLoadCount = 0;
    finishLoadCount = 0;
    // A finish that arrives later for a load started before this finds no entry and just raises
    // finishLoadCount.
    loadingAssets.clear();
}

} // namespace Elvora
