// The web image loaders against the in-process content server: pictures made by ImageMagick, cached files
// checked by pngcheck and compare, faults switched on per path, and a full disk in a private mount namespace.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "client/ui/panels/ImageSpriteWebLoader.h"
#include "client/ui/panels/RawImageTextureWebLoader.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/ImageTools.h"
#include "platform/testing/Images.h"
#include "platform/testing/Loopback.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-server/ContentServer.h"

namespace Vorex::Client::UI {
namespace {

using Platform::LogLevel;
using Tools::ContentServerFault;
namespace FileSystem = Platform::FileSystem;

// Names are sorted because directory iteration has no fixed order. Subfolders are listed like
// files, and a missing folder gives the same empty list as an empty one, so a test that cares
// about the difference has to check for the folder separately.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test runs real loaders against a server on a folder of its own. `served` holds what can be
// downloaded, `data` is where the engine keeps its persistent files, and `image` or `rawImage` is
// the target of the loader made last. Tests tell where a picture came from by its size, by the
// server's request count and by the log.
class WebImageLoaderTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // A skip here leaves the server unset. TearDown still runs after it, which is why it tests
        // the pointer before releasing stalls.
        if (const auto missing = Vorex::Testing::MissingImageTool(); !missing.empty())
            GTEST_SKIP() << missing;
        // The base fixture's engine is replaced by one whose data path is this test's temporary
        // folder, so cached files from elsewhere cannot answer a load.
        engine.reset();
        Platform::EngineOptions options;
        options.app.persistentDataPath = data.Path();
        engine.emplace(options);
        log.emplace();
        server = std::make_unique<Tools::ContentServer>(Tools::ContentServerOptions{.root = served.Path()});
        ASSERT_TRUE(server->Start());
        // The two pictures differ in size, so a sprite's size alone tells which one is shown.
        Make("pic.png", "-size 8x6 gradient:red-blue");
        Make("other.png", "-size 5x7 gradient:green-yellow");
    }
    void TearDown() override {
        // Stalls released before the engine goes; the engine's kept-alive connections closed before the server
        // stops, which would otherwise wait for them to time out.
        if (server)
            server->ReleaseStalls();
        // Engine first, then server, as explained above; the base class tears down last, once
        // nothing made here is in use.
        engine.reset();
        server.reset();
        log.reset();
        UITest::TearDown();
    }

    // A picture in the served folder, made by ImageMagick from `spec`, as 8-bit RGBA unless `format` says else.
    void Make(const std::string& name, const std::string& spec, const std::string& format = "PNG32:") {
        // Names such as a/pic.png need their folder made first. A name already in use is
        // overwritten, which is how tests change a picture behind an unchanged URL.
        std::filesystem::create_directories(std::filesystem::path(served / name).parent_path());
        ASSERT_EQ(Vorex::Testing::RunQuiet("convert " + spec + " " + format + served / name), 0) << name;
    }

    // Each call makes a new object and repoints `image`. A test with several loaders has to keep
    // the earlier images itself.
    std::shared_ptr<ImageSpriteWebLoader> SpriteLoader() {
        auto o = Platform::SceneObject::Create<Platform::RectTransform>("Avatar");
        image = o->AddComponent<Platform::Image>();
        return o->AddComponent<ImageSpriteWebLoader>();
    }
    std::shared_ptr<RawImageTextureWebLoader> ProfileLoader() {
        auto o = Platform::SceneObject::Create<Platform::RectTransform>("Profile");
        rawImage = o->AddComponent<Platform::RawImage>();
        return o->AddComponent<RawImageTextureWebLoader>();
    }

    // Steps frames until `condition` holds.
    bool WaitFor(const std::function<bool()>& condition) {
        // Frames are stepped between checks because a finished load reaches the image only as
        // frames run.
        return Vorex::Testing::WaitUntil(condition, Vorex::Testing::kWaitDeadline, [&] { Frame(); });
    }
    // Compares sprite pointers and not pixels, so reloading the same picture counts as a change.
    // Pass nullptr to wait for the first sprite.
    bool WaitForSpriteOtherThan(const std::shared_ptr<Platform::Sprite>& previous) {
        return WaitFor([&] { return image->GetSprite() && image->GetSprite() != previous; });
    }
    // Any error already in the log ends the wait at once, so it is only useful while no error has
    // been logged.
    bool WaitForError() {
        return WaitFor([&] { return log->Count(LogLevel::Error) > 0; });
    }
    // Loads `path` into a fresh sprite loader and waits until it shows.
    std::shared_ptr<ImageSpriteWebLoader> Loaded(const std::string& path) {
        auto loader = SpriteLoader();
        // Not forced, so a file already cached under the same name would be shown without a
        // request.
        loader->Load(server->Url(path), false);
        EXPECT_TRUE(WaitForSpriteOtherThan(nullptr));
        return loader;
    }

    static std::string Cached(const std::string& name) { return ImageSpriteWebLoader::GetCachePath() + "/" + name; }
    // Same pixels (ImageMagick's count of differing pixels is 0).
    static bool SamePixels(const std::string& a, const std::string& b, const std::string& fuzz = "") {
        return Vorex::Testing::DifferingPixels(a, b, fuzz) == 0u;
    }
    static bool IsPng(const std::string& path) { return Vorex::Testing::IsValidPng(path); }
    std::size_t Gets() const { return server->Requests().size(); }

    Vorex::Testing::TempFolder data;
    Vorex::Testing::TempFolder served;
    std::optional<Platform::LogCapture> log;
    std::unique_ptr<Tools::ContentServer> server;
    std::shared_ptr<Platform::Image> image;
    std::shared_ptr<Platform::RawImage> rawImage;
};

TEST_F(WebImageLoaderTest, CachesThePictureAndReadsTheCacheNextTime) {
    auto loader = Loaded("/pic.png");
    auto first = image->GetSprite();
    EXPECT_EQ(first->Size(), (Platform::Vector2{8, 6}));
    EXPECT_EQ(first->GetPivot(), (Platform::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(FilesIn(ImageSpriteWebLoader::GetCachePath()), (std::vector<std::string>{"pic.png"}));
    EXPECT_TRUE(IsPng(Cached("pic.png")));
    EXPECT_TRUE(SamePixels(Cached("pic.png"), served / "pic.png"));
    // The same prefix is followed by the URL for a download and by the cached path for a cache
    // read, so the two log checks in this test show which source was used.
    EXPECT_TRUE(log->Has(LogLevel::Info, std::string(ImageSpriteWebLoader::kDownloadLog) + server->Url("/pic.png")));
    ASSERT_EQ(Gets(), 1u);

    // The same URL again, unforced. The new sprite has to carry the same pixels while the request
    // count stays at 1.
    loader->Load(server->Url("/pic.png"), false);
    ASSERT_TRUE(WaitForSpriteOtherThan(first));
    EXPECT_EQ(Gets(), 1u) << "read from the cache";
    EXPECT_TRUE(log->Has(LogLevel::Info, std::string(ImageSpriteWebLoader::kDownloadLog) + Cached("pic.png")));
    EXPECT_EQ(image->GetSprite()->GetTexture()->GetPixels32(), first->GetTexture()->GetPixels32());

    // From here the served picture is 3x3 while the cache still holds the 8x6 one, so the size
    // shows whether the forced load went past the cache.
    Make("pic.png", "-size 3x3 xc:white");
    auto second = image->GetSprite();
    loader->Load(server->Url("/pic.png"), true);
    ASSERT_TRUE(WaitForSpriteOtherThan(second));
    EXPECT_EQ(Gets(), 2u) << "forced: downloaded again";
    EXPECT_EQ(image->GetSprite()->Size(), (Platform::Vector2{3, 3}));
    EXPECT_TRUE(SamePixels(Cached("pic.png"), served / "pic.png")) << "and the cached file rewritten";
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(WebImageLoaderTest, AJpegIsCachedAsPngUnderItsOwnName) {
    // The empty format drops the PNG32 prefix, so the .jpg extension picks the encoder. One flat
    // colour, full quality and no chroma subsampling keep the loss within the 1% tolerance used
    // below.
    Make("photo.jpg", "-size 16x16 xc:'rgb(200,40,40)' -quality 100 -sampling-factor 1x1", "");
    Loaded("/photo.jpg");
    // The cached name keeps its .jpg ending although its content is a PNG; code that reads the
    // cache must not judge the format by the extension.
    EXPECT_TRUE(IsPng(Cached("photo.jpg")));
    EXPECT_TRUE(SamePixels(Cached("photo.jpg"), served / "photo.jpg", "1%"));
}

TEST_F(WebImageLoaderTest, UrlsWithOneFileNameShareTheCacheFileAndTheQueryIsNoPartOfIt) {
    // Different sizes for the same file name: 2x2 under a and 4x4 under b.
    Make("a/pic.png", "-size 2x2 xc:red");
    Make("b/pic.png", "-size 4x4 xc:blue");
    auto loader = Loaded("/a/pic.png?sig=secret-token#top");
    auto first = image->GetSprite();
    EXPECT_EQ(FilesIn(ImageSpriteWebLoader::GetCachePath()), (std::vector<std::string>{"pic.png"}));
    EXPECT_TRUE(log->Has(LogLevel::Info, std::string(ImageSpriteWebLoader::kDownloadLog) + server->Url("/a/pic.png")))
        << "logged without its query";
    // Goes through entries of every level, so the query may not turn up in a warning or an error
    // either.
    for (const auto& entry : log->Entries())
        EXPECT_EQ(entry.message.find("secret-token"), std::string::npos) << entry.message;

    // Only the last part of the path names the cache file, so this URL finds the picture stored
    // for /a/pic.png: it shows 2x2, and the server gets no second request.
    loader->Load(server->Url("/b/pic.png"), false);
    ASSERT_TRUE(WaitForSpriteOtherThan(first));
    EXPECT_EQ(image->GetSprite()->Size(), (Platform::Vector2{2, 2})) << "the shared cached file";
    EXPECT_EQ(Gets(), 1u);
}

// URLs whose last part cannot name a file in the cache folder: the picture is shown, nothing is written anywhere
// under the data folder but the (empty) cache folder. The client's URL parser removes dot segments, so the server
// is asked for `served`.
struct RefusedNameCase : Vorex::Testing::NamedCase {
    const char* asked;
    const char* served;
};

class RefusedCacheName : public WebImageLoaderTest, public ::testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedCacheName, IsShownButNotCached) {
    auto png = FileSystem::ReadAllBytes(served / "pic.png");
    // A path that ends in a folder names no file to serve, so a handler answers it with a valid
    // picture. That leaves the name as the only reason not to cache. The handler holds `png` by
    // reference, and the request is answered while this body still waits in Loaded.
    server->AddHandler("GET", GetParam().served, [&](const Tools::HandlerRequest&) {
        return Tools::HandlerReply{200, std::string(png.begin(), png.end()), "image/png"};
    });
    Loaded(GetParam().asked);
    EXPECT_EQ(FilesIn(ImageSpriteWebLoader::GetCachePath()), (std::vector<std::string>{}));
    std::vector<std::string> written;
    // Walks the whole data folder and not just the cache, since a name such as \"..\" would point
    // outside the cache folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.Path()))
        if (!entry.is_directory())
            written.push_back(entry.path().string());
    EXPECT_EQ(written, (std::vector<std::string>{}));
    // A refused name is a warning and not an error, because the picture itself was loaded and
    // shown.
    EXPECT_TRUE(log->HasContaining(LogLevel::Warning, WebImageLoader::kNameRefused));
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedCacheName,
                         ::testing::Values(RefusedNameCase{{"Empty"}, "/img/", "/img/"},
                                           RefusedNameCase{{"Dot"}, "/img/.", "/img/"},
                                           RefusedNameCase{{"DotDot"}, "/img/..", "/"}),
                         Vorex::Testing::CaseName{});

TEST_F(WebImageLoaderTest, ASecondLoadShowsOnlyTheSecondPicture) {
    // The response stops after 16 bytes, which keeps the first load unfinished while the second
    // one starts and completes.
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/pic.png", .afterBytes = 16});
    auto loader = SpriteLoader();
    loader->Load(server->Url("/pic.png"), false);
    // This wait steps no frames, so it relies on the request going out without them.
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] { return server->ActiveStalls() == 1; }));
    loader->Load(server->Url("/other.png"), false);
    ASSERT_TRUE(WaitForSpriteOtherThan(nullptr));
    auto shown = image->GetSprite();
    // Released only after the second picture shows, so the first load gets its chance to finish
    // late and replace it.
    server->ReleaseStalls();
    ASSERT_TRUE(server->WaitForRequests(2)) << "the stalled response ended";
    // Gives a late result some frames in which it would reach the image or the cache.
    Frames(5);
    EXPECT_EQ(image->GetSprite(), shown);
    EXPECT_EQ(shown->Size(), (Platform::Vector2{5, 7}));
    EXPECT_EQ(FilesIn(ImageSpriteWebLoader::GetCachePath()), (std::vector<std::string>{"other.png"}))
        << "nothing written late";
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(WebImageLoaderTest, DestroyingTheComponentStopsAStalledLoad) {
    server->AddFault({.kind = ContentServerFault::Stall, .path = "/pic.png", .afterBytes = 16});
    auto loader = SpriteLoader();
    loader->Load(server->Url("/pic.png"), false);
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] { return server->ActiveStalls() == 1; }));
    // Destroys only the loader. Its object and image live on, so the test can still see whether a
    // late picture was assigned.
    Platform::Object::DestroyImmediate(loader);
    server->ReleaseStalls();
    ASSERT_TRUE(server->WaitForRequests(1));
    Frames(5);
    EXPECT_FALSE(image->GetSprite());
    EXPECT_EQ(FilesIn(ImageSpriteWebLoader::GetCachePath()), (std::vector<std::string>{}));
}

// A fault applied to the second, forced load of /pic.png, after a good first one.
struct FaultCase : Vorex::Testing::NamedCase {
    // Says where the fault is introduced: by a server rule, in the served file (BadBody, Bomb), in
    // the loader's own limit, or in the URL.
    enum class Kind { Server, BadBody, Bomb, BodyLimit, DeadServer };
    // The rule is read only for Kind::Server; the other kinds leave it at its default.
    FaultCase(const char* name, Kind kind, Tools::FaultRule rule = {}) : NamedCase{name}, kind(kind), rule(rule) {}
    Kind kind;
    Tools::FaultRule rule;
};

class WebImageFault : public WebImageLoaderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WebImageFault, KeepsThePreviousPictureAndCachedFile) {
    using Kind = FaultCase::Kind;
    const auto& row = GetParam();
    auto loader = Loaded("/pic.png");
    auto previous = image->GetSprite();
    // Taken before the fault is set up, as the bytes the cached file must still have afterwards.
    auto cachedBefore = FileSystem::ReadAllBytes(Cached("pic.png"));
    std::string url = server->Url("/pic.png");
    switch (row.kind) {
    case Kind::Server:
        server->AddFault(row.rule);
        break;
    case Kind::BadBody:
        // Four bytes of markup under the picture's name: the download itself succeeds and the
        // failure comes from decoding.
        FileSystem::WriteAllBytes(served / "pic.png", std::vector<std::uint8_t>{'<', 'h', '1', '>'});
        break;
    case Kind::Bomb:
        // A picture of 20000 x 20000 is 400 million pixels, or 1.6 GB at four bytes each, so it
        // has to be refused before its pixels are unpacked.
        FileSystem::WriteAllBytes(served / "pic.png", Vorex::Testing::BombPng(20000, 20000));
        break;
    case Kind::BodyLimit:
        // Lowered only after the first load, which needed the normal limit. Signature, header and
        // end chunk of a PNG take 45 bytes, so the pixel data brings even this small picture over
        // 64.
        loader->maxBodyBytes = 64;
        break;
    case Kind::DeadServer:
        // Nothing listens on the port, so the connection fails. The URL still ends in pic.png and
        // so concerns the same cached file.
        url = "http://127.0.0.1:" + std::to_string(Vorex::Testing::UnusedLoopbackPort()) + "/pic.png";
        break;
    }
    // Has to be forced; otherwise the good cached file would answer and the fault would not be
    // met.
    loader->Load(url, true);
    ASSERT_TRUE(WaitForError());
    // Further frames would bring out a second error or a late sprite, so the count of exactly one
    // means something.
    Frames(3);
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log->HasContaining(LogLevel::Error, ImageSpriteWebLoader::kLoadFailed));
    EXPECT_EQ(image->GetSprite(), previous);
    EXPECT_EQ(FileSystem::ReadAllBytes(Cached("pic.png")), cachedBefore);
    EXPECT_EQ(FilesIn(ImageSpriteWebLoader::GetCachePath()), (std::vector<std::string>{"pic.png"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebImageFault,
    ::testing::Values(FaultCase{{"Status404"},
                                FaultCase::Kind::Server,
                                {.kind = ContentServerFault::Status, .path = "/pic.png", .status = 404}},
                      FaultCase{{"Status500"},
                                FaultCase::Kind::Server,
                                {.kind = ContentServerFault::Status, .path = "/pic.png", .status = 500}},
                      FaultCase{{"DropConnection"},
                                FaultCase::Kind::Server,
                                {.kind = ContentServerFault::DropConnection, .path = "/pic.png", .afterBytes = 40}},
                      FaultCase{{"CorruptBytes"},
                                FaultCase::Kind::Server,
                                {.kind = ContentServerFault::CorruptBytes, .path = "/pic.png", .afterBytes = 40}},
                      FaultCase{{"UndecodableBody"}, FaultCase::Kind::BadBody},
                      FaultCase{{"Bomb"}, FaultCase::Kind::Bomb},
                      FaultCase{{"BodyOverTheLimit"}, FaultCase::Kind::BodyLimit},
                      FaultCase{{"DeadServer"}, FaultCase::Kind::DeadServer}),
    Vorex::Testing::CaseName{});

TEST_F(WebImageLoaderTest, EmptyUrls) {
    auto sprites = SpriteLoader();
    sprites->Load("", false);
    // Waiting for the error first also makes sure the sprite loader is done before the profile
    // loader is tried.
    ASSERT_TRUE(WaitForError()) << "the sprite loader still starts a request, which fails";
    auto profile = ProfileLoader();
    profile->Load("", false);
    profile->Load();
    Frames(3);
    // With an empty URL the message is the bare prefix.
    EXPECT_TRUE(log->Has(LogLevel::Info, std::string(ImageSpriteWebLoader::kDownloadLog)));
    // The profile loader returns before its first log line, unlike the sprite loader above.
    EXPECT_FALSE(log->HasContaining(LogLevel::Info, RawImageTextureWebLoader::kLoadLog));
    EXPECT_EQ(Gets(), 0u);
}

TEST_F(WebImageLoaderTest, TheProfilePictureIsShownAndStoredButNeverCached) {
    auto loader = ProfileLoader();
    loader->Load(server->Url("/pic.png"), false);
    ASSERT_TRUE(WaitFor([&] { return rawImage->GetTexture() != nullptr; }));
    EXPECT_TRUE(log->Has(LogLevel::Info, std::string(RawImageTextureWebLoader::kLoadLog) + server->Url("/pic.png")));
    EXPECT_TRUE(log->Has(LogLevel::Info, RawImageTextureWebLoader::kSuccessLog));
    auto profile = RawImageTextureWebLoader::ProfilePicturePath();
    // The stored file has a fixed name outside the cache folder and does not depend on the URL, so
    // another successful load would replace it.
    EXPECT_EQ(profile, data / "Profiles/FacebookImage.png");
    EXPECT_TRUE(IsPng(profile));
    EXPECT_TRUE(SamePixels(profile, served / "pic.png"));
    // Checked on its own because FilesIn also gives an empty list for a missing folder.
    EXPECT_TRUE(FileSystem::DirectoryExists(RawImageTextureWebLoader::GetCachePath()));
    EXPECT_EQ(FilesIn(RawImageTextureWebLoader::GetCachePath()), (std::vector<std::string>{}));

    // A failure keeps the texture and the stored file.
    auto shown = rawImage->GetTexture();
    auto stored = FileSystem::ReadAllBytes(profile);
    // The fault covers only /other.png, which is not in the cache, so this load has to reach the
    // server and meet the 404.
    server->AddFault({.kind = ContentServerFault::Status, .path = "/other.png", .status = 404});
    loader->Load(server->Url("/other.png"), false);
    ASSERT_TRUE(WaitForError());
    EXPECT_TRUE(log->Has(LogLevel::Error, std::string(RawImageTextureWebLoader::kErrorLog) + "HTTP/1.1 404 Not Found"));
    EXPECT_EQ(rawImage->GetTexture(), shown);
    EXPECT_EQ(FileSystem::ReadAllBytes(profile), stored);
}

TEST_F(WebImageLoaderTest, TheProfileLoaderReadsAFileOthersCached) {
    // No load has run yet in this test, so the folder is made by hand before the copy.
    FileSystem::CreateDirectory(RawImageTextureWebLoader::GetCachePath());
    // The 5x7 picture is stored under the other one's name. A width of 5 therefore means the cache
    // was read, where a download would give 8.
    FileSystem::Copy(served / "other.png", RawImageTextureWebLoader::GetCachePath() + "/pic.png");
    ProfileLoader()->Load(server->Url("/pic.png"), false);
    ASSERT_TRUE(WaitFor([&] { return rawImage->GetTexture() != nullptr; }));
    EXPECT_EQ(rawImage->GetTexture()->Width(), 5);
    EXPECT_EQ(Gets(), 0u);
}

TEST_F(WebImageLoaderTest, ClearCacheRemovesTheFolderWithItsFiles) {
    Loaded("/pic.png");
    Loaded("/other.png");
    ImageSpriteWebLoader::ClearCache();
    EXPECT_FALSE(FileSystem::DirectoryExists(ImageSpriteWebLoader::GetCachePath()));
    // Clearing a folder that is already gone has to pass quietly.
    ImageSpriteWebLoader::ClearCache(); // nothing to clear
    RawImageTextureWebLoader::ClearCache();
}

TEST_F(WebImageLoaderTest, AFullDiskFailsTheWriteAndKeepsTheOldCachedFile) {
    // Has to come before the mount, so that the small file system below stays inside this test's
    // own namespace.
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // Only the cache folder lies on the 1 MiB file system; the served pictures stay outside it and
    // can still be written when it is full.
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(ImageSpriteWebLoader::GetCachePath(), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // The first picture is cached while there is still room, which gives the old file that must
    // survive.
    auto loader = Loaded("/pic.png");
    auto previous = image->GetSprite();
    auto cachedBefore = FileSystem::ReadAllBytes(Cached("pic.png"));
    // Fill what is left, then ask for a picture that does not compress.
    Make("pic.png", "-size 128x128 xc: +noise Random");
    {
        std::vector<std::uint8_t> block(64 * 1024, 0x5A);
        FILE* filler = std::fopen(Cached("filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        // The flush after each block pushes the data out of the stdio buffer, so a full disk shows
        // up here as a failed call and ends the loop.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    loader->Load(server->Url("/pic.png"), true);
    ASSERT_TRUE(WaitForError());
    // This is the cache write message and not the load one: the picture arrived and only storing
    // it failed. It is not shown either, so a sprite appears only after its file has been stored.
    EXPECT_TRUE(log->HasContaining(LogLevel::Error, ImageSpriteWebLoader::kCacheWriteFailed));
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_EQ(image->GetSprite(), previous);
    EXPECT_EQ(FileSystem::ReadAllBytes(Cached("pic.png")), cachedBefore);
    EXPECT_EQ(FilesIn(ImageSpriteWebLoader::GetCachePath()), (std::vector<std::string>{"filler", "pic.png"}))
        << "no temporary file left";
}

// Pictures loading together are stored in shared batches: the one whose cache name a folder blocks fails alone
// and shows nothing; each other one shows only once its cached file is whole under its name.
TEST_F(WebImageLoaderTest, PicturesStoredTogetherFailAloneAndShowOnlyWhenDurable) {
    // Widths run from 20 to 25, which makes the files differ from one another.
    constexpr int kPictures = 6, kBlocked = 3;
    for (int i = 0; i < kPictures; ++i)
        Make("p" + std::to_string(i) + ".png", "-size " + std::to_string(20 + i) + "x9 gradient:red-blue");
    // A file cannot be renamed over a folder, so storing p3.png has to fail. The file inside lets
    // the test check that the folder was left alone and not cleared out of the way.
    FileSystem::CreateDirectory(Cached("p3.png"));
    FileSystem::WriteAllBytes(Cached("p3.png") + "/inside", std::vector<std::uint8_t>{'k'});
    std::vector<std::shared_ptr<Platform::Image>> images;
    for (int i = 0; i < kPictures; ++i) {
        SpriteLoader()->Load(server->Url("/p" + std::to_string(i) + ".png"), false);
        // Each SpriteLoader call repoints `image`, so it is saved here before the next one.
        images.push_back(image);
    }
    // Marks pictures already compared, so each is checked once, on the first poll that finds its
    // sprite.
    std::vector<bool> shown(kPictures, false);
    int showing = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < kPictures; ++i) {
            if (shown[i] || !images[i]->GetSprite())
                continue;
            shown[i] = true;
            ++showing;
            const std::string name = "p" + std::to_string(i) + ".png";
            // The comparison sits inside the wait condition because it must run as soon as the
            // sprite is seen; after the wait, a file finished late would look just as good.
            EXPECT_EQ(FileSystem::ReadAllBytes(Cached(name)), FileSystem::ReadAllBytes(served / name))
                << name << " shown before its cached file was whole";
        }
        // Done when five pictures show and one error is logged. Waiting for both keeps the blocked
        // picture's failure from being missed.
        return showing == kPictures - 1 && log->Count(LogLevel::Error) == 1;
    }));
    Frames(3);
    EXPECT_FALSE(images[kBlocked]->GetSprite());
    EXPECT_TRUE(
        log->HasContaining(LogLevel::Error, std::string(ImageSpriteWebLoader::kCacheWriteFailed) + Cached("p3.png")));
    EXPECT_EQ(FilesIn(Cached("p3.png")), (std::vector<std::string>{"inside"}));
    // Five cached files and the p3.png folder make six entries; a leftover temporary file would be
    // a seventh.
    EXPECT_EQ(FilesIn(ImageSpriteWebLoader::GetCachePath()).size(), static_cast<std::size_t>(kPictures))
        << "no temporary left";
}

// The child side of the kill case: in the folders the parent names, force-load its picture until it shows.
constexpr const char* kKillChildData = "VOREX_WEB_KILL_CHILD_DATA";
constexpr const char* kKillChildServed = "VOREX_WEB_KILL_CHILD_SERVED";

// Plays two parts. The parent starts this same test again as a child process, looks for the
// child's temporary file and kills the child while that file exists.
TEST_F(WebImageLoaderTest, AKillBeforeTheRenameLeavesNoPartialFileUnderTheFinalName) {
    // The variable is set only for the child, so its presence picks the child's part.
    if (const char* childData = std::getenv(kKillChildData)) {
        // The child's own SetUp has already made an engine and a server on folders of its own;
        // both are replaced so that it works in the parent's.
        engine.reset();
        Platform::EngineOptions options;
        options.app.persistentDataPath = childData;
        engine.emplace(options);
        server =
            std::make_unique<Tools::ContentServer>(Tools::ContentServerOptions{.root = std::getenv(kKillChildServed)});
        ASSERT_TRUE(server->Start());
        // Forced, because the parent has already cached a picture under this name and an unforced
        // load would write nothing.
        SpriteLoader()->Load(server->Url("/pic.png"), true);
        ASSERT_TRUE(WaitForSpriteOtherThan(nullptr));
        // Leaves before the parent's part, which would otherwise start yet another child.
        return;
    }
    // Puts a whole, older file under the final name, the one that must outlast the kill.
    Loaded("/pic.png");
    auto cachedBefore = FileSystem::ReadAllBytes(Cached("pic.png"));
    Make("pic.png", "-size 2048x2048 xc: +noise Random", "PNG24:"); // a long write of about 16 MiB

    // Built from the running test's own suite and name, so the child runs this one test and
    // follows it through a rename.
    std::string filter =
        "--gtest_filter=" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string dataVar = std::string(kKillChildData) + "=" + data.Path();
    std::string servedVar = std::string(kKillChildServed) + "=" + served.Path();
    // /proc/self/exe is the test program itself. The strings are passed as pointers, so `filter`
    // and the two variables must stay alive until the spawn call.
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
    std::vector<char*> env = {dataVar.data(), servedVar.data()};
    // The parent's environment is passed on after the two extra variables, so the child keeps
    // settings such as the search path for the image tools.
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    // posix_spawn finds the end of the environment by this null entry.
    env.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), env.data()), 0);
    auto temporary = [&] {
        // A store in progress is recognised by the final name followed by .tmp- and a varying
        // rest.
        for (const auto& name : FilesIn(ImageSpriteWebLoader::GetCachePath()))
            if (name.starts_with("pic.png.tmp-"))
                return true;
        return false;
    };
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child still runs, so the poll can go on
    // looking for the temporary file.
    bool caught =
        Vorex::Testing::WaitUntil([&] { return temporary() || ::waitpid(child, &status, WNOHANG) == child; }) &&
        temporary();
    // Both branches can pass, so the result records which of them this run went through.
    RecordProperty("stoppedBetweenWriteAndRename", caught ? 1 : 0);
    if (caught) {
        ::kill(child, SIGKILL);
        // Waits until the child is really gone, so that nothing can still change the folder when
        // the file is read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Confirms that the signal ended the child and that it had not already finished by itself.
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(FileSystem::ReadAllBytes(Cached("pic.png")), cachedBefore) << "stopped between write and rename";
    } else {
        // The child got through write and rename before it was seen: the final name holds the whole new file.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(IsPng(Cached("pic.png")));
        EXPECT_TRUE(SamePixels(Cached("pic.png"), served / "pic.png"));
    }
    // Holds for both branches: the name leads to the whole old file or the whole new one.
    EXPECT_TRUE(IsPng(Cached("pic.png"))) << "never a partial file under the final name";
}

} // namespace
} // namespace Vorex::Client::UI
