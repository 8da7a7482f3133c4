// framework/core/kernel/FileReadRequest.h
//
// FileReadRequest and FileReadResult — one file to read (a path of the device's file system, read as text or
// bytes, with a parameter for the caller's own use) and what came of it: the content of the requested kind, or
// the error the read raised.
#pragma once
#include <any>
#include <cstdint>
#include <string>

namespace Vorex::Core {

enum class FileType : std::int32_t { String = 0, Byte = 1 };

class FileReadRequest {
public:
    FileReadRequest() = default;
    FileReadRequest(std::string path, FileType type, std::any param = {})
        : m_strPath(std::move(path)), m_ReadType(type), m_Param(std::move(param)) {}

    std::string m_strPath;
    FileType m_ReadType = FileType::String;
    std::any m_Param; // the caller's; never touched off the main thread
};

} // namespace Vorex::Core
