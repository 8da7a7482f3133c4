// app-core/requests/ResLoadOperation.h
//
// ResLoadOperation — a small value describing one asset load (asset id, operation id and tag, where it loads from
// and what to do with the object when it is given back), done once its asset is present and alive or once the
// check callback says so (the callback gets a copy of the operation and may fill the asset slot).
// IAssetOper and IObjectAssetOper are the interfaces the game's asset operations implement.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Object.h"

namespace OrbCore {

enum class AssetLoadType : std::int32_t { None = 0, FromAssetBundle = 1, FromResources = 2 };

// What to do with the object when it is given back.
enum class AssetReturnType : std::int32_t { Destroy = 0, MoveToInstRoot = 1, DisactiveOnly = 2, DoNoting = 3 };

class IAssetOper {
public:
    virtual ~IAssetOper() = default;
    virtual std::string error() const = 0;
    virtual float progress() const = 0;
    virtual bool isDone() = 0;
};

class IObjectAssetOper : public IAssetOper {
public:
    virtual std::shared_ptr<Platform::Object> asset() const = 0;
};

class ResLoadOperation {
public:
    using CheckResLoad = std::function<bool(ResLoadOperation oper, std::shared_ptr<Platform::Object>& asset)>;

    ResLoadOperation() = default;
    ResLoadOperation(std::int32_t operId, std::int32_t astId, CheckResLoad checkFunc, AssetLoadType loadType,
                     std::int32_t operTag);

    std::int32_t assetId() const { return m_assetId; }
    void SetassetId(std::int32_t value) { m_assetId = value; }
    std::int32_t operId() const { return m_operId; }
    void SetoperId(std::int32_t value) { m_operId = value; }
    std::int32_t operTag() const { return m_operTag; }
    void SetoperTag(std::int32_t value) { m_operTag = value; }
    AssetReturnType freetype() const { return m_freetype; }
    void Setfreetype(AssetReturnType value) { m_freetype = value; }
    AssetLoadType loadtype() const { return m_loadtype; }
    void Setloadtype(AssetLoadType value) { m_loadtype = value; }

    // A check callback is set.
    bool validate() const { return static_cast<bool>(_checkFunc); }
    const std::shared_ptr<Platform::Object>& asset() const { return _asset; }
    // The asset when it is a scene object, else none.
    std::shared_ptr<Platform::SceneObject> sceneObject() const;
    // The asset as T; none when it is missing, destroyed or of another type.
    template <class T> std::shared_ptr<T> GetAsset() const {
        if (!Platform::IsAlive(_asset))
            return nullptr;
        return std::dynamic_pointer_cast<T>(_asset);
    }

    // False for asset id 0 or without a check callback; true once the asset is present and alive; otherwise what
    // the check callback answers (it may fill the asset).
    bool isDone();

private:
    std::shared_ptr<Platform::Object> _asset;
    CheckResLoad _checkFunc;
    std::int32_t m_assetId = 0;
    std::int32_t m_operId = 0;
    std::int32_t m_operTag = 0;
    AssetReturnType m_freetype = AssetReturnType::MoveToInstRoot;
    AssetLoadType m_loadtype = AssetLoadType::None;
};

} // namespace OrbCore
