// platform/net/detail/CurlGlobal.h
//
// libcurl's process-wide set-up, done once before the first handle of the web requests or the HTTP client.
// Not for use outside platform/net.
#pragma once

namespace Platform::detail {

// Any thread; the first call initialises libcurl, later calls return at once.
void EnsureCurlGlobalInit();

} // namespace Platform::detail
