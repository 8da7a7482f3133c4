// framework/core/kernel/FileReadResult.h
//
// FileReadResult — the outcome of one FileReadRequest: the text (String reads) or bytes (Byte reads) of the
// file, or, when the read failed, the error it raised and no content.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/kernel/FileReadRequest.h"

namespace Vorex::Core {

class FileReadResult {
public:
    FileReadResult() = default;
    explicit FileReadResult(std::shared_ptr<FileReadRequest> request) : m_Request(std::move(request)) {}

    const std::optional<std::string>& GetStringContent() const { return m_strContent; }
    const std::optional<std::vector<std::uint8_t>>& GetByteContent() const { return m_byteContent; }
    // True when the read failed (m_Error holds its error).
    bool WithError() const { return m_Error != nullptr; }

    std::shared_ptr<FileReadRequest> m_Request;
    std::optional<std::string> m_strContent;
    std::optional<std::vector<std::uint8_t>> m_byteContent;
    std::exception_ptr m_Error;
};

} // namespace Vorex::Core
