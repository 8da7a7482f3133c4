#include "framework/core/filesystem/VFileIndex.h"

#include <algorithm>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/VFileIndex_generated.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/log/Log.h"

namespace Vorex::Core::FileSystem {

namespace {

[[noreturn]] void Refuse(const std::string& message) {
    Platform::Log::Error(message);
    throw VorexException(message);
}

} // namespace

VFileIndex VFileIndex::Load(std::span<const std::uint8_t> bytes, std::string_view innerRoot) {
    // Each table visit needs a 4-byte offset somewhere in the buffer, so this bound still caps the work a
    // hostile buffer can cause while admitting indexes of more than a million files.
    flatbuffers::Verifier::Options options;
    options.max_tables = static_cast<flatbuffers::uoffset_t>(std::max<std::size_t>(1'000'000, bytes.size() / 4));
    bool verified = bytes.size() < FLATBUFFERS_MAX_BUFFER_SIZE;
    if (verified) {
        flatbuffers::Verifier verifier(bytes.data(), bytes.size(), options);
        verified = VerifyVFileContentFBBuffer(verifier);
    }
    if (!verified)
        Refuse(detail::FormatText(kCorruptIndex, {kIndexFileName, std::to_string(bytes.size())}));

    const VFileContentFB* root = GetVFileContentFB(bytes.data());
    VFileIndex index;
    const auto* contents = root->entrys();
    std::size_t n = contents ? contents->size() : 0;
    index.m_contentFiles.reserve(n);
    index.m_contentEntryNames.reserve(n);
    index.m_contentFilePaths.reserve(n);
    // The count only sizes the table; a damaged one must not size it beyond what the buffer can hold.
    index.m_fileIndex.reserve(
        std::min(static_cast<std::size_t>(std::max(root->fileEntryCount(), 0)), bytes.size() / 4));

    Seen seen;
    for (std::size_t i = 0; i < n; ++i) {
        const VFileContentEntryFB* content = contents->Get(static_cast<flatbuffers::uoffset_t>(i));
        std::string name = content->contentFile() ? content->contentFile()->str() : std::string();
        // The full path is handed to loaders that open it as a file: it must stay inside the package.
        if (!detail::IsSafeRelativeName(name))
            Refuse(detail::FormatText(kUnsafeContentFile, {kIndexFileName, detail::ShowNul(name)}));
        index.m_contentEntryNames.push_back(kArchiveAssetsPrefix + name);
        index.m_contentFilePaths.push_back(std::string(innerRoot) + name);
        index.m_contentFiles.push_back(std::move(name));

        const auto* files = content->entrys();
        if (!files)
            continue;
        for (const VFileEntryFB* file : *files) {
            if (!file->path())
                Refuse(detail::FormatText(kEntryWithoutPath, {kIndexFileName, std::to_string(i)}));
            index.Add(file->path()->string_view(),
                      VFileEntry(static_cast<std::int32_t>(i), file->offset(), file->length()), seen);
        }
    }
    return index;
}

void VFileIndex::Add(std::string_view listed, const VFileEntry& entry, Seen& seen) {
    if (listed.find('\0') != std::string_view::npos) {
        Platform::Log::Error(detail::FormatText(kPathWithNul, {kIndexFileName, detail::ShowNul(listed)}));
        return;
    }
    if (listed.find('\\') == std::string_view::npos) {
        if (m_fileIndex.emplace(std::string(listed), entry).second)
            return;
        // Taken: by a "\" form listed earlier (this entry is skipped, once), or by this very path (damaged).
        if (seen.backslashKeys.contains(listed) && seen.skippedSlashForms.emplace(listed).second) {
            Platform::Log::Error(detail::FormatText(kNormalisedDuplicatePath, {kIndexFileName, listed, listed}));
            return;
        }
        Refuse(detail::FormatText(kDuplicatePath, {kIndexFileName, listed}));
    }
    if (!seen.backslashForms.emplace(listed).second)
        Refuse(detail::FormatText(kDuplicatePath, {kIndexFileName, listed}));
    std::string key = Framework::PathUtil::FormatPathSeparator(listed);
    if (!m_fileIndex.emplace(key, entry).second) {
        Platform::Log::Error(detail::FormatText(kNormalisedDuplicatePath, {kIndexFileName, listed, key}));
        return;
    }
    seen.backslashKeys.emplace(std::move(key));
}

bool VFileIndex::TryGetEntry(std::string_view virtualPath, VFileEntry& entry) const {
    auto find = [this](std::string_view key) { return m_fileIndex.find(key); };
    auto it = virtualPath.find('\\') == std::string_view::npos
                  ? find(virtualPath)
                  : find(Framework::PathUtil::FormatPathSeparator(virtualPath));
    if (it == m_fileIndex.end()) {
        entry = VFileEntry();
        return false;
    }
    entry = it->second;
    return true;
}

bool VFileIndex::Contains(std::string_view virtualPath) const {
    VFileEntry entry;
    return TryGetEntry(virtualPath, entry);
}

void VFileIndex::ForEach(const std::function<void(const std::string&, const VFileEntry&)>& visit) const {
    for (const auto& [path, entry] : m_fileIndex)
        visit(path, entry);
}

} // namespace Vorex::Core::FileSystem
