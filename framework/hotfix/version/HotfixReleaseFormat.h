// framework/hotfix/version/HotfixReleaseFormat.h
//
// The names under which a release reaches the client, shared by the update and the release writer that makes
// releases: the built-in local configuration's file name and where a control document lies under a server's
// base address ("<channel>/<version>/<version>.json").
#pragma once
#include <string>

namespace Vorex::Framework::Hotfix {

inline constexpr const char* kLocalConfigFileName = "HotfixLocalConfig.json";
inline constexpr const char* kControlDocumentExtension = ".json";

// The control document's path of `version` in `channel`, relative to a server's base address.
inline std::string ControlDocumentPath(const std::string& channel, const std::string& version) {
    return channel + "/" + version + "/" + version + kControlDocumentExtension;
}

} // namespace Vorex::Framework::Hotfix
