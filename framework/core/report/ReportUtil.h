// framework/core/report/ReportUtil.h
//
// ReportUtil — the report configuration file "VorexReportConfig.json" in the framework's built-in settings folder,
// read through the virtual file system (a writable copy wins over the built-in file).
// Threads: stateless; any thread.
#pragma once
#include <string>

#include "framework/core/report/VorexReportConf.h"

namespace Vorex::Core::ReportSystem {

class ReportUtil {
public:
    static constexpr const char* kConfigFileName = "VorexReportConfig.json";

    // "VorexSetting/BuildinSetting/VorexReportConfig.json".
    static std::string ConfigPath();
    // The configuration, or every member zero, false or empty when the file does not exist. Raises
    // Platform::JsonException for a file that is not a configuration object.
    static VorexReportConf LoadConf();
    // Writes `conf` as indented UTF-8 JSON to the configuration's path in the writable package (the built-in
    // package is read-only), creating its folder. A tool operation; the running system never calls it.
    static void SaveConf(const VorexReportConf& conf);
};

} // namespace Vorex::Core::ReportSystem
