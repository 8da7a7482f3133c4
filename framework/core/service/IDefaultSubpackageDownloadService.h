// framework/core/service/IDefaultSubpackageDownloadService.h
//
// What the core knows of the subpackage side: its service interface (implemented there and handed out by
// ServiceFactory) and the state of an optional subpackage tag.
#pragma once
#include <cstdint>

namespace Vorex::Core::Service {

enum class OptionalTagState : std::int32_t { None = 0, Process = 1, Complete = 2, Delete = 3 };

// The subpackage download service. The core calls none of its operations; the subpackage side defines them.
class IDefaultSubpackageDownloadService {
public:
    virtual ~IDefaultSubpackageDownloadService() = default;
};

} // namespace Vorex::Core::Service
