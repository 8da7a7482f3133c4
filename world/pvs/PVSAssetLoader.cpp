/*
 * Fetches visibility block files through the host's load callback and decodes them one at a time.
 * Start turns the file names into a table by block index, and a request for an index outside that
 * table does nothing, so SetPvsLoader and then Start must come first. An arrived asset becomes a
 * block loader in a queue; repeated calls to Load advance the current loader, and when it
 * finishes, hand its asset back to the host and start the next. m_CachedBlock holds requested
 * indices and blocks repeated requests.
 */
#include "world/pvs/PVSAssetLoader.h"

#include "platform/process/ProcessReset.h"
#include "world/pvs/PVSFiles.h"
#include "world/pvs/PVSLog.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"

namespace PVS {
namespace {
// The host's callbacks belong to one run; a new process has none.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::World, "PVSAssetLoader", [] { SetPvsLoader({}, {}); });
} // namespace

void SetPvsLoader(LoadAssetDelegate loadFun, ReleaseAssetDelegate releaseFun) {
    PVSAssetLoader::sLoadAssetDelegate = std::move(loadFun);
    PVSAssetLoader::sReleaseAssetDelegate = std::move(releaseFun);
}

void PVSAssetLoader::Start() {
    // Both callbacks are needed, since what is loaded must also be released. Returning here keeps
    // m_BlockDataFiles, so a later Start can still use the names.
    if (!sLoadAssetDelegate || !sReleaseAssetDelegate) {
        PVSLog::Error(kNoDelegates);
        return;
    }
    for (const auto& name : m_BlockDataFiles) {
        if (name.empty())
            continue;
        const auto index = BlockIndexFromName(name);
        if (!index)
            continue;
        // The first name for an index wins; a later one is logged and dropped, leaving the
        // existing entry unchanged.
        if (m_DicBlockAsset.count(*index)) {
            PVSLog::Error(kDuplicateBlock + name);
            continue;
        }
        m_DicBlockAsset[*index] = BlockAsset{name + ".bytes", {}, nullptr};
    }
    m_BlockDataFiles.clear();
}

void PVSAssetLoader::OnDisable() {
    m_IsLoading = false;
    if (m_CurLoader)
        m_CurLoader->Release();
    // Without this, RequestLoadBlockFile would go on refusing the blocks that were under way when
    // the component was disabled.
    m_CachedBlock.clear();
    for (auto& l : m_LoaderQueue)
        l->Release();
    m_LoaderQueue.clear();
}

void PVSAssetLoader::RequestLoadBaseFile(std::function<void(std::shared_ptr<PvsTextAsset>)> callBack) {
    if (!sLoadAssetDelegate)
        return;
    const std::string base = m_BaseFile;
    // The lambda captures copies and not this, so the answer may come after the loader is gone.
    // The asset is released right after callBack returns, so callBack should finish with it during
    // the call.
    sLoadAssetDelegate(base + ".bytes", [base, callBack](const std::string& name, std::shared_ptr<PvsTextAsset> asset) {
        if (asset) {
            PVSLog::Info(kBaseLoaded + base + " ");
            if (callBack)
                callBack(asset);
        }
        if (sReleaseAssetDelegate)
            sReleaseAssetDelegate(name, std::move(asset));
    });
}

void PVSAssetLoader::RequestLoadBlockFile(std::int32_t blockIndex, std::function<void()> callBack) {
    // A repeated request ends here, and its callBack is not called.
    if (m_CachedBlock.count(blockIndex))
        return;
    auto it = m_DicBlockAsset.find(blockIndex);
    if (it == m_DicBlockAsset.end())
        return;
    if (!it->second.AssetObj) {
        // Marked before the host is called, because the host may answer within the call; a failure
        // then finds the mark and removes it.
        m_CachedBlock.insert(blockIndex);
        if (!sLoadAssetDelegate)
            return;
        std::weak_ptr<bool> alive = m_Alive;
        const std::string file = it->second.FullName;
        sLoadAssetDelegate(file, [this, alive, blockIndex, callBack, file](const std::string& name,
                                                                           std::shared_ptr<PvsTextAsset> asset) {
            // this may be used only after this check, since the answer can outlive the loader.
            if (alive.expired())
                return;
            if (!asset) {
                // Forget the request, so the block is asked for again next time.
                PVSLog::Error(kNullBlock + file);
                m_CachedBlock.erase(blockIndex);
                if (auto* scene = PrecomputedVisibilitySceneBlockLoader::Receiver())
                    scene->OnBlockLoadFailed(blockIndex);
                return;
            }
            if (callBack)
                callBack();
            auto& entry = m_DicBlockAsset[blockIndex];
            entry.AssetName = name;
            entry.AssetObj = asset;
            LoadBlock(asset, blockIndex);
        });
        return;
    }
    // Reached when the asset is still held but the index is not marked, as after OnDisable; the
    // bytes are decoded again without asking the host.
    PVSLog::Info(" block file is already loaded !!! " + std::to_string(blockIndex));
    if (callBack)
        callBack();
    LoadBlock(it->second.AssetObj, blockIndex);
}

void PVSAssetLoader::LoadBlock(std::shared_ptr<PvsTextAsset> asset, std::int32_t blockIndex) {
    auto loader = std::make_unique<PrecomputedVisibilitySceneBlockLoader>(
        asset ? asset->bytes : nullptr, blockIndex, m_Layout, asset ? asset->name : std::string("block"));
    if (!loader->IsReady())
        return;
    m_LoaderQueue.push_back(std::move(loader));
    // With nothing current, the new loader starts at once; otherwise it waits until Load reaches
    // it.
    if (!m_CurLoader) {
        m_CurLoader = std::move(m_LoaderQueue.front());
        m_LoaderQueue.pop_front();
        m_CurLoader->Start();
        m_IsLoading = true;
    }
}

void PVSAssetLoader::Load() {
    if (!m_IsLoading || !m_CurLoader)
        return;
    if (m_CurLoader->IsLoaded()) {
        // Must come before the reset below, because OnBlockLoadFinished reads the index from
        // m_CurLoader.
        OnBlockLoadFinished(m_CurLoader->BlockIndex());
        ++m_BlocksDecoded;
        m_CurLoader.reset();
        if (!m_LoaderQueue.empty()) {
            m_CurLoader = std::move(m_LoaderQueue.front());
            m_LoaderQueue.pop_front();
            m_CurLoader->Start();
        } else {
            m_IsLoading = false;
        }
    } else if (m_CurLoader->IsLoading()) {
        m_CurLoader->LodAsync(m_Layout.cellSize);
    }
}

void PVSAssetLoader::OnBlockLoadFinished(std::int32_t blockIndex) {
    if (m_CurLoader)
        m_CachedBlock.erase(m_CurLoader->BlockIndex());
    auto it = m_DicBlockAsset.find(blockIndex);
    if (it == m_DicBlockAsset.end())
        return;
    // Moving the pointer out leaves the entry without an asset, so the next request for this block
    // goes to the host again.
    auto asset = std::move(it->second.AssetObj);
    if (sReleaseAssetDelegate)
        sReleaseAssetDelegate(it->second.AssetName, std::move(asset));
}

} // namespace PVS
