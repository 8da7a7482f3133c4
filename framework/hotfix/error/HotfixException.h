// framework/hotfix/error/HotfixException.h
//
// HotfixException — every failure of the update: a HotfixError type, the message it was made with
// (BaseMessage) and an optional extra value for the receiver. what() and Message() are
// "[" + type name + "] " + BaseMessage, so two errors compare by type and Message().
//
//     throw HotfixException("Unzip Empty , manifestFileName not found!", HotfixError::UnzipError);
//
// Not meant to be derived from. Threads: an immutable value once made.
#pragma once
#include <any>
#include <string>

#include "framework/core/base/VorexException.h"
#include "framework/hotfix/error/HotfixEnums.h"

namespace Vorex::Framework::Hotfix {

class HotfixException final : public Vorex::VorexException {
public:
    HotfixException() : HotfixException(std::string()) {}
    explicit HotfixException(const std::string& message) : HotfixException(message, HotfixError::Exception) {}
    explicit HotfixException(HotfixError errorType) : HotfixException(std::string(), errorType) {}
    HotfixException(const std::string& message, HotfixError errorType, std::any param = {});

    HotfixError errorType() const noexcept { return m_errorType; }
    const std::any& param() const noexcept { return m_param; }
    // "[" + type name + "] " + the construction message.
    const std::string& Message() const noexcept { return m_message; }
    const std::string& BaseMessage() const noexcept { return m_baseMessage; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    HotfixError m_errorType;
    std::any m_param;
    std::string m_baseMessage;
    std::string m_message;
};

} // namespace Vorex::Framework::Hotfix
