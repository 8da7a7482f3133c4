// framework/hotfix/patch/DiffSourceStreamCache.h
//
// DiffSourceStreamCache — one open read stream per old file while that file's binary diff is applied, so the
// patcher's many read callbacks for one file do not reopen it; released entries (with their 4096-byte copy
// buffers) are pooled for later files. One process-wide instance belongs to HDiffPatch.
//
//     auto entry = cache.GetStream("Lua/main.lua");   // opened once, through the virtual file system
//     ... entry->stream, entry->buffer ...
//     cache.ReleaseStream("Lua/main.lua");           // closed; the entry waits in the pool
//
// Threads: every operation may be called from any thread; one path's entry is used by one patch at a time.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/io/Stream.h"

namespace Vorex::Framework::Hotfix {

struct DiffSourceStream {
    static constexpr std::size_t BufferSize = 4096;

    std::string path;                         // empty while the entry waits in the pool
    std::unique_ptr<Platform::Stream> stream; // none when the file could not be opened
    std::array<std::uint8_t, BufferSize> buffer{};
    // Where a stream that cannot seek stands (bytes read since it was opened).
    std::int64_t position = 0;
    // Set when a read could not give the bytes asked for: the patch of this file must fail.
    bool failed = false;
};

class DiffSourceStreamCache {
public:
    // The open entry of `path`; when there is none, a pooled (or new) entry gets the stream that
    // VFileSystem::OpenFile(path, open, read) gives (the writable copy, else the built-in file) and the path.
    std::shared_ptr<DiffSourceStream> GetStream(std::string_view path);
    // Closes and drops the path's stream and pools its entry; nothing when the path has no open entry.
    void ReleaseStream(std::string_view path);
    // Drops every open entry (closing its stream) and empties the pool.
    void ClearAll();

    std::size_t OpenCount() const;
    std::size_t PooledCount() const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<std::string, std::shared_ptr<DiffSourceStream>> m_open;
    std::deque<std::shared_ptr<DiffSourceStream>> m_pool;
};

} // namespace Vorex::Framework::Hotfix
