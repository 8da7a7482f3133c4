#include "platform/engine/SystemInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

std::string MachineId() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    return id.empty() ? "unknown-device" : id;
}

long long MachineMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<long long>(pages) * size / (1024 * 1024) : 0;
}

std::vector<std::string> MachineAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        else if (a->ifa_addr->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr, text, sizeof text);
        else
            continue;
        addresses.emplace_back(text);
    }
    freeifaddrs(list);
    return addresses;
}

struct Facts {
    std::string model = SystemInfo::kDefaultModel;
    std::string name = SystemInfo::kDefaultName;
    std::string graphicsName = SystemInfo::kDefaultGraphicsDeviceName;
    std::string graphicsVersion = SystemInfo::kDefaultGraphicsDeviceVersion;
    std::string uniqueId = MachineId();
    std::string operatingSystem = SystemInfo::kDefaultOperatingSystem;
    long long memory = MachineMemory();
    std::vector<std::string> addresses = MachineAddresses();
    int processorCount = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::string graphicsVendor = SystemInfo::kDefaultGraphicsDeviceVendor;
    std::string processorType = SystemInfo::kDefaultProcessorType;
    int graphicsDeviceId = 0;
    int graphicsVendorId = 0;
    bool supportsInstancing = true;
    bool supportsComputeShaders = true;
    bool supports2DArrayTextures = true;
    CopyTextureSupport copyTextureSupport = CopyTextureSupport::Basic | CopyTextureSupport::Copy3D |
                                            CopyTextureSupport::DifferentTypes | CopyTextureSupport::TextureToRT |
                                            CopyTextureSupport::RTToTexture;
};

struct InfoState {
    std::mutex mutex;
    Facts facts; // under mutex
};

InfoState& State() {
    static InfoState state;
    return state;
}

// Read for every light matrix the shadow cache builds: kept outside the lock.
std::atomic<GraphicsDeviceType> g_deviceType{GraphicsDeviceType::Vulkan};
std::atomic<bool> g_uvStartsAtTop{true};

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "SystemInfo", [] {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts = Facts{};
    g_deviceType = GraphicsDeviceType::Vulkan;
    g_uvStartsAtTop = true;
});

template <class F> std::string Read(F field) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.*field;
}

template <class F> void Write(F field, std::string value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.*field = std::move(value);
}

} // namespace

std::string SystemInfo::DeviceModel() {
    return Read(&Facts::model);
}
std::string SystemInfo::DeviceName() {
    return Read(&Facts::name);
}
std::string SystemInfo::GraphicsDeviceName() {
    return Read(&Facts::graphicsName);
}
std::string SystemInfo::GraphicsDeviceVersion() {
    return Read(&Facts::graphicsVersion);
}
std::string SystemInfo::DeviceUniqueIdentifier() {
    return Read(&Facts::uniqueId);
}
std::string SystemInfo::OperatingSystem() {
    return Read(&Facts::operatingSystem);
}
void SystemInfo::SetOperatingSystem(std::string value) {
    Write(&Facts::operatingSystem, std::move(value));
}
void SystemInfo::SetDeviceModel(std::string value) {
    Write(&Facts::model, std::move(value));
}
void SystemInfo::SetDeviceName(std::string value) {
    Write(&Facts::name, std::move(value));
}
void SystemInfo::SetGraphicsDeviceName(std::string value) {
    Write(&Facts::graphicsName, std::move(value));
}
void SystemInfo::SetGraphicsDeviceVersion(std::string value) {
    Write(&Facts::graphicsVersion, std::move(value));
}
void SystemInfo::SetDeviceUniqueIdentifier(std::string value) {
    Write(&Facts::uniqueId, std::move(value));
}

long long SystemInfo::SystemMemorySize() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.memory;
}
std::vector<std::string> SystemInfo::HostAddresses() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.addresses;
}
int SystemInfo::ProcessorCount() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.processorCount;
}

void SystemInfo::SetProcessorCount(int value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.processorCount = value;
}

bool SystemInfo::SupportsInstancing() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.supportsInstancing;
}

void SystemInfo::SetSupportsInstancing(bool value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.supportsInstancing = value;
}

bool SystemInfo::SupportsComputeShaders() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.supportsComputeShaders;
}

void SystemInfo::SetSupportsComputeShaders(bool value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.supportsComputeShaders = value;
}

bool SystemInfo::Supports2DArrayTextures() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.supports2DArrayTextures;
}

void SystemInfo::SetSupports2DArrayTextures(bool value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.supports2DArrayTextures = value;
}

CopyTextureSupport SystemInfo::GetCopyTextureSupport() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.copyTextureSupport;
}

void SystemInfo::SetCopyTextureSupport(CopyTextureSupport value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.copyTextureSupport = value;
}

GraphicsDeviceType SystemInfo::GetGraphicsDeviceType() {
    return g_deviceType.load(std::memory_order_relaxed);
}
void SystemInfo::SetGraphicsDeviceType(GraphicsDeviceType value) {
    g_deviceType.store(value, std::memory_order_relaxed);
}
bool SystemInfo::GetGraphicsUVStartsAtTop() {
    return g_uvStartsAtTop.load(std::memory_order_relaxed);
}
void SystemInfo::SetGraphicsUVStartsAtTop(bool value) {
    g_uvStartsAtTop.store(value, std::memory_order_relaxed);
}

void SystemInfo::SetSystemMemorySize(long long megabytes) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.memory = megabytes;
}
void SystemInfo::SetHostAddresses(std::vector<std::string> addresses) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.addresses = std::move(addresses);
}

namespace {
template <class F> int ReadInt(F field) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.facts.*field;
}
template <class F> void WriteInt(F field, int value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts.*field = value;
}
} // namespace

int SystemInfo::GraphicsDeviceID() {
    return ReadInt(&Facts::graphicsDeviceId);
}
void SystemInfo::SetGraphicsDeviceID(int value) {
    WriteInt(&Facts::graphicsDeviceId, value);
}
std::string SystemInfo::GraphicsDeviceVendor() {
    return Read(&Facts::graphicsVendor);
}
void SystemInfo::SetGraphicsDeviceVendor(std::string value) {
    Write(&Facts::graphicsVendor, std::move(value));
}
int SystemInfo::GraphicsDeviceVendorID() {
    return ReadInt(&Facts::graphicsVendorId);
}
void SystemInfo::SetGraphicsDeviceVendorID(int value) {
    WriteInt(&Facts::graphicsVendorId, value);
}
std::string SystemInfo::ProcessorType() {
    return Read(&Facts::processorType);
}
void SystemInfo::SetProcessorType(std::string value) {
    Write(&Facts::processorType, std::move(value));
}
std::string SystemInfo::GraphicsDeviceTypeName() {
    switch (GetGraphicsDeviceType()) {
    case GraphicsDeviceType::OpenGLES2:
        return "OpenGLES2";
    case GraphicsDeviceType::OpenGLES3:
        return "OpenGLES3";
    case GraphicsDeviceType::OpenGLCore:
        return "OpenGLCore";
    case GraphicsDeviceType::Vulkan:
        return "Vulkan";
    }
    return "Unknown";
}

} // namespace Platform
