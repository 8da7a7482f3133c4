// framework/asset/AssetFwd.h
//
// Declarations of the asset subsystem's types and the callback shapes its interfaces share, for headers that
// only name them. Include the type's own header where its definition is needed.
//
// Areas, lowest first (a folder includes only folders below it): base/ (the subsystem's log), detail/; catalogue/
// (the bundle catalogues and their formats), listener/ (the load hooks' listeners); loader/ (the loader contract
// and shared asset types); manager/ (the AssetManager facade, its settings file with every loader's settings
// record, the snapshot writer, the atlas request handler); the facade's users: level/, operation/ (waitable and
// awaitable load operations), atlas/, group/, sceneobject/, observer/, optional/, registration/, minigame/; the
// loaders: bundle/, resources/; editor/ on top.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/core/base/Delegate.h"

namespace Platform {
class Object;
class SceneObject;
class Transform;
enum class LoadSceneMode;
} // namespace Platform

namespace Vorex::Core::Service::Asset {
enum class SubpackageState : std::int32_t;
enum class SubpackageError : std::int32_t;
} // namespace Vorex::Core::Service::Asset

namespace Vorex::Core::Service::Http {
enum class ErrorType : std::int32_t;
} // namespace Vorex::Core::Service::Http

namespace Vorex::Framework::Asset {

// The runtime type an asset is asked for (typeid of an engine object class).
using Type = std::type_index;
// An asset level name; none where the caller gives none.
using AssetLevel = std::optional<std::string>;

enum class AssetLoaderType : std::int32_t;
enum class AssetLoadErrorType : std::int32_t;
enum class LocalAssetStatus : std::int32_t;
enum class AssetAbsenceLogLevel : std::int32_t;
enum class ChunkListStatus : std::int32_t;
struct ErrorData;

class IAssetRef;
class IAssetLoadRequest;
class IResourceLoader;
class ISubPackageLoader;
struct AssetLoaderBuilder;
class AssetLoaderBuilders;

class AssetManager;
class AssetManagerSetting;
class ResourceLoaderSetting;
class EditorAssetLoaderSetting;
class AssetsLogger;
class ObsoleteAssetAdpter;

class AssetBundleLoaderSetting;
class DefaultBundleCollectorSetting;
class VorexEditorBuildSettingScene;

class LoadListener;
class AssetLoadListener;
class SceneLoadListener;

class AssetLoadOperation;
class AssetLoadOperationUgent;
class InstantiateOperation;
class SceneLoadOperation;
class AsyncAwaitOperation;
class AssetAsyncAwaitOperation;
class SceneAsyncAwaitOperation;
class UnloadSceneAsyncAwaitOperation;

namespace Subpackage {
// One optional tag's records, defined with the optional tag catalogue container.
class OptionalTagInfo;
} // namespace Subpackage

// A finished asset load: the reference (null when the load failed) and the caller's parameter.
using AssetCallback = std::function<void(const std::shared_ptr<IAssetRef>& assetRef, const std::any& param)>;
// A scene load or unload: called with isDone false for progress and once with isDone true at the end.
using SceneCallback = std::function<void(bool isDone, float progress, const std::any& param)>;
// A finished load of the object-returning calls: the asset object (null when the load failed).
using ObjectCallback = std::function<void(const std::shared_ptr<Platform::Object>& asset, const std::any& param)>;
// The load hooks: the before-hook returns a load id for a key, the after-hook receives the key and that id.
using BeforeLoadHook = std::function<std::int32_t(const std::string& path)>;
using AfterLoadHook = std::function<void(const std::string& path, std::int32_t loadId)>;
// Handlers of the operations' Completed events (Delegates, so a handler can be removed by value).
using AssetLoadCompleted = Core::Delegate<void(AssetLoadOperation& operation)>;
using InstantiateCompleted = Core::Delegate<void(InstantiateOperation& operation)>;
// The listener factories the awaitable operations are given: a listener for a hooked load, or null.
using AssetListenerFactory =
    std::function<std::shared_ptr<AssetLoadListener>(const std::string& path, AssetCallback callback)>;
using SceneListenerFactory =
    std::function<std::shared_ptr<SceneLoadListener>(const std::string& path, SceneCallback callback)>;
// Subpackage download progress: completed bytes, total bytes, speed in bytes per second, state, error and the
// tags of the current batch.
using SubpackageProgressCallback =
    std::function<void(double current, double total, double speed, Core::Service::Asset::SubpackageState state,
                       Core::Service::Asset::SubpackageError error, const std::vector<std::string>& tags)>;

} // namespace Vorex::Framework::Asset
