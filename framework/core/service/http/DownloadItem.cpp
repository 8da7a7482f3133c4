#include "framework/core/service/http/DownloadItem.h"

namespace Vorex::Core::Service::Http {

namespace {
template <class T> T At(const std::vector<T>& list, std::size_t i, T missing) {
    return i < list.size() ? list[i] : missing;
}
} // namespace

DownloadItemList ZipDownloadItems(const std::vector<std::vector<std::string>>& savePathList,
                                  const std::vector<std::int32_t>& pathPrefixHandle,
                                  const std::vector<std::int64_t>& fromList, const std::vector<std::int64_t>& toList,
                                  const std::vector<std::string>& md5List, const std::vector<std::int32_t>& crc32List) {
    DownloadItemList items;
    items.reserve(savePathList.size());
    for (std::size_t i = 0; i < savePathList.size(); ++i)
        items.push_back({At(pathPrefixHandle, i, DownloadItem::kMissingPrefixHandle),
                         savePathList[i],
                         At<std::int64_t>(fromList, i, -1),
                         At<std::int64_t>(toList, i, -2),
                         {At<std::int32_t>(crc32List, i, 0), At(md5List, i, std::string())}});
    return items;
}

} // namespace Vorex::Core::Service::Http
