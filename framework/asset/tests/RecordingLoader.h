// framework/asset/tests/RecordingLoader.h
//
// RecordingLoader — a loader of both contracts that records every call with its arguments as one line
// ("LoadAssetAsync(sword.png, Object)") and answers from settable state, so a test sees exactly what the asset
// manager asked for. Asynchronous loads are kept pending until the test completes them (or completed before the
// call returns with completeAtOnce); scene routines end once sceneRoutineDone is set. Like a real loader it
// registers its update with the framework hub (AttachToHub) and gives it up in Dispose.
//
// TestAssetRef — a reference with an interlocked holder count over a given object.
// FillLoaderBuilders — fills every loader kind with a builder of recording loaders and keeps what it built.
#pragma once
#include <any>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/asset/loader/AssetLoaderBuilders.h"
#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/loader/IResourceLoader.h"
#include "framework/asset/loader/ISubPackageLoader.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/base/Delegate.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/core/service/http/HttpServiceTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace Vorex::Testing::AssetTest {

using namespace Vorex::Framework::Asset;

// The count starts at 0, not 1, and has no lower bound: a Release without a Retain leaves -1, so a
// test can see an unbalanced caller. Reaching zero frees nothing. The object lives as long as this
// reference or another shared_ptr holds it.
class TestAssetRef : public IAssetRef {
public:
    TestAssetRef(std::shared_ptr<Platform::Object> object, std::string path)
        : m_object(std::move(object)), m_path(std::move(path)) {}

    // The atomic add and subtract keep the count exact when several threads hold and release the
    // same reference.
    void Retain() override { m_count.fetch_add(1); }
    void Release() override { m_count.fetch_sub(1); }
    std::int32_t RefCount() const override { return m_count.load(); }
    std::shared_ptr<Platform::Object> AssetObject() const override { return m_object; }
    // A reference built over a null object gives an empty name instead of dereferencing it; the
    // path is still available.
    std::string AssetName() const override { return m_object ? m_object->GetName() : std::string(); }
    std::string AssetPath() const override { return m_path; }

private:
    std::atomic<std::int32_t> m_count{0};
    std::shared_ptr<Platform::Object> m_object;
    std::string m_path;
};

// The Text overloads turn one argument into the form it has in a recorded line, and Call picks
// among them by type. Strings are written without quotes or escaping, so an argument containing ",
// " looks like two.
inline std::string Text(const std::string& v) {
    return v;
}
// Without this overload a string literal would convert to bool in preference to std::string and be
// recorded as "true". The pointer must not be null, since a std::string is built from it.
inline std::string Text(const char* v) {
    return v;
}
inline std::string Text(bool v) {
    return v ? "true" : "false";
}
// Other integer types, such as std::int64_t, convert equally well to several overloads and do not
// compile as ambiguous; cast them or add an overload.
inline std::string Text(std::int32_t v) {
    return std::to_string(v);
}
// The stream's default of six significant digits applies: 1.5 gives "1.5", 5.0 gives "5" and
// 1234567.0 gives "1.23457e+06". Expected lines in tests have to use this form.
inline std::string Text(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
// Widening exposes the float's rounding error, but six digits hide it again: 0.1f is still
// recorded as "0.1".
inline std::string Text(float v) {
    return Text(static_cast<double>(v));
}
// An absent value reads "none", the same as a present string "none"; a test that needs to tell
// them apart cannot do it from the line.
inline std::string Text(const std::optional<std::string>& v) {
    return v ? *v : "none";
}
// Elements are separated by a bare comma, unlike the ", " between arguments, so {"a", "b"} gives
// "[a,b]". An empty list gives "[]".
inline std::string Text(const std::vector<std::string>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i)
        out += (i ? "," : "") + v[i];
    return out + "]";
}
// The two engine types get fixed names. Any other type falls back to name(), whose text depends on
// the compiler, so an expected line should not spell it out.
inline std::string Text(Type type) {
    if (type == typeid(Platform::Object))
        return "Object";
    if (type == typeid(Platform::SceneObject))
        return "SceneObject";
    return type.name();
}
// Every mode other than Single is written as "Additive".
inline std::string Text(Platform::LoadSceneMode mode) {
    return mode == Platform::LoadSceneMode::Single ? "Single" : "Additive";
}

// The comma fold runs left to right, and i is zero just for the first argument, so the separator
// goes between arguments: Call("LoadScene", "a", Single) gives "LoadScene(a, Single)", and no
// arguments give "Dump()". A new Text overload must be declared above this template.
// Argument-dependent lookup does not search this namespace for standard, built-in or platform
// types, so a later overload would not be found.
template <class... A> std::string Call(const std::string& op, const A&... args) {
    std::string out = op + "(";
    std::size_t i = 0;
    ((out += (i++ ? ", " : "") + Text(args)), ...);
    return out + ")";
}

// Methods record their line first and answer afterwards, so calls made from inside a callback
// appear after the call that triggered them. The containers have no lock; drive one loader from
// one thread at a time.
class RecordingLoader : public IResourceLoader, public ISubPackageLoader {
public:
    // Keeps what a load call handed in until CompleteAsset delivers it; param is passed back
    // untouched.
    struct PendingAsset {
        std::string key;
        AssetCallback callback;
        std::any param;
    };
    // Holds scene loads and unloads alike. Nothing in this class invokes these callbacks, so a
    // test takes the entry and calls the callback itself.
    struct PendingScene {
        std::string name;
        SceneCallback callback;
        std::any param;
    };

    explicit RecordingLoader(std::string kindName = "loader") : name(std::move(kindName)) {}

    // ---- What the test reads and sets ----
    std::string name;
    std::vector<std::string> calls;
    std::vector<PendingAsset> pendingAssets;
    std::vector<PendingScene> pendingScenes;
    // Answers of loads and cache queries by key; a key not here answers null.
    std::unordered_map<std::string, std::shared_ptr<IAssetRef>> assets;
    // Applies to LoadAssetAsync and LoadAssetUrgent, which go through Pend. Callback-style scene
    // calls stay pending whatever this says.
    bool completeAtOnce = false;
    bool sceneRoutineDone = false;
    int updates = 0;
    bool disposed = false;
    // Per-tag readiness (a tag not here is ready).
    std::unordered_map<std::string, bool> tagReady;

    // A second Add for the same key replaces the first, and adding null has the same effect as
    // never adding the key.
    void Add(const std::string& key, std::shared_ptr<IAssetRef> assetRef) { assets[key] = std::move(assetRef); }
    // Hands out the same shared reference each time and does not call Retain, so the holder count
    // shows what the code under test did and nothing of the loader's own.
    std::shared_ptr<IAssetRef> Answer(const std::string& key) const {
        auto found = assets.find(key);
        return found == assets.end() ? nullptr : found->second;
    }
    // Ends the oldest pending load of `key`; false when none is pending.
    bool CompleteKey(const std::string& key) {
        // Entries are appended, so scanning from the front finds the oldest. Two loads of one key
        // need two calls.
        for (std::size_t i = 0; i < pendingAssets.size(); ++i) {
            if (pendingAssets[i].key == key) {
                // Returns straight after this, because the call erases entry i and its callback
                // may add others, which makes the loop's position meaningless.
                CompleteAsset(i);
                return true;
            }
        }
        return false;
    }
    // Ends pending load `index` with the answer of its key (the callback is dropped first, as a loader does).
    void CompleteAsset(std::size_t index = 0) {
        // at() throws std::out_of_range for a missing index, including the default 0 with nothing
        // pending. The entry is moved out because the erase below destroys its slot.
        PendingAsset pending = std::move(pendingAssets.at(index));
        // Erasing comes before the callback because the callback may start another load, which
        // appends to this vector and could reallocate it.
        pendingAssets.erase(pendingAssets.begin() + static_cast<std::ptrdiff_t>(index));
        // The answer is looked up now, not when the load was requested, so a test may Add the
        // asset in between. An entry without a callback is removed silently.
        if (pending.callback)
            pending.callback(Answer(pending.key), pending.param);
    }
    // Compares whole lines: after a dump Called("Dump()") is true and Called("Dump") is false.
    bool Called(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call)
                return true;
        return false;
    }
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }

    // Call this once per loader: m_attached is a flag, not a count, and Dispose takes back one
    // registration. The action is made from the raw this pointer, and this class has no destructor
    // that unregisters, so Dispose must run before the loader is destroyed.
    void AttachToHub() {
        Core::VorexCore::Instance().RegisterUpdate(Core::Action::From(this, &RecordingLoader::Update));
        m_attached = true;
    }
    // Counts without adding to calls, so frame updates do not clutter the recorded order.
    void Update() { ++updates; }

    // ---- IResourceLoader ----
    std::shared_ptr<IAssetRef> LoadAsset(const std::string& key, Type type) override {
        calls.push_back(Call("LoadAsset", key, type));
        return Answer(key);
    }
    // Cached and loadable are the same thing here: both mean that assets has a non-null entry for
    // the key.
    bool IsAssetCached(const std::string& key) override {
        calls.push_back(Call("IsAssetCached", key));
        return Answer(key) != nullptr;
    }
    // The line holds key and type but neither callback nor param, so a test checks those by
    // completing the load.
    void LoadAssetAsync(const std::string& key, Type type, AssetCallback callback, std::any param) override {
        calls.push_back(Call("LoadAssetAsync", key, type));
        Pend(key, std::move(callback), std::move(param));
    }
    // Shares the queue of LoadAssetAsync, so urgent and normal loads complete in whatever order
    // the test picks; the recorded line alone tells them apart.
    void LoadAssetUrgent(const std::string& key, Type type, AssetCallback callback, std::any param) override {
        calls.push_back(Call("LoadAssetUrgent", key, type));
        Pend(key, std::move(callback), std::move(param));
    }
    void LoadScene(const std::string& sceneName, Platform::LoadSceneMode loadMode) override {
        calls.push_back(Call("LoadScene", sceneName, loadMode));
    }
    // Recorded under its own name so that it cannot be confused with the callback overload below.
    // The line is written when the method is called, not when the routine first runs, because the
    // waiting sits in a separate coroutine.
    Platform::Routine LoadSceneAsync(const std::string& sceneName, Platform::LoadSceneMode loadMode) override {
        calls.push_back(Call("LoadSceneAsyncRoutine", sceneName, loadMode));
        return WaitForScene();
    }
    void LoadSceneAsync(const std::string& sceneName, Platform::LoadSceneMode loadMode, SceneCallback callback,
                        std::any param) override {
        calls.push_back(Call("LoadSceneAsync", sceneName, loadMode));
        pendingScenes.push_back({sceneName, std::move(callback), std::move(param)});
    }
    void UnloadSceneAsync(const std::string& sceneName, SceneCallback callback, std::any param) override {
        calls.push_back(Call("UnloadSceneAsync", sceneName));
        pendingScenes.push_back({sceneName, std::move(callback), std::move(param)});
    }
    // The pending entry takes the path as its name, and the scene number appears in the recorded
    // line alone.
    void UnloadSceneAsync(std::int32_t scene, const std::string& scenePath, SceneCallback callback,
                          std::any param) override {
        calls.push_back(Call("UnloadSceneAsync", scene, scenePath));
        pendingScenes.push_back({scenePath, std::move(callback), std::move(param)});
    }
    bool IsSceneLoaded(const std::string& sceneName) override {
        calls.push_back(Call("IsSceneLoaded", sceneName));
        return true;
    }
    Platform::Routine UnloadSceneAsync(const std::string& sceneName) override {
        calls.push_back(Call("UnloadSceneAsyncRoutine", sceneName));
        return WaitForScene();
    }
    Platform::Routine UnloadSceneAsync(std::int32_t scene, const std::string& scenePath) override {
        calls.push_back(Call("UnloadSceneAsyncRoutine", scene, scenePath));
        return WaitForScene();
    }
    void UnloadAsset() override { calls.push_back(Call("UnloadAsset")); }
    void UnloadAll(bool unloadAllLoadedObjects) override { calls.push_back(Call("UnloadAll", unloadAllLoadedObjects)); }
    void Dump() override { calls.push_back(Call("Dump")); }
    LocalAssetStatus GetAssetStatus(const std::string& path, Type type) override {
        calls.push_back(Call("GetAssetStatus", path, type));
        return LocalAssetStatus::Ready;
    }
    void SetCacheCapacity(std::int32_t capacity) override { calls.push_back(Call("SetCacheCapacity", capacity)); }
    void SetCacheLifeCycle(float seconds) override { calls.push_back(Call("SetCacheLifeCycle", seconds)); }
    void SetAssetLevel(const AssetLevel& level) override { calls.push_back(Call("SetAssetLevel", level)); }
    void AddBundleToBlacklist(const std::string& bundleName) override {
        calls.push_back(Call("AddBundleToBlacklist", bundleName));
    }
    void AddBundleToFreeWhitelist(const std::string& bundleName) override {
        calls.push_back(Call("AddBundleToFreeWhitelist", bundleName));
    }
    void SetBundleSubstitute(const std::string& bundleName, const std::string& substitute) override {
        calls.push_back(Call("SetBundleSubstitute", bundleName, substitute));
    }
    void ReInit() override { calls.push_back(Call("ReInit")); }
    std::shared_ptr<IAssetRef> GetAssetInCache(const std::string& key) override {
        calls.push_back(Call("GetAssetInCache", key));
        return Answer(key);
    }
    // A second call records another "Dispose()" but does not unregister again. Removal builds a
    // fresh action from the same object and method, so it relies on the hub treating that as equal
    // to the registered one.
    void Dispose() override {
        calls.push_back(Call("Dispose"));
        disposed = true;
        if (m_attached)
            Core::VorexCore::Instance().UnRegisterUpdate(Core::Action::From(this, &RecordingLoader::Update));
        m_attached = false;
    }

    // ---- ISubPackageLoader ----
    void DownloadSubpackage(std::int32_t max, SubpackageProgressCallback, double limitSpeed, bool background,
                            const Tags& tags) override {
        // The progress callback is neither recorded nor kept, so no progress ever reaches the
        // caller from this loader.
        calls.push_back(Call("DownloadSubpackage", max, limitSpeed, background, tags));
    }
    void AppendDownloadTags(std::int32_t max, SubpackageProgressCallback, double limitSpeed, bool background,
                            const Tags& tags) override {
        calls.push_back(Call("AppendDownloadTags", max, limitSpeed, background, tags));
    }
    void PauseDownloading() override { calls.push_back(Call("PauseDownloading")); }
    void SetLimitSpeed(double limitSpeed) override { calls.push_back(Call("SetLimitSpeed", limitSpeed)); }
    void SetAllowDownloadInBackground(bool v) override { calls.push_back(Call("SetAllowDownloadInBackground", v)); }
    void SetCarrierDataNetworkDownloading(bool v) override {
        calls.push_back(Call("SetCarrierDataNetworkDownloading", v));
    }
    bool GetCarrierDataNetworkDownloadingAllowed() override {
        calls.push_back(Call("GetCarrierDataNetworkDownloadingAllowed"));
        return true;
    }
    bool IsBackgroundDownloadAllowed() override {
        calls.push_back(Call("IsBackgroundDownloadAllowed"));
        return true;
    }
    void SetCdnUrl(const std::string& urls) override { calls.push_back(Call("SetCdnUrl", urls)); }
    void SetCdnUrl(const std::vector<std::string>& urls) override { calls.push_back(Call("SetCdnUrl", urls)); }
    void SetSucNotificationStr(const std::string& t) override { calls.push_back(Call("SetSucNotificationStr", t)); }
    void SetFailNotificationStr(const std::string& t) override { calls.push_back(Call("SetFailNotificationStr", t)); }
    void SetKeepAliveNotificationStr(const std::string& t) override {
        calls.push_back(Call("SetKeepAliveNotificationStr", t));
    }
    void SetShowBackgroundDownloadProgress(bool show, const std::string& a, const std::string& b, bool speed) override {
        calls.push_back(Call("SetShowBackgroundDownloadProgress", show, a, b, speed));
    }
    std::optional<TagSizes> GetTag2SizeDic(bool includeOptional) override {
        calls.push_back(Call("GetTag2SizeDic", includeOptional));
        return TagSizes{{"t", 1.5}};
    }
    // Three outcomes: no tag gives false and is recorded as "none", a tag missing from tagReady
    // gives true, and a listed tag gives its stored value.
    bool IsSubpackageReady(const std::optional<std::string>& tag) override {
        calls.push_back(Call("IsSubpackageReady", tag));
        if (!tag)
            return false;
        auto found = tagReady.find(*tag);
        return found == tagReady.end() || found->second;
    }
    // Answers false, unlike the other fixed yes-or-no answers in this class, so callers that ask
    // first take their not-enough-space path.
    bool IsHardDiskEnough(const Tags& tags) override {
        calls.push_back(Call("IsHardDiskEnough", tags));
        return false;
    }
    // This and the next two size queries answer 5, 6 and 7 for any tag, so a caller that asks the
    // wrong one shows up in the value as well as in the line.
    double CalcUnCompleteChunkSizeForTag(const std::string& tag) override {
        calls.push_back(Call("CalcUnCompleteChunkSizeForTag", tag));
        return 5;
    }
    double GetSizeToDownloadOfTag(const std::string& tag) override {
        calls.push_back(Call("GetSizeToDownloadOfTag", tag));
        return 6;
    }
    double GetTagSize(const std::string& tag) override {
        calls.push_back(Call("GetTagSize", tag));
        return 7;
    }
    // Both outputs are written whatever includeOptional is: 100 in total and 40 complete, which
    // leaves 60.
    void GetSubPackageSize(double& total, double& complete, bool includeOptional) override {
        calls.push_back(Call("GetSubPackageSize", includeOptional));
        total = 100;
        complete = 40;
    }
    // The observer setters drop their argument, so a test learns that one was set but cannot
    // trigger it through this loader.
    void SetAssetLoadExceptionObserver(AssetLoadExceptionObserver) override {
        calls.push_back(Call("SetAssetLoadExceptionObserver"));
    }
    void SetAssetRemoteLoadObserver(RemoteLoadObserver) override {
        calls.push_back(Call("SetAssetRemoteLoadObserver"));
    }
    void SetTagStatusObserver(TagStatusObserver) override { calls.push_back(Call("SetTagStatusObserver")); }
    void CheckRemoteFileStatus(RemoteFileStatusCallback) override { calls.push_back(Call("CheckRemoteFileStatus")); }
    void AddPercentNotification(const std::string& tag, std::int32_t percent, const std::string& text) override {
        calls.push_back(Call("AddPercentNotification", tag, percent, text));
    }
    void ClearPercentNotification(const std::string& tag) override {
        calls.push_back(Call("ClearPercentNotification", tag));
    }
    // Recorded with empty brackets, which separates clearing everything from the overload with a
    // tag, "ClearPercentNotification(t)".
    void ClearPercentNotification() override { calls.push_back(Call("ClearPercentNotification")); }
    void SetIsAutoRetryDownloading(bool v) override { calls.push_back(Call("SetIsAutoRetryDownloading", v)); }
    bool GetIsAutoRetryDownloading() override {
        calls.push_back(Call("GetIsAutoRetryDownloading"));
        return true;
    }
    void BeginBatchRemoteLoading(float timeout) override { calls.push_back(Call("BeginBatchRemoteLoading", timeout)); }
    void EndBatchRemoteLoading() override { calls.push_back(Call("EndBatchRemoteLoading")); }
    void SetKeepAliveMusicVolum(float v) override { calls.push_back(Call("SetKeepAliveMusicVolum", v)); }
    void SetCustomKeepAliveMusicClips(const std::string& c) override {
        calls.push_back(Call("SetCustomKeepAliveMusicClips", c));
    }
    void SetNotificationSmallIcon(const std::string& n, const std::string& t, std::int32_t r, std::int32_t g,
                                  std::int32_t b) override {
        calls.push_back(Call("SetNotificationSmallIcon", n, t, r, g, b));
    }
    void SetNetworkStatusObseverUrls(const std::string& urls) override {
        calls.push_back(Call("SetNetworkStatusObseverUrls", urls));
    }
    // Grants at once, inside the call, so the callback runs before the caller continues. An empty
    // callback is accepted.
    void TryCheckNotificationPermission(PermissionCallback callback) override {
        calls.push_back(Call("TryCheckNotificationPermission"));
        if (callback)
            callback(true);
    }
    void JumpNotificationPermissionSetting() override { calls.push_back(Call("JumpNotificationPermissionSetting")); }
    void CancelDownloadOptionalTag(const std::string& tag) override {
        calls.push_back(Call("CancelDownloadOptionalTag", tag));
    }
    void ChangeOptionalTagState(const std::string& tag, std::int32_t type) override {
        calls.push_back(Call("ChangeOptionalTagState", tag, type));
    }
    std::int32_t GetOptionalTagState(const std::string& tag) override {
        calls.push_back(Call("GetOptionalTagState", tag));
        return 2;
    }
    std::optional<std::vector<std::string>> GetAllOptionalTags() override {
        calls.push_back(Call("GetAllOptionalTags"));
        return std::vector<std::string>{"opt"};
    }
    std::optional<ResFileTags> GetOptionalResFile2TagsDic() override {
        calls.push_back(Call("GetOptionalResFile2TagsDic"));
        return ResFileTags{{"res", {"opt"}}};
    }
    // Answers null for every tag, which drives callers into their handling of missing tag data.
    std::shared_ptr<Subpackage::OptionalTagInfo> GetOptionalTagInfoData(const std::string& tag) override {
        calls.push_back(Call("GetOptionalTagInfoData", tag));
        return nullptr;
    }
    void DisposeTagData(const std::string& tag) override { calls.push_back(Call("DisposeTagData", tag)); }
    void OnDeleteRedundantFile() override { calls.push_back(Call("OnDeleteRedundantFile")); }
    void SetAutoCompleteRequiredTags(bool v) override { calls.push_back(Call("SetAutoCompleteRequiredTags", v)); }
    void SetUrgentResDownloadObserver(UrgentResDownloadObserver) override {
        calls.push_back(Call("SetUrgentResDownloadObserver"));
    }
    // The callback is discarded, so an urgent download requested here never reports back.
    void AddUrgentResDownloadTask(const std::string& res, UrgentResDownloadCallback) override {
        calls.push_back(Call("AddUrgentResDownloadTask", res));
    }
    void ResumePreDownload() override { calls.push_back(Call("ResumePreDownload")); }
    void CancelPreDownload() override { calls.push_back(Call("CancelPreDownload")); }
    // Gives each path the same text that AssetBundleLoaderSetting::FirstPackageTag is pinned to.
    std::optional<std::vector<std::string>> GetAssetTag(const std::string& path) override {
        calls.push_back(Call("GetAssetTag", path));
        return std::vector<std::string>{"FirstPackage"};
    }

private:
    // With completeAtOnce the callback runs before the load call returns and nothing is queued, so
    // CompleteKey finds no entry afterwards. Otherwise the callback and param move into the queue.
    void Pend(const std::string& key, AssetCallback callback, std::any param) {
        if (completeAtOnce) {
            if (callback)
                callback(Answer(key), param);
            return;
        }
        pendingAssets.push_back({key, std::move(callback), std::move(param)});
    }
    // The condition captures this, so the loader must outlive a routine that is still waiting. One
    // flag serves all routines, and nothing here resets it: a test that wants a later routine to
    // wait has to set it back to false.
    Platform::Routine WaitForScene() {
        co_yield Platform::WaitUntil([this] { return sceneRoutineDone; });
        // Written without brackets because it marks an event and not a call; a test compares it
        // with "SceneRoutineEnded" exactly.
        calls.push_back("SceneRoutineEnded");
    }

    bool m_attached = false;
};

// Every loader kind built as a recording loader; `built` keeps them in build order. The bundle kind is its own
// subpackage loader; the editor kind builds a second recording loader per level ("editor-subpackage").
struct RecordedBuilders {
    // The shared pointers keep a loader readable after the code under test has let it go,
    // including the "Dispose()" line at the end of its calls.
    std::vector<std::shared_ptr<RecordingLoader>> built;
    // Runs parallel to subpackageLevels: entry i of both comes from the same build. Bundle loaders
    // do not appear here, since they are already in built.
    std::vector<std::shared_ptr<RecordingLoader>> subpackageLoaders;
    std::vector<AssetLevel> subpackageLevels;

    std::shared_ptr<RecordingLoader> Last() const { return built.empty() ? nullptr : built.back(); }
};

// The builders capture out by reference and are stored outside this function, so out must live
// until they are replaced or no longer used. Setting them also replaces whatever these three kinds
// held before.
inline void FillLoaderBuilders(RecordedBuilders& out) {
    const std::pair<AssetLoaderType, const char*> kinds[] = {{AssetLoaderType::AssetBundle, "bundle"},
                                                             {AssetLoaderType::Resources, "resources"},
                                                             {AssetLoaderType::EditorAssets, "editor"}};
    for (const auto& [type, kindName] : kinds) {
        AssetLoaderBuilder builder;
        // The name is copied into the lambda as a string of its own, so it does not depend on the
        // loop variable. The setting argument is ignored, so it may be null.
        builder.buildLoader = [&out, name = std::string(kindName)](const std::shared_ptr<AssetManagerSetting>&) {
            auto loader = std::make_shared<RecordingLoader>(name);
            loader->AttachToHub();
            out.built.push_back(loader);
            return std::static_pointer_cast<IResourceLoader>(loader);
        };
        // Returns the loader it was given, so asset and subpackage calls of the bundle kind land
        // in one calls list in their true order.
        if (type == AssetLoaderType::AssetBundle)
            builder.buildSubpackageLoader = [](const std::shared_ptr<IResourceLoader>& loader, const AssetLevel&) {
                // A dynamic cast is needed because the two interfaces are unrelated bases of
                // RecordingLoader. It gives null for a loader that does not implement both.
                return std::dynamic_pointer_cast<ISubPackageLoader>(loader);
            };
        // This loader is never attached to the hub, so its updates count stays 0. The Resources
        // kind matches neither condition and keeps its subpackage builder as default-constructed.
        if (type == AssetLoaderType::EditorAssets)
            builder.buildSubpackageLoader = [&out](const std::shared_ptr<IResourceLoader>&, const AssetLevel& level) {
                auto loader = std::make_shared<RecordingLoader>("editor-subpackage");
                out.subpackageLoaders.push_back(loader);
                out.subpackageLevels.push_back(level);
                return std::static_pointer_cast<ISubPackageLoader>(loader);
            };
        AssetLoaderBuilders::Set(type, std::move(builder));
    }
}

} // namespace Vorex::Testing::AssetTest
