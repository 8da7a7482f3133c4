#include "client/app/ClientUpdate.h"

#include <zip.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "framework/core/filesystem/VFileSystem.h"
#include "framework/hotfix/version/HotfixReleaseFormat.h"
#include "platform/json/JsonDepth.h"

namespace Vorex::Client {
namespace {

namespace fs = std::filesystem;

using Vorex::Framework::Hotfix::kLocalConfigFileName;

// The local configuration's entry in the package, as the package builder names what it places under "assets/".
std::string LocalConfigEntry() {
    return std::string("assets/") + Core::FileSystem::VFileSystem::kBuildinSettingFolder + kLocalConfigFileName;
}

// "http://host:port/path" with its scheme and authority replaced by `base`'s.
std::string Rebased(const std::string& url, const std::string& base) {
    const auto scheme = url.find("://");
    const auto path = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    std::string trimmed = base;
    while (trimmed.ends_with('/'))
        trimmed.pop_back();
    return trimmed + (path == std::string::npos ? std::string() : url.substr(path));
}

// The local configuration of the package open as `archive`; not an object when it has none.
nlohmann::json ReadLocalConfig(zip_t* archive) {
    std::string text;
    if (zip_file_t* file = zip_fopen(archive, LocalConfigEntry().c_str(), 0)) {
        char buffer[4096];
        for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(file);
    }
    if (Platform::JsonDepthError(text))
        return nlohmann::json(); // none, as a configuration that does not parse
    return nlohmann::json::parse(text, nullptr, false);
}

std::filesystem::path CopyPath(const std::string& package, const std::string& folder) {
    return std::filesystem::path(folder) / std::filesystem::path(package).filename();
}

// The first configured address of the package at `path`; empty when there is none.
std::string FirstServerUrl(const std::filesystem::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    const nlohmann::json config = ReadLocalConfig(archive);
    zip_discard(archive);
    if (!config.is_object() || !config.contains("serverUrls") || !config["serverUrls"].is_array() ||
        config["serverUrls"].empty() || !config["serverUrls"][0].is_string())
        return {};
    return config["serverUrls"][0].get<std::string>();
}

} // namespace

std::string PackageForRelease(const std::string& package, const std::string& folder, const std::string& releaseUrl) {
    fs::create_directories(folder);
    const fs::path copy = CopyPath(package, folder);
    const std::string original = FirstServerUrl(package);
    if (fs::exists(copy) && !original.empty() && FirstServerUrl(copy) == Rebased(original, releaseUrl))
        return copy.string();
    fs::copy_file(package, copy, fs::copy_options::overwrite_existing);
    int error = 0;
    zip_t* archive = zip_open(copy.c_str(), 0, &error);
    if (!archive)
        throw std::runtime_error("cannot open " + copy.string() + " (libzip error " + std::to_string(error) + ")");
    const std::string entry = LocalConfigEntry();
    nlohmann::json config = ReadLocalConfig(archive);
    if (!config.is_object() || !config.contains("serverUrls") || !config["serverUrls"].is_array()) {
        zip_discard(archive);
        throw std::runtime_error(package + " has no update configuration " + entry);
    }
    for (auto& url : config["serverUrls"])
        url = Rebased(url.get<std::string>(), releaseUrl);
    const std::string replaced = config.dump(1, '\t');
    // libzip reads the buffer when the archive is closed, so it stays alive until then.
    zip_source_t* source = zip_source_buffer(archive, replaced.data(), replaced.size(), 0);
    if (!source || zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        throw std::runtime_error("cannot replace " + entry + " in " + copy.string());
    }
    if (zip_close(archive) != 0) {
        std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write " + copy.string() + ": " + why);
    }
    return copy.string();
}

} // namespace Vorex::Client
