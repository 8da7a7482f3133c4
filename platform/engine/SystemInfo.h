// platform/engine/SystemInfo.h
//
// SystemInfo — the device facts the client writes into reports: model, name, graphics device and its API version,
// the device's unique identifier. Headless, each answers a fixed default until a test or the client program sets
// it; the unique identifier defaults to this machine's /etc/machine-id (or "unknown-device").
// The graphics interface kind and whether texture coordinates start at the top (true for the interfaces other than
// OpenGL ES) are settable too, so tests drive the branches that depend on them.
// Threads: any thread (one lock). The process reset puts the defaults back.
#pragma once
#include <string>
#include <vector>

namespace Platform {

// The kinds of graphics interface code branches on; the headless default is Vulkan.
enum class GraphicsDeviceType { OpenGLES2 = 8, OpenGLES3 = 11, OpenGLCore = 17, Vulkan = 21 };

// Which device-side texture copies the graphics device does, as flags.
enum class CopyTextureSupport : int {
    None = 0,
    Basic = 1,
    Copy3D = 2,
    DifferentTypes = 4,
    TextureToRT = 8,
    RTToTexture = 16,
};
inline constexpr CopyTextureSupport operator|(CopyTextureSupport a, CopyTextureSupport b) {
    return static_cast<CopyTextureSupport>(static_cast<int>(a) | static_cast<int>(b));
}
inline constexpr bool HasFlag(CopyTextureSupport value, CopyTextureSupport flag) {
    return (static_cast<int>(value) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class SystemInfo {
public:
    static constexpr const char* kDefaultModel = "Vorex Headless";
    static constexpr const char* kDefaultName = "vorex-headless";
    static constexpr const char* kDefaultGraphicsDeviceName = "Vorex Recording Renderer";
    static constexpr const char* kDefaultGraphicsDeviceVersion = "Recording 1.0";
    static constexpr const char* kDefaultOperatingSystem = "Linux Vorex Headless";

    static std::string DeviceModel();
    static std::string DeviceName();
    static std::string GraphicsDeviceName();
    static std::string GraphicsDeviceVersion();
    static std::string DeviceUniqueIdentifier();
    // The operating-system description, as an Android device writes it ("Android OS 11 / API-30 (...)").
    static std::string OperatingSystem();
    // The system's memory in megabytes (this machine's, until set).
    static long long SystemMemorySize();
    // The addresses of the local host name, as text ("192.168.1.5", "fe80::1"): this machine's interfaces until
    // set (an IPv6-only host is a list without IPv4 entries).
    static std::vector<std::string> HostAddresses();

    // Whether the graphics device draws GPU-instanced meshes (true unless a test says otherwise).
    // The processors the device has (this machine's, at least 1, until set).
    static int ProcessorCount();
    static void SetProcessorCount(int value);
    static bool SupportsInstancing();
    static void SetSupportsInstancing(bool value);
    // Whether the graphics device runs compute shaders (true unless a test says otherwise).
    static bool SupportsComputeShaders();
    static void SetSupportsComputeShaders(bool value);
    // Whether the device makes 2D texture arrays (true unless a test says otherwise).
    static bool Supports2DArrayTextures();
    static void SetSupports2DArrayTextures(bool value);
    // The device-side texture copies the device does (every kind unless a test says otherwise).
    static CopyTextureSupport GetCopyTextureSupport();
    static void SetCopyTextureSupport(CopyTextureSupport value);
    static GraphicsDeviceType GetGraphicsDeviceType();
    static void SetGraphicsDeviceType(GraphicsDeviceType value);
    // Whether texture coordinate 0 is the top row (true unless a test says otherwise).
    static bool GetGraphicsUVStartsAtTop();
    static void SetGraphicsUVStartsAtTop(bool value);
    // The graphics device's and its vendor's ids and the vendor's name, the processor's description, and the name
    // of the graphics interface in use (from GetGraphicsDeviceType).
    static int GraphicsDeviceID();
    static void SetGraphicsDeviceID(int value);
    static std::string GraphicsDeviceVendor();
    static void SetGraphicsDeviceVendor(std::string value);
    static int GraphicsDeviceVendorID();
    static void SetGraphicsDeviceVendorID(int value);
    static std::string ProcessorType();
    static void SetProcessorType(std::string value);
    static std::string GraphicsDeviceTypeName();
    static constexpr const char* kDefaultGraphicsDeviceVendor = "Vorex";
    static constexpr const char* kDefaultProcessorType = "Vorex Headless CPU";
    static void SetDeviceModel(std::string value);
    static void SetDeviceName(std::string value);
    static void SetGraphicsDeviceName(std::string value);
    static void SetGraphicsDeviceVersion(std::string value);
    static void SetDeviceUniqueIdentifier(std::string value);
    static void SetOperatingSystem(std::string value);
    static void SetSystemMemorySize(long long megabytes);
    static void SetHostAddresses(std::vector<std::string> addresses);
};

} // namespace Platform
