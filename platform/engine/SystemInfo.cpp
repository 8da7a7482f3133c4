#include "platform/engine/SystemInfo.h"

#include <fstream>
#include <mutex>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

std::string MachineId() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    return id.empty() ? "unknown-device" : id;
}

struct Facts {
    std::string model = SystemInfo::kDefaultModel;
    std::string name = SystemInfo::kDefaultName;
    std::string graphicsName = SystemInfo::kDefaultGraphicsDeviceName;
    std::string graphicsVersion = SystemInfo::kDefaultGraphicsDeviceVersion;
    std::string uniqueId = MachineId();
};

struct InfoState {
    std::mutex mutex;
    Facts facts; // under mutex
};

InfoState& State() {
    static InfoState state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "SystemInfo", [] {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.facts = Facts{};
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

} // namespace Platform
