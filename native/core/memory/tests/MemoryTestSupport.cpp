/*
 * Checks a persistent heap in two passes that return a text at the first mismatch. One steps
 * through the chunks by offset from 0 to allocPos, the other follows the catalogue's page list and
 * the words on each line. FiledUnder links them, since each unused chunk met in the first pass
 * must be found in the catalogue, and a final comparison of counts closes the gap in the other
 * direction.
 */
#include "native/core/memory/tests/MemoryTestSupport.h"

#include <unordered_map>

#include "native/core/memory/Catalogue.h"
#include "native/core/memory/Page.h"

namespace framework::Native::core::testing {
bool FiledUnder(MemHeap& heap, MemChunk* chunk, int dataSize) {
    PageFindContext context;
    Page* page = heap.catalogue().FindPage(dataSize, context);
    // The context is read only once a page has been found, as lineOffset picks the line within
    // that page.
    if (!page)
        return false;
    for (Word* w = page->_lines[context.lineOffset]._head; w; w = w->next) {
        if (w->mem == chunk)
            return true;
    }
    return false;
}

std::string HeapProblem(MemHeap& heap) {
    std::uint8_t* mem = heap.mem();
    int pos = 0;
    int prevAlloc = 0;
    int lastStart = 0;
    bool prevUnused = false;
    int unused = 0;
    while (pos < heap.allocPos()) {
        auto* chunk = reinterpret_cast<MemChunk*>(mem + pos);
        const std::string at = "chunk at " + std::to_string(pos) + ": ";
        // _prev holds the predecessor's whole size with its header: after a chunk of 32 data bytes
        // the next must say 48, and the first chunk must say 0.
        if (chunk->_prev != prevAlloc)
            return at + "_prev " + std::to_string(chunk->_prev) + " is not " + std::to_string(prevAlloc);
        // This comes before the step at the loop's end, so a zero or negative size is reported
        // instead of stalling the walk.
        if (chunk->_dataSize < 16 || chunk->_dataSize % 16 != 0)
            return at + "data size " + std::to_string(chunk->_dataSize);
        if (chunk->_heapIndex != heap.index())
            return at + "heap index " + std::to_string(chunk->_heapIndex);
        if (chunk->_state != ChunkState::Using && chunk->_state != ChunkState::Unused)
            return at + "state " + ToString(chunk->_state);
        const bool isUnused = chunk->_state == ChunkState::Unused;
        if (isUnused && prevUnused)
            return at + "two unused neighbours";
        if (isUnused && !FiledUnder(heap, chunk, chunk->_dataSize))
            return at + "unused but not filed under its size";
        unused += isUnused ? 1 : 0;
        prevUnused = isUnused;
        prevAlloc = chunk->allocSize();
        lastStart = pos;
        pos += chunk->allocSize();
    }
    if (pos != heap.allocPos())
        return "chunks end at " + std::to_string(pos) + ", allocPos " + std::to_string(heap.allocPos());
    // A free chunk at the end should have gone back to the untouched room by lowering allocPos.
    if (heap.allocPos() > 0 && prevUnused)
        return "the last chunk is unused";
    if (heap.lastAllocPos() != lastStart)
        return "lastAllocPos " + std::to_string(heap.lastAllocPos()) + " is not " + std::to_string(lastStart);
    // The catalogue files exactly the unused chunks, each under its own size, in a list sorted by page number.
    Catalogue& catalogue = heap.catalogue();
    int words = 0;
    int pages = 0;
    Page* before = nullptr;
    for (Page* page = catalogue.maxPage(); page; page = page->next) {
        ++pages;
        if (page->prev != before)
            return "page " + std::to_string(page->pageNumber()) + ": prev link broken";
        // Numbers must fall strictly from maxPage onwards, which also rules out two pages with the
        // same number.
        if (before && before->pageNumber() <= page->pageNumber())
            return "pages out of order";
        int inPage = 0;
        for (int l = 0; l < Page::LINE_COUNT; ++l) {
            int inLine = 0;
            for (Word* w = page->_lines[l]._head; w; w = w->next, ++inLine) {
                if (w->mem->_state != ChunkState::Unused || w->mem->_dataSize != Page::LineSize(page->pageNumber(), l))
                    return "page " + std::to_string(page->pageNumber()) + " files a chunk of the wrong size or state";
            }
            if (inLine != page->_lines[l].count())
                return "line count differs from its words";
            inPage += inLine;
        }
        // A page must leave the list with its last word, so an empty one is an error even if its
        // count agrees.
        if (inPage == 0 || inPage != page->wordCount())
            return "page " + std::to_string(page->pageNumber()) + " word count " + std::to_string(page->wordCount());
        words += inPage;
        before = page;
    }
    if (pages != catalogue.pageCount())
        return "sorted list has " + std::to_string(pages) + " pages, catalogue " +
               std::to_string(catalogue.pageCount());
    // Every unused chunk was found above, so a surplus here means a chunk filed twice or a word
    // left behind.
    if (words != unused)
        return std::to_string(words) + " words filed for " + std::to_string(unused) + " unused chunks";
    return {};
}

} // namespace framework::Native::core::testing
