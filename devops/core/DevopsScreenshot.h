// devops/core/DevopsScreenshot.h
//
// DevopsScreenshot — the one screenshot service of the devops tools. GetScreenShot gives the file name at once
// ("{index}_{ms}.jpg") and calls back when the image exists; requests within 0.9 s of an image, or while a capture
// is pending, share that capture (name, image, upload paths in request order without duplicates). A capture that
// has not delivered within DevopsSetting::captureTimeLimitSeconds stops taking requests in: the next request starts
// a new capture, and the old one's callbacks still run if it delivers later.
// Routes, by platform: desktop players and editors read the screen back from a render target asynchronously into a
// BMP (or grab it into a texture when the device cannot read back); Android asks the capture library
// ("com.vexa.ravsdk.CaptureUtils".takeCapture), which answers with the scene messages "ReceiveImageMethod" (a file
// under the capture output folder: any other path is refused with a log line) or "ReceiveImageBase64Method";
// iPhone and other platforms produce no image.
// Uploads go to the upload address of the project variables (looked up when the service wakes), once per image, to
// "/devops/image/storage/upload?path=" + the escaped paths joined by ","; a failure ends that upload with a logged
// error and no retry. Nothing runs unless the devops tools are enabled (development builds).
// Threads: main thread; the BMP is built on a pool worker, which hands it back through a flag polled each frame.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devops/core/ScreenshotInfo.h"
#include "platform/android/SceneMessage.h"
#include "platform/async/Routine.h"
#include "platform/async/Task.h"
#include "platform/engine/Behaviour.h"

namespace Platform {
class RenderTexture;
}

namespace Devops::Core {

class DevopsScreenshot : public Platform::Behaviour, public Platform::ISceneMessageReceiver {
public:
    static constexpr float ScreenShotCD = 0.9f;
    static constexpr const char* kObjectName = "DevopsScreenshot";
    static constexpr const char* kCaptureUtilsClass = "com.vexa.ravsdk.CaptureUtils";
    static constexpr const char* kCaptureActivity = "com.vexa.ravsdk.VexaActivity";
    static constexpr const char* kReceiveImageMethod = "ReceiveImageMethod";
    static constexpr const char* kReceiveImageBase64Method = "ReceiveImageBase64Method";
    static constexpr const char* kUploadPath = "/devops/image/storage/upload?path=";
    static constexpr const char* kLogImageBufferNull = "send imagebuffer is null";
    static constexpr const char* kLogPathRefused = "ReceiveImageMethod refused a path outside the capture folder: ";
    static constexpr const char* kLogUploadFailed = "SendScreenshotToServer error:";
    static constexpr const char* kLogCaptureFailed = "DevopsScreenshot capture failed: ";

    using Callback = std::function<void(ScreenshotInfo&)>;

    // The service, made on first use on a scene object kept across scene changes.
    static DevopsScreenshot& Instance();
    static bool HasInstance();

    std::string GetScreenShot(bool send, const std::string& sendPath, Callback action);
    bool TryGetLastScreenShotInMemory(std::string& name) const;
    void ReceiveImageMethod(const std::string& imageAbsolutePath);
    void ReceiveImageBase64Method(const std::string& base64Text);
    // Uploads the last request (when the upload address is known and it was not uploaded yet).
    void SendScreenshotToServer();
    static std::string GetCurrentTimeStamp();

    static void SwapBuffer(std::span<std::uint8_t> data, int width, int height);
    static void SwapRows(std::uint8_t* a, std::uint8_t* b, std::size_t rowSize);
    // (A, R, G, B) to (B, G, R, 0) per pixel.
    static void SwapChannel(std::span<std::uint8_t> data);

    const std::shared_ptr<ScreenshotInfo>& LastScreenshotInfo() const { return lastScreenshotInfo; }
    const std::string& SendServerUrl() const { return sendServerUrl; }
    std::int32_t TextureIndex = 0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool ReceiveSceneMessage(const std::string& method, const std::string& text) override;

private:
    Platform::Task<void> FetchUploadUrl();
    Platform::Routine GpuRoute(std::shared_ptr<ScreenshotInfo> info);
    Platform::Routine PlainRoute(std::shared_ptr<ScreenshotInfo> info);
    void Deliver(const std::shared_ptr<ScreenshotInfo>& info);
    void Upload(const std::shared_ptr<ScreenshotInfo>& info);
    Platform::Task<void> PostUpload(std::shared_ptr<ScreenshotInfo> info, std::string url);
    // The oldest capture still waiting for the capture library's answer.
    std::shared_ptr<ScreenshotInfo> OldestPending();

    std::shared_ptr<ScreenshotInfo> lastScreenshotInfo;
    // Android captures still waiting for their answer, in the order asked (at most kMaxPending: a library that
    // never answers cannot make the list grow).
    static constexpr std::size_t kMaxPending = 4;
    std::vector<std::shared_ptr<ScreenshotInfo>> pendingInfos;
    std::vector<std::uint8_t> renderTextureNativeArrayData;
    std::vector<std::uint8_t> textureBuffer;
    std::string sendServerUrl;
    std::shared_ptr<Platform::RenderTexture> renderTexture;

    // Worker hand-off, shared with the worker so that it outlives a service destroyed meanwhile: the worker fills
    // `result` under the lock, then sets the flag; the main thread polls the flag once per frame.
    struct HandOff {
        std::atomic<bool> needSendScreenShotInfo{false};
        std::mutex mutex;
        std::shared_ptr<ScreenshotInfo> info; // these three under `mutex`
        std::vector<std::uint8_t> bmp;
        std::vector<std::uint8_t> buffer;
    };
    std::shared_ptr<HandOff> handOff = std::make_shared<HandOff>();
};

} // namespace Devops::Core
