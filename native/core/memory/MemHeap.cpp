/*
 * Hands out chunks of one block, first by moving _allocPos forward and, once the untouched rest is
 * too small, by taking a free chunk from the catalogue and splitting it if enough is left over. A
 * release merges the chunk with its free neighbours, then either files the result or moves
 * _allocPos back. Both hold the same lock, because headers, catalogue pages and pooled words must
 * change together. Init and Dispose do not take it, so no other call may overlap them.
 */
#include "native/core/memory/MemHeap.h"

#include <algorithm>
#include <cstring>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

void MemHeap::Init(int size, std::uint8_t index, std::int32_t* lv3Target) {
    // Zero-filled (fresh pages with the default back end), so that carving from the untouched region needs no
    // clearing.
    _mem = UnsafeUtility::Malloc(size, true);
    _index = index;
    _totalSize = size;
    _allocPos = 0;
    _lastAllocPos = 0;
    _maxAllocSize = 0;
    _pool.Init(lv3Target);
    _catalogue.Init(size);
}

int MemHeap::Dispose() {
    // The catalogue first: it reads its level-3 arrays to tell current from stale ones, and stale entries may
    // name arrays the pool holds.
    _catalogue.Dispose();
    _pool.Dispose();
    UnsafeUtility::Free(_mem);
    _mem = nullptr;
    _totalSize = 0;
    _allocPos = 0;
    _lastAllocPos = 0;
    // The peak outlives the reset so that it can be returned; the next Init sets it to 0.
    return _maxAllocSize;
}

MemChunk* MemHeap::RentMem(int size, bool& fresh) {
    std::lock_guard lock(_syncRoot);
    const int need = MemChunk::HEADER + size;
    // With 112 bytes left, size 96 needs exactly 112 and is carved; size 112 needs 128 and goes to
    // the catalogue.
    fresh = _totalSize - _allocPos >= need;
    if (fresh) {
        auto* chunk = reinterpret_cast<MemChunk*>(_mem + _allocPos);
        chunk->Alloc(_index, need, _allocPos - _lastAllocPos);
        _lastAllocPos = _allocPos;
        _allocPos += need;
        _maxAllocSize = std::max(_maxAllocSize, _allocPos);
        return chunk;
    }
    PageFindContext context;
    Page* page = _catalogue.FindPage(size, context);
    Word* word = page ? page->ReadWord(context.lineOffset) : nullptr;
    if (!word) {
        // Fall back to the largest free chunks, on the head page.
        Page* head = _catalogue.maxPage();
        // Also returns when both are null, before head is dereferenced below.
        if (page == head)
            return nullptr;
        // Only a strictly higher page number qualifies for the fallback; an equal one is refused.
        if (!page && Page::PageNumberOf(size) >= head->pageNumber())
            return nullptr;
        word = head->ReadWord(0);
        page = head;
        if (!word)
            return nullptr;
    }
    MemChunk* chunk = word->mem;
    // A request for 64 needs 80. From a chunk of 512 data bytes 432 remain, so it is split; from
    // one of 192 only 112 remain, so the whole chunk is handed out and keeps its _dataSize of 192.
    if (chunk->_dataSize - need >= 128) {
        SplitWord(word, need);
        PageFindContext rest;
        // SplitWord has pointed the same word at the rest, so it is refiled under the rest's size
        // instead of going back to the pool.
        Page* restPage = _catalogue.FindOrCreatePage(word->mem->_dataSize, rest, _pool);
        restPage->WriteWord(word, rest.lineOffset);
    } else {
        _pool.ReturnPoolWord(word);
    }
    // Tested only after refiling, since the rest may have landed on this very page.
    if (page->wordCount() == 0)
        _catalogue.DeletePage(page, _pool);
    return chunk;
}

// Example: 512 data bytes split at 80 leave a chunk of 64 and a rest of 432 that starts 80 bytes
// in; the chunk behind gets _prev 448. Of 100 stale bytes, 20 reach into the rest's data.
void MemHeap::SplitWord(Word* word, int needAllocSize) {
    MemChunk* chunk = word->mem;
    const int oldAlloc = chunk->allocSize();
    std::uint8_t* oldEnd = chunk->rootPtr() + oldAlloc;
    chunk->SplitSize(needAllocSize);
    auto* rest = reinterpret_cast<MemChunk*>(chunk->rootPtr() + needAllocSize);
    rest->_heapIndex = chunk->_heapIndex;
    rest->_state = ChunkState::Unused;
    rest->_prev = needAllocSize;
    rest->_dataSize = oldAlloc - needAllocSize - MemChunk::HEADER;
    if (oldEnd != endChunk())
        reinterpret_cast<MemChunk*>(oldEnd)->UpdatePrev(oldAlloc - needAllocSize);
    word->mem = rest;
    // The rest's data begins needAllocSize bytes further on; what lay behind the old stale bytes stays zero.
    word->stale = std::max(0, word->stale - needAllocSize);
}

void MemHeap::ClearChunk(MemChunk* chunk, int stale) {
#ifdef NATIVE_DEBUG
    stale = chunk->_dataSize; // debug builds clear every byte, whatever the word says
#endif
    std::memset(chunk, 0, static_cast<std::size_t>(MemChunk::HEADER + stale));
}

MemChunk* MemHeap::TryCombineWord(MemChunk* curChunk, MemChunk*& preChunk, MemChunk*& nextChunk, int& preChunkSize,
                                  int& nextChunkSize) {
    std::uint8_t* end = endChunk();
    MemChunk* pre = curChunk->prevChunk();
    MemChunk* next = curChunk->GetNextChunk(end);
    preChunk = pre && pre->_state == ChunkState::Unused ? pre : nullptr;
    nextChunk = next && next->_state == ChunkState::Unused ? next : nullptr;
    // The old sizes are handed back because ReturnMem must look the neighbours up under the size
    // they were filed by, and merging changes the predecessor's.
    preChunkSize = preChunk ? preChunk->_dataSize : 0;
    nextChunkSize = nextChunk ? nextChunk->_dataSize : 0;
    MemChunk* after = nextChunk ? nextChunk->GetNextChunk(end) : next;
    MemChunk* merged = curChunk;
    if (preChunk) {
        // The released chunk's bytes are all its user's: cleared whole.
        preChunk->CombineSize(curChunk->allocSize());
        // The size has to be added before this wipes the header, after which allocSize would read
        // 16.
        std::memset(curChunk, 0, static_cast<std::size_t>(curChunk->allocSize()));
        merged = preChunk;
    }
    if (nextChunk)
        merged->CombineSize(nextChunk->allocSize());
    // Data sizes 48, 32 and 64 merge into 48 + 48 + 80 = 176, so the chunk behind gets _prev 192.
    if (after)
        after->UpdatePrev(merged->allocSize());
    return merged;
}

void MemHeap::ReturnMem(MemChunk* chunk) {
    std::lock_guard lock(_syncRoot);
    MemChunk* pre = nullptr;
    MemChunk* next = nullptr;
    int preSize = 0;
    int nextSize = 0;
    // Read before merging, which may zero this header or enlarge its size.
    const int ownSize = chunk->_dataSize;
    MemChunk* merged = TryCombineWord(chunk, pre, next, preSize, nextSize);

    // The absorbed neighbours leave the catalogue; their words say how much of each is not zero yet.
    Page* prePage = nullptr;
    Page* nextPage = nullptr;
    PageFindContext context;
    // Without a free predecessor, the dirty run is the released chunk's own data. With one, it is
    // the predecessor's stale run, as the released chunk has been zeroed.
    int stale = ownSize;
    if (pre) {
        prePage = _catalogue.FindPage(preSize, context);
        Word* word = prePage->EraseWord(pre, context.lineOffset);
        stale = word->stale;
        _pool.ReturnPoolWord(word);
    }
    if (next) {
        nextPage = _catalogue.FindPage(nextSize, context);
        Word* word = nextPage->EraseWord(next, context.lineOffset);
        // Only its header and stale bytes are not zero yet.
        ClearChunk(next, word->stale);
        _pool.ReturnPoolWord(word);
    }

    if (merged->rootPtr() + merged->allocSize() != endChunk()) {
        Page* page = _catalogue.FindOrCreatePage(merged->_dataSize, context, _pool);
        Word* word = _pool.RentPoolWord();
        word->mem = merged;
        word->stale = stale;
        page->WriteWord(word, context.lineOffset);
    } else {
        if (merged->_prev != 0) {
            // With _allocPos 400, a merged chunk of 192 in all and _prev 48, the positions become
            // 208 and 160, so the next carved chunk stores _prev 48 again.
            _allocPos -= merged->allocSize();
            _lastAllocPos = _allocPos - merged->_prev;
        } else {
            _allocPos = 0;
            _lastAllocPos = 0;
        }
        // Comes after _prev and the size have been used, since it wipes the header.
        ClearChunk(merged, stale);
    }

    // Empty pages go last, as the merged chunk may have been filed on one of them. The second test
    // keeps a page shared by both neighbours from being deleted twice.
    if (nextPage && nextPage->wordCount() == 0)
        _catalogue.DeletePage(nextPage, _pool);
    if (prePage && prePage != nextPage && prePage->wordCount() == 0)
        _catalogue.DeletePage(prePage, _pool);
}

void MemHeap::ProfileInfo(std::string& sb) {
    std::lock_guard lock(_syncRoot);
    sb += Format(kProfileHeap, _index);
    sb += Format(kProfileAddress, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(_mem)));
    sb += Format(kProfileTotal, _totalSize);
    sb += Format(kProfileAlloc, _allocPos);
    sb += Format(kProfileLastAlloc, _lastAllocPos);
    sb += kProfilePool;
    _pool.ProfileInfo(sb);
    sb += kProfileCatalogue;
    _catalogue.ProfileInfo(sb);
}

} // namespace framework::Native::core
