#include "platform/nativeload/NativeLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

#include "platform/process/ProcessReset.h"

namespace Platform {

namespace {

#ifndef VOREX_NATIVE_DIR
#define VOREX_NATIVE_DIR ""
#endif

struct LoaderState {
    std::mutex mutex;
    std::vector<std::string> added;                                        // under mutex
    std::unordered_map<std::string, std::shared_ptr<NativeLibrary>> cache; // under mutex
    std::vector<std::shared_ptr<NativeLibrary>> forgotten;                 // under mutex; see the reset
};

LoaderState& State() {
    static LoaderState* state = new LoaderState(); // never destroyed: libraries stay loaded until exit
    return *state;
}

// Forgets the added folders and which name was loaded from where, so the next Load searches again. The
// libraries themselves stay loaded: function pointers taken from them must stay valid.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "NativeLibrary", [] {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.added.clear();
        for (auto& [name, library] : s.cache)
            s.forgotten.push_back(std::move(library));
        s.cache.clear();
    });

// Call with the state's mutex held.
std::vector<std::string> Folders(const LoaderState& s) {
    std::vector<std::string> folders = s.added;
    if (const char* env = std::getenv("VOREX_NATIVE_PATH")) {
        std::string list = env;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    if (*VOREX_NATIVE_DIR)
        folders.emplace_back(VOREX_NATIVE_DIR);
    return folders;
}

std::string DlError() {
    const char* e = dlerror();
    return e ? e : "unknown dynamic loader error";
}

} // namespace

NativeLibrary::NativeLibrary(std::string name, std::string path, void* handle)
    : m_name(std::move(name)), m_path(std::move(path)), m_handle(handle) {}

NativeLibrary::~NativeLibrary() {
    if (m_handle)
        dlclose(m_handle);
}

void NativeLibrary::AddSearchPath(const std::string& folder) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.added.push_back(folder);
}

std::vector<std::string> NativeLibrary::SearchPaths() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return Folders(s);
}

std::shared_ptr<NativeLibrary> NativeLibrary::Load(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos)
        throw DllNotFoundException("Unable to load DLL '" + name + "': not a library name");
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (auto it = s.cache.find(name); it != s.cache.end())
        return it->second;
    const std::string file = "lib" + name + ".so";
    std::string errors;
    for (const auto& folder : Folders(s)) {
        std::string path = folder + (folder.back() == '/' ? "" : "/") + file;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            std::shared_ptr<NativeLibrary> lib(new NativeLibrary(name, path, handle));
            s.cache[name] = lib;
            return lib;
        }
        errors += DlError() + "; "; // present but unloadable: say why, then keep looking
    }
    if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        std::shared_ptr<NativeLibrary> lib(new NativeLibrary(name, file, handle));
        s.cache[name] = lib;
        return lib;
    }
    errors += DlError();
    throw DllNotFoundException("Unable to load DLL '" + name + "': " + errors);
}

void* NativeLibrary::GetEntry(const std::string& symbol) const {
    dlerror(); // clear a stale error (the text is per thread)
    void* address = dlsym(m_handle, symbol.c_str());
    if (!address) {
        const char* e = dlerror();
        throw EntryPointNotFoundException("Unable to find an entry point named '" + symbol + "' in DLL '" + m_name +
                                          "': " + (e ? e : "symbol is null"));
    }
    return address;
}

} // namespace Platform
