/* platform/codeload/CodeModuleAbi.h
 *
 * The C boundary between the client and a hot-loaded code module. A module exports one function,
 * VX_CODE_ENTRY_NAME; the client calls it once, right after mapping the module, with the services table, and the
 * module answers with its type table: the types it declares by full name, each with its static methods callable
 * without arguments, and the classes it declares (a base by full name, a factory and instance methods without
 * arguments), which the client enters into its type registry. The module links nothing of the client: everything
 * it may do to the client goes through the services table, which stays valid for the life of the process; tools
 * of the client offer their own C tables by name through FindService (null when none is offered).
 * Members added at the end of the tables are zero in a module written before them (aggregate initialisation).
 * Threads: the entry and every method run on the client's main thread; so do the callbacks the module installs.
 */
#ifndef VX_CODE_MODULE_ABI_H
#define VX_CODE_MODULE_ABI_H
#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#endif

#define VX_CODE_ABI_VERSION 1u
#define VX_CODE_ENTRY_NAME "VxCodeModule_Entry"

typedef void (*VxCodeFloatFn)(float value);
typedef void (*VxCodeVoidFn)(void);
typedef void (*VxCodeBoolFn)(int32_t value);
typedef void (*VxCodeTextFn)(const char* text);

/* What the client offers a module: a line of output and the setters of the shell's frame and event delegates.
 * A null function pointer given to a setter clears that delegate. */
typedef struct VxCodeServices {
    uint32_t abiVersion; /* VX_CODE_ABI_VERSION */
    void (*Print)(const char* text);
    void (*SetUpdate)(VxCodeFloatFn fn);
    void (*SetLateUpdate)(VxCodeFloatFn fn);
    void (*SetFixedUpdate)(VxCodeVoidFn fn);
    void (*SetOnApplicationQuit)(VxCodeVoidFn fn);
    void (*SetOnApplicationFocus)(VxCodeBoolFn fn);
    void (*SetOnApplicationPause)(VxCodeBoolFn fn);
    void (*SetOnDeeplinkActivated)(VxCodeTextFn fn);
    void (*SetOnCrashReporter)(VxCodeTextFn fn);
    const void* (*FindService)(const char* name);
} VxCodeServices;

typedef struct VxCodeMethod {
    const char* name;
    VxCodeVoidFn fn;
} VxCodeMethod;

typedef struct VxCodeType {
    const char* fullName;
    const VxCodeMethod* methods;
    int32_t methodCount;
} VxCodeType;

typedef void* (*VxCodeCreateFn)(void);
typedef void (*VxCodeInstanceFn)(void* self);

typedef struct VxCodeInstanceMethod {
    const char* name;
    VxCodeInstanceFn fn;
} VxCodeInstanceMethod;

/* A class: objects are made by create and released by destroy; baseFullName names the direct base (a class of this
 * module or one registered before it), null for none. */
typedef struct VxCodeClass {
    const char* fullName;
    const char* baseFullName;
    VxCodeCreateFn create;
    VxCodeInstanceFn destroy;
    const VxCodeInstanceMethod* methods;
    int32_t methodCount;
} VxCodeClass;

typedef struct VxCodeTypeTable {
    const VxCodeType* types;
    int32_t typeCount;
    const VxCodeClass* classes;
    int32_t classCount;
} VxCodeTypeTable;

/*
 * Name:    VxCodeModule_Entry
 * Does:    receives the services table (kept by the module for the process) and describes the module.
 * Returns: the module's type table, static in the module; null when the module refuses the services' ABI version.
 */
typedef const VxCodeTypeTable* (*VxCodeEntryFn)(const VxCodeServices* services);

#ifdef __cplusplus
}
#endif
#endif
