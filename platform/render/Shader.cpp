#include "platform/render/Shader.h"

#include <map>
#include <mutex>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct Shaders {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName; // under mutex
};

Shaders& State() {
    static Shaders shaders;
    return shaders;
}

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "Shader", [] {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.byName.clear();
});

} // namespace

std::shared_ptr<Shader> Shader::Register(std::string_view name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.byName.find(name);
    if (it == s.byName.end())
        it = s.byName.emplace(std::string(name), std::make_shared<Shader>(std::string(name))).first;
    return it->second;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.byName.find(name);
    return it == s.byName.end() ? nullptr : it->second;
}

} // namespace Platform
