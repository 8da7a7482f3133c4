// client/shell/VersionAOT.h
//
// VersionAOT — the client build's constants and flags: the debug flag, build number and version, the debug-file
// flag the entry behaviour sets, the distribution channel (written into crash reports) and the SDK kind that the
// SDK bridge chooses its implementation by.
// Threads: main thread. The process reset puts the fields back (registered beside the SDK bridge, their user).
#pragma once
#include <string>

namespace Vorex::Shell {

class VersionAOT {
public:
    static constexpr bool IS_DEBUG = false;
    static constexpr int BUNDLE_NUMBER = 12;
    static constexpr const char* BUNDLE_VERSION = "0.0.12";
    static inline bool DEBUG_FILE_EXIST = false;
    static inline std::string CHANNEL = "googleplay";
    static inline std::string SDK_CATY = "QMVD";
};

} // namespace Vorex::Shell
