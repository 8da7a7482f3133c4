// framework/hotfix/patch/DiffSourceStreamCache.cpp
#include "framework/hotfix/patch/DiffSourceStreamCache.h"

#include "framework/core/filesystem/VFileSystem.h"

namespace Vorex::Framework::Hotfix {

std::shared_ptr<DiffSourceStream> DiffSourceStreamCache::GetStream(std::string_view path) {
    std::lock_guard guard(m_lock);
    const std::string key(path);
    if (auto open = m_open.find(key); open != m_open.end())
        return open->second;
    std::shared_ptr<DiffSourceStream> entry;
    // A pooled entry brings its buffer along, which saves allocating another.
    if (!m_pool.empty()) {
        entry = std::move(m_pool.front());
        m_pool.pop_front();
    } else {
        entry = std::make_shared<DiffSourceStream>();
    }
    // Opened under the lock: a second caller for the same path must find this entry, not open the file again.
    entry->stream = Core::FileSystem::VFileSystem::OpenFile(path, Platform::FileMode::Open, Platform::FileAccess::Read);
    entry->path = key;
    entry->position = 0;
    // A reused entry may still carry the flag of an earlier file, which would fail this file's
    // patch.
    entry->failed = false;
    // Stored even when the stream is null, so later calls for the path get this entry instead of
    // trying to open the file again. If OpenFile throws, nothing is stored.
    m_open.emplace(key, entry);
    return entry;
}

void DiffSourceStreamCache::ReleaseStream(std::string_view path) {
    std::lock_guard guard(m_lock);
    const auto open = m_open.find(std::string(path));
    if (open == m_open.end())
        return;
    // Taken out of the map before the erase, which destroys the map's own pointer.
    std::shared_ptr<DiffSourceStream> entry = std::move(open->second);
    m_open.erase(open);
    entry->path.clear();
    if (entry->stream)
        entry->stream->Close();
    entry->stream.reset();
    m_pool.push_back(std::move(entry));
}

void DiffSourceStreamCache::ClearAll() {
    std::lock_guard guard(m_lock);
    // Streams are closed explicitly because a caller may still hold an entry and keep it alive
    // after the map is cleared.
    for (auto& [path, entry] : m_open)
        if (entry->stream)
            entry->stream->Close();
    m_open.clear();
    m_pool.clear();
}

std::size_t DiffSourceStreamCache::OpenCount() const {
    std::lock_guard guard(m_lock);
    return m_open.size();
}

std::size_t DiffSourceStreamCache::PooledCount() const {
    std::lock_guard guard(m_lock);
    return m_pool.size();
}

} // namespace Vorex::Framework::Hotfix
