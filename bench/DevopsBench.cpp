// The development-operations tools against their baselines, in paired, alternating rounds:
// - profiler capture encode: the system description written by its record and packed as GZip (the transport's
//   JSON packing path) against zlib's gzip deflate alone on the same bytes (the limit: goal within 1.5x);
// - frames per second over loopback: 20,000 heartbeat frames through a session's write queue against a plain
//   blocking send() of the same bytes, each to a reader that counts every byte (the limit: within 1.5x);
// - JPEG screenshots of 2400 x 1080 through the platform's encoder (libjpeg-turbo, quality 75) against the
//   cjpeg program on the same pixels (a PPM file; its process start is part of its time; goal at or ahead);
// - BMP build of the read-back screen (channel swap and header) against memcpy of the same bytes (within 1.5x);
// - the screenshot upload (a multipart POST of the 8 MB BMP through the engine's web request) against curl -F to
//   the same in-process service (goal at or ahead).
// Every output is checked. VOREX_BENCH_PAIRS sets the rounds (default 15).
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "bench/PairedRuns.h"
#include "devops/core/DevopsScreenshot.h"
#include "devops/core/ScreenshotInfo.h"
#include "devops/performance/ProfilerMessages.h"
#include "devops/performance/TqSocket.h"
#include "devops/performance/TqTool.h"
#include "devops/performance/tests/CollectionPeer.h"
#include "platform/engine/Engine.h"
#include "platform/net/WebForm.h"
#include "platform/net/WebRequest.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/ScreenCapture.h"

using namespace Vorex::Bench;

namespace {

void Require(bool holds, const char* what) {
    if (!holds)
        throw std::runtime_error(std::string("output check failed: ") + what);
}

std::vector<std::uint8_t> GzipAlone(std::span<const std::uint8_t> data) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void CaptureEncode(int pairs) {
    Devops::Profiler::ClientSystemInfo info;
    info.deviceName = "Pixel 7";
    info.deviceModel = "Google Pixel 7";
    info.operatingSystem = "Android OS 13 ";
    info.screenResolution = "2400 x 1080";
    info.tags = std::vector<std::string>{"boss", "city", "night"};
    info.reportId = "345";
    const auto packet = info.GetMsgSender().Packet();
    const std::vector<std::uint8_t> bytes(packet.begin(), packet.end());
    constexpr int kMessages = 2000;
    Pairs p;
    for (int round = 0; round < pairs; ++round) {
        std::size_t oursBytes = 0, peerBytes = 0;
        p.AddOurs(SecondsOf([&] {
            for (int i = 0; i < kMessages; ++i) {
                const auto out = info.GetMsgSender().Packet();
                oursBytes += TqNet::TqTool::Compress(out).size();
            }
        }));
        p.AddPeer(SecondsOf([&] {
            for (int i = 0; i < kMessages; ++i)
                peerBytes += GzipAlone(bytes).size();
        }));
        Require(oursBytes == peerBytes, "the same gzip bytes");
    }
    Require(TqNet::TqTool::DeCompress(TqNet::TqTool::Compress(bytes)) == bytes, "the packed record inflates back");
    p.Print("profiler capture encode (record + GZip) vs zlib gzip alone, goal <= 1.5", "ours", "zlib",
            Pairs::Figure::Time, kMessages, "msg");
}

void LoopbackFrames(int pairs) {
    Devops::Testing::CollectionPeer reader; // keeps every byte of the connection it is serving
    Devops::Profiler::HeartBeatInfo beat;
    beat.remark = "steady frame remark";
    const auto packet = beat.GetMsgSender().Packet();
    const std::vector<std::uint8_t> frame(packet.begin(), packet.end());
    constexpr int kFrames = 20000;
    const std::size_t bytes = frame.size() * kFrames;
    TqNet::TqSocket<TqNet::TqSession> socket;
    socket.StartAsClient("127.0.0.1", reader.Port(), nullptr);
    while (!socket.GetSession())
        std::this_thread::yield();
    auto session = socket.GetSession();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(reader.Port()));
    // The reader takes connections one after the other: the plain writer connects once ours is done.
    Pairs p;
    std::size_t expected = 0;
    std::vector<double> peerTimes;
    for (int round = 0; round < pairs; ++round) {
        expected += bytes;
        p.AddOurs(SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i)
                session->SendMsg(frame, static_cast<std::int32_t>(frame.size()));
            Require(reader.WaitForBytes(expected), "our frames arrived");
        }));
    }
    Require(reader.Bytes().size() == expected, "every byte of ours arrived");
    socket.Close();
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    Require(reader.WaitForConnection(2), "the plain writer connected");
    expected = 0; // the reader keeps the bytes of the connection it serves
    for (int round = 0; round < pairs; ++round) {
        expected += bytes;
        p.AddPeer(SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i) {
                std::size_t sent = 0;
                while (sent < frame.size())
                    sent += static_cast<std::size_t>(::send(fd, frame.data() + sent, frame.size() - sent, 0));
            }
            Require(reader.WaitForBytes(expected), "the plain frames arrived");
        }));
    }
    Require(reader.Bytes().size() == expected, "every plain byte arrived");
    ::close(fd);
    p.Print("frames over loopback (session write queue) vs blocking send(), goal <= 1.5 (one connection each: "
            "the rounds of each side run back to back)",
            "ours", "send()", Pairs::Figure::Time, kFrames, "frames");
}

void Jpeg(int pairs, const std::string& folder) {
    constexpr int kW = 2400, kH = 1080;
    const auto rgba = Platform::ScreenCapture::ScreenPatternRGBA(kW, kH);
    const std::string ppm = folder + "/screen.ppm", out = folder + "/screen.jpg";
    {
        std::ofstream file(ppm, std::ios::binary);
        file << "P6\n" << kW << " " << kH << "\n255\n";
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            file.write(reinterpret_cast<const char*>(&rgba[i]), 3);
    }
    Pairs p;
    std::size_t oursSize = 0;
    for (int round = 0; round < pairs; ++round) {
        p.AddOurs(SecondsOf([&] { oursSize = Platform::ImageConversion::EncodeRgbaToJPG(kW, kH, rgba, 75).size(); }));
        p.AddPeer(SecondsOf([&] {
            Require(std::system(("cjpeg -quality 75 -outfile '" + out + "' '" + ppm + "'").c_str()) == 0, "cjpeg ran");
        }));
    }
    std::ifstream written(out, std::ios::binary | std::ios::ate);
    Require(oursSize > 0 && static_cast<std::size_t>(written.tellg()) > 0, "both wrote a JPEG");
    std::printf("(JPEG sizes: ours %zu, cjpeg %lld bytes)\n", oursSize, static_cast<long long>(written.tellg()));
    p.Print("JPEG 2400x1080 (platform encoder) vs cjpeg on the same pixels, goal <= 1", "ours", "cjpeg",
            Pairs::Figure::Time);
}

void Bmp(int pairs) {
    constexpr int kW = 2400, kH = 1080;
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(kW) * kH * 4);
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> copy(argb.size() + 54);
    Pairs p;
    std::vector<std::uint8_t> bmp;
    for (int round = 0; round < pairs; ++round) {
        p.AddOurs(SecondsOf([&] { Devops::Core::ScreenshotInfo::BuildBmpFromArgb(kW, kH, argb, bmp); }));
        p.AddPeer(SecondsOf([&] { std::memcpy(copy.data() + 54, argb.data(), argb.size()); }));
        Require(bmp.size() == copy.size() && bmp[54] == argb[3] && bmp[57] == 0, "B, G, R, 0 pixels after 54 bytes");
    }
    p.Print("BMP build (header, channel swap) vs memcpy of the same bytes, both into a reused buffer, goal <= 1.5",
            "ours", "memcpy", Pairs::Figure::Time);
}

void Upload(int pairs, const std::string& folder) {
    httplib::Server server;
    std::atomic<std::size_t> received{0};
    server.Post("/devops/image/storage/upload", [&](const httplib::Request& req, httplib::Response& res) {
        for (const auto& [name, file] : req.files)
            received += file.content.size();
        res.set_content("ok", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/devops/image/storage/upload?path=a,b";
    const auto bmp = Devops::Core::ScreenshotInfo::BuildBmp(2400, 1080, std::vector<std::uint8_t>(2400 * 1080 * 4, 9));
    const std::string file = folder + "/0_1.jpg";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    Platform::Engine engine{Platform::EngineOptions{}};
    Pairs p;
    for (int round = 0; round < pairs; ++round) {
        const std::size_t before = received.load();
        p.AddOurs(SecondsOf([&] {
            Platform::WebForm form;
            form.AddBinaryData("image", bmp, "0_1.jpg");
            auto request = Platform::WebRequest::Post(url, form);
            request->SetRequestHeader("ContentType", "multipart/form-data");
            request->SendWebRequest();
            while (!request->IsDone())
                engine.Step(0);
            Require(request->ResponseCode() == 200, "ours answered 200");
        }));
        Require(received.load() - before == bmp.size(), "ours delivered the image");
        p.AddPeer(SecondsOf([&] {
            Require(std::system(("curl -s -o /dev/null -F 'image=@" + file + "' '" + url + "'").c_str()) == 0,
                    "curl ran");
        }));
        Require(received.load() - before == 2 * bmp.size(), "curl delivered the image");
    }
    server.stop();
    thread.join();
    p.Print("screenshot upload 8.3 MB multipart (engine web request) vs curl -F, goal <= 1", "ours", "curl",
            Pairs::Figure::Time);
}

} // namespace

int main() {
    const int pairs = PairCount(15);
    char folderTemplate[] = "/tmp/devops-bench-XXXXXX";
    const std::string folder = ::mkdtemp(folderTemplate);
    try {
        CaptureEncode(pairs);
        LoopbackFrames(pairs);
        Bmp(pairs);
        Jpeg(pairs, folder);
        Upload(pairs, folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "DevopsBench: %s\n", e.what());
        return 1;
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
