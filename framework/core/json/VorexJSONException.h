// framework/core/json/VorexJSONException.h
//
// The errors that VorexJSON raises for malformed text (Invalid) and for shapes an entry cannot produce
// (NotSupport). Conversion failures of single values are raised as standard errors instead (see VorexJSON.h).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Vorex::Core {

enum class VorexJSONExceptionType : std::int32_t { NotSupport = 0, Invalid = 1 };

class VorexJSONException : public std::runtime_error {
public:
    VorexJSONException(VorexJSONExceptionType exceptionType, const std::string& msg)
        : std::runtime_error(msg), m_type(exceptionType) {}

    VorexJSONExceptionType ExceptionType() const { return m_type; }

private:
    VorexJSONExceptionType m_type;
};

class VorexJSONInvalidException : public VorexJSONException {
public:
    explicit VorexJSONInvalidException(const std::string& msg)
        : VorexJSONException(VorexJSONExceptionType::Invalid, msg) {}
};

class VorexJSONNotSupportedException : public VorexJSONException {
public:
    explicit VorexJSONNotSupportedException(const std::string& msg)
        : VorexJSONException(VorexJSONExceptionType::NotSupport, msg) {}
};

} // namespace Vorex::Core
