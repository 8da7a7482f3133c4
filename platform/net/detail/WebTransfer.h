// platform/net/detail/WebTransfer.h
//
// WebTransfer — the libcurl side of one running WebRequest. Built on the main thread when the request is sent,
// then owned by the web worker thread until the transfer ends; the worker hands it back to the main thread
// through WebRequestPump's finished list (under its mutex), after which only the main thread reads it.
// Not for use outside platform/net.
#pragma once
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Platform::detail {

struct WebTransfer {
    WebTransfer() = default;
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;
    ~WebTransfer() {
        if (easy)
            curl_easy_cleanup(easy);
        if (headers)
            curl_slist_free_all(headers);
    }

    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<std::uint8_t> uploadData; // the body curl reads; lives as long as the handle
    bool keepBody = false;                // a download handler wants the body
    std::uint64_t maxBody = 0;            // the handler's body limit; 0: none

    // Written by the worker while the transfer runs, read by the main thread after the hand-off.
    std::vector<std::uint8_t> body;
    std::vector<std::pair<std::string, std::string>> responseHeaders; // of the latest response
    CURLcode code = CURLE_OK;
    long responseCode = 0;
    bool bodyTooLarge = false; // the body passed maxBody and the transfer was ended

    std::atomic<std::uint64_t> downloaded{0}; // readable from the main thread at any time
};

} // namespace Platform::detail
