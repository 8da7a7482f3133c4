// platform/nativeload/NativeEntry.h
//
// Typed entry points of a native library, their types taken from the library's own C header. A binding
// includes that header (declarations only: the shared object is still loaded by name at run time, never
// linked) and resolves each entry point by its name alone:
//
//   #include "platform/natives/httpdownloader/VorexHttpDownloader.h"
//   auto start = VOREX_NATIVE_ENTRY(*library, StartDownload); // of type decltype(&::StartDownload)
//   start(handle);
//
// The name is written once and the pointer type is the C declaration's, so a changed C signature fails to
// compile in the binding instead of calling through a stale type. The name is looked up at global scope, so
// a wrapper method of the same name does not hide the C function.
// Threads: any thread (as NativeLibrary::GetEntry).
#pragma once
#include <type_traits>

#include "platform/nativeload/NativeLibrary.h"

namespace Platform {

// The address of `symbol` in `library` as the function pointer type `Fn`; raises EntryPointNotFoundException
// when the library lacks it.
template <class Fn> Fn NativeEntry(const NativeLibrary& library, const char* symbol) {
    static_assert(std::is_pointer_v<Fn> && std::is_function_v<std::remove_pointer_t<Fn>>,
                  "NativeEntry takes the pointer type of a declared C function");
    return reinterpret_cast<Fn>(library.GetEntry(symbol));
}

} // namespace Platform

// The C function `name`, declared by an included C header, resolved in `library` (a NativeLibrary) and typed
// by that declaration. `&::name` sits in an unevaluated operand, so nothing links against the library.
#define VOREX_NATIVE_ENTRY(library, name) (::Platform::NativeEntry<decltype(&::name)>((library), #name))
