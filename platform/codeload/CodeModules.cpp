#include "platform/codeload/CodeModules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>

#include "platform/codeload/CodeManifest.h"
#include "platform/nativeload/NativeLibrary.h"
#include "platform/process/ProcessReset.h"
#include "platform/reflection/TypeRegistry.h"

namespace Platform::CodeLoad {
namespace {

struct State {
    const VxCodeServices* services = nullptr;
    std::vector<std::shared_ptr<CodeModule>> loaded;
    std::vector<std::string> metadata;
    std::map<std::string, const void*, std::less<>> offered;
};

// The registry keeps pointers to the types of declared classes: they live for the process, across resets too (the
// registry's own reset forgets them, and a later declaration takes new ones).
std::deque<Reflection::Type>& ClassTypes() {
    static std::deque<Reflection::Type> types;
    return types;
}

State& Current() {
    static State state;
    return state;
}

// Modules stay mapped (nothing is unloaded); only the lists start over, as in a new process.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "CodeModules", [] { Current() = State{}; });

// Holds the memory file until it is handed on.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& name) : m_fd(memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING)) {}
    ~MemoryFile() {
        if (m_fd >= 0)
            close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int Fd() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

bool CodeType::HasMethod(std::string_view name) const {
    for (const auto& method : m_methods)
        if (method.name && name == method.name && method.fn)
            return true;
    return false;
}

void CodeType::InvokeStatic(std::string_view name) const {
    for (const auto& method : m_methods)
        if (method.name && name == method.name && method.fn) {
            method.fn();
            return;
        }
    throw std::runtime_error(std::string(kNoMethod) + m_fullName + "." + std::string(name));
}

CodeObject::CodeObject(const VxCodeClass& codeClass) : m_class(codeClass) {
    if (!m_class.create)
        throw std::runtime_error(std::string("code class has no factory: ") + m_class.fullName);
    m_self = m_class.create();
}

CodeObject::~CodeObject() {
    if (m_class.destroy)
        m_class.destroy(m_self);
}

bool CodeObject::HasMethod(std::string_view name) const {
    for (std::int32_t i = 0; i < m_class.methodCount; ++i)
        if (m_class.methods[i].name && name == m_class.methods[i].name && m_class.methods[i].fn)
            return true;
    return false;
}

void CodeObject::Invoke(std::string_view name) {
    for (std::int32_t i = 0; i < m_class.methodCount; ++i)
        if (m_class.methods[i].name && name == m_class.methods[i].name && m_class.methods[i].fn) {
            m_class.methods[i].fn(m_self);
            return;
        }
    throw std::runtime_error(std::string(CodeType::kNoMethod) + m_class.fullName + "." + std::string(name));
}

std::shared_ptr<CodeType> CodeModule::GetType(std::string_view fullName) const {
    for (const auto& type : m_types)
        if (type->FullName() == fullName)
            return type;
    return nullptr;
}

void CodeModules::SetServices(const VxCodeServices* services) {
    Current().services = services;
}

std::shared_ptr<CodeModule> CodeModules::LoadFromBytes(const std::string& name, std::span<const std::uint8_t> bytes,
                                                       std::string_view expectedSha256) {
    if (bytes.empty())
        throw DllNotFoundException(kEmptyImage + name);
    return LoadFromImage(
        name, [&](const ImageSink& sink) { return sink(bytes); }, expectedSha256);
}

std::shared_ptr<CodeModule> CodeModules::LoadFromImage(const std::string& name,
                                                       const std::function<bool(const ImageSink&)>& fill,
                                                       std::string_view expectedSha256) {
    MemoryFile file(name);
    if (file.Fd() < 0)
        throw DllNotFoundException(kNotLoadable + name + ": " + std::strerror(errno));
    std::size_t size = 0;
    int writeError = 0;
    const bool filled = fill([&](std::span<const std::uint8_t> piece) {
        if (!WriteAll(file.Fd(), piece)) {
            writeError = errno;
            return false;
        }
        size += piece.size();
        return true;
    });
    if (writeError != 0)
        throw DllNotFoundException(kNotLoadable + name + ": " + std::strerror(writeError));
    if (!filled)
        return nullptr;
    if (size == 0)
        throw DllNotFoundException(kEmptyImage + name);
    if (fcntl(file.Fd(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        throw DllNotFoundException(kNotLoadable + name + ": " + std::strerror(errno));
    // The check reads what the loader will map: nothing can change the sealed file after this point.
    if (CodeManifest::Sha256HexOfFile(file.Fd(), size) != expectedSha256)
        throw DllNotFoundException(kDigestMismatch + name);
    const std::string path = "/proc/self/fd/" + std::to_string(file.Fd());
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw DllNotFoundException(kNotLoadable + name + ": " + (why ? why : "unknown"));
    }
    // The loader knows a module by its path: a later module must never get this path, so the (sealed) file stays
    // open as long as the module is mapped, which is for the process.
    file.Release();
    auto entry = reinterpret_cast<VxCodeEntryFn>(dlsym(handle, VX_CODE_ENTRY_NAME));
    if (!entry)
        throw EntryPointNotFoundException(kNoEntry + name);
    const VxCodeTypeTable* table = entry(Current().services);
    if (!table || (table->typeCount > 0 && !table->types) || table->typeCount < 0)
        throw EntryPointNotFoundException(kEntryRefused + name);
    std::vector<std::shared_ptr<CodeType>> types;
    for (std::int32_t i = 0; i < table->typeCount; ++i) {
        const VxCodeType& type = table->types[i];
        if (!type.fullName)
            continue;
        std::vector<VxCodeMethod> methods;
        if (type.methods && type.methodCount > 0)
            methods.assign(type.methods, type.methods + type.methodCount);
        types.push_back(std::make_shared<CodeType>(type.fullName, std::move(methods)));
    }
    if (table->classes && table->classCount > 0)
        DeclareClasses(name, {table->classes, static_cast<std::size_t>(table->classCount)});
    auto module = std::make_shared<CodeModule>(name, std::move(types));
    Current().loaded.push_back(module);
    return module;
}

const std::vector<std::shared_ptr<CodeModule>>& CodeModules::Loaded() {
    return Current().loaded;
}

LoadImageErrorCode CodeModules::LoadMetadataForAOTAssembly(std::span<const std::uint8_t> bytes,
                                                           HomologousImageMode /*mode*/) {
    MetadataImage image;
    const LoadImageErrorCode code = MetadataImage::CheckShape(bytes, &image);
    if (code == LoadImageErrorCode::OK)
        Current().metadata.push_back(image.assemblyName);
    return code;
}

const std::vector<std::string>& CodeModules::AcceptedMetadata() {
    return Current().metadata;
}

void CodeModules::DeclareClasses(const std::string& name, std::span<const VxCodeClass> classes) {
    using namespace Reflection;
    if (TypeRegistry::FindModule(name))
        return;
    TypeRegistry::RegisterModule(name, [&](ModuleBuilder& module) {
        std::map<std::string_view, const Type*> declared;
        for (const VxCodeClass& codeClass : classes) {
            if (!codeClass.fullName)
                continue;
            Type& type = ClassTypes().emplace_back();
            TypeBuilder builder = module.Declare(type, codeClass.fullName, TypeKind::Class);
            if (codeClass.baseFullName) {
                // Bases come first in a table, or from a module registered before.
                const auto here = declared.find(codeClass.baseFullName);
                const Type* base = here != declared.end() ? here->second : TypeRegistry::Find(codeClass.baseFullName);
                if (!base)
                    throw std::logic_error(std::string("base type not registered: ") + codeClass.baseFullName);
                builder.Base(*base);
            }
            builder.Constructor(Reflection::Constructor{
                {}, [codeClass](const std::vector<std::any>&) { return std::make_unique<CodeObject>(codeClass); }});
            declared.emplace(codeClass.fullName, &type);
        }
    });
}

void CodeModules::ProvideService(const std::string& name, const void* table) {
    if (table)
        Current().offered[name] = table;
    else
        Current().offered.erase(name);
}

const void* CodeModules::FindService(std::string_view name) {
    const auto found = Current().offered.find(name);
    return found == Current().offered.end() ? nullptr : found->second;
}

} // namespace Platform::CodeLoad
