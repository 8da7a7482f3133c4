/*
 * Streams foliage prefabs by comparing the square of blocks wanted now with the square of the
 * previous pass. Init stores the grid and one path prefix per performance level, and must run
 * first, since Update returns while sizes or counts are zero. Update turns the camera position
 * into a cell, lists the indices around it and calls Load or Unload for the differences.
 * m_VisibleList holds the last square, while m_AssetMap owns the blocks actually requested.
 * OnDestroy empties both and forgets the last cell, so the next Update builds the square from
 * nothing.
 */
#include "world/foliage-blocks/FoliageManager.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetProxy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"
#include "world/config/BigWorldPaths.h"

namespace Elvora {

using ArtCode::TATools::PerformanceLevel;

// The token moves on first, so a completion still on its way no longer matches this block. The
// instance is destroyed before the proxy that delivered its template is released.
void FoliageBlock::Destroy() {
    ++token;
    if (m_Foliage)
        Platform::Object::Destroy(m_Foliage);
    m_Foliage.reset();
    if (m_FoliageAssetProxy)
        m_FoliageAssetProxy->Release();
    m_FoliageAssetProxy.reset();
}

std::shared_ptr<FoliageBlock> FoliageBlockCache::Allocation() {
    if (m_BlockQueue.empty())
        return std::make_shared<FoliageBlock>();
    // A reused block keeps its token count; starting again at 0 could let an old completion match.
    auto block = std::move(m_BlockQueue.front());
    m_BlockQueue.pop_front();
    return block;
}

void FoliageBlockCache::Recycle(std::shared_ptr<FoliageBlock> pBlock) {
    if (pBlock)
        m_BlockQueue.push_back(std::move(pBlock));
}

const std::shared_ptr<FoliageManager>& FoliageManager::Shared() {
    static const std::shared_ptr<FoliageManager> instance = std::make_shared<FoliageManager>();
    return instance;
}

void FoliageManager::Init(bool enable, const std::string& sceneName, Platform::Vector3 offset, Int2 blockSize,
                          Int2 blockCount, PerformanceLevel level) {
    m_WorldOffset = offset;
    m_BlockSizeX = blockSize.x;
    m_BlockSizeZ = blockSize.z;
    m_BlockCountX = blockCount.x;
    m_BlockCountZ = blockCount.z;
    enabled = enable;
    m_LastPatchX = m_LastPatchZ = -1;
    assetPathByLevel.clear();
    // The vector is indexed by the level's integer value, so the prefixes must be added in enum
    // order from 0.
    for (std::int32_t l = 0; l < ArtCode::TATools::kPerformanceLevelCount; ++l)
        assetPathByLevel.push_back(BigWorldPaths::FoliagePrefix(sceneName, static_cast<PerformanceLevel>(l)));
    UpdatePerformanceLevel(level);
    // UpdatePerformanceLevel returns early when the level is unchanged, as on a first Init at the
    // default VeryHigh, so the path is also taken from the new table here.
    const auto i = static_cast<std::int32_t>(curPerformanceLevel);
    if (i >= 0 && i < static_cast<std::int32_t>(assetPathByLevel.size()))
        m_AssetPath = assetPathByLevel[static_cast<std::size_t>(i)];
    // This applies to Init only. A later change to Low through UpdatePerformanceLevel leaves the
    // manager enabled, and Load then stops at the "nograss" prefix.
    if (level == PerformanceLevel::VeryLow || level == PerformanceLevel::Low)
        enabled = false;
    m_Inited = true;
}

void FoliageManager::Init(const TerrainBlockData& c, PerformanceLevel level) {
    Init(c.enableFoliage, c.sceneName, c.offset, c.blockSize, {c.blockCountX, c.blockCountZ}, level);
}

void FoliageManager::Update(const TerrainBlockData& c, Platform::Vector3, Platform::Vector3 cameraPos, float) {
    Update(cameraPos, c.foliageViewDistance);
}

void FoliageManager::UpdatePerformanceLevel(PerformanceLevel level) {
    if (level == curPerformanceLevel)
        return;
    // Blocks from the old prefix must go before the path changes, otherwise the next Update would
    // count them as present and keep them.
    OnDestroy();
    curPerformanceLevel = level;
    const auto i = static_cast<std::int32_t>(level);
    if (i >= 0 && i < static_cast<std::int32_t>(assetPathByLevel.size()))
        m_AssetPath = assetPathByLevel[static_cast<std::size_t>(i)];
}

void FoliageManager::Update(Platform::Vector3 viewPos, std::int32_t viewDistance) {
    // Sizes are divisors, and a count of 0 would give the clamp below an upper bound of -1, under
    // its lower bound.
    if (!enabled || m_BlockSizeX <= 0 || m_BlockSizeZ <= 0 || m_BlockCountX <= 0 || m_BlockCountZ <= 0)
        return;
    // With 20 blocks of 64 and no offset, 352 gives cell 5, -500 gives -8 and is clamped to 0, and
    // 5000 gives 78 and is clamped to 19.
    const auto cell = [](float pos, float offset, std::int32_t size, std::int32_t count) {
        const auto v = static_cast<std::int64_t>(std::floor((pos - offset) / static_cast<float>(size)));
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, count - 1));
    };
    const std::int32_t x0 = cell(viewPos.x, m_WorldOffset.x, m_BlockSizeX, m_BlockCountX);
    const std::int32_t z0 = cell(viewPos.z, m_WorldOffset.z, m_BlockSizeZ, m_BlockCountZ);
    if (x0 == m_LastPatchX && z0 == m_LastPatchZ)
        return;
    m_LastPatchX = x0;
    m_LastPatchZ = z0;
    // A view distance of at least one block width adds one more ring. With blocks of 64, 80 gives
    // ceil(1.25) + 1 = 3, and 50 gives ceil(0.78) + 0 = 1.
    const std::int32_t extra = viewDistance >= m_BlockSizeX ? 1 : 0;
    const auto range = [&](std::int32_t size, std::int32_t count) {
        const auto r = static_cast<std::int64_t>(std::ceil(static_cast<double>(viewDistance) / size)) + extra;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 0, count));
    };
    const std::int32_t rx = range(m_BlockSizeX, m_BlockCountX), rz = range(m_BlockSizeZ, m_BlockCountZ);
    std::vector<std::int32_t> listed;
    // The square is cut at the grid's edges: cell (0, 19) with range 1 on a 20 x 20 grid lists x 0
    // to 1 and z 18 to 19.
    for (std::int32_t z = std::max(z0 - rz, 0); z <= std::min(z0 + rz, m_BlockCountZ - 1); ++z)
        for (std::int32_t x = std::max(x0 - rx, 0); x <= std::min(x0 + rx, m_BlockCountX - 1); ++x)
            listed.push_back(z * m_BlockCountX + x);
    // Each index still wanted is struck from the old list, so what remains there afterwards is
    // exactly the blocks that left.
    for (const std::int32_t index : listed) {
        const auto it = std::find(m_VisibleList.begin(), m_VisibleList.end(), index);
        if (it != m_VisibleList.end())
            m_VisibleList.erase(it);
        else
            Load(index);
    }
    for (const std::int32_t index : m_VisibleList)
        Unload(index);
    m_VisibleList = std::move(listed);
}

void FoliageManager::Load(std::int32_t index) {
    if (!m_Inited || !enabled || m_AssetMap.count(index))
        return;
    const auto rootObject = m_FoliageRoot ? m_FoliageRoot->GetSceneObject() : nullptr;
    // The root is static and can outlive its scene object, so a destroyed one is replaced before
    // anything is parented to it.
    if (!rootObject || rootObject->IsDestroyed()) {
        auto root = Platform::SceneObject::Create("FoliageRoot");
        root->GetTransform()->SetPosition(m_WorldOffset);
        m_FoliageRoot = root->GetTransform();
    }
    if (m_AssetPath == BigWorldPaths::NoGrass) {
        Platform::Log::Info(
            Platform::FormatText(kNoGrass, {ArtCode::TATools::PerformanceLevelName(curPerformanceLevel)}));
        return;
    }
    // The map owns the block before the request goes out, so the weak pointer can be locked even
    // if the answer comes at once.
    auto& block = m_AssetMap[index] = FoliageBlockCache::Allocation();
    std::weak_ptr<FoliageBlock> weak = block;
    const std::uint64_t token = block->token;
    // With 20 columns, index 103 is x = 3, z = 5.
    const std::string path = BigWorldPaths::FoliageBlock(m_AssetPath, index % m_BlockCountX, index / m_BlockCountX);
    block->m_FoliageAssetProxy = ElvoraEngine::AssetProxy::AssetLoadAsync(
        path, "SceneObject",
        [weak, token](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
            // Gone, unloaded, or reused for another index since the request: not this block's template.
            const auto target = weak.lock();
            if (!target || target->token != token)
                return;
            auto templ = asset ? std::dynamic_pointer_cast<Platform::SceneObject>(asset->AssetObject()) : nullptr;
            // After a failed load the block stays in the map without an instance, so Load does not
            // ask again until it has been unloaded.
            if (!templ)
                return;
            target->m_Foliage = Platform::Object::Instantiate(templ, m_FoliageRoot);
        },
        {});
}

void FoliageManager::Unload(std::int32_t index) {
    if (!enabled)
        return;
    const auto it = m_AssetMap.find(index);
    if (it == m_AssetMap.end())
        return;
    // Destroy comes before Recycle, because the cache hands blocks out again without clearing
    // them.
    it->second->Destroy();
    FoliageBlockCache::Recycle(std::move(it->second));
    m_AssetMap.erase(it);
}

void FoliageManager::OnDestroy() {
    for (auto& [index, block] : m_AssetMap) {
        block->Destroy();
        FoliageBlockCache::Recycle(std::move(block));
    }
    m_AssetMap.clear();
    FoliageBlockCache::Clear();
    m_VisibleList.clear();
    m_LastPatchX = m_LastPatchZ = -1;
}

std::map<std::int32_t, bool> FoliageManager::Requested() const {
    std::map<std::int32_t, bool> out;
    // False covers both a request still under way and one that failed.
    for (const auto& [index, block] : m_AssetMap)
        out[index] = block->m_Foliage != nullptr;
    return out;
}

} // namespace Elvora
