/*
 * Gives the shell its storage paths, its version comparison, a file's MD5 and a stored display
 * flag. The paths depend on the platform the application reports, and outside the editors
 * ConfigSaveDir builds on GetPlatformFolder, so a changed folder name moves the save folder too.
 * VersionIsSmall splits both versions with Parts and reads a part as a number only where the two
 * differ. No state is kept here; the flag lives in the player preferences.
 */
#include "client/shell/helpers/UStaticFuncs.h"

#include <filesystem>

#include "client/shell/desktop/Win32API.h"
#include "framework/core/crypto/MD5Util.h"
#include "platform/engine/Application.h"
#include "platform/storage/PlayerPrefs.h"

namespace Vorex::Shell {

namespace {

// The views point into the memory behind `text`, which must outlive them. An empty text gives one
// empty part and "1..2" gives "1", "" and "2", so the result is never empty.
std::vector<std::string_view> Parts(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// A 32-bit integer as the integer parser reads one: optional blanks and sign, digits only.
std::int32_t ParseInt32(std::string_view part) {
    const std::string text(part);
    std::size_t used = 0;
    const long long value = std::stoll(text, &used); // raises std::invalid_argument for no digits
    while (used < text.size() && (text[used] == ' ' || text[used] == '\t'))
        ++used;
    // Whatever is left after trailing blanks is refused, so "3a" raises instead of counting as 3.
    if (used != text.size())
        throw std::invalid_argument("Input string was not in a correct format: " + text);
    if (value < INT32_MIN || value > INT32_MAX)
        throw std::out_of_range("Value was either too large or too small for an Int32: " + text);
    return static_cast<std::int32_t>(value);
}

} // namespace

std::string UStaticFuncs::GetStreamAssetPath() {
    return "jar:file://" + Platform::Application::DataPath() + "!/assets/";
}

std::string UStaticFuncs::ConfigSaveDir() {
    namespace fs = std::filesystem;
    using Platform::RuntimePlatform;
    const RuntimePlatform platform = Platform::Application::GetPlatform();
    // Normalising folds the ".." by text alone: in the editor a data path of /p/Assets gives
    // /p/AB/RemoteResources/.
    if (platform == RuntimePlatform::WindowsEditor || platform == RuntimePlatform::LinuxEditor)
        return fs::absolute(Platform::Application::DataPath() + "/../AB/RemoteResources/").lexically_normal().string();
    if (platform == RuntimePlatform::WindowsPlayer)
        return fs::absolute(Platform::Application::DataPath() + "/../../AB/" + GetPlatformFolder() + "/")
            .lexically_normal()
            .string();
    return Platform::Application::PersistentDataPath() + "/" + GetPlatformFolder() + "/";
}

std::string UStaticFuncs::GetPlatformFolder() {
    using Platform::RuntimePlatform;
    switch (Platform::Application::GetPlatform()) {
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
        return "Windows";
    case RuntimePlatform::IPhonePlayer:
        return "IOS";
    case RuntimePlatform::Android:
        return "Android";
    default:
        return "Platform";
    }
}

bool UStaticFuncs::VersionIsSmall(std::string_view localVersion, std::string_view remoteVersion) {
    const auto local = Parts(localVersion);
    const auto remote = Parts(remoteVersion);
    for (std::size_t i = 0;; ++i) {
        // Equal up to here: the longer version is the newer one, so 1.2 is smaller than 1.2.1,
        // while equal versions are not smaller.
        if (i >= local.size())
            return remote.size() > local.size();
        if (i >= remote.size())
            return false;
        if (local[i] == remote[i])
            continue;
        // The first differing part decides, as a number: 1.9 against 1.10 compares 9 with 10 and
        // answers true, where text order would not.
        return ParseInt32(local[i]) < ParseInt32(remote[i]);
    }
}

std::string UStaticFuncs::GetMD5HashFromFile(const std::string& fileName) {
    try {
        if (!std::filesystem::is_regular_file(fileName))
            throw std::runtime_error("Could not find file '" + fileName + "'.");
        return Vorex::MD5Util::GetMD5FromFile(fileName);
    } catch (const std::exception& e) {
        // Standard exceptions from the check and from the hashing both leave as std::runtime_error
        // with the same prefix.
        throw std::runtime_error(std::string(kMd5Failed) + e.what());
    }
}

std::string UStaticFuncs::RunCmd(const std::string&) {
    throw PlatformNotAvailableError("UStaticFuncs.RunCmd");
}

bool PlatformHelper::ShowEntityParams() {
    // An unset preference reads as 0 and so as false.
    return Platform::PlayerPrefs::GetInt(kShowEntityParamsKey, 0) == 1;
}

void PlatformHelper::SetShowEntityParams(bool value) {
    Platform::PlayerPrefs::SetInt(kShowEntityParamsKey, value ? 1 : 0);
}

} // namespace Vorex::Shell
