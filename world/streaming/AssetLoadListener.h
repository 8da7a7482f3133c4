// world/streaming/AssetLoadListener.h
//
// AssetLoadListener — counts the world's asset loads in flight so that the big-world manager can tell when loading
// has settled. Each path is counted per start: two overlapping loads of one path leave it pending until both have
// finished (a plain set would drop it at the first finish and report settling early). A finish without a start
// only counts. Main thread only, like the seam events that drive it.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Elvora {

class AssetLoadListener {
public:
    static void OnLoadAssetStart(const std::string& assetPath);
    static void OnLoadAssetFinish(const std::string& assetPath);
    static bool IsLoading() { return !loadingAssets.empty(); }
    // Each pending path once, whatever its count.
    static std::vector<std::string> GetLoadingAssets();
    static std::int32_t StartLoadCount() { return startLoadCount; }
    static std::int32_t FinishLoadCount() { return finishLoadCount; }
    static void ClearLoadCount();

private:
    static inline std::unordered_map<std::string, std::int32_t> loadingAssets;
    static inline std::int32_t startLoadCount = 0;
    static inline std::int32_t finishLoadCount = 0;
};

} // namespace Elvora
