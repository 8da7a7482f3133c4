#include "native/core/memory/Pool.h"

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

void Pool::Init(std::int32_t* lv3Target) {
    _allWordArray = NList<NativePtr>(16);
    _level3ArrayPool = NList<NArray>(64);
    _level3Target = lv3Target;
    _wordPool = nullptr;
    _pagePool = nullptr;
    CreatePoolWord(64);
    CreatePoolPage(16);
    CreateLevel3Array(64);
}

void Pool::Dispose() {
    for (int i = 0; i < _allWordArray.Count(); ++i)
        UnsafeUtility::Free(_allWordArray[i].ToPointer());
    _allWordArray.Dispose();
    _wordPool = nullptr;
    for (int i = 0; i < _level3ArrayPool.Count(); ++i)
        _level3ArrayPool[i].Dispose();
    _level3ArrayPool.Dispose();
    while (_pagePool) {
        Page* page = _pagePool;
        _pagePool = page->next;
        UnsafeUtility::Free(page);
    }
}

void Pool::CreatePoolWord(int wordCount) {
    auto* block = reinterpret_cast<Word*>(UnsafeUtility::Malloc(wordCount * Word::SIZE, false));
    _allWordArray.Add(NativePtr(reinterpret_cast<std::uint8_t*>(block)));
    for (int i = 0; i < wordCount; ++i) {
        Word* word = block + i;
        word->mem = nullptr;
        word->stale = 0;
        word->next = _wordPool;
        _wordPool = word;
    }
}

Word* Pool::RentPoolWord() {
    if (!_wordPool)
        CreatePoolWord(16);
    Word* word = _wordPool;
    _wordPool = word->next;
    word->next = nullptr;
    return word;
}

void Pool::ReturnPoolWord(Word* word) {
    word->mem = nullptr;
    word->next = _wordPool;
    _wordPool = word;
}

void Pool::CreatePoolPage(int pageCount) {
    for (int i = 0; i < pageCount; ++i) {
        auto* page = reinterpret_cast<Page*>(UnsafeUtility::Malloc(Page::kSize, true));
        page->next = _pagePool;
        _pagePool = page;
    }
}

Page* Pool::RentPoolPage(int num) {
    Page* page = _pagePool;
    if (page)
        _pagePool = page->next;
    else
        page = reinterpret_cast<Page*>(UnsafeUtility::Malloc(Page::kSize, true));
    page->Init(num);
    return page;
}

void Pool::ReturnPoolPage(Page* page) {
    UnsafeUtility::Clear(reinterpret_cast<std::uint8_t*>(page), Page::kSize);
    page->next = _pagePool;
    _pagePool = page;
}

void Pool::CreateLevel3Array(int count) {
    for (int i = 0; i < count; ++i)
        _level3ArrayPool.Add(NArray(8, 0xFF));
}

NArray Pool::RentPoolArray(int index) {
    NArray array;
    if (const int last = _level3ArrayPool.Count() - 1; last >= 0) {
        array = _level3ArrayPool[last];
        NArray none;
        _level3ArrayPool.RemoveAndSwap(last, none);
    } else {
        array = NArray(8, 0xFF);
    }
    array.SetStayIndex(index);
    return array;
}

void Pool::ReturnPoolArray(NArray array) {
    array.SetStay(-1);
    _level3ArrayPool.Add(array);
}

int Pool::spareWordCount() const {
    int n = 0;
    for (const Word* w = _wordPool; w; w = w->next)
        ++n;
    return n;
}

int Pool::sparePageCount() const {
    int n = 0;
    for (const Page* p = _pagePool; p; p = p->next)
        ++n;
    return n;
}

void Pool::ProfileInfo(std::string& sb) const {
    sb += kProfileLevel3 + std::to_string(_level3ArrayPool.Count());
    sb += Format(kProfileWords, spareWordCount());
    sb += Format(kProfilePages, sparePageCount());
}

} // namespace framework::Native::core
