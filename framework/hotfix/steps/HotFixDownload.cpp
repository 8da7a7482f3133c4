#include "framework/hotfix/steps/HotFixDownload.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/HttpBridge.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/service/http/IDefaultHttpDownloader.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/steps/DownloadErrors.h"
#include "framework/http/downloader/HttpDownloader.h"
#include "platform/async/Routine.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Hotfix {

namespace Http = Core::Service::Http;

HotFixDownload::HotFixDownload(HotfixService& service_) : HotfixStepBase(service_, HotfixStep::Download, 0) {
    Core::Service::HttpBridge::GenAndroidJavaClass();
    m_quitHandler = Core::Action(this, [this] { OnQuit(); });
}

HotFixDownload::~HotFixDownload() {
    if (m_quitRegistered && !Core::VorexCore::IsApplicationQuit())
        Core::VorexCore::Instance().UnRegisterOnApplicationQuit(m_quitHandler);
    DisposeDownloader();
}

std::int32_t HotFixDownload::ElapsedMs() const {
    return static_cast<std::int32_t>((DateTime::Now() - startTime).TotalMilliseconds());
}

void HotFixDownload::Run() {
    startTime = DateTime::Now();
    packages.clear();
    sizes.clear();
    index = 0;
    totalBytes = 0;
    doneBytes = 0;
    nothingToDo = false;
    for (const HFPatchConfigData& entry : service.ReachOpenTimeHFPatchDataList()) {
        for (const HFPackagePatchInfo& package : entry.AllPackagePatchInfos()) {
            std::int64_t need = package.GetNeedDownloadSize();
            const std::string savePath = package.GetPatchSavePath();
            if (need <= 0 && Platform::FileSystem::Exists(savePath))
                continue;
            // Every byte is in the download's temporary file, but it was never checked and moved into place (the
            // run ended in between). With an MD5 the downloader checks it and moves it, fetching it again only if
            // it does not match; without one nothing vouches for it: fetched again whole.
            if (need <= 0 && package.GetPatchMd5().empty()) {
                Platform::FileSystem::Delete(savePath + Framework::Http::HttpDownloader::HttpDownloader::TempExtension);
                need = package.patchFileInfo.PatchSize;
            }
            packages.push_back(package);
            sizes.push_back(need);
            totalBytes += need;
        }
    }
    if (packages.empty()) {
        succeeded = nothingToDo = true;
        Succeed();
        return;
    }
    if (!m_quitRegistered) {
        Core::VorexCore::Instance().RegisterOnApplicationQuit(m_quitHandler);
        m_quitRegistered = true;
    }
    FetchCurrent();
}

void HotFixDownload::DisposeDownloader() {
    if (downloader) {
        downloader->Dispose();
        downloader.reset();
    }
}

void HotFixDownload::FetchCurrent() {
    const HFPackagePatchInfo& package = packages[index];
    const std::string savePath = package.GetPatchSavePath();
    const std::int64_t size = package.GetPatchSize();
    m_urls = package.GetUrls(service.PatchDownloadUrls());
    DisposeDownloader();
    service.InvokeOnDownloadStart(m_urls);
    Core::FileUtil::DeleteFile(savePath);
    std::weak_ptr<HotfixStepBase> weak = weak_from_this();
    downloader = Core::Service::ServiceFactory::GetDefaultHttpDownloaderSingle(
        m_urls, -1, {savePath}, 0, size - 1, package.GetPatchMd5(), 0, -1, false, [this, weak](bool success) {
            // On the downloader's thread: keep the result and hand the completion to the main thread.
            succeeded = success;
            // After quit there is no main thread to hand over to: the aborted download ends here.
            if (Core::VorexCore::IsApplicationQuit())
                return;
            try {
                Core::VorexCore::Instance().AddMainThreadTask([this, weak] {
                    if (const auto alive = weak.lock())
                        Completed();
                });
            } catch (const std::exception& e) {
                Platform::Log::Exception(e); // nothing may leave the downloader's thread
            }
        });
    downloader->SetAllowDownloadInBackground(true);
    downloader->SetAllowCarrierDataNetworkDownload(true);
    downloader->StartDownLoad();
    startTime = DateTime::Now();
}

void HotFixDownload::Tick() {
    if (!downloader || downloader->IsAbort() || index >= sizes.size() || sizes[index] <= 0)
        return;
    const std::int64_t current =
        doneBytes + std::max<std::int64_t>(0, downloader->DownloadedSize() + sizes[index] - downloader->TargetSize());
    ReportProgress(current, totalBytes);
}

void HotFixDownload::Completed() {
    if (succeeded) {
        doneBytes += sizes[index];
        ++index;
        if (index < packages.size()) {
            FetchCurrent();
            return;
        }
        service.InvokeOnDownloadSuc(m_urls, ElapsedMs());
        DisposeDownloader();
        if (m_quitRegistered) {
            Core::VorexCore::Instance().UnRegisterOnApplicationQuit(m_quitHandler);
            m_quitRegistered = false;
        }
        Succeed();
        return;
    }
    if (m_quitRegistered) {
        Core::VorexCore::Instance().UnRegisterOnApplicationQuit(m_quitHandler);
        m_quitRegistered = false;
    }
    const Http::ErrorType error = downloader ? downloader->TopPriorityError() : Http::ErrorType::Exception;
    service.InvokeOnDownloadFail(m_urls, static_cast<double>(packages[index].GetPatchSize()), DownloadErrorName(error),
                                 ElapsedMs());
    DisposeDownloader();
    if (error == Http::ErrorType::HardDiskFull) {
        // Ask for room for what is still missing, not the total, then start over.
        const std::int64_t needed = totalBytes - doneBytes;
        WaitForFreeSpace(needed, [this] { Run(); });
        return;
    }
    const HotfixError mapped = error == Http::ErrorType::NetError    ? HotfixError::NetError
                               : error == Http::ErrorType::CheckFail ? HotfixError::CheckFail
                                                                     : HotfixError::DownloadError;
    Fail(mapped, kDownloadFail);
}

void HotFixDownload::OnQuit() {
    if (m_quitRegistered) {
        Core::VorexCore::Instance().UnRegisterOnApplicationQuit(m_quitHandler);
        m_quitRegistered = false;
    }
    Core::Service::HttpBridge::SetInvokeCallback(false);
    if (downloader)
        downloader->Abort();
}

void HotFixDownload::OnEnd(bool success) {
    try {
        Core::Service::HttpBridge::DisposeAndroidJavaClass();
    } catch (const std::exception& e) {
        HotfixLogger::LogError({e.what()});
    }
    if (success) {
        if (HFPatchInfo* info = service.HFProgressInfo())
            info->RecordPatchTask(service.ReachOpenTimeHFPatchDataList());
    }
}

void HotFixReport::Run() {
    ReportProgress(0, 1);
    ReportProgress(1, 1);
    Succeed();
}

} // namespace Vorex::Framework::Hotfix
