/*
 * Turns one request for a picture of the screen into a shared record that is filled later and then
 * handed out. GetScreenShot either joins the last capture or starts a route, and each route that
 * gains an image ends in Deliver, which starts the upload and runs the waiting callbacks. The
 * desktop read-back passes through a pool worker and comes back through handOff in Update, while
 * Android answers arrive as scene messages matched to the oldest waiting capture. Awake must run
 * before anything else, since it sets the instance and starts the address lookup on which uploads
 * depend.
 */
#include "devops/core/DevopsScreenshot.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/core/DevopsInfoSettings.h"
#include "devops/core/UrlEscape.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/net/WebForm.h"
#include "platform/net/WebRequest.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/AsyncGPUReadback.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Texture2D.h"
#include "platform/threading/ThreadPool.h"

namespace Devops::Core {
namespace {

DevopsScreenshot* s_instance = nullptr;

// The engine owns the component; a new engine (a test's) starts without one.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Devops, "DevopsScreenshot", [] { s_instance = nullptr; });

// executionTime is stamped with this clock, so ages must be measured with it too and not with the
// system clock used for file names.
float Now() {
    return static_cast<float>(Platform::Time::RealtimeSinceStartup());
}

bool IsDesktop(Platform::RuntimePlatform platform) {
    using P = Platform::RuntimePlatform;
    return platform == P::WindowsPlayer || platform == P::WindowsEditor || platform == P::LinuxPlayer ||
           platform == P::LinuxEditor || platform == P::OSXPlayer;
}

// Four bytes per pixel: 1920 x 1080 gives 8,294,400. Each side is raised to at least 1, so a
// screen reporting zero still gives a non-empty buffer, and the widening comes before the
// multiplication so that it cannot overflow an int.
std::size_t ScreenBytes() {
    return static_cast<std::size_t>(std::max(1, Platform::Screen::Width())) *
           static_cast<std::size_t>(std::max(1, Platform::Screen::Height())) * 4;
}

} // namespace

DevopsScreenshot& DevopsScreenshot::Instance() {
    // The return value is not needed: the new component's Awake stores itself in s_instance, and
    // the dereference below relies on that having happened by the time this call returns.
    if (!s_instance)
        MakeKeptInstance<DevopsScreenshot>(kObjectName);
    return *s_instance;
}

bool DevopsScreenshot::HasInstance() {
    return s_instance != nullptr;
}

void DevopsScreenshot::Awake() {
    s_instance = this;
    if (Platform::Application::GetPlatform() == Platform::RuntimePlatform::Android) {
        try { // the capture library runs its own activity beside the game
            Platform::AndroidJavaClass capUtils(kCaptureUtilsClass);
        } catch (const Platform::JavaException& e) {
            Platform::Log::Error(std::string(kLogCaptureFailed) + e.what());
        }
    }
    renderTextureNativeArrayData.assign(ScreenBytes(), 0);
    textureBuffer.assign(ScreenBytes(), 0);
    if (DevopsEnabled())
        FetchUploadUrl().Forget();
}

void DevopsScreenshot::OnDestroy() {
    // A component that woke later may have taken the pointer over, and then it must stay.
    if (s_instance == this)
        s_instance = nullptr;
    if (renderTexture)
        renderTexture->Release();
    renderTexture.reset();
}

Platform::Task<void> DevopsScreenshot::FetchUploadUrl() {
    const auto url = co_await DevopsInfoSettings::Instance().GetDiskUploadURL();
    // Only the pointer is compared and no member is read, so the test works even when this object
    // is gone. It has to stay ahead of the member accesses below.
    if (s_instance != this) // destroyed meanwhile
        co_return;
    // A failed lookup leaves the address empty, which Upload treats as not known yet.
    sendServerUrl = url.value_or(std::string());
    // An upload asked for before the address was known starts now.
    Deliver(lastScreenshotInfo);
}

std::string DevopsScreenshot::GetCurrentTimeStamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double ms = std::chrono::duration<double, std::milli>(now).count();
    // Rounds to the nearest millisecond instead of cutting off: 1700000000123.6 becomes
    // "1700000000124".
    return std::to_string(static_cast<long long>(std::nearbyint(ms)));
}

// Returns the file name at once, or an empty string with the callback dropped when the tools are
// disabled. With an image 0.5 s old the request shares it; at exactly 0.9 s it starts a new
// capture. While the last capture has no image, the limit is captureTimeLimitSeconds instead.
std::string DevopsScreenshot::GetScreenShot(bool send, const std::string& sendPath, Callback action) {
    if (!DevopsEnabled())
        return std::string();
    if (auto last = lastScreenshotInfo) {
        const float age = Now() - last->executionTime;
        const bool shareImage = last->HasGet() && age < ScreenShotCD;
        const bool joinPending =
            !last->HasGet() && age < static_cast<float>(DevopsSetting::Current().captureTimeLimitSeconds);
        if (shareImage || joinPending) {
            if (action)
                last->EventGetScreenShot.push_back(std::move(action));
            last->AddSendPath(sendPath);
            last->SetSendToServer(send);
            // The image is already there, so the callback runs inside this call, before the caller
            // has received the name. For a pending capture it stays queued until the route
            // delivers.
            if (shareImage)
                Deliver(last);
            return last->textureName;
        }
        if (last->HasGet())
            last->Destroy(); // a capture still pending keeps what it may yet deliver
    }
    auto info = std::make_shared<ScreenshotInfo>();
    // The running index keeps names apart even when two captures fall in the same millisecond, for
    // example "0_1700000000124.jpg" and "1_1700000000124.jpg".
    info->textureName = std::to_string(TextureIndex++) + "_" + GetCurrentTimeStamp() + ".jpg";
    info->executionTime = Now();
    info->sendToServer = send;
    info->sendPaths = {sendPath};
    if (action)
        info->EventGetScreenShot.push_back(std::move(action));
    // Stored before the route starts, so that requests made from then on find this capture and can
    // join it.
    lastScreenshotInfo = info;
    const auto platform = Platform::Application::GetPlatform();
    if (IsDesktop(platform) && Platform::AsyncGPUReadback::SupportsAsyncGPUReadback())
        Platform::StartRoutine(*this, GpuRoute(info));
    else
        Platform::StartRoutine(*this, PlainRoute(info));
    return info->textureName;
}

// A capture still waiting for its image counts whatever its age; one with an image counts only for
// ScreenShotCD seconds. On false, name is left untouched.
bool DevopsScreenshot::TryGetLastScreenShotInMemory(std::string& name) const {
    if (!lastScreenshotInfo)
        return false;
    if (lastScreenshotInfo->HasGet() && Now() - lastScreenshotInfo->executionTime >= ScreenShotCD)
        return false;
    name = lastScreenshotInfo->textureName;
    return true;
}

// Takes info by value, so the coroutine frame keeps the record alive across the yields even if
// lastScreenshotInfo moves on to a newer capture.
Platform::Routine DevopsScreenshot::GpuRoute(std::shared_ptr<ScreenshotInfo> info) {
    co_yield nullptr; // the frame has been drawn
    // Read once and used for the target, the byte count and the BMP, so these agree even if the
    // screen is resized during the wait.
    const int width = std::max(1, Platform::Screen::Width()), height = std::max(1, Platform::Screen::Height());
    info->screenshotWidth = width;
    info->screenshotHeight = height;
    // The target is kept between captures and rebuilt only when the screen size has changed.
    if (!renderTexture || renderTexture->Width() != width || renderTexture->Height() != height) {
        if (renderTexture)
            renderTexture->Release();
        renderTexture =
            std::make_shared<Platform::RenderTexture>(width, height, 0, Platform::RenderTextureFormat::ARGB32);
    }
    Platform::ScreenCapture::CaptureScreenshotIntoRenderTexture(*renderTexture);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Sized before the request, because the read-back writes straight into this storage.
    if (renderTextureNativeArrayData.size() != bytes)
        renderTextureNativeArrayData.assign(bytes, 0);
    auto request = Platform::AsyncGPUReadback::RequestIntoNativeArray(renderTextureNativeArrayData, *renderTexture);
    auto readBack = [&request] { return request->done(); };
    co_yield Platform::WaitUntil(readBack);
    // Ends without Deliver: the record gets no image and its callbacks stay queued in it.
    if (request->hasError()) {
        Platform::Log::Error(std::string(kLogCaptureFailed) + "read-back error");
        co_return;
    }
    // The buffer is empty while a worker still holds the previous one, and then a fresh one is
    // allocated here.
    if (textureBuffer.size() != bytes)
        textureBuffer.resize(bytes);
    // The copy gives the worker bytes of its own, so the read-back array stays with the main
    // thread.
    std::memcpy(textureBuffer.data(), renderTextureNativeArrayData.data(), bytes);
    // The worker holds the buffer until it hands it back with the BMP (Update takes both on the main thread).
    Platform::ThreadPool::QueueUserWorkItem(
        [handOff = handOff, info, width, height, buffer = std::move(textureBuffer)]() mutable {
            std::vector<std::uint8_t> bmp;
            // Built before the lock is taken, so the main thread can at most wait for three moves
            // and not for the conversion.
            ScreenshotInfo::BuildBmpFromArgb(width, height, buffer, bmp); // the channel swap on the way
            {
                std::lock_guard lock(handOff->mutex);
                handOff->info = std::move(info);
                handOff->bmp = std::move(bmp);
                handOff->buffer = std::move(buffer);
            }
            // Set last, with release order, so that the acquire in Update sees the filled
            // hand-off.
            handOff->needSendScreenShotInfo.store(true, std::memory_order_release);
        });
    // A moved-from vector has an unspecified content. Clearing it makes it surely empty, which is
    // what Update tests before taking the buffer back.
    textureBuffer.clear();
}

Platform::Routine DevopsScreenshot::PlainRoute(std::shared_ptr<ScreenshotInfo> info) {
    info->screenshotWidth = Platform::Screen::Width();
    info->screenshotHeight = Platform::Screen::Height();
    const auto platform = Platform::Application::GetPlatform();
    if (IsDesktop(platform)) {
        co_yield nullptr;
        info->texture = Platform::ScreenCapture::CaptureScreenshotAsTexture();
        info->texture->Apply();
        Deliver(info);
    } else if (platform == Platform::RuntimePlatform::Android) {
        // With four captures A, B, C, D waiting, a fifth drops A, and B becomes the next to be
        // answered.
        if (pendingInfos.size() >= kMaxPending)
            pendingInfos.erase(pendingInfos.begin());
        // Queued before the library is called, so that an answer finds a record to fill.
        pendingInfos.push_back(info);
        try {
            Platform::AndroidJavaClass capUtils(kCaptureUtilsClass);
            capUtils.CallStatic("takeCapture");
        } catch (const Platform::JavaException& e) {
            Platform::Log::Error(std::string(kLogCaptureFailed) + e.what());
        }
        co_yield nullptr;
    } else if (platform == Platform::RuntimePlatform::IPhonePlayer) {
        co_yield nullptr;
    }
}

void DevopsScreenshot::Update() {
    // The exchange reads and clears the flag in one step, so a finished capture is delivered once,
    // and frames without a result never touch the mutex.
    if (!handOff->needSendScreenShotInfo.exchange(false, std::memory_order_acquire))
        return;
    std::shared_ptr<ScreenshotInfo> info;
    {
        std::lock_guard lock(handOff->mutex);
        info = std::move(handOff->info);
        if (info)
            info->bmpBuffer = std::move(handOff->bmp);
        // Takes the worker's buffer back for reuse, unless a newer capture has already allocated
        // its own.
        if (textureBuffer.empty())
            textureBuffer = std::move(handOff->buffer);
    }
    // Called outside the lock, since callbacks may run for long or ask for another capture.
    Deliver(info);
}

// Captures that gained an image are removed here, not when they are delivered. If A has its image
// and B does not, A is erased and B returned; B stays in the list until a later call finds it
// filled.
std::shared_ptr<ScreenshotInfo> DevopsScreenshot::OldestPending() {
    while (!pendingInfos.empty()) {
        auto info = pendingInfos.front();
        if (!info->HasGet())
            return info;
        pendingInfos.erase(pendingInfos.begin());
    }
    return nullptr;
}

void DevopsScreenshot::ReceiveImageMethod(const std::string& imageAbsolutePath) {
    std::string real;
    try {
        const std::string& root = DevopsSetting::Current().captureOutputFolder;
        // Thrown into the catch below, so a missing folder setting is refused and logged like a
        // path that ResolveReal rejects.
        if (root.empty())
            throw std::invalid_argument("no capture folder");
        real = Vorex::Core::FileSystem::VirtualPath::ResolveReal(root, imageAbsolutePath);
    } catch (const std::invalid_argument&) {
        Platform::Log::Error(std::string(kLogPathRefused) + imageAbsolutePath);
        return;
    }
    // Looked up only after the path is accepted, so a refused message leaves the waiting list
    // alone. If the file cannot be opened, the capture also keeps its place for a later answer.
    auto info = OldestPending();
    if (!info)
        return;
    std::ifstream in(real, std::ios::binary);
    if (!in)
        return; // a file that does not exist is ignored
    info->jpgBuffer = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Deliver(info);
}

void DevopsScreenshot::ReceiveImageBase64Method(const std::string& base64Text) {
    auto info = OldestPending();
    // Empty text is no answer, and the capture goes on waiting.
    if (!info || base64Text.empty())
        return;
    info->base64 = base64Text;
    Deliver(info);
}

// True means that the method name is one of ours, even if the handler then ignored the message.
bool DevopsScreenshot::ReceiveSceneMessage(const std::string& method, const std::string& text) {
    if (method == kReceiveImageMethod)
        ReceiveImageMethod(text);
    else if (method == kReceiveImageBase64Method)
        ReceiveImageBase64Method(text);
    else
        return false;
    return true;
}

// May be called repeatedly for one record: before the image exists it does nothing, later
// hasSendToServer prevents a second upload, and callbacks are taken off the list so that each runs
// once. The upload starts before the callbacks run.
void DevopsScreenshot::Deliver(const std::shared_ptr<ScreenshotInfo>& info) {
    if (!info || !info->HasGet())
        return;
    if (info->sendToServer && !info->hasSendToServer)
        Upload(info);
    // Callbacks may ask for screenshots themselves: take the list first.
    auto callbacks = std::move(info->EventGetScreenShot);
    info->EventGetScreenShot.clear();
    for (auto& callback : callbacks)
        callback(*info);
}

// Does not look at sendToServer, so a capture requested without sending can still be uploaded on
// demand.
void DevopsScreenshot::SendScreenshotToServer() {
    if (lastScreenshotInfo && !lastScreenshotInfo->hasSendToServer)
        Upload(lastScreenshotInfo);
}

void DevopsScreenshot::Upload(const std::shared_ptr<ScreenshotInfo>& info) {
    if (sendServerUrl.empty())
        return; // the delivery after the address arrives retries
    // Set only after the address check, or the retry in FetchUploadUrl would skip this image. The
    // URL is fixed here as well: paths joined later are not part of this upload.
    info->hasSendToServer = true;
    std::string url = sendServerUrl + kUploadPath;
    // The comma is added outside the escaping, so it remains a plain separator between paths.
    for (std::size_t i = 0; i < info->sendPaths.size(); ++i)
        url += (i ? "," : "") + EscapeUrlPath(info->sendPaths[i]);
    PostUpload(info, std::move(url)).Forget();
}

// Both arguments are taken by value because they must outlive the caller, which does not wait for
// the result.
Platform::Task<void> DevopsScreenshot::PostUpload(std::shared_ptr<ScreenshotInfo> info, std::string url) {
    Platform::WebForm form;
    // The capture library's Base64 answer travels as its text part, so the JPEG is only encoded from a texture.
    const auto* jpg = info->jpgBuffer || info->texture ? info->GetJPGBuffer() : nullptr;
    // One image part at most is added: the BMP first, then the JPEG, then the Base64 text. The
    // text goes out undecoded under its own field name.
    if (info->bmpBuffer)
        form.AddBinaryData("image", *info->bmpBuffer, info->textureName);
    else if (jpg)
        form.AddBinaryData("image", *jpg, info->textureName);
    else if (!info->base64.empty())
        form.AddBinaryData("base64Image",
                           std::span(reinterpret_cast<const std::uint8_t*>(info->base64.data()), info->base64.size()),
                           info->textureName, "text/plain");
    else
        Platform::Log::Error(kLogImageBufferNull);
    auto request = Platform::WebRequest::Post(url, form);
    request->SetRequestHeader("ContentType", "multipart/form-data");
    request->SetTimeout(DevopsSetting::Current().requestTimeoutSeconds);
    co_await request->SendWebRequest();
    const auto code = request->ResponseCode();
    // A completed request also needs a status from 200 to 299: 204 passes, 404 is logged as a
    // failure. The status stands in when the request has no error text.
    if (request->Result() != Platform::WebRequestResult::Success || code < 200 || code >= 300) {
        const std::string error = request->Error().empty() ? std::to_string(code) : request->Error();
        Platform::Log::Error(std::string(kLogUploadFailed) + error);
    }
    request->Dispose();
}

void DevopsScreenshot::SwapRows(std::uint8_t* a, std::uint8_t* b, std::size_t rowSize) {
    for (std::size_t i = 0; i < rowSize; ++i)
        std::swap(a[i], b[i]);
}

// Flips the image top to bottom in place. With 5 rows it swaps 0 with 4 and 1 with 3, and row 2
// stays. The data must hold width * height * 4 bytes.
void DevopsScreenshot::SwapBuffer(std::span<std::uint8_t> data, int width, int height) {
    const std::size_t rowSize = static_cast<std::size_t>(width) * 4;
    for (int i = 0; i < height / 2; ++i)
        SwapRows(data.data() + static_cast<std::size_t>(i) * rowSize,
                 data.data() + static_cast<std::size_t>(height - 1 - i) * rowSize, rowSize);
}

// Bytes 80 10 20 30 (hex) load on a little-endian machine as 0x30201080, swap to 0x80102030, are
// masked to 0x00102030 and stored as 30 20 10 00. One to three bytes left over at the end stay
// unchanged. memcpy avoids any alignment demand on the data.
void DevopsScreenshot::SwapChannel(std::span<std::uint8_t> data) {
    for (std::size_t i = 0; i + 3 < data.size(); i += 4) {
        std::uint32_t v;
        std::memcpy(&v, data.data() + i, 4);
        v = __builtin_bswap32(v) & 0x00FFFFFFu; // A, R, G, B reversed, the alpha byte zeroed
        std::memcpy(data.data() + i, &v, 4);
    }
}

} // namespace Devops::Core
