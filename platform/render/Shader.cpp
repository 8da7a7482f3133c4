/*
 * Keeps the process-wide tables behind the static Shader calls: registered shaders and pass
 * kernels by name, and the numbering of property names. The first two share one mutex and are
 * emptied by the process reset; the numbering has its own mutex and no reset, so cached ids keep
 * their meaning. Global vectors go through that numbering to ShaderGlobals. FromPassKernels
 * resolves names through FindPassKernel and builds a shader that owns its passes.
 */
#include "platform/render/Shader.h"

#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/engine/detail/TextMap.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/BlurShader.h"
#include "platform/render/ShaderGlobals.h"

namespace Platform {
namespace {

struct Shaders {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName; // under mutex
    std::map<std::string, ShaderPass, std::less<>> kernels;             // under mutex; registered ones only
};

Shaders& State() {
    static Shaders shaders;
    return shaders;
}

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "Shader", [] {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.byName.clear();
    s.kernels.clear();
});

} // namespace

// The process's one store of global values (ShaderGlobals) holds them, by property id.
void Shader::SetGlobalVector(std::string_view name, Vector4 value) {
    ShaderGlobals::SetVector(PropertyToID(name), value);
}

Vector4 Shader::GetGlobalVector(std::string_view name) {
    // Reading an unknown name also gives it an id. Zero comes back as well when the last write
    // under the id was of another type, such as a Color.
    return ShaderGlobals::GetVector(PropertyToID(name)).value_or(Vector4{});
}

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

void Shader::RegisterPassKernel(std::string name, ShaderPass kernel) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.kernels.insert_or_assign(std::move(name), std::move(kernel));
}

// A registered kernel hides an engine kernel of the same name. The result is a copy, so it stays
// usable once the lock is released, even if the entry is then replaced.
std::optional<ShaderPass> Shader::FindPassKernel(std::string_view name) {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (const auto it = s.kernels.find(name); it != s.kernels.end())
            return it->second;
    }
    return EnginePassKernel(name);
}

// Passes are resolved and copied now, so registering another kernel later leaves this shader as it
// is. The shader is not entered in byName, so Find does not return it.
std::shared_ptr<Shader> Shader::FromPassKernels(std::string name, const std::vector<std::string>& kernels) {
    std::vector<ShaderPass> passes;
    passes.reserve(kernels.size());
    for (const auto& kernel : kernels) {
        auto pass = FindPassKernel(kernel);
        if (!pass)
            throw std::invalid_argument(kUnknownPassKernel + kernel);
        passes.push_back(std::move(*pass));
    }
    return std::make_shared<Shader>(std::move(name), std::move(passes));
}

namespace {
struct PropertyIds {
    std::mutex mutex;
    detail::TextMap<int> byName; // under mutex; looked up by view
    // Index = id; a deque, so the texts handed out by PropertyName never move.
    std::deque<std::string> names; // appended under mutex
};
PropertyIds& Ids() {
    static PropertyIds ids;
    return ids;
}
} // namespace

int Shader::PropertyToID(std::string_view name) {
    auto& ids = Ids();
    std::lock_guard lock(ids.mutex);
    auto it = ids.byName.find(name);
    if (it == ids.byName.end()) {
        // The id is the count before the append: the first name gets 0, the next 1. Map and deque
        // must grow together, or ids stop matching indices.
        it = ids.byName.emplace(std::string(name), static_cast<int>(ids.names.size())).first;
        ids.names.emplace_back(name);
    }
    return it->second;
}

const std::string& Shader::PropertyName(int id) {
    static const std::string kNone;
    auto& ids = Ids();
    std::lock_guard lock(ids.mutex);
    return id >= 0 && static_cast<std::size_t>(id) < ids.names.size() ? ids.names[static_cast<std::size_t>(id)] : kNone;
}

} // namespace Platform
