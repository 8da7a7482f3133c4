// platform/engine/SystemInfo.h
//
// SystemInfo — the device facts the client writes into reports: model, name, graphics device and its API version,
// the device's unique identifier. Headless, each answers a fixed default until a test or the client program sets
// it; the unique identifier defaults to this machine's /etc/machine-id (or "unknown-device").
// Threads: any thread (one lock). The process reset puts the defaults back.
#pragma once
#include <string>

namespace Platform {

class SystemInfo {
public:
    static constexpr const char* kDefaultModel = "Vorex Headless";
    static constexpr const char* kDefaultName = "vorex-headless";
    static constexpr const char* kDefaultGraphicsDeviceName = "Vorex Recording Renderer";
    static constexpr const char* kDefaultGraphicsDeviceVersion = "Recording 1.0";

    static std::string DeviceModel();
    static std::string DeviceName();
    static std::string GraphicsDeviceName();
    static std::string GraphicsDeviceVersion();
    static std::string DeviceUniqueIdentifier();

    static void SetDeviceModel(std::string value);
    static void SetDeviceName(std::string value);
    static void SetGraphicsDeviceName(std::string value);
    static void SetGraphicsDeviceVersion(std::string value);
    static void SetDeviceUniqueIdentifier(std::string value);
};

} // namespace Platform
