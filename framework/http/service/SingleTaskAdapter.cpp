#include "framework/http/service/SingleTaskAdapter.h"

#include <stdexcept>
#include <utility>

namespace Vorex::Framework::Http {

SingleTaskAdapter::SingleTaskAdapter(std::shared_ptr<Core::Service::Http::IHttpDownloadParam> param,
                                     const HttpDownloader::TaskCallback& callback, bool urgent)
    : BaseSingleTask(callback, urgent), _param(std::move(param)) {
    if (!_param)
        throw std::invalid_argument("SingleTaskAdapter needs a download parameter");
}

} // namespace Vorex::Framework::Http
