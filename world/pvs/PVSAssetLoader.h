// world/pvs/PVSAssetLoader.h
//
// PVSAssetLoader — turns PVS file requests into calls of the host's two loading callbacks (installed through
// SetPvsLoader), keeps the table of block files by the block index in their names, and decodes loaded block files
// one at a time in request order, 50 cells per frame: a block of T cells takes ceil(T / 50) decoding frames and
// one finishing frame, in which its asset goes back through the release callback. A duplicate block index is
// logged and skipped; a null block asset is dropped from the requested set, so a later request asks again.
// Threads: main thread only; the load callback may complete at once or in a later frame, on the main thread.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "world/pvs/PrecomputedVisibilitySceneBlockLoader.h"

namespace PVS {

// A loaded PVS data file: its bytes, shared with the loaders that decode it.
struct PvsTextAsset {
    std::string name;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

using LoadAssetDelegate = std::function<void(
    const std::string& fileName, std::function<void(const std::string& name, std::shared_ptr<PvsTextAsset>)>)>;
using ReleaseAssetDelegate = std::function<void(const std::string& name, std::shared_ptr<PvsTextAsset>)>;

class PVSAssetLoader : public Platform::Behaviour {
public:
    static constexpr const char* kNoDelegates = "[PVS]: load or release asset delegage is null !!!";
    static constexpr const char* kBaseLoaded = "[PVS]: load base file success ";
    static constexpr const char* kAlreadyLoaded = " block file is already loaded !!! {0}";
    static constexpr const char* kDuplicateBlock = "[PVS]: duplicate block index, file skipped: ";
    static constexpr const char* kNullBlock = "[PVS]: block file did not load: ";

    struct BlockAsset {
        std::string FullName;
        std::string AssetName;
        std::shared_ptr<PvsTextAsset> AssetObj;
    };

    static inline LoadAssetDelegate sLoadAssetDelegate;
    static inline ReleaseAssetDelegate sReleaseAssetDelegate;

    float m_LoadRadius = 75;
    std::string m_BaseFile;
    std::vector<std::string> m_BlockDataFiles;

    void Start() override;
    void Update() override { Load(); }
    void OnDisable() override;

    void RequestLoadBaseFile(std::function<void(std::shared_ptr<PvsTextAsset>)> callBack);
    void RequestLoadBlockFile(std::int32_t blockIndex, std::function<void()> callBack);
    void LoadBlock(std::shared_ptr<PvsTextAsset> asset, std::int32_t blockIndex);
    void OnBlockLoadFinished(std::int32_t blockIndex);
    // One step of the per-frame decoding routine.
    void Load();

    float CellSize() const { return m_Layout.cellSize; }
    void SetCellLayout(const BlockCellLayout& layout) { m_Layout = layout; }
    bool IsLoading() const { return m_IsLoading; }
    bool HasBlock(std::int32_t blockIndex) const { return m_DicBlockAsset.count(blockIndex) != 0; }
    bool IsRequested(std::int32_t blockIndex) const { return m_CachedBlock.count(blockIndex) != 0; }
    // Block files decoded to the end since start (for the run's summary).
    std::int32_t BlocksDecoded() const { return m_BlocksDecoded; }

private:
    std::map<std::int32_t, BlockAsset> m_DicBlockAsset;
    BlockCellLayout m_Layout;
    bool m_IsLoading = false;
    std::unique_ptr<PrecomputedVisibilitySceneBlockLoader> m_CurLoader;
    std::deque<std::unique_ptr<PrecomputedVisibilitySceneBlockLoader>> m_LoaderQueue;
    std::set<std::int32_t> m_CachedBlock;
    std::int32_t m_BlocksDecoded = 0;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true); // completions arriving after destruction
};

// The host seam: installs the two callbacks through which every PVS file is loaded and released.
void SetPvsLoader(LoadAssetDelegate loadFun, ReleaseAssetDelegate releaseFun);

} // namespace PVS
