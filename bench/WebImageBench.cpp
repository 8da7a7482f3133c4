// Web avatars: 200 PNG pictures of 64 to 256 pixels on a side, served by the in-process content server.
// - Cold: our loaders fetch, decode and cache all 200 at once (one ImageSpriteWebLoader each; decode and the
//   durable replace on the thread pool, a PNG cached as received), against one curl process fetching the same URLs
//   one after another, and one with --parallel at the same concurrency. curl only stores the bytes (unsynced); the
//   costs of decode, PNG re-encode and the durable replace (file and folder synced), each done one after another,
//   are printed against our cold time.
// - Cached: our loaders read and decode the 200 cached files, against a plain read() plus libpng decode of the
//   same files.
// Every side's result is checked: all 200 sprites shown at their sizes, every curl output of the served length,
// every libpng decode of the cached size. Ratios are printed at the end of one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/PairedRuns.h"
#include "client/ui/panels/ImageSpriteWebLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tools/content-server/ContentServer.h"

namespace {

namespace fs = std::filesystem;
using Vorex::Client::UI::ImageSpriteWebLoader;

constexpr int kAvatars = 200;

struct Fixture {
    std::string root;
    std::string served;
    std::string data;
    std::vector<std::string> names;
    std::vector<int> sides;
    std::unique_ptr<Vorex::Tools::ContentServer> server;
    std::unique_ptr<Platform::Engine> engine;

    Fixture() {
        char pattern[] = "/tmp/vorex-webimage-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        served = root + "/served";
        data = root + "/data";
        fs::create_directories(served);
        fs::create_directories(data);
        std::mt19937 random(7);
        for (int i = 0; i < kAvatars; ++i) {
            int side = 64 + static_cast<int>(random() % 193);
            Platform::Texture2D texture(side, side);
            std::vector<Platform::Color32> pixels(static_cast<std::size_t>(side) * side);
            for (auto& p : pixels) // smooth with some noise, as photos compress
                p = {static_cast<unsigned char>(random() % 64 + 96), static_cast<unsigned char>(random() % 32),
                     static_cast<unsigned char>(random() % 128), 255};
            texture.SetPixels32(pixels);
            names.push_back("avatar" + std::to_string(i) + ".png");
            sides.push_back(side);
            Platform::FileSystem::WriteAllBytes(served + "/" + names.back(),
                                                Platform::ImageConversion::EncodeToPNG(texture));
        }
        server = std::make_unique<Vorex::Tools::ContentServer>(
            Vorex::Tools::ContentServerOptions{.root = served, .threads = kAvatars});
        if (!server->Start())
            std::abort();
        Platform::EngineOptions options;
        options.app.persistentDataPath = data;
        engine = std::make_unique<Platform::Engine>(options);
    }
    ~Fixture() {
        engine.reset();
        server.reset();
        fs::remove_all(root);
    }

    // Loads every avatar through its own loader and steps frames until all show; false on a wrong size.
    bool LoadAll() {
        std::vector<std::shared_ptr<Platform::SceneObject>> objects;
        std::vector<std::shared_ptr<Platform::Image>> images;
        for (int i = 0; i < kAvatars; ++i) {
            auto o = Platform::SceneObject::Create<Platform::RectTransform>("Avatar");
            images.push_back(o->AddComponent<Platform::Image>());
            o->AddComponent<ImageSpriteWebLoader>()->Load(server->Url("/" + names[i]), false);
            objects.push_back(o);
        }
        auto shown = [&] {
            for (const auto& image : images)
                if (!image->GetSprite())
                    return false;
            return true;
        };
        while (!shown())
            engine->Step(0.016f);
        bool right = true;
        for (int i = 0; i < kAvatars; ++i)
            right = right && images[i]->GetSprite()->Size().x == static_cast<float>(sides[i]);
        for (auto& o : objects)
            Platform::Object::DestroyImmediate(o);
        return right;
    }

    // A curl config that fetches every avatar into `out`.
    std::string CurlConfig(const std::string& out) {
        std::string path = root + "/curl.conf";
        std::ofstream config(path);
        for (const auto& name : names)
            config << "url = \"" << server->Url("/" + name) << "\"\noutput = \"" << out << "/" << name << "\"\n";
        return path;
    }
    bool CurlFetched(const std::string& out) {
        for (const auto& name : names)
            if (!fs::exists(out + "/" + name) || fs::file_size(out + "/" + name) != fs::file_size(served + "/" + name))
                return false;
        return true;
    }
};

Fixture& F() {
    static Fixture fixture;
    return fixture;
}

void OursCold(benchmark::State& state) {
    Vorex::Bench::Measure(state, "ours-cold", [] {
        ImageSpriteWebLoader::ClearCache();
        if (!F().LoadAll())
            std::abort();
        return 0;
    });
}

void Curl(benchmark::State& state, const std::string& name, const std::string& flags) {
    std::string out = F().root + "/curl-out";
    Vorex::Bench::Measure(state, name, [&] {
        fs::remove_all(out);
        fs::create_directories(out);
        std::string command = "curl -s -f " + flags + " -K " + F().CurlConfig(out) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !F().CurlFetched(out))
            std::abort();
        return 0;
    });
}

void CurlSequential(benchmark::State& state) {
    Curl(state, "curl-sequential", "");
}

void CurlParallel(benchmark::State& state) {
    Curl(state, "curl-parallel", "--parallel --parallel-max " + std::to_string(kAvatars));
}

void OursCached(benchmark::State& state) {
    ImageSpriteWebLoader::ClearCache();
    if (!F().LoadAll()) // fills the cache
        std::abort();
    Vorex::Bench::Measure(state, "ours-cached", [] {
        if (!F().LoadAll())
            std::abort();
        return 0;
    });
}

void ReadPlusLibpng(benchmark::State& state) {
    std::vector<std::string> files;
    for (const auto& name : F().names)
        files.push_back(ImageSpriteWebLoader::GetCachePath() + "/" + name);
    Vorex::Bench::Measure(state, "read-libpng", [&] {
        std::size_t pixels = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            int fd = ::open(files[i].c_str(), O_RDONLY);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
            if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
                std::abort();
            ::close(fd);
            png_image image;
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
                std::abort();
            image.format = PNG_FORMAT_RGBA;
            std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
            if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) ||
                image.width != static_cast<unsigned>(F().sides[i]))
                std::abort();
            pixels += rgba.size() / 4;
        }
        return pixels;
    });
}

// The decode, re-encode and replace parts of a cold load, timed alone over the served bytes.
void DecodeAndEncode(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> bodies;
    for (const auto& name : F().names)
        bodies.push_back(Platform::FileSystem::ReadAllBytes(F().served + "/" + name));
    std::vector<std::shared_ptr<Platform::Texture2D>> textures;
    Vorex::Bench::Measure(state, "decode", [&] {
        textures.clear();
        for (const auto& body : bodies)
            textures.push_back(Platform::ImageConversion::LoadImage(body).texture);
        return textures.size();
    });
    // The encode and the replace are timed as the decode is, the median of three runs in each round, so the
    // shares printed beside the cold time are each step's usual cost on this machine.
    std::vector<double> encodes, replaces;
    const std::string folder = F().root + "/replace";
    fs::create_directories(folder);
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::vector<std::uint8_t>> encoded;
        for (const auto& texture : textures)
            encoded.push_back(Platform::ImageConversion::EncodeToPNG(*texture));
        const auto encodedAt = std::chrono::steady_clock::now();
        // The durable replace of each cached file (file and folder synced), as a cold load writes it.
        for (std::size_t i = 0; i < encoded.size(); ++i)
            Platform::FileSystem::ReplaceAtomically(folder + "/" + F().names[i], encoded[i]);
        const auto end = std::chrono::steady_clock::now();
        const double encode = std::chrono::duration<double>(encodedAt - start).count();
        const double replace = std::chrono::duration<double>(end - encodedAt).count();
        encodes.push_back(encode);
        replaces.push_back(replace);
    }
    Vorex::Bench::Record("encode", std::move(encodes));
    Vorex::Bench::Record("replace", std::move(replaces));
}

BENCHMARK(OursCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CurlSequential)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CurlParallel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursCached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadPlusLibpng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DecodeAndEncode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    using Vorex::Bench::MedianSeconds;
    auto ratio = [](const char* what, const char* a, const char* b) {
        if (MedianSeconds(a) && MedianSeconds(b)) {
            const auto r = Vorex::Bench::RoundRatio(a, b);
            std::printf("%-44s %8.1f ms / %8.1f ms, per round %.2f (%.2f-%.2f, p90 %.2f)\n", what,
                        *MedianSeconds(a) * 1e3, *MedianSeconds(b) * 1e3, r.median, r.min, r.max, r.p90);
        }
    };
    std::printf("\n%d avatars of 64 to 256 pixels (medians of paired rounds)\n", kAvatars);
    ratio("cold: ours / curl one after another", "ours-cold", "curl-sequential");
    ratio("cold: ours / curl --parallel", "ours-cold", "curl-parallel");
    ratio("cached: ours / read() + libpng", "ours-cached", "read-libpng");
    if (MedianSeconds("ours-cold") && MedianSeconds("decode") && MedianSeconds("encode") && MedianSeconds("replace"))
        std::printf("one after another, against our cold time: decode %.0f%%, PNG re-encode %.0f%% (skipped for a PNG "
                    "received), durable replace %.0f%%\n",
                    *MedianSeconds("decode") / *MedianSeconds("ours-cold") * 100,
                    *MedianSeconds("encode") / *MedianSeconds("ours-cold") * 100,
                    *MedianSeconds("replace") / *MedianSeconds("ours-cold") * 100);
    benchmark::Shutdown();
    return 0;
}
