// world/pvs/PrecomputedVisibilityAgent.h
//
// PrecomputedVisibilityAgent of T — one grid scene per world block, switching between them as the viewer crosses
// block borders, and handing the show and hide lists to its owner's two callbacks. It remembers what it hid and has
// not shown again, so moving between loaded blocks hides only what the new block culls and the old did not, and
// shows only the reverse; disabling shows everything it hid.
// Threads: main thread only; Instance is made on first use without a lock.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/process/ProcessReset.h"
#include "world/pvs/PrecomputedVisibilityScene.h"

namespace PVS {

// Update finds the scene by its block key, lets it fill the frame lists and turns them into
// callbacks. m_LastHideList is the sum of those calls, the ids now hidden, and each branch must
// keep it in step with what the callbacks were told.
template <class T> class PrecomputedVisibilityAgent {
public:
    using Scene = PrecomputedVisibilityScene<T>;
    using UpdateVisibilityFunction = std::function<void(const std::vector<std::int64_t>&)>;
    using LoadBlockFunction = std::function<void(std::int32_t, std::int32_t)>;

    static PrecomputedVisibilityAgent& Instance() {
        static PrecomputedVisibilityAgent agent;
        // One registration per item type, on first use (main thread).
        [[maybe_unused]] static const bool resetRegistered =
            Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "PrecomputedVisibilityAgent",
                                             [] { agent = PrecomputedVisibilityAgent(); });
        return agent;
    }

    LoadBlockFunction loadBlockCallBack;
    UpdateVisibilityFunction hideObjectsCallBack;
    UpdateVisibilityFunction showObjectsCallBack;

    // Packs x into the high half and z into the low half: block (2, 3) gives 2 x 65536 + 3 =
    // 131075. The halves stay apart for z from 0 to 65535.
    static std::int32_t ConvertBlockID(std::int32_t xBlock, std::int32_t zBlock) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(xBlock) << 16) |
                                         static_cast<std::uint32_t>(zBlock));
    }

    void Load(std::int32_t blockID, std::span<const std::uint8_t> buffer) {
        // A block already loaded keeps its scene, so loading it twice cannot leave m_ActiveScene
        // pointing at a destroyed one.
        if (m_VisibilityScenes.count(blockID) || buffer.empty())
            return;
        m_VisibilityScenes[blockID] = std::make_unique<Scene>(buffer, blockID);
    }
    void Unload(std::int32_t blockID) {
        auto it = m_VisibilityScenes.find(blockID);
        // The raw pointers are dropped first, since erasing the map entry destroys the scene they
        // point to.
        if (m_ActiveScene && m_ActiveScene->BlockID == blockID)
            m_ActiveScene = nullptr;
        if (m_LastScene && m_LastScene->BlockID == blockID)
            m_LastScene = nullptr;
        if (it != m_VisibilityScenes.end()) {
            it->second->Unload();
            m_VisibilityScenes.erase(it);
        }
    }
    bool IsLoaded(std::int32_t xBlock, std::int32_t zBlock) const {
        // A scene whose base file was refused counts as loaded too, because its map entry stays.
        return m_VisibilityScenes.count(ConvertBlockID(xBlock, zBlock)) != 0;
    }
    bool Enabled() const { return m_Enabled; }
    Scene* ActiveScene() const { return m_ActiveScene; }
    Scene* LastScene() const { return m_LastScene; }
    const std::vector<std::int64_t>& LastHideList() const { return m_LastHideList; }

    void SetEnable(bool enabled) {
        if (enabled == m_Enabled)
            return;
        m_Enabled = enabled;
        if (enabled || !m_ActiveScene)
            return;
        if (!m_LastHideList.empty() && showObjectsCallBack) {
            showObjectsCallBack(m_LastHideList);
            m_LastHideList.clear();
        }
        m_ActiveScene->OnExit();
        m_ActiveScene = nullptr;
        // With (-1, -1) the next Update after enabling takes the first-entry branch and hides
        // afresh.
        m_XBlock = m_ZBlock = -1;
    }

    void Update(Float3 pos, std::int32_t xBlock, std::int32_t zBlock) {
        m_FrameShowList.clear();
        m_FrameHideList.clear();
        if (!m_Enabled || !hideObjectsCallBack || !showObjectsCallBack)
            return;
        if (xBlock < 0 && zBlock < 0) {
            PVSLog::Error("PVS ： invalid block position : [" + std::to_string(xBlock) + "，" + std::to_string(zBlock) +
                          "]");
            return;
        }
        const auto key = ConvertBlockID(xBlock, zBlock);
        const auto found = m_VisibilityScenes.find(key);
        Scene* scene = found == m_VisibilityScenes.end() ? nullptr : found->second.get();
        if (m_XBlock == -1 && m_ZBlock == -1) {
            // The block position stays (-1, -1) here, so each Update tries again until the block
            // is loaded.
            if (!scene)
                return;
            m_LastHideList.clear();
            m_ActiveScene = scene;
            scene->Update(pos, m_FrameShowList, m_FrameHideList);
            hideObjectsCallBack(m_FrameHideList);
            m_LastHideList = m_FrameHideList;
        } else if (m_XBlock == xBlock && m_ZBlock == zBlock) {
            if (!m_ActiveScene)
                return;
            m_ActiveScene->Update(pos, m_FrameShowList, m_FrameHideList);
            if (m_FrameShowList.empty() && m_FrameHideList.empty())
                return;
            // Either list may be empty here, but not both.
            hideObjectsCallBack(m_FrameHideList);
            showObjectsCallBack(m_FrameShowList);
            // With 3, 5, 8 hidden, showing 5 and hiding 9 leaves 3, 8, 9.
            const std::unordered_set<std::int64_t> shown(m_FrameShowList.begin(), m_FrameShowList.end());
            std::erase_if(m_LastHideList, [&](std::int64_t id) { return shown.count(id) != 0; });
            m_LastHideList.insert(m_LastHideList.end(), m_FrameHideList.begin(), m_FrameHideList.end());
            return;
        } else if (scene) {
            // The old scene exits before the new one updates; forgetting its cell makes it start
            // afresh when the viewer returns.
            ExitActive();
            m_ActiveScene = scene;
            scene->Update(pos, m_FrameShowList, m_FrameHideList);
            // The new scene's hide list is taken as its full culled set and compared with what is
            // hidden already: old 3, 5, 8 and new 5, 8, 9 hide only 9 and show only 3.
            const std::unordered_set<std::int64_t> before(m_LastHideList.begin(), m_LastHideList.end());
            const std::unordered_set<std::int64_t> now(m_FrameHideList.begin(), m_FrameHideList.end());
            std::vector<std::int64_t> hideNow, showNow;
            for (auto id : m_FrameHideList)
                if (!before.count(id))
                    hideNow.push_back(id);
            for (auto id : m_LastHideList)
                if (!now.count(id))
                    showNow.push_back(id);
            hideObjectsCallBack(hideNow);
            showObjectsCallBack(showNow);
            // The whole new set is stored, not just hideNow, as 5 and 8 are still hidden.
            m_LastHideList = m_FrameHideList;
        } else {
            // Without a scene nothing says what is culled in this block, so all that was hidden is
            // shown.
            if (!m_LastHideList.empty()) {
                showObjectsCallBack(m_LastHideList);
                m_LastHideList.clear();
            }
            ExitActive();
        }
        m_XBlock = xBlock;
        m_ZBlock = zBlock;
    }

private:
    void ExitActive() {
        if (!m_ActiveScene)
            return;
        m_ActiveScene->OnExit();
        m_LastScene = m_ActiveScene;
        m_ActiveScene = nullptr;
    }

    bool m_Enabled = true;
    // Neither pointer owns its scene; the map does, and its unique_ptr entries keep a scene's
    // address fixed while other blocks load or unload.
    Scene* m_LastScene = nullptr;
    Scene* m_ActiveScene = nullptr;
    // Block of the last completed switch; (-1, -1) means none has been entered.
    std::int32_t m_XBlock = -1, m_ZBlock = -1;
    std::vector<std::int64_t> m_LastHideList, m_FrameHideList, m_FrameShowList;
    std::map<std::int32_t, std::unique_ptr<Scene>> m_VisibilityScenes;
};

} // namespace PVS
