/*
 * Turns a configuration, a saved record or a manifest into the work lists of one target version,
 * and keeps the two change lists in step with their path indexes. A change goes in by two steps:
 * Push appends a node, then IndexNode enters that node under its path or takes it off the list
 * again. Removal goes the other way, index first and node second, because the index compares paths
 * through the nodes. Reading a record fills both lists before indexing either. The two lists share
 * one node pool and one text store.
 */
#include "framework/hotfix/model/HFPatchProgressInfo.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "framework/core/service/ServiceFactory.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/error/HotfixException.h"

namespace Vorex::Framework::Hotfix {

using Core::Service::OptionalTagState;
using Core::Service::ServiceFactory;

HFPatchProgressInfo::HFPatchProgressInfo(const HFPatchConfigData& config)
    : m_resVersion(config.TargetVersion), m_patchStep(PatchSubStep::Unzip) {
    const std::string unzipPath = config.GetPatchUnzipPath();
    std::unordered_set<std::string> seen;
    for (const HFPackagePatchInfo& package : config.AllPackagePatchInfos()) {
        std::string savePath = package.GetPatchSavePath();
        // The first package with a given save path wins: if packages A and B both save to one
        // archive, a single task is made and it carries A's name. The insert copies the path, so
        // it can still be moved into the task below.
        if (!seen.insert(savePath).second)
            continue;
        m_unzipTasks.emplace_back(m_resVersion, package.PackageName(), std::move(savePath), unzipPath,
                                  config.PatchCompressType);
    }
}

HFPatchProgressInfo::HFPatchProgressInfo(std::string resVersion, PatchSubStep patchStep,
                                         std::vector<UnzipTask> unzipTasks,
                                         const std::function<void(ListFill&, ListFill&)>& readChanges,
                                         std::shared_ptr<const void> kept)
    : m_kept(std::move(kept)), m_resVersion(std::move(resVersion)), m_patchStep(patchStep),
      m_unzipTasks(std::move(unzipTasks)) {
    ListFill unfinished(m_unfinished, m_texts), failed(m_failed, m_texts);
    // The fills append without looking for duplicates. A path listed twice comes to light only in
    // the indexing below, whose exception then ends the construction.
    readChanges(unfinished, failed);
    // A record read back holds thousands of changes: the indexes are sized once and point at the nodes in place.
    for (auto [list, index] : {std::pair{&m_unfinished, &m_unfinishedDict}, std::pair{&m_failed, &m_failedDict}}) {
        // Has to come before the prefetches: growing the cells later would leave the fetched home
        // cells stale.
        index->Reserve(list->size());
        // In batches: every home cell of a batch is asked for before the first insert waits for its own.
        constexpr std::size_t kBatch = 16;
        std::array<std::pair<DiffList::iterator, std::uint64_t>, kBatch> batch;
        for (auto it = list->begin(); it != list->end();) {
            std::size_t count = 0;
            // With 40 changes the batches are 16, 16 and 8. The outer iterator moves on here,
            // while the second loop works from the positions saved in the batch.
            for (; it != list->end() && count < kBatch; ++it, ++count) {
                batch[count] = {it, Index::HashOf(it->VirtualPath())};
                index->Prefetch(batch[count].second);
            }
            for (std::size_t i = 0; i < count; ++i)
                IndexNode(*list, *index, batch[i].first, batch[i].second);
        }
    }
}

const ListedChange* HFPatchProgressInfo::FindUnFinished(std::string_view virtualPath) const {
    const DiffList::iterator* at = m_unfinishedDict.Find(virtualPath);
    // Points at the list node and not at the index cell, so the result outlasts later additions
    // and ends only when the change is removed.
    return at ? &**at : nullptr;
}

void ListedChange::TooLong() {
    throw std::length_error("a change's text is longer than 4 GiB");
}

void ListedChange::TooFarApart() {
    throw std::length_error("a change's texts lie more than 2 GiB apart");
}

// The result owns its texts, so it may outlive both the listed change and the entry.
DiffInfo ListedChange::ToDiffInfo() const {
    DiffInfo info(std::string(VirtualPath()), patchType, std::string(FileMd5()), fileSize, std::string(DownloadUrl()));
    if (m_referenceTags)
        info.referenceTags = *m_referenceTags;
    info.isInFirst = isInFirst;
    info.isInAll = isInAll;
    return info;
}

// Only the list grows here; the constructor indexes the node once reading is done.
void HFPatchProgressInfo::ListFill::Append(const DiffInfo& info) {
    Push(m_list, m_store, info);
}

const char* HFPatchProgressInfo::TextStore::Append(std::string_view a, std::string_view b, std::string_view c) {
    const std::size_t bytes = a.size() + b.size() + c.size();
    // Blocks run 4096, 8192, 16384 and so on up to 1 MiB. A request above that gets a block of
    // exactly its own size without raising the next doubling. What was left of the previous block
    // is given up, since the three texts must lie in one array.
    if (bytes > m_left) {
        // Changes are copied in one by one: blocks double, so a long run of adds costs few allocations.
        m_lastBlock = std::clamp<std::size_t>(m_lastBlock * 2, 4096, 1 << 20);
        m_left = std::max(bytes, m_lastBlock);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_left));
        m_next = m_blocks.back().get();
    }
    char* const start = m_next;
    char* at = std::copy(a.begin(), a.end(), start);
    at = std::copy(b.begin(), b.end(), at);
    std::copy(c.begin(), c.end(), at);
    m_next += bytes;
    m_left -= bytes;
    return start;
}

HFPatchProgressInfo::DiffList::iterator HFPatchProgressInfo::Push(DiffList& list, TextStore& store,
                                                                  std::string_view virtualPath, PatchType patchType,
                                                                  std::string_view fileMd5, std::int64_t fileSize,
                                                                  std::string_view downloadUrl) {
    // Before the copy: a text over 4 GiB is refused without first taking room for it.
    for (const std::string_view text : {virtualPath, fileMd5, downloadUrl})
        ListedChange::TextSize(text);
    const char* texts = store.Append(virtualPath, fileMd5, downloadUrl);
    // With a path of 10 characters and an MD5 of 32, the MD5 starts at 10 and the address at 42.
    const std::size_t md5At = virtualPath.size(), urlAt = md5At + fileMd5.size();
    list.emplace_back(std::string_view(texts, virtualPath.size()), std::string_view(texts + md5At, fileMd5.size()),
                      std::string_view(texts + urlAt, downloadUrl.size()), patchType, fileSize);
    return std::prev(list.end());
}

HFPatchProgressInfo::DiffList::iterator HFPatchProgressInfo::Push(DiffList& list, TextStore& store,
                                                                  const DiffInfo& info) {
    const auto at = Push(list, store, info.virtualPath, info.patchType, info.fileMd5, info.fileSize, info.downloadUrl);
    at->isInFirst = info.isInFirst;
    at->isInAll = info.isInAll;
    // Without tags nothing is allocated, and ToDiffInfo then leaves the copy's tags empty.
    if (!info.referenceTags.empty()) {
        try {
            at->m_referenceTags = std::make_unique<std::vector<std::string>>(info.referenceTags);
        } catch (...) {
            // The node is already listed but not indexed yet. Left there, it would be a change
            // that no look-up or removal by path could reach.
            list.erase(at);
            throw;
        }
    }
    return at;
}

// Allocation and release both ask this question, so a block goes back to the source it came from.
// A request smaller than the block size still takes a whole block.
bool HFPatchProgressInfo::NodeBlocks::Fits(std::size_t bytes, std::size_t alignment) const {
    return alignment <= alignof(std::max_align_t) && bytes <= m_blocks.Size();
}

void* HFPatchProgressInfo::NodeBlocks::do_allocate(std::size_t bytes, std::size_t alignment) {
    // The first request of ordinary alignment sets the block size for good; larger or over-aligned
    // requests go to the general heap.
    if (m_blocks.Size() == 0 && alignment <= alignof(std::max_align_t))
        m_blocks.SetSize(bytes);
    if (!Fits(bytes, alignment))
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    return m_blocks.Take();
}

void HFPatchProgressInfo::NodeBlocks::do_deallocate(void* block, std::size_t bytes, std::size_t alignment) {
    if (!Fits(bytes, alignment)) {
        std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
        return;
    }
    m_blocks.Give(block);
}

namespace {

// The predicate holds a view, not a copy, so it must not outlast the path it was made from.
auto SamePath(std::string_view path) {
    return [path](const ListedChange& change) { return change.VirtualPath() == path; };
}

} // namespace

// The pointer leads into the cell array: use it before the index changes again.
const HFPatchProgressInfo::DiffList::iterator* HFPatchProgressInfo::Index::Find(std::string_view path) const {
    const std::size_t cell = m_cells.Find(HashOf(path), SamePath(path));
    return m_cells.Used(cell) ? &m_cells.ItemAt(cell) : nullptr;
}

bool HFPatchProgressInfo::Index::Insert(DiffList::iterator at, std::uint64_t hash) {
    return m_cells.TryPlace(hash, at, SamePath(at->VirtualPath()));
}

std::optional<HFPatchProgressInfo::DiffList::iterator> HFPatchProgressInfo::Index::Erase(std::string_view path) {
    const std::size_t cell = m_cells.Find(HashOf(path), SamePath(path));
    if (!m_cells.Used(cell))
        return std::nullopt;
    // Copied out before the cell is vacated, because the caller still needs the position to erase
    // the node.
    const DiffList::iterator at = m_cells.ItemAt(cell);
    m_cells.Vacate(cell);
    return at;
}

void HFPatchProgressInfo::Add(DiffList& list, Index& index, const DiffInfo& info) {
    const auto at = Push(list, m_texts, info);
    IndexNode(list, index, at, Index::HashOf(at->VirtualPath()));
}

// Whichever way indexing fails, the new node leaves the list, so the list holds what it held
// before the add and the earlier change with that path stays.
void HFPatchProgressInfo::IndexNode(DiffList& list, Index& index, DiffList::iterator at, std::uint64_t hash) {
    // One look-up: the insert itself tells whether the path was there.
    bool inserted = false;
    try {
        inserted = index.Insert(at, hash);
    } catch (...) {
        list.erase(at);
        throw;
    }
    if (!inserted) {
        // Read before the erase, which ends the node that the path is reached through.
        std::string path(at->VirtualPath());
        list.erase(at);
        throw HotfixException(kDuplicatePath + path);
    }
}

bool HFPatchProgressInfo::Remove(DiffList& list, Index& index, const DiffInfo& info) {
    // Only the path of `info` counts; its type, size and MD5 may differ from the listed change.
    // The index goes first because its comparison reads the path from the node, which must still
    // exist.
    const std::optional<DiffList::iterator> at = index.Erase(info.virtualPath);
    if (!at)
        return false;
    list.erase(*at);
    return true;
}

void HFPatchProgressInfo::AddUnFinishPatchInfo(const DiffInfo& info) {
    Add(m_unfinished, m_unfinishedDict, info);
}

void HFPatchProgressInfo::AddFailedPatchInfo(const DiffInfo& info) {
    Add(m_failed, m_failedDict, info);
}

bool HFPatchProgressInfo::RemoveUnFinishPatchInfo(const DiffInfo& info) {
    return Remove(m_unfinished, m_unfinishedDict, info);
}

bool HFPatchProgressInfo::RemoveFailedPatchInfo(const DiffInfo& info) {
    return Remove(m_failed, m_failedDict, info);
}

// An added change is indexed at once, so a path that comes twice in `infos` merges with its first
// occurrence and raises nothing: a DIFF followed by a NEW gives one change of type NEW with the
// DIFF's MD5.
void HFPatchProgressInfo::AddPatchInfo(const std::vector<DiffInfo>& infos) {
    for (const DiffInfo& info : infos) {
        if (const DiffList::iterator* at = m_unfinishedDict.Find(info.virtualPath)) {
            ListedChange& recorded = **at;
            // Only a recorded DIFF is altered: one of size 100 met by a REPLACE of size 900
            // becomes a REPLACE of size 100. A recorded NEW, REPLACE or DELETE stays as it is,
            // whatever the manifest brings.
            if (recorded.patchType == PatchType::DIFF &&
                (info.patchType == PatchType::NEW || info.patchType == PatchType::REPLACE))
                recorded.patchType = info.patchType;
            continue;
        }
        // Reached only for paths not yet in the unfinished list, so a DELETE already recorded is
        // not tested again.
        if (info.patchType == PatchType::DELETE) {
            if (info.isInFirst || info.isInAll)
                continue;
            bool usedByPresentPackage = false;
            for (const std::string& tag : info.referenceTags) {
                // One tag in any state but None is enough to keep the file. With no tags the loop
                // finds no user, and the DELETE is appended.
                if (ServiceFactory::GetOptionalPackageExistFunc(tag) != OptionalTagState::None) {
                    usedByPresentPackage = true;
                    break;
                }
            }
            if (usedByPresentPackage)
                continue;
        }
        // Cannot meet a duplicate, since the look-up above has just missed this path.
        AddUnFinishPatchInfo(info);
    }
}

} // namespace Vorex::Framework::Hotfix
