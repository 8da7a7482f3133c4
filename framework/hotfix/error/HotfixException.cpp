/*
 * Builds the prefixed message text of an update failure.
 */
#include "framework/hotfix/error/HotfixException.h"

#include <string>
#include <utility>

namespace Vorex::Framework::Hotfix {

namespace {

std::string Prefixed(HotfixError type, const std::string& message) {
    std::string text = "[";
    text += HotfixErrorName(type);
    text += "] ";
    text += message;
    return text;
}

} // namespace

// Both Prefixed calls read the parameter, not m_baseMessage, because the base class is built
// before any member. CheckFail with "x" gives "[CheckFail] x".
HotfixException::HotfixException(const std::string& message, HotfixError errorType, std::any param)
    : VorexException(Prefixed(errorType, message)), m_errorType(errorType), m_param(std::move(param)),
      m_baseMessage(message), m_message(Prefixed(errorType, message)) {}

} // namespace Vorex::Framework::Hotfix
