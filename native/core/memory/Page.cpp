#include "native/core/memory/Page.h"

#include <stdexcept>

#include "native/core/memory/CompositeFormat.h"

namespace framework::Native::core {

std::string ToString(ChunkState state) {
    switch (state) {
    case ChunkState::Invalidate:
        return "Invalidate";
    case ChunkState::Using:
        return "Using";
    case ChunkState::Unused:
        return "Unused";
    }
    return std::to_string(static_cast<std::int32_t>(state));
}

std::string MemChunk::ToString() const {
    return kTextAddr + std::to_string(reinterpret_cast<std::intptr_t>(this)) + kTextDataSize +
           std::to_string(_dataSize) + kTextState + core::ToString(_state) + kTextEnd;
}

void MemChunk::ProfileInfo(std::string& sb) const {
    sb += Format(kProfileHeap, _heapIndex);
    sb += kProfileAddr + std::to_string(reinterpret_cast<std::intptr_t>(this)) + kTextDataSize +
          std::to_string(_dataSize) + kTextState + core::ToString(_state) + kTextEnd;
}

void PageLine::Write(Word* word) {
    word->next = _head;
    _head = word;
    ++_count;
    word->mem->SetState(ChunkState::Unused);
}

Word* PageLine::Read() {
    Word* word = _head;
    _head = word->next;
    --_count;
    word->next = nullptr;
    word->mem->SetState(ChunkState::Using);
    return word;
}

Word* PageLine::Delete(MemChunk* chunk) {
    Word** link = &_head;
    while (*link && (*link)->mem != chunk)
        link = &(*link)->next;
    Word* word = *link;
    if (!word)
        throw std::logic_error("free chunk missing from its catalogue line");
    *link = word->next;
    --_count;
    word->next = nullptr;
    return word;
}

void Page::Init(int number) {
    prev = nullptr;
    next = nullptr;
    index = -1;
    _pageNumber = number;
    _wordCount = 0;
}

Word* Page::ReadWord(int startOffset) {
    for (int l = startOffset; l < LINE_COUNT; ++l) {
        if (_lines[l].count() > 0) {
            --_wordCount;
            return _lines[l].Read();
        }
    }
    return nullptr;
}

void Page::WriteWord(Word* word, int offset) {
    _lines[offset].Write(word);
    ++_wordCount;
}

Word* Page::EraseWord(MemChunk* chunk, int offset) {
    Word* word = _lines[offset].Delete(chunk);
    --_wordCount;
    return word;
}

void Page::AddPrev(Page* node, Page* self) {
    node->prev = self->prev;
    node->next = self;
    if (self->prev)
        self->prev->next = node;
    self->prev = node;
}

void Page::AddNext(Page* node, Page* self) {
    node->next = self->next;
    node->prev = self;
    if (self->next)
        self->next->prev = node;
    self->next = node;
}

void Page::ProfileInfo(std::string& sb) const {
    sb += Format(kProfileNumber, _pageNumber);
    sb += kProfileLv3Array;
    sb += pageIndexArray.ToString();
    sb += ' ';
    sb += Format(kProfileLv3Index, index);
    sb += Format(kProfileSizeRange, 128 * _pageNumber + 16, 128 * _pageNumber + 128);
    sb += Format(kProfileTotalWord, _wordCount);
    sb += kProfileLines;
    for (int l = 0; l < LINE_COUNT; ++l) {
        sb += kProfileLineOpen;
        sb += std::to_string(l) + "-" + std::to_string(LineSize(_pageNumber, l)) + "-" +
              std::to_string(_lines[l].count()) + ")";
    }
}

} // namespace framework::Native::core
