// platform/async/CancellationToken.h
//
// The cancellation tokens live with the thread pool's task factory (platform/threading), beneath the tasks that
// also take them; this header keeps the tasks' include working.
#pragma once
#include "platform/threading/CancellationToken.h"
