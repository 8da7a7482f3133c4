/* devops/test/OTestNodeAbi.h
 *
 * The node interface as a C table, for case classes of hot-loaded code modules (which link nothing of the
 * client): a module asks the services table's FindService for VX_OTEST_NODE_SERVICE and gets this table, or null
 * when no runner is present. Texts passed in are copied; GetCaseParam's answer stays valid until the next call.
 * Threads: main thread (case methods run there).
 */
#ifndef VX_OTEST_NODE_ABI_H
#define VX_OTEST_NODE_ABI_H
#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#endif

#define VX_OTEST_NODE_SERVICE "OTestNode"

typedef struct VxOTestNode {
    /* The current case reports its end. */
    void (*CaseFinished)(void);
    /* Records a step of the current case; screenType 0 none, 1 object snapshot, 2 screenshot. */
    void (*AddCaseSteps)(const char* key, const char* des, const char* tag, int32_t successed, int32_t screenType);
    /* Sends "$TestTag$:" + tag to the controller. */
    void (*SendTag)(const char* tag);
    /* Parameter `index` (0 to 4) of the current case, or defaultValue when it has none. */
    const char* (*GetCaseParam)(int32_t index, const char* defaultValue);
} VxOTestNode;

#ifdef __cplusplus
}
#endif
#endif
