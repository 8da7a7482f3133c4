// platform/codeload/CodeModules.h
//
// CodeModules — the hot-update runtime: code modules are shared objects loaded from bytes, never from a disk path
// that could be swapped after the check. The bytes go into an anonymous memory file (close-on-exec, sealing
// allowed; with LoadFromImage, written there by the caller piece by piece), which is then sealed against writing,
// growing and shrinking; the sealed contents are hashed (SHA-256) and compared with the digest the caller verified, and
// only then mapped by the dynamic loader through
// "/proc/self/fd/N"; the descriptor is closed after. The module's entry (CodeModuleAbi.h) receives the services
// table and returns its types. Modules stay loaded for the process (never unloaded), listed in load order.
// Failures raise the native loader's exceptions: DllNotFoundException when the bytes cannot become a module
// (empty, digest mismatch, not loadable), EntryPointNotFoundException when the entry is absent or refuses.
// Supplementary metadata for ahead-of-time modules is accepted when its shape is right (MetadataImage.h).
// Classes a module declares are entered into the type registry as one module of its name (DeclareClasses), each
// with its direct base and a constructor without arguments that makes a CodeObject; a module name registered
// already (the same module loaded again) keeps its first classes. A class whose base is unknown, or a full name
// taken, refuses the whole table with the registry's std::logic_error.
// Services: tools of the client offer C tables by name (ProvideService); a module finds them through the
// services table's FindService.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codeload/CodeModuleAbi.h"
#include "platform/codeload/MetadataImage.h"
#include "platform/reflection/Type.h"

namespace Platform::CodeLoad {

// One type a module declares: its full name and static methods.
class CodeType {
public:
    static constexpr const char* kNoMethod = "Method not found: ";

    CodeType(std::string fullName, std::vector<VxCodeMethod> methods)
        : m_fullName(std::move(fullName)), m_methods(std::move(methods)) {}
    const std::string& FullName() const { return m_fullName; }
    bool HasMethod(std::string_view name) const;
    // Calls the static method `name`; raises std::runtime_error (kNoMethod + name) when it has none.
    void InvokeStatic(std::string_view name) const;

private:
    std::string m_fullName;
    std::vector<VxCodeMethod> m_methods;
};

// One object of a module's class: made by the class's factory, released by its destroy when this ends.
class CodeObject : public Reflection::Object {
public:
    explicit CodeObject(const VxCodeClass& codeClass);
    ~CodeObject() override;
    CodeObject(const CodeObject&) = delete;
    CodeObject& operator=(const CodeObject&) = delete;
    const char* ClassName() const { return m_class.fullName; }
    bool HasMethod(std::string_view name) const;
    // Calls the instance method `name`; raises std::runtime_error (CodeType::kNoMethod + name) when it has none.
    void Invoke(std::string_view name);

private:
    VxCodeClass m_class;
    void* m_self = nullptr;
};

class CodeModule {
public:
    CodeModule(std::string name, std::vector<std::shared_ptr<CodeType>> types)
        : m_name(std::move(name)), m_types(std::move(types)) {}
    const std::string& Name() const { return m_name; }
    const std::vector<std::shared_ptr<CodeType>>& GetTypes() const { return m_types; }
    // The type of that full name, or null.
    std::shared_ptr<CodeType> GetType(std::string_view fullName) const;

private:
    std::string m_name;
    std::vector<std::shared_ptr<CodeType>> m_types;
};

class CodeModules {
public:
    static constexpr const char* kEmptyImage = "code module has no bytes: ";
    static constexpr const char* kDigestMismatch = "code module does not match its verified digest: ";
    static constexpr const char* kNotLoadable = "code module cannot be loaded: ";
    static constexpr const char* kNoEntry = "code module has no entry: ";
    static constexpr const char* kEntryRefused = "code module refused the services table: ";

    // The table handed to every entry from now on; must stay valid for the process (modules keep it).
    static void SetServices(const VxCodeServices* services);
    // Loads `bytes` as the module `name` after checking their SHA-256 (lower-case hex) against `expectedSha256`.
    static std::shared_ptr<CodeModule> LoadFromBytes(const std::string& name, std::span<const std::uint8_t> bytes,
                                                     std::string_view expectedSha256);
    // The same for bytes the caller writes into the memory file itself, so they are never held whole in a buffer
    // of their own: `fill` hands them in order to the sink it is given (which answers false when the file takes no
    // more) and returns whether it gave them all. Null, with nothing loaded, when it did not.
    using ImageSink = std::function<bool(std::span<const std::uint8_t>)>;
    static std::shared_ptr<CodeModule> LoadFromImage(const std::string& name,
                                                     const std::function<bool(const ImageSink&)>& fill,
                                                     std::string_view expectedSha256);
    // Every module loaded in this process, in load order.
    static const std::vector<std::shared_ptr<CodeModule>>& Loaded();
    // Accepts supplementary metadata (its shape checked) and answers with the runtime's code.
    static LoadImageErrorCode LoadMetadataForAOTAssembly(std::span<const std::uint8_t> bytes, HomologousImageMode mode);
    // Names of the modules whose metadata was accepted, in order.
    static const std::vector<std::string>& AcceptedMetadata();
    // Enters `classes` into the type registry as the module `name` (see above); LoadFromBytes calls it with the
    // table's classes. The entries must stay valid for the process (a module's static table).
    static void DeclareClasses(const std::string& name, std::span<const VxCodeClass> classes);
    // Offers `table` under `name` (null withdraws it); FindService answers it, null for a name not offered.
    static void ProvideService(const std::string& name, const void* table);
    static const void* FindService(std::string_view name);
};

} // namespace Platform::CodeLoad
