// framework/hotfix/model/HFPatchProgressInfo.h
//
// HFPatchProgressInfo — the pending work of one target version: file changes still to apply (in order of
// arrival), changes whose apply failed (in order of failure), archives still to unpack, and the sub-step reached.
// Each change list has an index by virtual path, so a path occurs at most once per list; the list and its index
// hold the same ListedChange object (a change altered through one is altered in the other). The lists' nodes come
// from the entry's own pool: a record read back makes thousands at once, and the general heap was most of a load's
// cost. A listed change's three texts (path, MD5, address) are views: a change read back views them where they lie
// in the record's bytes, which the entry keeps (they are about 1.5 times the texts, and copying the texts out was
// a quarter of a load); any other change views the entry's text store, which hands out bytes from blocks that
// never move or shrink while the entry lives. A removed change's texts stay until the entry goes (an entry keeps
// at most what it was given, so its texts are bounded by the entry's own history).
// An index is one flat open-addressed array of (path hash, list position) cells, so a look-up touches one cell line
// and then only the node whose hash matches, where a node-based map walked a bucket and a node per step.
// Threads: none of its own; HFPatchInfo, which owns every entry, guards it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/collections/detail/FixedBlocks.h"
#include "framework/core/collections/detail/OpenCells.h"
#include "framework/hotfix/HotfixFwd.h"
#include "framework/hotfix/error/HotfixEnums.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "framework/hotfix/model/UnzipTask.h"

namespace Vorex::Framework::Hotfix {

// One change as an entry lists it: DiffInfo's members, the texts viewing bytes the entry keeps (the record it was
// read from, or its text store). Valid while the entry lives and the change stays listed.
class ListedChange {
public:
    // The three texts lie in one array, within 2 GiB of each other.
    ListedChange(std::string_view virtualPath, std::string_view fileMd5, std::string_view downloadUrl, PatchType type,
                 std::int64_t size)
        : m_texts(!virtualPath.empty() ? virtualPath.data()
                  : !fileMd5.empty()   ? fileMd5.data()
                                       : downloadUrl.data()),
          m_pathSize(TextSize(virtualPath)), m_md5Size(TextSize(fileMd5)), m_urlSize(TextSize(downloadUrl)),
          m_md5At(Distance(m_texts, fileMd5)), m_urlAt(Distance(m_texts, downloadUrl)), patchType(type),
          fileSize(size) {}

    std::string_view VirtualPath() const { return {m_texts, m_pathSize}; }
    std::string_view FileMd5() const { return {m_texts + m_md5At, m_md5Size}; }
    std::string_view DownloadUrl() const { return {m_texts + m_urlAt, m_urlSize}; }
    // An owning copy, tags and flags included.
    DiffInfo ToDiffInfo() const;

private:
    friend class HFPatchProgressInfo;
    [[noreturn]] static void TooLong();
    [[noreturn]] static void TooFarApart();
    static std::uint32_t TextSize(std::string_view text) {
        if (text.size() > UINT32_MAX)
            TooLong();
        return static_cast<std::uint32_t>(text.size());
    }
    // Where `text` starts, from `texts` (the two in one array); an empty text has no start of its own.
    static std::int32_t Distance(const char* texts, std::string_view text) {
        if (text.empty())
            return 0;
        const std::ptrdiff_t at = text.data() - texts;
        if (at < INT32_MIN || at > INT32_MAX)
            TooFarApart();
        return static_cast<std::int32_t>(at);
    }
    // The path's start (or, for an empty path, another text's); the MD5 and the address lie at their distances
    // from it, so one pointer serves the three texts wherever in the array each one lies.
    const char* m_texts;
    std::uint32_t m_pathSize, m_md5Size, m_urlSize;
    std::int32_t m_md5At, m_urlAt;

public:
    PatchType patchType = PatchType::DIFF;
    bool isInFirst = false;
    bool isInAll = false;
    std::int64_t fileSize = 0;

private:
    // Only a change merged from a manifest has tags; a record keeps none.
    std::unique_ptr<std::vector<std::string>> m_referenceTags;
};

class HFPatchProgressInfo {
    class TextStore;

public:
    using DiffList = std::pmr::list<ListedChange>;

    // What `readChanges` fills: one list of the entry being read.
    class ListFill {
    public:
        // Copies the change's texts into the entry's store.
        void Append(const DiffInfo& info);
        // Views the texts where they lie: inside the bytes the entry was given to keep.
        void AppendKept(std::string_view virtualPath, PatchType patchType, std::string_view fileMd5,
                        std::int64_t fileSize, std::string_view downloadUrl) {
            m_list.emplace_back(virtualPath, fileMd5, downloadUrl, patchType, fileSize);
        }

    private:
        friend class HFPatchProgressInfo;
        ListFill(DiffList& list, TextStore& store) : m_list(list), m_store(store) {}
        DiffList& m_list;
        TextStore& m_store;
    };

    // Raised when a virtual path is added to a list that already holds it. Message: kDuplicatePath + the path.
    static constexpr const char* kDuplicatePath = "An item with the same key has already been added. Key: ";

    // A new entry for a patch configuration: its TargetVersion, step Unzip, one unzip task per distinct archive
    // save path of its package archives (all unpacked into the configuration's unzip folder).
    explicit HFPatchProgressInfo(const HFPatchConfigData& config);
    // An entry read back from the record: `readChanges` appends the recorded changes to the (empty) unfinished and
    // failed lists, which are then indexed. The entry keeps `kept` (the record's bytes) while it lives, for the
    // texts appended in place. Raises HotfixException when a list holds a virtual path twice.
    HFPatchProgressInfo(std::string resVersion, PatchSubStep patchStep, std::vector<UnzipTask> unzipTasks,
                        const std::function<void(ListFill& unfinished, ListFill& failed)>& readChanges,
                        std::shared_ptr<const void> kept = nullptr);

    HFPatchProgressInfo(const HFPatchProgressInfo&) = delete;
    HFPatchProgressInfo& operator=(const HFPatchProgressInfo&) = delete;

    const std::string& ResVersion() const { return m_resVersion; }
    PatchSubStep PatchStep() const { return m_patchStep; }
    void SetPatchStep(PatchSubStep step) { m_patchStep = step; }
    const DiffList& UnFinishedPatchTaskList() const { return m_unfinished; }
    const DiffList& FailedPatchTaskList() const { return m_failed; }
    const std::vector<UnzipTask>& UnfinishedUnzipTasklist() const { return m_unzipTasks; }
    std::vector<UnzipTask>& UnfinishedUnzipTasklist() { return m_unzipTasks; }
    // The recorded change for a path, or null.
    const ListedChange* FindUnFinished(std::string_view virtualPath) const;

    // Append to the list and its index; raise HotfixException (kDuplicatePath) when the path is there already.
    void AddUnFinishPatchInfo(const DiffInfo& info);
    void AddFailedPatchInfo(const DiffInfo& info);
    // Remove the change with `info`'s path; false when the list has no such path.
    bool RemoveUnFinishPatchInfo(const DiffInfo& info);
    bool RemoveFailedPatchInfo(const DiffInfo& info);
    // Merges a manifest's changes (the merge rules of the patch manifest): a recorded DIFF becomes NEW or
    // REPLACE keeping its MD5, size and address; a DELETE of a first-package, every-package or present
    // optional-package file is skipped; everything else new is appended.
    void AddPatchInfo(const std::vector<DiffInfo>& infos);

private:
    // Keyed by the listed change's own path: a list node never moves and a recorded path never changes, so the
    // index holds no copy of it, only its hash, beside the node's position (for the list's own erase).
    class Index {
    public:
        // Room for `count` paths without growing again.
        void Reserve(std::size_t count) { m_cells.Reserve(count); }
        // The position of the change with this path, or null.
        const DiffList::iterator* Find(std::string_view path) const;
        // Indexes the node `at` under its path, whose HashOf is `hash`; false (nothing changed) when that path is
        // indexed already.
        bool Insert(DiffList::iterator at, std::uint64_t hash);
        static std::uint64_t HashOf(std::string_view path) { return std::hash<std::string_view>{}(path); }
        // Starts fetching the home cell of `hash`, so that inserts of a batch do not each wait for memory.
        void Prefetch(std::uint64_t hash) const { m_cells.Prefetch(hash); }
        // Takes the path out; its position, or nothing when it was not indexed.
        std::optional<DiffList::iterator> Erase(std::string_view path);

    private:
        Core::Collections::detail::OpenCells<ListedChange, DiffList::iterator> m_cells;
    };
    void Add(DiffList& list, Index& index, const DiffInfo& info);
    // A node for the change at the end of `list`, its texts copied into `store`.
    static DiffList::iterator Push(DiffList& list, TextStore& store, std::string_view virtualPath, PatchType patchType,
                                   std::string_view fileMd5, std::int64_t fileSize, std::string_view downloadUrl);
    static DiffList::iterator Push(DiffList& list, TextStore& store, const DiffInfo& info);
    // Indexes the node `at` of `list`; removes it and raises HotfixException when its path is indexed already.
    static void IndexNode(DiffList& list, Index& index, DiffList::iterator at, std::uint64_t hash);
    static bool Remove(DiffList& list, Index& index, const DiffInfo& info);

    // The lists' nodes, all of one size: blocks cut from chunks that double in size, freed ones reused. The general
    // pool resource's size classes and chunk bitmaps cost more than the node's own fill on a load.
    class NodeBlocks final : public std::pmr::memory_resource {
    public:
        NodeBlocks() = default;
        NodeBlocks(const NodeBlocks&) = delete;
        NodeBlocks& operator=(const NodeBlocks&) = delete;

    private:
        void* do_allocate(std::size_t bytes, std::size_t alignment) override;
        void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
        bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
        bool Fits(std::size_t bytes, std::size_t alignment) const;

        // The block size is fixed by the first request; chunks of 16 blocks doubling up to 4096.
        ::Vorex::Core::Collections::detail::FixedBlocks m_blocks{16, 4096};
    };

    // Bytes handed out back to back from blocks kept until the store goes; a block is never moved or resized, so
    // a view into it stays valid however much is added later.
    class TextStore {
    public:
        TextStore() = default;
        TextStore(const TextStore&) = delete;
        TextStore& operator=(const TextStore&) = delete;
        // `a`, `b` and `c` back to back; their start.
        const char* Append(std::string_view a, std::string_view b, std::string_view c);

    private:
        std::vector<std::unique_ptr<char[]>> m_blocks;
        char* m_next = nullptr;
        std::size_t m_left = 0;
        std::size_t m_lastBlock = 0; // bytes of the last block grown
    };

    NodeBlocks m_nodes;                 // first: outlives the lists
    TextStore m_texts;                  // likewise
    std::shared_ptr<const void> m_kept; // likewise: the record's bytes, for texts read in place
    std::string m_resVersion;
    PatchSubStep m_patchStep = PatchSubStep::None;
    DiffList m_unfinished{&m_nodes};
    Index m_unfinishedDict;
    DiffList m_failed{&m_nodes};
    Index m_failedDict;
    std::vector<UnzipTask> m_unzipTasks;
};

} // namespace Vorex::Framework::Hotfix
