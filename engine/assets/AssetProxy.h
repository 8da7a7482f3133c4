// engine/assets/AssetProxy.h
//
// AssetProxy — holds one asset loaded through the installed loader. States: idle (2) → loading (0) by Load →
// loaded (1) when the asset arrives, or idle again when none arrives (warning "Load Asset Failure!! path: <path>",
// failure callback) or when a release was asked for while loading (the arriving reference goes straight back to
// the loader, no success callback). Release of a loaded proxy gives the reference back at once. Caller callbacks
// run on the main thread one frame after the loader answers; a delivery whose proxy was released (or loaded
// again) by then is dropped, a failure too, so a caller never receives a reference already given back and a
// caller that let go hears nothing more.
// MultiAssetProxy — a group that completes when every member has its asset: per-member actions in task order,
// then the group callback. A member that fails leaves the group loading; Release is the way out.
// AdditiveSceneProxy — a scene loaded additively; a release during the load becomes an unload once it ends.
// Ownership: proxies are shared (the loader's answer holds the proxy until it arrives).
// Threads: main thread only; no locks.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/IAssetLoader.h"

namespace ElvoraEngine {

struct AssetInfo {
    std::string path;
    std::string type = kAnyAssetType;
    std::any param;
};

class AssetProxy : public std::enable_shared_from_this<AssetProxy> {
public:
    static constexpr int kLoading = 0;
    static constexpr int kLoaded = 1;
    static constexpr int kIdle = 2;
    static constexpr const char* kLoadFailure = "Load Asset Failure!! path: ";

    using SuccessCallback = std::function<void(std::shared_ptr<IAssetRef> asset, std::any param)>;
    using FailCallback = std::function<void(std::any param)>;

    AssetProxy(std::string assetPath, std::any param);
    AssetProxy(std::string assetPath, std::string type, std::any param);
    explicit AssetProxy(AssetInfo info);
    virtual ~AssetProxy() = default;

    static std::shared_ptr<AssetProxy> AssetLoadAsync(const std::string& path, SuccessCallback callback,
                                                      std::any param);
    static std::shared_ptr<AssetProxy> AssetLoadAsync(const std::string& path, const std::string& type,
                                                      SuccessCallback callback, std::any param);
    static std::shared_ptr<AssetProxy> AssetLoadAsync(const std::string& path, const std::string& type,
                                                      SuccessCallback callback, FailCallback failCallback,
                                                      std::any param);

    void Load(SuccessCallback cb, FailCallback failCB = {});
    void Release();
    void OnRelease();
    virtual bool IsLoadDone() const { return status == kLoaded; }
    std::shared_ptr<IAssetRef> AssetRef() const { return assetRef; }
    std::shared_ptr<Platform::Object> AssetObject() const { return assetRef ? assetRef->AssetObject() : nullptr; }
    const std::any& LoadParam() const { return assetInfo.param; }
    int Status() const { return status; }
    bool WantFree() const { return wantfree; }

    AssetInfo assetInfo;
    int status = kIdle;
    std::shared_ptr<IAssetRef> assetRef;
    std::function<void(std::shared_ptr<IAssetRef>, std::any)> callback;
    std::function<void(std::any)> failCallback;
    bool wantfree = false;

private:
    void AssetLoadDone(std::shared_ptr<IAssetRef> asset, std::uint64_t generation);
    // Counts loads, so a delivery queued for one load is known when it arrives after another began.
    std::uint64_t m_generation = 0;
};

class MultiAssetProxy : public std::enable_shared_from_this<MultiAssetProxy> {
public:
    using Action = std::function<void(std::shared_ptr<IAssetRef> asset, std::any param)>;
    using GroupCallback = std::function<void(std::vector<std::shared_ptr<IAssetRef>> assets, std::any param)>;
    struct Task {
        std::shared_ptr<AssetProxy> assetProxy;
        Action action;
    };

    explicit MultiAssetProxy(std::any param = {}) : param(std::move(param)) {}
    virtual ~MultiAssetProxy() = default;

    void AddTask(std::shared_ptr<AssetProxy> assetProxy, Action action);
    void AddTask(const std::string& assetPath, Action action);
    void AddTask(const std::string& assetPath, const std::string& type, Action action);
    void AddTask(const std::string& assetPath, const std::string& type, std::any taskParam, Action action);
    void Load(GroupCallback cb);
    void Release();
    virtual bool IsLoadDone() const { return status == AssetProxy::kLoaded; }
    std::optional<std::vector<std::shared_ptr<IAssetRef>>> GetAssetRefs() const;
    std::optional<std::vector<std::shared_ptr<Platform::Object>>> GetAssetObjects() const;
    std::shared_ptr<IAssetRef> GetAssetRef(int index) const;
    std::shared_ptr<Platform::Object> GetAssetObject(int index) const;

    std::vector<Task> tasks;
    GroupCallback callback;
    std::any param;
    int status = AssetProxy::kIdle;

private:
    void AssetLoadDone();
};

class AdditiveSceneProxy : public std::enable_shared_from_this<AdditiveSceneProxy> {
public:
    using Callback = std::function<void(std::any param)>;

    AdditiveSceneProxy(std::string path, std::any param) : scenePath(std::move(path)), loadParam(std::move(param)) {}
    static std::shared_ptr<AdditiveSceneProxy> AssetLoadAsync(const std::string& path, Callback callback,
                                                              std::any param);
    void Load(Callback callback);
    void Release(Callback callback);

    std::string scenePath;
    std::any loadParam;
    bool enabled = false;
    bool isLoadFinish = false;
    Callback unloadCallback;
};

} // namespace ElvoraEngine
