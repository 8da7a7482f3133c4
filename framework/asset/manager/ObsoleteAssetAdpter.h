// framework/asset/manager/ObsoleteAssetAdpter.h
//
// ObsoleteAssetAdpter — for older callers that work with bare engine objects: it hands out the asset object of a
// load and keeps, per object, the reference it came from, holding one Retain per hand-out; UnuseAsset gives one
// back. Entries are keyed by the object's instance id, so two paths that yield one object share one entry. Paths
// reach the loader as given (no key rule, no load hooks). A load that ends without an object makes no entry and
// hands out null.
// Held by a shared pointer: a pending load keeps its adapter alive until it ends.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

class ObsoleteAssetAdpter : public std::enable_shared_from_this<ObsoleteAssetAdpter> {
public:
    static constexpr const char* kUnuseNotFound = "UnuseAsset error not found asset";

    explicit ObsoleteAssetAdpter(std::shared_ptr<IResourceLoader> loader);

    std::shared_ptr<Platform::Object> GetAsset(const std::string& path, Type type);
    void GetAssetAsync(const std::string& path, Type type, ObjectCallback callback, std::any param);
    void GetAssetAsyncUrgent(const std::string& path, Type type, ObjectCallback callback, std::any param);
    // Retains the reference and stores it under its object's instance id (replacing an entry there).
    void AddAsset(const std::shared_ptr<IAssetRef>& assetRef);
    // Releases the object's reference once; the entry goes when its count falls below 1. An object never handed
    // out logs kUnuseNotFound and changes nothing.
    void UnuseAsset(const std::shared_ptr<Platform::Object>& asset);

    std::size_t EntryCount() const { return id2AssetRefDict.size(); }

private:
    AssetCallback Completion(ObjectCallback callback);

    std::shared_ptr<IResourceLoader> _loader;
    std::unordered_map<std::int32_t, std::shared_ptr<IAssetRef>> id2AssetRefDict;
};

} // namespace Vorex::Framework::Asset
