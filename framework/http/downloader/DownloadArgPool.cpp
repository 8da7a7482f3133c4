#include "framework/http/downloader/DownloadArgPool.h"

#include <deque>
#include <mutex>

#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http::HttpDownloader {
namespace {
std::mutex s_mutex;
std::deque<std::shared_ptr<DownloadArg>> s_pool; // under s_mutex

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHttp, "DownloadArgPool", [] { DownloadArgPool::ClearPool(); });
} // namespace

std::shared_ptr<DownloadArg> DownloadArgPool::GetDownloadArg() {
    std::lock_guard lock(s_mutex);
    if (s_pool.empty())
        return std::make_shared<DownloadArg>(true);
    auto arg = std::move(s_pool.front());
    s_pool.pop_front();
    return arg;
}

void DownloadArgPool::ReturnDownloadArg(const std::shared_ptr<DownloadArg>& arg) {
    if (!arg)
        return;
    arg->Reset();
    if (!arg->GenByPool())
        return;
    std::lock_guard lock(s_mutex);
    s_pool.push_back(arg);
}

void DownloadArgPool::ClearPool() {
    std::lock_guard lock(s_mutex);
    s_pool.clear();
}

std::size_t DownloadArgPool::Count() {
    std::lock_guard lock(s_mutex);
    return s_pool.size();
}

} // namespace Vorex::Framework::Http::HttpDownloader
