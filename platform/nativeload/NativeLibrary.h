// platform/nativeload/NativeLibrary.h
//
// NativeLibrary — a native library loaded by name at run time, as the framework binds its native
// utilities. Load("x") loads "libx.so", looking in order in
//   1. the folders given to AddSearchPath (in the order added),
//   2. the folders of the environment variable VOREX_NATIVE_PATH (":"-separated),
//   3. the build's own library folder,
//   4. the dynamic loader's default search.
// A library is loaded once per name and kept for the life of the process (function pointers taken
// from it stay valid). Failures raise DllNotFoundException / EntryPointNotFoundException with the
// loader's own text.
// Threads: any thread.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {

class DllNotFoundException : public std::runtime_error {
public:
    explicit DllNotFoundException(const std::string& message) : std::runtime_error(message) {}
};

class EntryPointNotFoundException : public std::runtime_error {
public:
    explicit EntryPointNotFoundException(const std::string& message) : std::runtime_error(message) {}
};

class NativeLibrary {
public:
    // `name` without "lib" and ".so"; a name holding "/" is refused.
    static std::shared_ptr<NativeLibrary> Load(const std::string& name);
    static void AddSearchPath(const std::string& folder);
    // The folders searched before the loader's default search, in order.
    static std::vector<std::string> SearchPaths();

    ~NativeLibrary();
    NativeLibrary(const NativeLibrary&) = delete;
    NativeLibrary& operator=(const NativeLibrary&) = delete;

    // The address of `symbol`; raises EntryPointNotFoundException when it is absent.
    void* GetEntry(const std::string& symbol) const;
    template <class F> F* GetFunction(const std::string& symbol) const {
        return reinterpret_cast<F*>(GetEntry(symbol));
    }

    const std::string& Name() const { return m_name; }
    // The file that was loaded, or the bare file name when the default search found it.
    const std::string& Path() const { return m_path; }

private:
    NativeLibrary(std::string name, std::string path, void* handle);

    std::string m_name;
    std::string m_path;
    void* m_handle;
};

} // namespace Platform
