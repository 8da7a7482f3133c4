// platform/storage/Resources.h
//
// Resources — the engine's built-in resources, as the headless build keeps them: entries of the built-in
// package under "resources/", named by their path without extension (a text resource "InApkSetting" is
// "resources/InApkSetting.txt", ".json" or ".bytes"). Read-only; any thread.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class Resources {
public:
    static constexpr const char* kFolder = "resources/";

    // The text of the resource `name`, or none when the built-in package has no such resource.
    static std::optional<std::string> LoadText(std::string_view name);
};

} // namespace Platform
