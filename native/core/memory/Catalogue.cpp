/*
 * Files a heap's free chunks by page number: a size is split into three indices that lead through
 * nested arrays to a slot of _pages, and FindPage records in the context how far it got so that
 * CreatePage builds just the absent levels. SortPage and DeletePage keep the index, the descending
 * list and the bitmap in step. Level-3 arrays and pages come from the Pool and go back to it in
 * DeletePage. Init must run before any lookup, since the split depends on _level1Len.
 */
#include "native/core/memory/Catalogue.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/Pool.h"

namespace framework::Native::core {
namespace {

// ceil(sqrt(q)) in integers.
int CeilSqrt(int q) {
    int k = 0;
    while (k * k < q)
        ++k;
    return k;
}

} // namespace

void Catalogue::Init(int totalSize) {
    // For 10485760 bytes this is 1280 units, and 35 * 35 = 1225 is too small, so the result is 36.
    // The levels then span 288 * 36 * 8 = 82944 page numbers.
    _level2Len = std::max(1, CeilSqrt(totalSize / 8192));
    // The levels hold 64 * _level2Len^2 page numbers. The rounded-down division can leave the largest chunk a
    // heap can file beyond them (a heap just above a square number of 8 KiB units); one more slot per level
    // covers it.
    if (64 * _level2Len * _level2Len <= Page::PageNumberOf(std::max(16, totalSize - MemChunk::HEADER)))
        ++_level2Len;
    _level1Len = 8 * _level2Len;
    // Dividing 2^64 - 1 and adding 1 rounds 2^64 / _level1Len up without needing a 65-bit value;
    // for 8 it gives exactly 2^61.
    _level1Inverse = ~std::uint64_t{0} / static_cast<std::uint32_t>(_level1Len) + 1;
    _level1 = NArray(_level1Len, 0xFF);
    _level2 = NList<NArray>(_level2Len);
    _level3 = NList<NArray>(_level2Len);
    _pages = NList<NativePtr>(_level1Len);
    _pageHead = nullptr;
    // Page numbers stay below _level1Len^2 (the level-1 array has _level1Len slots).
    _presentWords = (_level1Len * _level1Len + 63) / 64;
    const int summaryWords = (_presentWords + 63) / 64;
    // Both bitmaps share one block, so Dispose frees just _present. A _level1Len of 288 needs 1296
    // words and 21 summary words.
    _present = reinterpret_cast<std::uint64_t*>(UnsafeUtility::Malloc((_presentWords + summaryWords) * 8, true));
    _presentSummary = _present + _presentWords;
}

void Catalogue::Dispose() {
    _level1.Dispose();
    for (int i = 0; i < _level2.Count(); ++i)
        _level2[i].Dispose();
    _level2.Dispose();
    // Decide which entries are current before releasing any array: a stale entry may name an array that a
    // current entry releases first.
    std::vector<int> current;
    for (int k = 0; k < _level3.Count(); ++k) {
        if (_level3[k].isAllocated() && _level3[k].IsStayAt(k))
            current.push_back(k);
    }
    for (int k : current)
        _level3[k].Dispose();
    _level3.Dispose();
    // DeletePage takes a page out of _pages before handing it to the pool, so pages returned there
    // are not freed here.
    for (int i = 0; i < _pages.Count(); ++i)
        UnsafeUtility::Free(_pages[i].ToPointer());
    _pages.Dispose();
    _pageHead = nullptr;
    if (_present)
        UnsafeUtility::Free(_present);
    _present = nullptr;
    _presentSummary = nullptr;
    _presentWords = 0;
}

// The state is set before each level is read, so on a null return it names the level whose entry
// was absent or stale, which is where CreatePage resumes.
Page* Catalogue::FindPage(int size, PageFindContext& context) {
    CaculatePageIndex(size, context);
    context.state = PageFindState::Level1;
    const int l2 = _level1[context.level1];
    if (l2 == -1)
        return nullptr;
    context.state = PageFindState::Level2;
    const int l3 = _level2[l2][context.level2];
    // Without the stay check a stale entry would lead into an array that may now serve another
    // range, and the lookup would return a page of the wrong size class.
    if (l3 == -1 || !_level3[l3].IsStayAt(l3))
        return nullptr;
    context.state = PageFindState::Level3;
    const int slot = _level3[l3][context.level3];
    if (slot == -1)
        return nullptr;
    context.state = PageFindState::Find;
    return _pages[slot].ToPointer<Page>();
}

Page* Catalogue::FindOrCreatePage(int size, PageFindContext& context, Pool& pool) {
    Page* page = FindPage(size, context);
    return page ? page : CreatePage(context, pool);
}

Page* Catalogue::CreatePage(PageFindContext& context, Pool& pool) {
    NArray level3;
    switch (context.state) {
    case PageFindState::Level3: {
        NArray level2 = _level2[_level1[context.level1]];
        level3 = _level3[level2[context.level2]];
        break;
    }
    case PageFindState::Level2: {
        NArray level2 = _level2[_level1[context.level1]];
        const int entry = level2[context.level2];
        if (entry == -1) {
            // The array is rented with the current count because that is the index Add is about to
            // give it; the two must match for IsStayAt to hold later.
            level3 = pool.RentPoolArray(_level3.Count());
            level2[context.level2] = _level3.Add(level3);
        } else {
            // A stale entry keeps its place: the new array is rented for the same index, so the
            // level-2 slot that names it needs no change.
            level3 = pool.RentPoolArray(entry);
            _level3[entry] = level3;
        }
        break;
    }
    case PageFindState::Level1:
    case PageFindState::Find: {
        NArray level2(_level2Len, 0xFF);
        _level1[context.level1] = _level2.Add(level2);
        level3 = pool.RentPoolArray(_level3.Count());
        level2[context.level2] = _level3.Add(level3);
        break;
    }
    }
    Page* page = pool.RentPoolPage(GetPageNumber(context));
    // The page remembers its level-3 array and slot there, which lets DeletePage clear the index
    // entry without searching.
    page->pageIndexArray = level3;
    page->index = context.level3;
    level3[context.level3] = _pages.Add(NativePtr(reinterpret_cast<std::uint8_t*>(page)));
    SortPage(page);
    return page;
}

// No level is tested for -1 or staleness, so the number's bit must be set. With _level1Len 288,
// number 1003 splits into level 1 slot 3 and rest 139, then level 2 slot 17 and level 3 slot 3.
Page* Catalogue::PageAt(int number) const {
    const auto [level1, r] = SplitLevel1(number);
    const int entry = _level2[_level1[level1]][r / LEVEL3_LEN];
    return _pages[_level3[entry][r % LEVEL3_LEN]].ToPointer<Page>();
}

// Searches strictly above the number. From 70 with 200 as the next one in use, word 1 is masked
// from bit 7 and gives nothing, the summary from bit 2 on finds word 3, and its bit 8 yields 3 *
// 64 + 8 = 200.
int Catalogue::NextPresent(int number) const {
    const int from = number + 1;
    int w = from >> 6;
    if (w >= _presentWords)
        return -1;
    // The rest of the number's own word, then the next non-zero word through the summary.
    std::uint64_t bits = _present[w] & (~std::uint64_t{0} << (from & 63));
    if (bits)
        return (w << 6) + std::countr_zero(bits);
    const int s = w + 1;
    int sw = s >> 6;
    const int summaryWords = (_presentWords + 63) / 64;
    // When the word count is a multiple of 64, the word after the last one falls outside the
    // summary: with 64 words, s = 64 gives sw = 1. The test prevents a read past the block.
    if (sw >= summaryWords)
        return -1;
    std::uint64_t summary = _presentSummary[sw] & (~std::uint64_t{0} << (s & 63));
    while (!summary) {
        if (++sw >= summaryWords)
            return -1;
        summary = _presentSummary[sw];
    }
    w = (sw << 6) + std::countr_zero(summary);
    return (w << 6) + std::countr_zero(_present[w]);
}

void Catalogue::SetPresent(int number, bool present) {
    const int w = number >> 6;
    const std::uint64_t bit = std::uint64_t{1} << (number & 63);
    if (present)
        _present[w] |= bit;
    else
        _present[w] &= ~bit;
    const std::uint64_t summaryBit = std::uint64_t{1} << (w & 63);
    // The summary bit follows the whole word, so removing one number keeps it set while another
    // number of that word is in use.
    if (_present[w])
        _presentSummary[w >> 6] |= summaryBit;
    else
        _presentSummary[w >> 6] &= ~summaryBit;
}

// Given a list of 40, 20, 10, page 15 finds 20 as the next number above and is linked after it,
// while page 50 becomes the head without a bitmap search.
void Catalogue::SortPage(Page* page) {
    const int number = page->_pageNumber;
    if (IsPresent(number))
        throw std::logic_error(kPageRepeated);
    // The list is sorted, so the page goes right after the smallest listed number above its own, or becomes
    // the head when there is none.
    const int above = !_pageHead || number > _pageHead->_pageNumber ? -1 : NextPresent(number);
    if (above == -1) {
        if (_pageHead)
            Page::AddPrev(page, _pageHead);
        _pageHead = page;
    } else {
        Page::AddNext(page, PageAt(above));
    }
    SetPresent(number, true);
}

void Catalogue::DeletePage(Page* page, Pool& pool) {
    NArray level3 = page->pageIndexArray;
    const int slot = level3[page->index];
    NativePtr moved;
    // The gap in _pages is filled by another page, whose level-3 entry must then name the new
    // slot; otherwise lookups of its size class would reach the wrong page or run off the list.
    if (_pages.RemoveAndSwap(slot, moved)) {
        Page* other = moved.ToPointer<Page>();
        other->pageIndexArray[other->index] = slot;
    }
    if (page->prev)
        page->prev->next = page->next;
    if (page->next)
        page->next->prev = page->prev;
    if (page == _pageHead) {
        _pageHead = page->next;
        if (_pageHead)
            _pageHead->prev = nullptr;
    }
    // The entry is cleared before the comparison, which could not recognise the array as empty
    // while this slot still named a page.
    level3[page->index] = -1;
    SetPresent(page->_pageNumber, false);
    if (level3.CompareData(pool.level3Target()))
        pool.ReturnPoolArray(level3);
    // The page goes back last, because the steps above still read its links, index and number.
    pool.ReturnPoolPage(page);
}

void Catalogue::ProfileInfo(std::string& sb) const {
    sb += Format(kProfileLevel1, _level1Len);
    for (int i = 0; i < _level1.Length(); ++i) {
        if (i > 0)
            sb += ",";
        sb += std::to_string(_level1[i]);
    }
    sb += ")\n";
    // The doubled brace in the format text prints as a single one; the closing brace below is
    // appended directly, so it is not doubled.
    sb += Format(kProfileLevel2, _level2.Count());
    for (int i = 0; i < _level2.Count(); ++i)
        sb += "index:" + std::to_string(i) + ":" + _level2[i].ToString() + "\n";
    sb += "}\n";
    sb += Format(kProfileLevel3, _level3.Count());
    for (int i = 0; i < _level3.Count(); ++i) {
        // A stale entry names an array that serves another entry or is spare: only its index is shown.
        sb += "index:" + std::to_string(i) + ":" +
              (_level3[i].IsStayAt(i) ? _level3[i].ToString() : std::string(NArray::kNullText)) + "\n";
    }
    sb += "}\n";
    sb += Format(kProfilePages, _pages.Count());
    for (int i = 0; i < _pages.Count(); ++i) {
        sb += std::to_string(i) + ":";
        _pages[i].ToPointer<Page>()->ProfileInfo(sb);
        sb += "\n";
    }
}

} // namespace framework::Native::core
