// platform/net/detail/CurlGlobal.h
//
// libcurl's process-wide set-up, done once before the first handle of any engine-side transfer (web requests,
// the HTTP and FTP clients, the streaming fetch). The only place of the engine side that initialises libcurl.
// Not for use outside platform/net.
#pragma once

namespace Platform::detail {

// Any thread; the first call initialises libcurl, later calls return at once.
void EnsureCurlGlobalInit();

} // namespace Platform::detail
