// framework/asset/group/AssetGroup.h
//
// Helpers for game code that loads several assets together, on top of AssetManager's loads. Each keeps what it
// holds retained once and releases it once when letting go (IAssetRef's counting rule).
// - AssetGroup: retained references by path, loaded one by one or as a list, released together by Release.
// - AssetGroupLoader: asynchronous requests under caller-chosen tags, with one completion callback once Load has
//   been called and every request has called back (failed ones count and leave null under their tag).
// - AssetSequenceLoader: one shared instance that calls back strictly in request order, whatever order the loads
//   end in; an early result waits, retained, until every older request has been called back.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

class AssetGroup : public std::enable_shared_from_this<AssetGroup> {
public:
    // isDone is true once every entry of the list has arrived; count is the arrivals so far.
    using ListCallback = std::function<void(bool isDone, std::int32_t count)>;

    // The stored object, or AssetManager::LoadAsset's (stored and retained); null when nothing loads. No type:
    // the generic object type.
    std::shared_ptr<Platform::Object> LoadAsset(const std::string& assetPath, std::optional<Type> type = std::nullopt);
    // A stored path calls back at once with its object; otherwise the result is stored (retained once per path).
    void LoadAssetAsync(const std::string& assetPath, std::optional<Type> type, ObjectCallback callback,
                        std::any param);
    void LoadAssetAsyncUrgent(const std::string& assetPath, std::optional<Type> type, ObjectCallback callback,
                              std::any param);
    // Calls back once per arrival; an empty list never calls back.
    void LoadAssetListAsync(const std::vector<std::string>& assetList, const std::vector<Type>& typeList,
                            ListCallback callback);
    // Releases every stored reference once and empties the group.
    void Release();

    std::size_t Count() const { return _assetRefDict.size(); }

private:
    void Store(const std::shared_ptr<IAssetRef>& assetRef);
    void Load(const std::string& assetPath, std::optional<Type> type, ObjectCallback callback, std::any param,
              bool urgent);

    std::unordered_map<std::string, std::shared_ptr<IAssetRef>> _assetRefDict;
};

class AssetGroupLoader : public std::enable_shared_from_this<AssetGroupLoader> {
public:
    static constexpr const char* kDuplicatedTag = "GroupLoader duplicated tag";
    using Callback = std::function<void(AssetGroupLoader& loader, const std::any& param)>;

    AssetGroupLoader(Callback callback, std::any param) : _callback(std::move(callback)), _param(std::move(param)) {}

    // A tag already present logs kDuplicatedTag and adds nothing. The loader must be held by a shared pointer.
    void AddAssetReq(const std::string& path, std::optional<Type> type, const std::string& tag);
    void Load();
    std::shared_ptr<IAssetRef> GetAsset(const std::string& tag) const;
    const std::unordered_map<std::string, std::shared_ptr<IAssetRef>>& GetDic() const { return _assetDict; }
    // Releases what the loader retained and empties the map; the count and the started flag stay.
    void Clear();
    const std::any& Param() const { return _param; }
    void SetParam(std::any param) { _param = std::move(param); }

private:
    void LoadAssetAction(const std::shared_ptr<IAssetRef>& assetRef, const std::string& tag);
    void CheckStatus();

    Callback _callback;
    std::any _param;
    bool _isStarted = false;
    std::unordered_map<std::string, std::shared_ptr<IAssetRef>> _assetDict;
    std::int32_t _assetCount = 0;
};

class AssetSequenceLoader {
public:
    static AssetSequenceLoader& GetInstacne();

    void LoadAssetAsync(const std::string& path, std::optional<Type> type, AssetCallback callback, std::any param);

    // Drops the shared instance (a fresh process has none).
    static void ResetForTests();

private:
    struct AssetSequenceItem {
        std::shared_ptr<IAssetRef> _assetRef;
        AssetCallback _callback;
        std::any _param;
        bool _isReady = false;
        bool IsReady() const { return _isReady; }
    };
    void OnAssetReady(const std::shared_ptr<IAssetRef>& assetRef, const std::shared_ptr<AssetSequenceItem>& item);
    void Drain();

    std::deque<std::shared_ptr<AssetSequenceItem>> _queue;
    std::deque<std::shared_ptr<AssetSequenceItem>> _pool;
};

} // namespace Vorex::Framework::Asset
