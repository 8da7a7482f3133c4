// platform/ui/textanim/TextAnimSettings.h
//
// TextAnimSettings — the text-animation library's settings: the loader through which it fetches its assets (fonts,
// sprite sheets) by path. The client hands it the asset manager's loader at start-up; until then the library
// finds nothing.
// Threads: main thread. The process reset drops the loader.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace Platform {

class Object;

class TextAnimSettings {
public:
    using AssetLoader = std::function<std::shared_ptr<Object>(const std::string& path)>;

    static void Initialize(AssetLoader loader);
    static bool IsInitialized();
    // The asset at `path`, or null (no loader, or the loader found nothing).
    static std::shared_ptr<Object> LoadAsset(const std::string& path);
};

} // namespace Platform
