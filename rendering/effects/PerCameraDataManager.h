// rendering/effects/PerCameraDataManager.h
//
// PerCameraDataManager<T> — the per-camera records of an effect pass: GetOrAddData makes a camera's record at its
// first frame and hooks the camera's CameraEventHelper, so that disabling the camera's object (or destroying it)
// disposes and removes that record; Dispose disposes every record and unhooks every helper, and so does the
// destructor (no helper is left calling into a manager that is gone). T is default-constructible with Dispose().
// The manager is the helper callback's key, so it is neither copied nor moved.
// ReuseRenderTexture — the history-target rule the records share: a held texture whose width, height or filter
// differs from the request goes back to the pool, and when none remains a pooled one is taken from the
// description, given the filter and the name; answers whether it had to be taken.
// SafeDestroy — how the records free the materials they made.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/Camera.h"
#include "platform/render/CameraEventHelper.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/RenderingSettings.h"

namespace Elvora {

bool ReuseRenderTexture(std::string_view name, const Platform::RenderTextureDescriptor& descriptor,
                        Platform::FilterMode filter, std::shared_ptr<Platform::RenderTexture>& texture);
// Gives a held history texture back to the pool and forgets it.
void ReturnRenderTexture(std::shared_ptr<Platform::RenderTexture>& texture);
// Destroys an object the records made (at once outside play, at the end of the frame in play) and forgets it;
// nothing for none. With no engine left (a feature freed at shut-down) the object is only dropped.
void SafeDestroy(std::shared_ptr<Platform::Object>& object);
template <class T> void SafeDestroy(std::shared_ptr<T>& object) {
    std::shared_ptr<Platform::Object> base = std::move(object);
    SafeDestroy(base);
    object.reset();
}

template <class T> class PerCameraDataManager {
public:
    PerCameraDataManager() = default;
    PerCameraDataManager(const PerCameraDataManager&) = delete;
    PerCameraDataManager& operator=(const PerCameraDataManager&) = delete;
    ~PerCameraDataManager() { Dispose(); }

    T& GetOrAddData(const std::shared_ptr<Platform::Camera>& camera) {
        auto it = _dataDic.find(camera.get());
        if (it != _dataDic.end())
            return *it->second.data;
        Entry entry;
        entry.data = std::make_unique<T>();
        entry.helper = Platform::CameraEventHelper::FindOrAdd(*camera);
        if (auto helper = entry.helper.lock()) {
            const Platform::Camera* key = camera.get();
            helper->SetOnCameraDisable(this,
                                       [this, key](const std::shared_ptr<Platform::Camera>&) { OnCameraDisable(key); });
        }
        return *_dataDic.emplace(camera.get(), std::move(entry)).first->second.data;
    }

    void OnCameraDisable(const Platform::Camera* camera) {
        auto it = _dataDic.find(camera);
        if (it == _dataDic.end())
            return;
        it->second.data->Dispose();
        if (auto helper = it->second.helper.lock())
            helper->RemoveOnCameraDisable(this);
        _dataDic.erase(it);
    }

    void Dispose() {
        for (auto& [camera, entry] : _dataDic) {
            entry.data->Dispose();
            if (auto helper = entry.helper.lock())
                helper->RemoveOnCameraDisable(this);
        }
        _dataDic.clear();
    }

    // The record of a camera, or null.
    T* Find(const Platform::Camera* camera) const {
        auto it = _dataDic.find(camera);
        return it == _dataDic.end() ? nullptr : it->second.data.get();
    }
    int Count() const { return static_cast<int>(_dataDic.size()); }

private:
    struct Entry {
        std::unique_ptr<T> data;
        std::weak_ptr<Platform::CameraEventHelper> helper;
    };
    std::unordered_map<const Platform::Camera*, Entry> _dataDic;
};

} // namespace Elvora
