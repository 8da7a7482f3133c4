#include "client/uikit/SceneObjectExtension.h"

#include <charconv>
#include <vector>

#include "platform/engine/LayerMask.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"

namespace Vorex::Shell {

using Platform::SceneObject;

namespace {

// The object and every descendant, inactive ones included, depth first.
template <class F> void EachInHierarchy(SceneObject& obj, F&& f) {
    f(obj);
    auto t = obj.GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i)
        if (auto child = t->GetChild(i)->GetSceneObject())
            EachInHierarchy(*child, f);
}

template <class R> std::vector<std::shared_ptr<R>> ActiveRenderers(const SceneObject& obj) {
    auto renderers = obj.GetComponentsInChildren<R>(false);
    std::erase_if(renderers, [](const std::shared_ptr<R>& r) { return !r->IsEnabled(); });
    return renderers;
}

std::vector<std::string>& SharedNames() {
    static std::vector<std::string> names; // main thread only, as the engine objects
    return names;
}

std::string JoinedPath(const SceneObject& obj, char separator) {
    auto& names = SharedNames();
    names.clear();
    for (auto t = obj.GetTransform(); t; t = t->GetParent())
        if (auto owner = t->GetSceneObject())
            names.push_back(owner->GetName());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin())
            path += separator;
        path += *it;
    }
    return path;
}

} // namespace

void SceneObjectExtension::Get_SceneObject_Transform_ActiveState(const std::shared_ptr<SceneObject>& x,
                                                                 std::shared_ptr<SceneObject>& gObject,
                                                                 std::shared_ptr<Platform::Transform>& tf,
                                                                 bool& active) {
    gObject = x;
    tf = x->GetTransform();
    active = x->ActiveSelf();
}

void ComponentExtension::Get_SceneObject_Transform_ActiveState(const std::shared_ptr<Platform::Component>& x,
                                                               std::shared_ptr<SceneObject>& gObject,
                                                               std::shared_ptr<Platform::Transform>& tf, bool& active) {
    SceneObjectExtension::Get_SceneObject_Transform_ActiveState(x->GetSceneObject(), gObject, tf, active);
}

void SceneObjectExtension::SetLayer(const std::shared_ptr<SceneObject>& obj, std::string_view layer,
                                    bool includeChildren) {
    int number = 0;
    auto [end, error] = std::from_chars(layer.data(), layer.data() + layer.size(), number);
    if (error != std::errc() || end != layer.data() + layer.size() || layer.empty())
        number = Platform::LayerMask::NameToLayer(layer);
    SetLayerInt(obj, number, includeChildren);
}

void SceneObjectExtension::SetLayerInt(const std::shared_ptr<SceneObject>& obj, int layerInt, bool includeChildren) {
    if (!includeChildren) {
        obj->SetLayer(layerInt);
        return;
    }
    EachInHierarchy(*obj, [layerInt](SceneObject& o) { o.SetLayer(layerInt); });
}

int SceneObjectExtension::SetUnActiveLayer(const std::shared_ptr<SceneObject>& obj, bool includeChildren) {
    int before = obj->GetLayer();
    SetLayerInt(obj, kUnActiveLayer, includeChildren);
    return before;
}

void SceneObjectExtension::SetOrderInLayer(const std::shared_ptr<SceneObject>& obj, int orderInLayer,
                                           bool addOrReduce) {
    for (auto& r : obj->GetComponentsInChildren<Platform::Renderer>(true))
        r->SetSortingOrder(addOrReduce ? r->SortingOrder() + orderInLayer : r->SortingOrder() - orderInLayer);
}

void SceneObjectExtension::DumpShaderKeywords(const std::shared_ptr<SceneObject>& obj) {
    std::string line = obj->GetName() + kKeywordsSeparator;
    for (auto& r : ActiveRenderers<Platform::Renderer>(*obj))
        for (auto& m : r->GetSharedMaterials()) {
            if (!m)
                continue;
            line += m->GetShaderName() + ":";
            for (auto& keyword : m->GetShaderKeywords())
                line += keyword;
            line += "\n";
        }
    Platform::Log::Info(line);
}

void SceneObjectExtension::SetReceiveShadows(const std::shared_ptr<SceneObject>& obj, bool enable) {
    for (auto& r : ActiveRenderers<Platform::Renderer>(*obj))
        r->SetReceiveShadows(enable);
}

void SceneObjectExtension::SetCastShadows(const std::shared_ptr<SceneObject>& obj, bool enable) {
    for (auto& r : ActiveRenderers<Platform::Renderer>(*obj))
        r->SetShadowCastingMode(enable ? Platform::ShadowCastingMode::On : Platform::ShadowCastingMode::Off);
}

void SceneObjectExtension::GetPosition(const std::shared_ptr<SceneObject>& obj, float& posX, float& posY, float& posZ) {
    Platform::Vector3 p = obj->GetTransform()->GetPosition();
    posX = p.x;
    posY = p.y;
    posZ = p.z;
}

void SceneObjectExtension::SetActiveSelf(const std::shared_ptr<SceneObject>& gObject, bool active) {
    if (gObject->ActiveSelf() != active)
        gObject->SetActive(active);
}

void SceneObjectExtension::SetAllChildPosAxis(const std::shared_ptr<SceneObject>& obj, int axis, float value) {
    auto t = obj->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) {
        auto child = t->GetChild(i);
        Platform::Vector3 p = child->GetLocalPosition();
        (axis == 1 ? p.x : axis == 2 ? p.y : p.z) = value;
        child->SetLocalPosition(p);
    }
}

std::shared_ptr<SceneObject> SceneObjectExtension::SkinnedMeshBake(const std::shared_ptr<SceneObject>& obj) {
    return SkinnedMeshBake(obj, {});
}

std::shared_ptr<SceneObject> SceneObjectExtension::SkinnedMeshBake(const std::shared_ptr<SceneObject>& obj,
                                                                   std::string_view excludePrefix) {
    auto root = SceneObject::Create();
    for (auto& skinned : ActiveRenderers<Platform::SkinnedMeshRenderer>(*obj)) {
        auto source = skinned->GetSceneObject();
        if (!excludePrefix.empty() && source->GetName().starts_with(excludePrefix))
            continue;
        auto baked = SceneObject::Create(source->GetName());
        auto t = baked->GetTransform();
        t->SetParent(root->GetTransform(), false);
        t->SetPosition(source->GetTransform()->GetPosition());
        t->SetRotation(source->GetTransform()->GetRotation());
        t->SetLocalScale(source->GetTransform()->GetLocalScale());
        baked->SetLayer(source->GetLayer());
        auto mesh = std::make_shared<Platform::Mesh>();
        skinned->BakeMesh(*mesh);
        baked->AddComponent<Platform::MeshFilter>()->SetSharedMesh(mesh);
        auto renderer = baked->AddComponent<Platform::MeshRenderer>();
        renderer->SetShadowCastingMode(Platform::ShadowCastingMode::Off);
        renderer->SetReceiveShadows(false);
    }
    return root;
}

void SceneObjectExtension::SetAllMeshRenderMaterial(const std::shared_ptr<SceneObject>& obj,
                                                    const std::shared_ptr<Platform::Material>& m) {
    for (auto& r : ActiveRenderers<Platform::MeshRenderer>(*obj))
        r->SetSharedMaterial(m);
}

std::string SceneObjectExtension::GetHierarchyPath(const std::shared_ptr<SceneObject>& obj) {
    return JoinedPath(*obj, '/');
}

void SceneObjectExtension::SetScale(const std::shared_ptr<SceneObject>& obj, bool active) {
    if (obj)
        obj->GetTransform()->SetLocalScale(active ? Platform::Vector3::One() : Platform::Vector3::Zero());
}

std::string SceneObjectExtension::GetFullName(const std::shared_ptr<SceneObject>& go) {
    return JoinedPath(*go, '\\');
}

} // namespace Vorex::Shell
