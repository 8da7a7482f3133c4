// client/uikit/SceneObjectExtension.h
//
// SceneObjectExtension and ComponentExtension — the game code's helpers over scene objects: layers, renderer
// sorting and shadows, positions, component lookups, hierarchy names, skinned-mesh baking. "All children"
// means the object and every descendant, inactive ones included; "active renderers below" those that are
// enabled on objects active in the hierarchy.
// Threads: main thread only; GetHierarchyPath reuses one list of names between calls.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/engine/SceneObject.h"

namespace Platform {
class Material;
}

namespace Vorex::Shell {

class SceneObjectExtension {
public:
    // The layer that hides an object from every camera.
    static constexpr int kUnActiveLayer = 27;
    static constexpr const char* kKeywordsSeparator = " : ";

    static void Get_SceneObject_Transform_ActiveState(const std::shared_ptr<Platform::SceneObject>& x,
                                                      std::shared_ptr<Platform::SceneObject>& gObject,
                                                      std::shared_ptr<Platform::Transform>& tf, bool& active);
    // `layer` as a decimal number, or else a layer name (an unknown name gives -1, which the engine refuses).
    static void SetLayer(const std::shared_ptr<Platform::SceneObject>& obj, std::string_view layer,
                         bool includeChildren);
    static void SetLayerInt(const std::shared_ptr<Platform::SceneObject>& obj, int layerInt, bool includeChildren);
    // The object's layer before the call.
    static int SetUnActiveLayer(const std::shared_ptr<Platform::SceneObject>& obj, bool includeChildren);
    static void SetOrderInLayer(const std::shared_ptr<Platform::SceneObject>& obj, int orderInLayer, bool addOrReduce);
    // One engine log line: the name, " : ", then per material of the active renderers below its shader name,
    // ":", its keywords one after another and a line break.
    static void DumpShaderKeywords(const std::shared_ptr<Platform::SceneObject>& obj);
    static void SetReceiveShadows(const std::shared_ptr<Platform::SceneObject>& obj, bool enable);
    static void SetCastShadows(const std::shared_ptr<Platform::SceneObject>& obj, bool enable);
    static void GetPosition(const std::shared_ptr<Platform::SceneObject>& obj, float& posX, float& posY, float& posZ);
    // Each component of the given types (null when absent); all null and false without an object.
    template <class... T>
    requires(sizeof...(T) >= 2 &&
             sizeof...(T) <= 5) static bool GetDiffComponents(const std::shared_ptr<Platform::SceneObject>& obj,
                                                              std::shared_ptr<T>&... component) {
        if (!obj) {
            ((component = nullptr), ...);
            return false;
        }
        ((component = obj->GetComponent<T>()), ...);
        return true;
    }
    static void SetActiveSelf(const std::shared_ptr<Platform::SceneObject>& gObject, bool active);
    // Local x (axis 1), y (axis 2) or z (any other axis) of every direct child.
    static void SetAllChildPosAxis(const std::shared_ptr<Platform::SceneObject>& obj, int axis, float value);
    // A new root holding, per active skinned renderer below (names starting with `excludePrefix` skipped when
    // given), a child at the renderer's world place with the baked pose; no materials, shadows off.
    static std::shared_ptr<Platform::SceneObject> SkinnedMeshBake(const std::shared_ptr<Platform::SceneObject>& obj);
    static std::shared_ptr<Platform::SceneObject> SkinnedMeshBake(const std::shared_ptr<Platform::SceneObject>& obj,
                                                                  std::string_view excludePrefix);
    static void SetAllMeshRenderMaterial(const std::shared_ptr<Platform::SceneObject>& obj,
                                         const std::shared_ptr<Platform::Material>& m);
    // Names from the root to the object, joined with "/".
    static std::string GetHierarchyPath(const std::shared_ptr<Platform::SceneObject>& obj);
    // Local scale one when `active`, else zero; nothing for a null object.
    static void SetScale(const std::shared_ptr<Platform::SceneObject>& obj, bool active);
    // Names from the root to the object, joined with a backslash.
    static std::string GetFullName(const std::shared_ptr<Platform::SceneObject>& go);
};

class ComponentExtension {
public:
    static void Get_SceneObject_Transform_ActiveState(const std::shared_ptr<Platform::Component>& x,
                                                      std::shared_ptr<Platform::SceneObject>& gObject,
                                                      std::shared_ptr<Platform::Transform>& tf, bool& active);
};

} // namespace Vorex::Shell
