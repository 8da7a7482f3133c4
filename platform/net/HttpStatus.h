// platform/net/HttpStatus.h
//
// Names of HTTP status codes: the reason phrase of the status line ("Not Found") and the same words run
// together as one name ("NotFound"), which the framework writes into its log lines.
// Threads: callable from any thread.
#pragma once
#include <string>

namespace Platform {

// "Not Found" for 404; "Unknown" for a code without a registered phrase.
const char* HttpReasonPhrase(long statusCode);

// "NotFound" for 404, "OK" for 200; the decimal code for a code without a registered phrase.
std::string HttpStatusName(long statusCode);

} // namespace Platform
