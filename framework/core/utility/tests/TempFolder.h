// framework/core/utility/tests/TempFolder.h
//
// Kept only for the test folders still including it by this path; the folder itself is in platform/testing.
#pragma once
#include "platform/testing/TempFolder.h"
