// native/core/memory/Pool.h
//
// Pool — one heap's spare catalogue records: words (made in blocks, released only at Dispose), pages and
// level-3 arrays. Recycling them keeps the catalogue's allocations off the allocation path. Not thread-safe:
// the heap's lock guards it.
#pragma once
#include <cstdint>
#include <string>

#include "native/core/memory/NArray.h"
#include "native/core/memory/NList.h"
#include "native/core/memory/NativePtr.h"
#include "native/core/memory/Page.h"

namespace framework::Native::core {

class Pool {
public:
    static constexpr const char* kProfileLevel3 = "Level3PoolCount: ";
    static constexpr const char* kProfileWords = " wordPoolCount: {0}";
    static constexpr const char* kProfilePages = " pagePoolCount: {0}";

    // `lv3Target`: eight ints of -1 shared by all heaps, the image of an empty level-3 array.
    void Init(std::int32_t* lv3Target);
    void Dispose();
    const std::int32_t* level3Target() const { return _level3Target; }

    Word* RentPoolWord();
    void ReturnPoolWord(Word* word);
    Page* RentPoolPage(int num);
    void ReturnPoolPage(Page* page);
    // A spare level-3 array (or a new one) serving entry `index`.
    NArray RentPoolArray(int index);
    void ReturnPoolArray(NArray array);

    int spareArrayCount() const { return _level3ArrayPool.Count(); }
    int spareWordCount() const;
    int sparePageCount() const;
    void ProfileInfo(std::string& sb) const;

private:
    void CreatePoolWord(int wordCount);
    void CreatePoolPage(int pageCount);
    void CreateLevel3Array(int count);

    NList<NArray> _level3ArrayPool;
    NList<NativePtr> _allWordArray;
    Word* _wordPool = nullptr;
    Page* _pagePool = nullptr;
    std::int32_t* _level3Target = nullptr;
};

} // namespace framework::Native::core
