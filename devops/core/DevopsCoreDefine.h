// devops/core/DevopsCoreDefine.h
//
// DevopsCoreDefine — the fixed texts of the development-operations core: its package version, where its
// configuration sits, the service paths and the project-variable names it reads, and its log texts.
// DevopsSetting — the run-time settings of the devops tools that the stored configuration does not carry (request
// time-out, capture limits, the collection server's port and frame caps). Tests and the host set them.
// Threads: constants; the settings are set on the main thread before the tools run.
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace Devops::Core {

struct DevopsCoreDefine {
    static constexpr const char* PackageVersion = "2.0.0.1";
    static constexpr const char* DevopsCoreConfigPath =
        "Packages/com.vexa.devops/Devops-core/Runtime/Resources/Configs/DevopsCoreConfig.asset";
    static constexpr const char* DevopsAARPath = "Packages/com.vexa.devops/Devops-core/Runtime/Plugins/Android";
    static constexpr const char* DevopsAARBakPath = "Packages/com.vexa.devops/Devops-core/Runtime/Plugins/AndroidBak";
    // The resources path of the stored configuration record.
    static constexpr const char* ConfigResourcePath = "Configs/DevopsCoreConfig";

    static constexpr const char* ProjectVarPath = "/devops/projectVar/listWithVersion/";
    static constexpr const char* ReportIdPath = "/devops/dataRequest/getPerformanceReportId";
    static constexpr const char* ServerIpVar = "KELDAR_PERFORMANCE_PROCESS_SERVER_IP";
    static constexpr const char* DiskUploadUrlVar = "VELMOR_DISK_UPLOAD_URL";

    static constexpr const char* kLogCoreInfoUrl = "DevopsCoreInfo url:";
    static constexpr const char* kLogCoreInfoJson = "DevopsCoreInfo json:";
    static constexpr const char* kLogReportId = "GetReportId:";
    static constexpr const char* kLogGetUrlData = "GetUrlData:";
    static constexpr const char* kLogPostUrlError = "PostUrl error:";
    // Prefix of the error a malformed stored configuration is refused with (then the file and the field).
    static constexpr const char* kLogConfigRefused = "DevopsCoreConfig refused: ";
};

struct DevopsSetting {
    // Seconds a devops web request may take before it ends as a time-out (0: no limit).
    int requestTimeoutSeconds = 10;
    // Seconds after which a screenshot that never delivered stops taking new requests in.
    double captureTimeLimitSeconds = 5.0;
    // The only folder whose files the capture library's file messages may name (empty: none accepted).
    std::string captureOutputFolder;
    // The collection server's client port.
    std::int32_t profilerServerPort = 17666;
    // Largest frame body (and largest inflated body) the transport accepts.
    std::int32_t maxFrameBytes = 16 * 1024 * 1024;
    // Address a listening transport binds when none is given.
    std::string listenAddress = "127.0.0.1";

    static DevopsSetting& Current();
};

// Whether the devops tools may run at all: only in development builds.
bool DevopsEnabled();

// Makes a scene object named `name`, kept across scene loads, with a new component T (whose Awake registers the
// instance); for the devops services made on first use.
template <class T> void MakeKeptInstance(const char* name);

template <class T> void MakeKeptInstance(const char* name) {
    auto object = Platform::SceneObject::Create(name);
    Platform::Object::DontDestroyOnLoad(object);
    object->AddComponent<T>();
}

} // namespace Devops::Core
