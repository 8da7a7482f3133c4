// native/core/memory/Page.h
//
// The records of the free-chunk catalogue, all in unmanaged memory and guarded by their heap's lock:
// - Word: files one free chunk; words of one size form a stack (a PageLine). It also keeps how many bytes at the
//   start of the chunk's data may still hold what its last user wrote: every byte behind them reads zero, so the
//   heap clears only those bytes when it absorbs or gives back the chunk.
// - PageLine: the stack of free chunks of exactly one data size.
// - Page: eight lines covering the data sizes 128 p + 16 ... 128 p + 128 of page number p; pages also form one
//   list sorted by page number, largest (the head) first.
// Size classes: data size s (a multiple of 16, at least 16) is page (s - 16) >> 7, line
// ((s - ((s - 16) & ~127)) >> 4) - 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "native/core/memory/MemChunk.h"
#include "native/core/memory/NArray.h"

namespace framework::Native::core {

struct Word {
    static constexpr int SIZE = 24;
    MemChunk* mem;      // the free chunk this word files; null while pooled
    Word* next;         // next word of the same line, or of the pool
    std::int32_t stale; // data bytes of `mem` that may be non-zero, from its data start; the rest reads zero
};

struct PageLine {
    static constexpr int SIZE = 16;
    Word* _head;
    std::int32_t _count;

    int count() const { return _count; }
    // Pushes `word`; its chunk becomes Unused.
    void Write(Word* word);
    // Pops the top word (the caller checks count first); its chunk becomes Using.
    Word* Read();
    // Unlinks and returns the word that files `chunk`. A chunk that is not filed here is an internal
    // inconsistency and raises std::logic_error.
    Word* Delete(MemChunk* chunk);
};

enum class PageFindState : std::int32_t { Level1 = 0, Level2 = 1, Level3 = 2, Find = 3 };

// Where a page search for one size got to.
struct PageFindContext {
    std::int32_t level1 = 0;
    std::int32_t level2 = 0;
    std::int32_t level3 = 0;
    std::int32_t lineOffset = 0;
    PageFindState state = PageFindState::Level1;
};

struct Page {
    static constexpr int HEADER = 40;
    static constexpr int LINE_COUNT = 8;
    static constexpr int WORD_SIZE_RANGE = 112;
    static constexpr int kSize = HEADER + LINE_COUNT * PageLine::SIZE;

    static constexpr const char* kProfileNumber = "PageNumber:{0} ";
    static constexpr const char* kProfileLv3Array = "Lv3Array:";
    static constexpr const char* kProfileLv3Index = "lv3Index:{0} ";
    static constexpr const char* kProfileSizeRange = "SizeRange:[{0},{1}] ";
    static constexpr const char* kProfileTotalWord = "TotalWord:{0} ";
    static constexpr const char* kProfileLines = "Lines:[index-size-count]";
    static constexpr const char* kProfileLineOpen = "\t\n(";

    Page* prev;            // neighbour with the next larger page number; null at the head
    Page* next;            // neighbour with the next smaller page number
    NArray pageIndexArray; // the level-3 array the page is registered in
    std::int32_t index;    // the page's entry in that array (0 to 7); -1 while unregistered
    std::int32_t _pageNumber;
    std::int32_t _wordCount; // words over all eight lines
    PageLine _lines[LINE_COUNT];

    static int PageNumberOf(int dataSize) { return (dataSize - 16) >> 7; }
    static int LineOf(int dataSize) { return ((dataSize - ((dataSize - 16) & ~127)) >> 4) - 1; }
    static int LineSize(int pageNumber, int line) { return 128 * pageNumber + 16 * (line + 1); }

    int pageNumber() const { return _pageNumber; }
    int wordCount() const { return _wordCount; }
    void Init(int number);
    // The top word of the first non-empty line from `startOffset` on (the smallest size not below the wanted
    // one, the most recently filed chunk of it), or null.
    Word* ReadWord(int startOffset);
    void WriteWord(Word* word, int offset);
    // Unlinks the word filing `chunk` from line `offset` and returns it.
    Word* EraseWord(MemChunk* chunk, int offset);
    // Insert `node` before (towards the head) or after `self` in the sorted list.
    static void AddPrev(Page* node, Page* self);
    static void AddNext(Page* node, Page* self);

    void ProfileInfo(std::string& sb) const;
};

static_assert(sizeof(Word) == Word::SIZE && sizeof(PageLine) == 16);
static_assert(offsetof(Page, pageIndexArray) == 16 && offsetof(Page, index) == 24 &&
              offsetof(Page, _pageNumber) == 28 && offsetof(Page, _wordCount) == 32);
static_assert(offsetof(Page, _lines) == Page::HEADER && sizeof(Page) == 168);

} // namespace framework::Native::core
