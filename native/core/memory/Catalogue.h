// native/core/memory/Catalogue.h
//
// Catalogue — one heap's free chunks by size class, found in constant time. A page number p splits into
// level1 = p / _level1Len, then level2 and level3 = the rest's eighths: _level1 holds an index into _level2 per
// level-1 slot, each level-2 array an index into _level3 per level-2 slot, each level-3 array an index into
// _pages per level-3 slot (-1 = none everywhere). Level-3 arrays are recycled through the Pool when their last
// page goes; the entries that named them stay and are stale until a page of that range comes back: an entry of
// _level3 is current only while the stay of the array it names equals its index + 1. Level-1 entries and
// level-2 arrays live until Dispose.
// All pages also form one list in descending page number from the head (maxPage), the fallback when a
// size class has no free chunk. A bitmap of the page numbers in use (one bit per number, with a summary bit per
// non-zero word) finds a new page's neighbour in that list without walking it.
// Not thread-safe: the owning heap's lock guards every call.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "native/core/memory/NArray.h"
#include "native/core/memory/NList.h"
#include "native/core/memory/NativePtr.h"
#include "native/core/memory/Page.h"

namespace framework::Native::core {

class Pool;

class Catalogue {
public:
    static constexpr int LEVEL3_LEN = 8;
    static constexpr const char* kPageRepeated = "page repeated";
    static constexpr const char* kProfileLevel1 = "Level1[{0}]:(";
    static constexpr const char* kProfileLevel2 = "Level2[{0}]:\n{{\n";
    static constexpr const char* kProfileLevel3 = "Level3[{0}]:\n{{\n";
    static constexpr const char* kProfilePages = "Pages[{0}]:\n";

    Page* maxPage() const { return _pageHead; }
    void Init(int totalSize);
    void Dispose();
    // The page of `size`'s class, or null; `context` tells how far the search got.
    Page* FindPage(int size, PageFindContext& context);
    Page* FindOrCreatePage(int size, PageFindContext& context, Pool& pool);
    // Only after FindPage returned null with the same context.
    Page* CreatePage(PageFindContext& context, Pool& pool);
    // Only for a page with no words left.
    void DeletePage(Page* page, Pool& pool);
    int GetPageNumber(const PageFindContext& context) const {
        return _level1Len * context.level1 + LEVEL3_LEN * context.level2 + context.level3;
    }

    int level1Len() const { return _level1Len; }
    int level2Len() const { return _level2Len; }
    int pageCount() const { return _pages.Count(); }
    Page* page(int slot) const { return _pages[slot].ToPointer<Page>(); }
    int level3Count() const { return _level3.Count(); }
    void ProfileInfo(std::string& sb) const;

private:
    // Inline: every FindPage starts with it.
    void CaculatePageIndex(int size, PageFindContext& context) const {
        const int p = Page::PageNumberOf(size);
        context.lineOffset = Page::LineOf(size);
        const auto [level1, r] = SplitLevel1(p);
        context.level1 = level1;
        context.level2 = r / LEVEL3_LEN;
        context.level3 = r % LEVEL3_LEN;
    }
    // `number` / _level1Len and the remainder, by a multiplication with _level1Inverse instead of a division
    // (each lookup splits one or two page numbers, and the divisor is fixed from Init on).
    std::pair<int, int> SplitLevel1(int number) const {
        if (number < 0) [[unlikely]]
            return {number / _level1Len, number % _level1Len};
        const auto quotient = static_cast<int>(
            (static_cast<unsigned __int128>(_level1Inverse) * static_cast<std::uint32_t>(number)) >> 64);
        return {quotient, number - quotient * _level1Len};
    }
    void SortPage(Page* page);
    // The listed page numbered `number` (its bit is set), through the index.
    Page* PageAt(int number) const;
    // The smallest page number in use above `number`, or -1.
    int NextPresent(int number) const;
    void SetPresent(int number, bool present);
    bool IsPresent(int number) const { return (_present[number >> 6] >> (number & 63)) & 1; }

    NArray _level1;
    NList<NArray> _level2;
    NList<NArray> _level3;
    NList<NativePtr> _pages;
    Page* _pageHead = nullptr;
    std::int32_t _level2Len = 0;
    std::int32_t _level1Len = 0;
    std::uint64_t _level1Inverse = 0;         // 2^64 / _level1Len rounded up (_level1Len >= 8): exact 32-bit quotients
    std::uint64_t* _present = nullptr;        // bit p: page number p is listed; _level1Len^2 bits
    std::uint64_t* _presentSummary = nullptr; // bit w: word w of _present is not zero
    std::int32_t _presentWords = 0;
};

} // namespace framework::Native::core
