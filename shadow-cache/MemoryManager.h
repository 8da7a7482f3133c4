// shadow-cache/MemoryManager.h
//
// MemoryManager — how the shadow cache gives up what it owns. Every helper that takes a reference clears it, so a
// second call on the same reference does nothing. Engine objects are destroyed deferred (end of frame) while the
// game runs and at once in edit mode; render targets have their GPU memory freed before they are destroyed.
// IRelease is the interface of records that give up what they own.
// Threads: main thread only.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Object.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

class IRelease {
public:
    virtual ~IRelease() = default;
    virtual void Release() = 0;
};

class MemoryManager : public Singleton<MemoryManager> {
public:
    static void Destroy(const std::shared_ptr<Platform::Object>& obj) {
        if (!obj)
            return;
        if (Platform::Application::IsPlaying())
            Platform::Object::Destroy(obj);
        else
            Platform::Object::DestroyImmediate(obj);
    }
    template <class T> static void Destroy(std::shared_ptr<T>& obj) {
        Destroy(std::static_pointer_cast<Platform::Object>(obj));
        obj.reset();
    }
    template <class T> static void DestroyArray(std::shared_ptr<std::vector<std::shared_ptr<T>>>& arr) {
        if (arr)
            for (auto& element : *arr)
                Destroy(element);
        arr.reset();
    }
    template <class T> static void ReleaseMaterial(std::shared_ptr<T>& material) {
        if (material)
            Destroy(material);
    }
    static void ReleaseRT(const std::shared_ptr<Platform::RenderTexture>& rt) {
        if (!rt)
            return;
        rt->Release();
        Destroy(std::static_pointer_cast<Platform::Object>(rt));
    }
    static void ReleaseRT_Ref(std::shared_ptr<Platform::RenderTexture>& rt) {
        ReleaseRT(rt);
        rt.reset();
    }
    static void ReleaseRTArray_Ref(std::shared_ptr<std::vector<std::shared_ptr<Platform::RenderTexture>>>& arr) {
        if (arr)
            for (auto& rt : *arr)
                ReleaseRT_Ref(rt);
        arr.reset();
    }
    template <class T> static void Release(std::shared_ptr<T>& obj) { obj.reset(); }
    template <class T> static void Release(std::shared_ptr<std::vector<std::shared_ptr<T>>>& arr) {
        ReleaseClassArray(arr);
    }
    template <class T> static void Release_IRel(std::shared_ptr<T>& obj) {
        if (obj)
            obj->Release();
        obj.reset();
    }
    template <class T> static void ReleaseArray_IRel(std::shared_ptr<std::vector<std::shared_ptr<T>>>& arr) {
        if (arr)
            for (auto& element : *arr)
                Release_IRel(element);
        arr.reset();
    }
    // Arrays of values (matrices, floats, vectors): the reference only.
    template <class A> static void ReleaseArray(std::shared_ptr<A>& arr) { arr.reset(); }
    template <class T> static void ReleaseClassArray(std::shared_ptr<std::vector<std::shared_ptr<T>>>& arr) {
        if (arr)
            for (auto& element : *arr)
                element.reset();
        arr.reset();
    }
    template <class T> static void ReleaseList_IRel(std::shared_ptr<std::vector<std::shared_ptr<T>>>& list) {
        if (list) {
            for (auto& element : *list)
                Release_IRel(element);
            list->clear();
        }
        list.reset();
    }
    template <class T> static void ReleaseList_Cls(std::shared_ptr<std::vector<std::shared_ptr<T>>>& list) {
        if (list) {
            for (auto& element : *list)
                element.reset();
            list->clear();
        }
        list.reset();
    }
    template <class L> static void ReleaseList(std::shared_ptr<L>& list) {
        if (list)
            list->clear();
        list.reset();
    }
    // Values may be shared between keys: each key releases its value, so a shared one is released once per key.
    template <class K, class V>
    static void ReleaseDic_IRel(std::shared_ptr<std::unordered_map<K, std::shared_ptr<V>>>& dic) {
        if (dic) {
            std::vector<K> keys;
            keys.reserve(dic->size());
            for (const auto& [key, value] : *dic)
                keys.push_back(key);
            for (const auto& key : keys) {
                auto it = dic->find(key);
                if (it == dic->end() || !it->second)
                    continue;
                it->second->Release();
                it->second.reset();
            }
            dic->clear();
        }
        dic.reset();
    }
    static void ReleaseTempRT(const std::shared_ptr<Platform::RenderTexture>& rt) {
        Platform::RenderTexture::ReleaseTemporary(rt);
    }
    static void ReleaseCommandBuffer(std::shared_ptr<Platform::CommandBuffer>& cmd) {
        if (cmd) {
            cmd->Clear();
        }
        cmd.reset();
    }
    template <class C> static void ReleaseComponent(std::shared_ptr<C>& component) {
        if (component)
            Destroy(std::static_pointer_cast<Platform::Object>(component->GetSceneObject()));
        component.reset();
    }
};

} // namespace ShadowCache
