// vorex-fuzz-seeds <folder>: writes the seed corpus of every fuzz target into <folder>/<target>/, made the way the
// tests make their fixtures: packages and indexes by the content builder, checksum and asset-pack records by their
// writers, stores by PlayerPrefs itself, record batches by the report system, archives by libarchive and the
// content builder's zip writer, and texts and bodies from the tests' own tables. Every seed is small.
#include <archive.h>
#include <archive_entry.h>
#include <flatbuffers/flatbuffers.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app-core/codec/tests/MixedStream.h"
#include "client/ui/richtext/tests/HyperTextFixtures.h"
#include "client/ui/richtext/tests/MarkupFixtures.h"
#include "framework/asset/catalogue/Bundle2AtlasListFB_generated.h"
#include "framework/asset/catalogue/BundleMapParentRootFB_generated.h"
#include "framework/asset/catalogue/SpriteMapAtlasFB_generated.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/filesystem/FileSystemSettingConfig.h"
#include "framework/core/filesystem/tests/AABAssetPackInfoWriter.h"
#include "framework/core/report/ReportRecord.h"
#include "framework/core/report/VorexReportConf.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "framework/hotfix/record/HFPatchInfoFB_generated.h"
#include "framework/subpackage/catalogue/SubpackageTagWithBundles_generated.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/HotfixRecordFixture.h"
#include "platform/bundles/AssetFormat.h"
#include "platform/bundles/BundleFormat.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/codeload/MetadataImage.h"
#include "platform/engine/Application.h"
#include "platform/json/JsonRecord.h"
#include "platform/natives/hdiffz/tests/PatchFixtures.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/Images.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/CheckSumRecordWriter.h"
#include "tools/content-builder/IndexWriter.h"
#include "tools/content-builder/PackageBuilder.h"
#include "tools/content-builder/SubpackageBuilder.h"
#include "tools/content-builder/ZipWriter.h"

namespace fs = std::filesystem;
namespace Builder = Vorex::Tools::ContentBuilder;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Set once by main before the first generator runs and read by Seed for every path it writes. A
// generator called earlier would build paths from an empty root, such as "/fuzz_vorex_json/text0".
std::string g_out;

// The result has the length of the view and no terminator, so an embedded NUL is kept if the
// caller's view covers it. A plain literal arrives as a view that ends at its first NUL.
Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Target and name together are the path, so two seeds of one target need different names. Just the
// target folder is made here, so a slash inside a name would lead into a folder that this function
// does not create.
void Seed(const std::string& target, const std::string& name, std::span<const std::uint8_t> bytes) {
    // Repeating this for an existing folder does nothing. If the folder cannot be made, the call
    // throws, and as nothing here catches it the run ends instead of going on with an incomplete
    // corpus.
    fs::create_directories(g_out + "/" + target);
    Vorex::Fuzz::WriteFile(g_out + "/" + target + "/" + name, bytes);
}

// Lets JSON, markup and HTTP texts be passed as they are; the bytes are viewed, not copied, and go
// through the overload above. Seeds that contain NUL bytes must come in as a std::string or a
// sized view, because a bare literal would be cut at the first NUL.
void Seed(const std::string& target, const std::string& name, std::string_view text) {
    Seed(target, name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The static makes one scratch folder on the first call and hands the same one to later callers.
// BuildPackage, Zip and Archive use fixed file names in it (seed.apk, seed.zip, seed.archive), so
// they read their result back before returning; the next build reuses the path.
const std::string& Work() {
    static const std::string work = Vorex::Fuzz::ScratchFolder();
    return work;
}

// ---- Texts ----

void JsonTexts() {
    // The lenient reader's own cases (framework/core/json/tests/VorexJSONReaderTest.cpp).
    const char* lenient[] = {"{a : 1 2}",
                             "{a:1,}",
                             "{a:1}}",
                             "{a:,a:}",
                             "{a:1,a:2}",
                             "{a:b:c}",
                             "{a:{b:[1]}}",
                             "{a:[1,2],b:}",
                             "{}",
                             "[]",
                             "[1]",
                             "[1,]",
                             "[,1]",
                             "[,{:}]",
                             "[1,x]",
                             "[1.2.3]",
                             "[-2147483648]",
                             "[2147483648]",
                             "[[1,2],[3]]",
                             "[{a:1},{b:2,c:3}]",
                             "[1.5, -2e3, .5, +1, 1e50, -1e-50]",
                             "[nan]",
                             "[yes]",
                             "[TRUE, false, \" True \"]",
                             R"({"a":"x[y,z","b":c})",
                             R"({"o":{"k":"x y"},"p":{}})",
                             R"({"a":{"b":{"c":[1,2],"d":[]}},"e":{}})",
                             R"(["\u0041\q\n\"\\\/", "a/b"])",
                             R"(["\ud83d\ude00","\ud83dx"])",
                             R"(["\u00G1"])",
                             R"(["a",""])",
                             "junk here {a:1} {\"b\":2}"};
    // The number in a seed's name is its position in the table: the first text becomes text0, the
    // second text1. A new case in the middle renames the ones after it, while one added at the end
    // leaves the existing names alone.
    int n = 0;
    for (const char* text : lenient)
        Seed("fuzz_vorex_json", "text" + std::to_string(n++), text);

    // Records as the file system and the report system read them.
    Vorex::Core::FileSystem::FileSystemSettingConfig config;
    // The two entries differ in slash style and in the flag, so the record holds both spellings of
    // a path and both boolean values. The backslash is doubled once for C++ and has to be escaped
    // again by the JSON writer.
    config.InnerToOuterFileList = {{"VorexSetting/a.json", true}, {"Bundles\\b.bin", false}};
    config.RetainFileList = {"keep.txt"};
    Seed("fuzz_json_record", "filesystem-setting", Platform::JsonRecord::ToJson(config, true));
    Vorex::Core::ReportSystem::VorexReportConf report;
    report.enable = true;
    report.uploadInterval = 60;
    report.bannedStores = {"hotfix"};
    Seed("fuzz_json_record", "report-conf", Platform::JsonRecord::ToJson(report));
    Seed("fuzz_json_record", "copy-items", R"({"Items":[{"Path":"a/b.txt","Override":true},{"Path":"c"}]})");
    Seed("fuzz_json_record", "aab-setting",
         R"({"OpenFastFollowMode":true,"MaxFastFollowAssetPackCount":2,"FastFollowAssetPackCount":1})");
    Seed("fuzz_json_record", "mixed", R"({"list":["x","y"],"n":-1.5e300,"o":{"k":null},"b":false,"u":"\u00e9"})");
    // Forty opening and forty closing brackets, 80 bytes in all: balanced input whose only content
    // is its nesting depth.
    Seed("fuzz_json_record", "deep", std::string(40, '[') + std::string(40, ']'));
    // The asset manager's settings file, with nested records, lists of records and enumerations.
    Vorex::Framework::Asset::AssetManagerSetting assets;
    // bundleLoaderSetting is followed without being set here, so a default-made
    // AssetManagerSetting must already own that nested record. The empty second URL puts an empty
    // string into the list.
    assets.bundleLoaderSetting->remoteURL = {"http://cdn/a", ""};
    assets.bundleLoaderSetting->ScenesInBuild = {{"Assets/Scenes/Login.scene", true}};
    Seed("fuzz_json_record", "asset-manager-setting", Platform::JsonRecord::ToJson(assets, true));
    // Hand-written because the record type could not produce it: a null and a number under Path
    // inside the list of scenes, a negative mode, and 7 as the loader type.
    Seed("fuzz_json_record", "asset-manager-setting-bad",
         R"({"assetLoaderType":7,"bundleLoaderSetting":{"ScenesInBuild":[null,{"Path":1}],"mode":-1}})");
}

// Ids count up from firstId and topics alternate. Batch(4, 100, true) gives ids 100 to 103, topics
// default, other, default, other, and stores default, default, hotfix, hotfix.
std::string Batch(int records, int firstId, bool twoStores) {
    Vorex::Core::ReportSystem::ReportBatch batch;
    for (int i = 0; i < records; ++i) {
        Vorex::Core::ReportSystem::ReportItem item;
        item.topic = i % 2 ? "other" : "default";
        item.record.id = std::to_string(firstId + i);
        item.record.time = "2024-01-02T03:04:05Z";
        item.record.uid = "u" + std::to_string(i);
        item.record.userName = "name";
        item.record.playerName = "player";
        item.record.hint = "hint text";
        // The condition groups as (twoStores && i >= records / 2), so without twoStores every item
        // stays in "default". The division rounds down: with 5 records the split would be at 2,
        // leaving two items in "default" and three in "hotfix".
        item.record.store = twoStores && i >= records / 2 ? "hotfix" : "default";
        batch.items.push_back(item);
    }
    return batch.ToJson();
}

void ReportBatches() {
    Seed("fuzz_report_record", "one", Batch(1, 1, false));
    Seed("fuzz_report_record", "five", Batch(5, 10, false));
    Seed("fuzz_report_record", "stores", Batch(4, 100, true));
    // These two are raw text because Batch cannot express them as such: it writes ids with
    // std::to_string, so an id like "x1" has to be spelled by hand.
    Seed("fuzz_report_record", "empty", R"({"items":[]})");
    Seed("fuzz_report_record", "bad-id", R"({"items":[{"topic":"t","record":{"id":"x1"}}]})");
}

// Just the path strings are stored. No file, folder or link is made here, so names such as
// "loop/x" or "filelink" take on a meaning only from the tree in which the reader resolves them.
// The others vary the spelling: backslashes, a doubled slash, a leading "..", dots inside a name
// and a drive prefix.
void VirtualPaths() {
    const char* paths[] = {"sub/file",
                           "sub\\file",
                           "inner/x",
                           "up/secret",
                           "abs/secret",
                           "absin/file",
                           "self/sub/file",
                           "parent/outside/secret",
                           "chain/secret",
                           "chain2/q",
                           "loop/x",
                           "odd/x",
                           "dangling/y",
                           "sub/esc/z",
                           "sub/deep/back/q",
                           "filelink",
                           "inlink",
                           "a..b/.hidden/x",
                           "../x",
                           "a//b",
                           "C:/x",
                           "VorexSetting\\a.json"};
    int n = 0;
    for (const char* path : paths)
        Seed("fuzz_virtual_path", "path" + std::to_string(n++), path);
}

void Markups() {
    // Seed names come from the shared test table, so a case added there turns up in the corpus
    // without a change here. "Mixed" below, and "Chat" for the other target, are written into the
    // same folders and must not be used as names in those tables.
    for (const auto& [name, markup] : Vorex::Client::UI::Testing::HostileMarkup())
        Seed("fuzz_hypertext_markup", name, markup);
    Seed("fuzz_hypertext_markup", "Mixed",
         "<b>Hi</b> <image width=20 size=16 customid=7> <shadow index=0>x<href=a url=b>y</href></shadow>"
         "<underline color=#ff0 height=3>z</underline><vertexoffset offsetx=1 top=T>w</vertexoffset>");
    for (const auto& [name, markup] : Vorex::Client::UI::Testing::HostileHyperText())
        Seed("fuzz_hypertext", name, markup);
    Seed("fuzz_hypertext", "Chat",
         "<b>Ann</b>: <a href=shop_42>Shop</a> <quad img=1 size=20 width=1 height=1.5 material=1/> ok");
}

// ---- Multipart bodies and HTTP answers ----

const std::string kBoundary = "3d6b6a416f9b5";

// The Content-Range values of platform/natives/httpdownloader/tests/MultipartParserTest.cpp.
const char* const kRanges[] = {"bytes 0-9/100",
                               "bytes 10-20/*",
                               "bytes 5-5/6",
                               "  Bytes  3 - 4 /10 ",
                               "bytes 9223372036854775806-9223372036854775807/*",
                               "bytes 0-9223372036854775808/*",
                               "bytes -5/10",
                               "bytes */100",
                               "bytes 0-9"};

// The delimiter line, the part headers, a blank line, the bytes and a closing line break, so parts
// can be joined by plain concatenation and ended with Close(). An empty contentRange leaves the
// header out altogether instead of writing it empty. The range is not compared with the bytes,
// which lets a seed state "bytes 0-1/9" over the six bytes "abcdef".
std::string Part(const std::string& contentRange, const std::string& bytes) {
    return "--" + kBoundary + "\r\nContent-Type: application/octet-stream\r\n" +
           (contentRange.empty() ? "" : "Content-Range: " + contentRange + "\r\n") + "\r\n" + bytes + "\r\n";
}

// The two dashes after the boundary are what tells the end of the body from the start of another
// part. The last entry of the bodies table leaves out this line's final dashes and line break on
// purpose of its shape: it ends on a bare delimiter.
std::string Close() {
    return "--" + kBoundary + "--\r\n";
}

// Some bodies disagree with their range, come in descending order or have no range. The one for
// "bytes 0-15/16" agrees with it: its 16 bytes are a line break (2), "--3d6b" (6), a line break
// (2), "--" (2) and "3d6b" (4), which look like the start of a delimiter twice and still belong to
// the data.
void MultipartBodies() {
    // The body cases of platform/natives/httpdownloader/tests/MultipartParserTest.cpp.
    const std::string bodies[] = {
        Part("bytes 10-12/200", "abc") + Part("bytes 100-101/200", "de") + Close(),
        "ignored preamble\r\n" + Part("bytes 0-1/2", "xy") + Close(),
        Part("bytes 50-53/60", "5053") + Part("bytes 0-3/60", "0003") + Close(),
        "--" + kBoundary + "\r\ncontent-RANGE:  BYTES 7-8/* \r\n\r\nhi\r\n" + Close(),
        "--" + kBoundary + "  \t\r\nContent-Range: bytes 0-0/1\r\n\r\nz\r\n" + Close(),
        Part("", "lost") + Part("bytes 4-5/6", "ok") + Close(),
        Part("bytes 9-2/10", "bad") + Part("bytes 0-0/10", "g") + Close(),
        Part("bytes 0-1/9", "abcdef") + Close(),
        Part("bytes 0-15/16", "\r\n--3d6b\r\n--" + kBoundary.substr(0, 4)) + Close(),
        Part("bytes 0-3/4", "full") + "--" + kBoundary,
    };
    // The boundary named here must be the one Part and Close write, or no delimiter in the bodies
    // would match the header.
    const std::string type = "multipart/byteranges; boundary=" + kBoundary;
    int n = 0;
    for (const std::string& body : bodies) {
        // Bodies 0, 3, 6 and 9 get 0 and the others 1 + 3 * n, so body 1 gets 4, body 2 gets 7 and
        // body 8 gets 25. The value is worked out before the call below, whose arguments increase
        // n.
        const char chunk = static_cast<char>(n % 3 == 0 ? 0 : 1 + 3 * n);
        // The input is one leading byte, the content type up to a newline, then the body. The byte
        // is added through std::string(1, chunk) because a zero in a C string would end the text
        // right there.
        Seed("fuzz_multipart_parser", "body" + std::to_string(n++), std::string(1, chunk) + type + "\n" + body);
    }
    // The Content-Range values of the same tests, each as the header line and as the range of one part.
    n = 0;
    for (const char* range : kRanges) {
        // The same value is tried in two places: here as the header line with no body after it,
        // and below as the range of a part. The two seeds share a number, so n is increased only
        // in the second call.
        Seed("fuzz_multipart_parser", "range-header" + std::to_string(n), std::string(1, '\x05') + range + "\n");
        // The part has ten bytes whatever the range says, so the lengths agree for "bytes
        // 0-9/100", while "bytes 5-5/6" names a single byte. One pair of the ranges ends on the
        // largest signed 64-bit number and another goes one past it.
        Seed("fuzz_multipart_parser", "range-part" + std::to_string(n++),
             std::string(1, '\x05') + type + "\n" + Part(range, "0123456789") + Close());
    }
    // Written out by hand because Part and Close know one boundary. This one is quoted and
    // contains a space, follows another parameter, and the body stops at the final dashes without
    // a line break.
    Seed("fuzz_multipart_parser", "quoted",
         "\x02"
         "multipart/byteranges; charset=x; boundary=\"a b\"\n--a b\r\n"
         "Content-Range: bytes 1-2/3\r\n\r\nxy\r\n--a b--");
}

// Content-Length is taken from the real body, so it agrees with what follows. A non-empty headers
// argument must end with its own line break, or it would run into that header. Seeds that need
// another framing are written by hand or cut from the result.
std::string Answer(const std::string& status, const std::string& headers, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void HttpAnswers() {
    // Byte i is 'a' + i % 26, so content tells its offset: position 200 holds 's' (200 % 26 is 18)
    // and position 299 holds 'n'. A block put in the wrong place therefore differs from the right
    // one unless it is off by a multiple of 26.
    std::string file;
    for (int i = 0; i < 300; ++i)
        file.push_back(static_cast<char>('a' + i % 26));
    // Covers bytes 0 to 99 and 200 to 299 and leaves 100 to 199 out, so the answer has a real gap
    // between its two parts. The merged form below sends the 300 bytes as one part instead.
    const std::string multi =
        Part("bytes 0-99/300", file.substr(0, 100)) + Part("bytes 200-299/300", file.substr(200)) + Close();
    const std::string type = "Content-Type: multipart/byteranges; boundary=" + kBoundary + "\r\n";
    // Binding the temporary string to a const reference keeps it alive to the end of the function,
    // so the name can be used in all the calls below.
    const std::string& s = "fuzz_download_answer";
    Seed(s, "multi", Answer("206 Partial Content", type, multi));
    Seed(s, "multi-merged", Answer("206 Partial Content", type, Part("bytes 0-299/300", file) + Close()));
    Seed(s, "single", Answer("206 Partial Content", "Content-Range: bytes 0-99/300\r\n", file.substr(0, 100)));
    Seed(s, "single-unknown-total",
         Answer("206 Partial Content", "Content-Range: bytes 200-299/*\r\n", file.substr(200)));
    Seed(s, "whole", Answer("200 OK", "ETag: \"v1\"\r\n", file));
    // Content-Length says 150 and 150 bytes follow, so the answer is complete as HTTP; it is short
    // only when measured against the 300-byte file.
    Seed(s, "whole-short", Answer("200 OK", "", file.substr(0, 150)));
    Seed(s, "missing", Answer("404 Not Found", "", "no such file"));
    Seed(s, "unsatisfied", Answer("416 Range Not Satisfiable", "Content-Range: bytes */300\r\n", ""));
    Seed(s, "server-error", Answer("503 Service Unavailable", "Retry-After: 1\r\n", ""));
    Seed(s, "redirect", Answer("302 Found", "Location: /file.bin\r\n", ""));
    // Built without Answer, which would add a Content-Length. The chunk size is hexadecimal, 12C
    // for 300, and has to follow the length of file if that changes; the zero chunk and blank line
    // end the body.
    Seed(s, "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n12C\r\n" + file + "\r\n0\r\n\r\n");
    // A first answer with headers and no body, followed at once by the real one, so a reader has
    // to go on to the second status line.
    Seed(s, "interim", "HTTP/1.1 100 Continue\r\n\r\n" + Answer("206 Partial Content", type, multi));
    // The answer's headers take 132 bytes, so this cut falls 68 bytes into the body, inside the
    // Content-Range line of the first part and before any file byte. Content-Length still states
    // the full body.
    Seed(s, "cut", Answer("206 Partial Content", type, multi).substr(0, 200));
    int n = 0;
    for (const char* range : kRanges)
        Seed(s, "range" + std::to_string(n++),
             Answer("206 Partial Content", std::string("Content-Range: ") + range + "\r\n", file.substr(0, 10)));
}

// ---- Flatbuffers records ----

void Indexes() {
    using Builder::IndexContentFile;
    using Builder::IndexWriter;
    // From an index with no content file to ones with two neighbouring files (10 bytes from 0,
    // then 5 from 10), two content files in different folders, a content file without a name, and
    // a backslashed path beside an empty one of zero length.
    const std::vector<std::vector<IndexContentFile>> layouts = {
        {},
        {{"_vfileContent0", {{"Bundles/a.bin", 0, 10}, {"Bundles/b.bin", 10, 5}}}},
        {{"_vfileContent0", {{"LuaProject/main.lua", 0, 100}}}, {"sub/_vfileContent1", {{"Vorex/x.txt", 4, 1}}}},
        {{std::nullopt, {{"a", 0, 1}}}},
        {{"_vfileContent0", {{"d\\e.txt", 0, 3}, {"", 3, 0}}}},
    };
    int n = 0;
    for (const auto& layout : layouts) {
        const Bytes index = IndexWriter::Write(layout);
        Seed("fuzz_vfile_index", "index" + std::to_string(n++), index);
    }
    // Reuses the layout with two files but hands the writer a count of a million, so the count and
    // the entries present are far apart.
    Seed("fuzz_vfile_index", "count", IndexWriter::Write(layouts[1], 1'000'000));
}

void CheckSumRecords() {
    // No entries, then two ordinary ones with different slash styles and flags, then a repeated
    // path "x" whose two copies have different bytes, along with an empty path that has no bytes.
    const std::vector<std::vector<Builder::CheckSumEntry>> records = {
        {},
        {{"Bundles/a.bin", ToBytes("a"), false}, {"LuaProject\\main.lua", ToBytes("print(1)"), true}},
        {{"x", ToBytes("1"), false}, {"x", ToBytes("2"), true}, {"", {}, false}},
    };
    int n = 0;
    for (const auto& record : records)
        Seed("fuzz_checksum_record", "record" + std::to_string(n++), Builder::CheckSumRecordWriter::Write(record));
}

void AssetPackInfos() {
    std::vector<Vorex::Testing::AssetPackEntry> packs;
    for (int p = 0; p < 2; ++p) {
        Vorex::Testing::AssetPackEntry pack{"fast_follow_" + std::to_string(p), {}};
        // Both packs get the same two levels, and "b" is listed in each of them while "a0" and
        // "a1" belong to one pack. The number is 1000 in the first pack and 2000 in the second.
        for (const char* level : {"NORMAL_ASSET_LEVEL", "HIGH"})
            pack.levels.push_back({level, {"a" + std::to_string(p), "b"}, 1000 * (p + 1)});
        packs.push_back(pack);
    }
    Seed("fuzz_asset_pack_info", "two-packs", Vorex::Testing::WriteAABAssetPackInfo(packs));
    flatbuffers::FlatBufferBuilder empty; // no pack list at all
    empty.Finish(Vorex::Framework::Core::AAB::CreateAABAssetPackInfoFB(empty));
    // The span looks into the builder's own buffer, so the seed is written while the builder still
    // lives. The buffer may be read only after Finish; FlatBuffers asserts otherwise.
    Seed("fuzz_asset_pack_info", "empty", std::span(empty.GetBufferPointer(), empty.GetSize()));

    // The settings beside the table, and the damaged forms the extractor's tests give it.
    const std::pair<const char*, const char*> settings[] = {
        {"on", R"({"OpenFastFollowMode":true,"MaxFastFollowAssetPackCount":2,"FastFollowAssetPackCount":2})"},
        {"off", R"({"OpenFastFollowMode":false,"FastFollowAssetPackCount":1})"},
        {"truncated", R"({"OpenFastFollowMode":tr)"},
        {"wrong-types", R"({"OpenFastFollowMode":"yes","FastFollowAssetPackCount":1e40})"},
        {"not-an-object", "[1,2]"},
        {"empty", ""},
    };
    for (const auto& [name, text] : settings)
        Seed("fuzz_aab_runtime_settings", name, text);
}

// ---- Packages and archives ----

Bytes BuildPackage(const Builder::PackageDescription& description, bool deflateIndex = true) {
    // The builder writes to a path, so the package goes through the scratch folder and is read
    // back as bytes. Later calls use the same path, which is why the caller gets a copy of the
    // contents and not the file name.
    Builder::PackageOptions options;
    options.basePath = Work() + "/seed.apk";
    options.deflateIndex = deflateIndex;
    Builder::PackageBuilder::Build(description, options);
    return Vorex::Fuzz::ReadFile(options.basePath);
}

// Little-endian writing of hand-made zip records.
struct ZipBytes {
    Bytes out;
    // Keeps the low 16 bits and drops the rest without a word: 0x1234 is written as 34 12. Lengths
    // passed in must therefore be below 65536.
    void U16(unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Low half first, so the whole number is little-endian as zip demands: 0x04034b50 comes out as
    // 50 4b 03 04, the "PK" mark of a local header.
    void U32(std::uint32_t v) {
        U16(v & 0xffff);
        U16(v >> 16);
    }
    void Text(std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
    void Append(const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
};

// The CRC-32 that zip stores, worked out bit by bit without a table, which is enough for the few
// short texts here. The start value and the final inversion cancel out for empty data, giving 0.
std::uint32_t Crc32(std::string_view data) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char ch : data) {
        c ^= ch;
        // 0u - (c & 1u) is all ones when the lowest bit is set and zero when it is not, so the
        // polynomial is mixed in exactly when a one is shifted out, with no branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// The header and the data of one stored entry. It is 30 fixed bytes, the name, then the data:
// "assets/z.bin" with 12 bytes of data takes 30 + 12 + 12 = 54, a size the callers use as an
// offset.
Bytes LocalHeader(std::string_view name, std::string_view data) {
    ZipBytes z;
    z.U32(0x04034b50);
    // Version needed, flags, method, time and date. Method 0 means stored, so the compressed and
    // the plain size below are the same number, and zero flags mean that both sizes and the
    // checksum stand here and not after the data.
    z.U16(20), z.U16(0), z.U16(0), z.U16(0), z.U16(0);
    z.U32(Crc32(data)), z.U32(static_cast<std::uint32_t>(data.size())), z.U32(static_cast<std::uint32_t>(data.size()));
    z.U16(static_cast<unsigned>(name.size())), z.U16(0);
    z.Text(name);
    z.Text(data);
    return z.out;
}

// A central record of a stored entry; with `zip64Offset` its local header offset is 0xffffffff and the real one
// sits in a zip64 extra field, as writers do past 4 GiB (libzip accepts it at any size).
Bytes CentralRecord(std::string_view name, std::string_view data, std::uint32_t offset, bool zip64Offset) {
    ZipBytes z;
    z.U32(0x02014b50);
    // Made-by and needed version are 45, the one that introduced zip64, followed by flags, method,
    // time and date. Method, checksum and sizes repeat those of the local header, as readers may
    // compare the two.
    z.U16(45), z.U16(45), z.U16(0), z.U16(0), z.U16(0), z.U16(0);
    z.U32(Crc32(data)), z.U32(static_cast<std::uint32_t>(data.size())), z.U32(static_cast<std::uint32_t>(data.size()));
    // The extra field takes 12 bytes: two for its id, two for its size and eight for the offset.
    // This length must match what is appended after the name, or the next record would be looked
    // for in the wrong place.
    z.U16(static_cast<unsigned>(name.size())), z.U16(zip64Offset ? 12 : 0), z.U16(0), z.U16(0), z.U16(0);
    z.U32(0), z.U32(zip64Offset ? 0xffffffffu : offset);
    z.Text(name);
    if (zip64Offset) {
        z.U16(0x0001), z.U16(8);
        // The 64-bit offset as two halves, low one first; the high half is zero because these
        // archives are tiny. The sizes are not repeated here, as a zip64 field carries just the
        // values that were replaced by 0xffffffff.
        z.U32(offset), z.U32(0);
    }
    return z.out;
}

// 22 bytes and the comment. Both entry counts are fixed at 1, so it fits a directory of a single
// record, and the comment's length has to fit in 16 bits.
Bytes EndRecord(std::size_t directorySize, std::size_t directoryOffset, const Bytes& comment) {
    ZipBytes z;
    z.U32(0x06054b50);
    z.U16(0), z.U16(0), z.U16(1), z.U16(1);
    z.U32(static_cast<std::uint32_t>(directorySize)), z.U32(static_cast<std::uint32_t>(directoryOffset));
    z.U16(static_cast<unsigned>(comment.size()));
    z.Append(comment);
    return z.out;
}

// The entry starts at 0, which is the offset kept in the extra field. The directory begins at 54,
// right behind the local entry, and is 46 + 12 + 12 = 70 bytes long; with the end record the
// archive has 146.
Bytes Zip64OffsetArchive() {
    const Bytes local = LocalHeader("assets/z.bin", "zip64 offset");
    ZipBytes z;
    z.Append(local);
    const Bytes central = CentralRecord("assets/z.bin", "zip64 offset", 0, true);
    z.Append(central);
    z.Append(EndRecord(central.size(), local.size(), {}));
    return z.out;
}

// An archive whose end record's comment holds another central directory and end record, naming a second copy of
// the entry: readers that scan for the last end record and readers that take the first consistent one differ.
Bytes SecondEndRecordArchive() {
    const Bytes first = LocalHeader("assets/z.bin", "real data!");
    const Bytes second = LocalHeader("assets/z.bin", "other data");
    ZipBytes z;
    z.Append(first);
    z.Append(second);
    const Bytes central = CentralRecord("assets/z.bin", "real data!", 0, false);
    // Read before the directory is appended, so it is the directory's own start: two local entries
    // of 52 bytes each put it at 104.
    const std::size_t centralAt = z.out.size();
    z.Append(central);
    // Same name as the outer record but offset 52, the start of the second local entry. The offset
    // is kept in the zip64 extra field, so this one archive also covers that form.
    const Bytes inner = CentralRecord("assets/z.bin", "other data", static_cast<std::uint32_t>(first.size()), true);
    Bytes comment = inner;
    // The inner directory will be the first thing in the outer comment, so it starts behind the
    // outer directory and the 22 fixed bytes of the outer end record: 162 + 22 = 184. This has to
    // be computed after the outer directory is appended and before the outer end record is.
    const Bytes innerEnd = EndRecord(inner.size(), z.out.size() + 22, {});
    comment.insert(comment.end(), innerEnd.begin(), innerEnd.end());
    z.Append(EndRecord(central.size(), centralAt, comment));
    return z.out;
}

void Packages() {
    using Builder::PackageFile;
    const std::string zips[] = {"fuzz_zip_archive", "fuzz_inner_package"};
    // Package seeds go to both targets unchanged, so the plain zip reader and the inner package
    // reader start from the same archives.
    auto both = [&](const std::string& name, const Bytes& bytes) {
        for (const auto& target : zips)
            Seed(target, name, bytes);
    };
    Builder::PackageDescription packed;
    // The first three files are marked as packed and carry the numbers 0, 0 and 1, matching the
    // two entries of contentFiles below; the last two stay loose entries, one deflated and one
    // stored.
    packed.files = {PackageFile{"Bundles/a.bin", ToBytes("first packed file"), true, 0},
                    PackageFile{"Bundles/b.bin", ToBytes("second"), true, 0},
                    PackageFile{"LuaProject/main.lua", ToBytes("print('hi')"), true, 1},
                    PackageFile{"VorexSetting/loose.json", ToBytes("{\"a\":1}"), false, 0, true},
                    PackageFile{"stored.txt", ToBytes("stored loose entry"), false, 0, false}};
    packed.contentFiles = {{"", false}, {"", true}};
    both("packed", BuildPackage(packed));
    // The same description built again with deflateIndex off, so the pair of seeds differs in how
    // the index is kept and not in the files.
    both("packed-stored-index", BuildPackage(packed, false));

    Builder::PackageDescription loose;
    loose.files = {PackageFile{"a.txt", ToBytes(std::string(200, 'a')), false, 0, true},
                   PackageFile{"b.txt", ToBytes("stored"), false, 0, false}};
    // Entries given as they are: a folder, a name that climbs out of the archive root, and a
    // manifest. They stand beside two ordinary loose files, so a reader has something to accept in
    // the same package.
    loose.rawEntries = {{"assets/dir/", {}, false, Builder::ArchivePart::Base, true},
                        {"../outside.txt", ToBytes("refused"), false},
                        {"META-INF/MANIFEST.MF", ToBytes("Manifest-Version: 1.0\n"), true}};
    both("loose", BuildPackage(loose));
    both("zip64-offset", Zip64OffsetArchive());
    both("second-end-record", SecondEndRecordArchive());
}

// Entries are written in the given order and with the given names, so repeated and odd names reach
// the archive as the caller wrote them.
Bytes Zip(const std::vector<std::pair<std::string, std::string>>& files, bool deflate) {
    const std::string path = Work() + "/seed.zip";
    Builder::ZipWriter writer(path);
    for (const auto& [name, text] : files) {
        // A trailing slash makes a folder entry, and its text is ignored. The empty check comes
        // first because back() on an empty string is undefined.
        if (!name.empty() && name.back() == '/')
            writer.AddDirectory(name);
        else
            writer.AddFile(name, ToBytes(text), deflate);
    }
    // Closed before reading back, since a zip's directory follows its entries and the file is
    // complete only with it.
    writer.Close();
    return Vorex::Fuzz::ReadFile(path);
}

// Which members count depends on type: text for regular files, link for symbolic and hard links,
// and neither for folders. Zero is not one of libarchive's file types, so it is free to mark a
// hard link.
struct TarEntry {
    std::string name;
    std::string text;
    mode_t type = AE_IFREG;
    std::string link; // the target of a symbolic link, or of a hard link when type is 0
};

TarEntry File(const std::string& name, const std::string& text) {
    return {name, text, AE_IFREG, {}};
}
TarEntry Folder(const std::string& name) {
    return {name, {}, AE_IFDIR, {}};
}
TarEntry Link(const std::string& name, const std::string& target) {
    return {name, {}, AE_IFLNK, target};
}
TarEntry HardLink(const std::string& name, const std::string& target) {
    return {name, {}, 0, target};
}

// An archive written by libarchive: `format` one of its format codes, `filter` one of its filter codes.
Bytes Archive(const std::vector<TarEntry>& entries, int format, int filter, const char* options = nullptr) {
    const std::string path = Work() + "/seed.archive";
    archive* a = archive_write_new();
    archive_write_set_format(a, format);
    // An archive without a filter is libarchive's default, so nothing has to be added for
    // ARCHIVE_FILTER_NONE.
    if (filter != ARCHIVE_FILTER_NONE)
        archive_write_add_filter(a, filter);
    // The passphrase is set whenever options are given, which fits the two callers that pass some:
    // both ask for zip encryption. Format, filter, options and passphrase have to be in place
    // before the file is opened and the first header written.
    if (options) {
        archive_write_set_options(a, options);
        archive_write_set_passphrase(a, "fuzz-password");
    }
    archive_write_open_filename(a, path.c_str());
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        // A hard link is stored as a regular file entry that names an earlier path and has no
        // content of its own, so no size is set and no data follows.
        if (e.type == 0) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.link.c_str());
        } else {
            archive_entry_set_filetype(entry, e.type);
            if (e.type == AE_IFLNK)
                archive_entry_set_symlink(entry, e.link.c_str());
            // Tar puts the size into the header in front of the data, so it must be known before
            // archive_write_header. libarchive accepts no more data for an entry than the size
            // stated here.
            if (e.type == AE_IFREG)
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.text.size()));
        }
        // Sets the permission bits and leaves the file type chosen above alone; folders need the
        // execute bit to be entered once they are extracted.
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        archive_write_header(a, entry);
        if (e.type == AE_IFREG)
            archive_write_data(a, e.text.data(), e.text.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive and flushes the filters, so the file can be read back
    // only after it.
    archive_write_close(a);
    archive_write_free(a);
    return Vorex::Fuzz::ReadFile(path);
}

void Archives() {
    const std::string& s = "fuzz_archive_extract";
    Seed(s, "zip", Zip({{"first.txt", "first"}, {"dir/", ""}, {"dir/a.txt", std::string(100, 'x')}}, true));
    Seed(s, "zip-stored-names",
         Zip({{"dup.bin", "one"}, {"dup.bin", "two"}, {"./dup.bin", "three"}, {"sub//x", "four"}}, false));
    Seed(s, "zip-refused", Zip({{"ok.txt", "ok"}, {"../escape.txt", "out"}}, true));
    // The update's zip worker, with the hostile names its tests use.
    const std::string& u = "fuzz_zip_unzip_worker";
    Seed(u, "zip", Zip({{"first.txt", "first"}, {"dir/", ""}, {"dir/a.txt", std::string(100, 'x')}}, true));
    Seed(u, "zip-stored", Zip({{"diffManifest.json", R"({"diffInfos":[]})"}, {"a/b/c.txt", "c"}}, false));
    Seed(u, "zip-dotdot", Zip({{"ok.txt", "ok"}, {"../../../../evil.txt", "out"}}, true));
    Seed(u, "zip-absolute", Zip({{"/tmp/evil.txt", "out"}}, true));
    // Holds no forward slash, so code that splits at "/" alone sees one ordinary file name here.
    // The seeds around it try an absolute path and a drive prefix with no slash after it.
    Seed(u, "zip-backslash", Zip({{"a\\..\\..\\evil.txt", "out"}}, true));
    Seed(u, "zip-drive", Zip({{"C:evil.txt", "out"}}, true));
    Seed(u, "zip-folders-only", Zip({{"folder/", ""}}, true));
    // The order matters: "sub/" comes before the file in it, the link "dl" before the entry that
    // is written through it, and "sub/f.txt" before the hard link to it. "first.txt" stands last
    // although its name says otherwise, so picking by position and picking by name give different
    // entries.
    const std::vector<TarEntry> tree = {Folder("sub/"),
                                        File("sub/f.txt", "file in sub"),
                                        Link("dl", "sub"),
                                        File("dl/g.txt", "through the link"),
                                        HardLink("hard", "sub/f.txt"),
                                        File("first.txt", "named first")};
    // One tree in three tar dialects, each with another filter, and further down as a zip, so a
    // difference between their results comes from the container and not from the contents.
    Seed(s, "tar", Archive(tree, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_NONE));
    Seed(s, "tar-gz", Archive(tree, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP));
    Seed(s, "tar-zstd", Archive(tree, ARCHIVE_FORMAT_TAR_GNUTAR, ARCHIVE_FILTER_ZSTD));
    Seed(s, "tar-refused-link",
         Archive({Link("up", "../.."), Link("abs", "/tmp")}, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_NONE));
    Seed(s, "tar-refused-hardlink",
         Archive({HardLink("h", "../../above.txt")}, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_NONE));
    Seed(s, "zip-libarchive", Archive(tree, ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE));
    Seed(s, "zip-duplicates",
         Archive({File("dup.bin", "one"), File("dup.bin", "two!"), File("dup.bin", "three")}, ARCHIVE_FORMAT_ZIP,
                 ARCHIVE_FILTER_NONE));
    Seed(s, "zip-aes",
         Archive({File("secret.txt", "encrypted")}, ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, "zip:encryption=aes256"));
    Seed(s, "zip-traditional",
         Archive({File("secret.txt", "encrypted")}, ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
                 "zip:encryption=traditional"));
    // The raw format has no headers and takes a single entry, so these two are a bare compressed
    // stream with nothing around it.
    Seed(s, "gz", Archive({File("data", std::string(64, 'g'))}, ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP));
    Seed(s, "xz", Archive({File("data", "xz data")}, ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_XZ));
}

// ---- Stores and scripts ----

void Stores() {
    // The store's location depends on the application's persistent data path, so the folder is
    // made and the configuration applied before PlayerPrefs is touched.
    Platform::ApplicationConfig config;
    config.persistentDataPath = Work() + "/prefs";
    fs::create_directories(config.persistentDataPath);
    Platform::Application::Configure(config);
    using Platform::PlayerPrefs;
    PlayerPrefs::ResetForTests();
    // Saved before any value is set, so the first seed is a store without entries. Save must come
    // before each ReadFile, as the seed is taken from the file and not from memory.
    PlayerPrefs::Save();
    Seed("fuzz_player_prefs", "empty", Vorex::Fuzz::ReadFile(PlayerPrefs::StorePath()));
    PlayerPrefs::SetInt("min", std::numeric_limits<std::int32_t>::min());
    PlayerPrefs::SetFloat("pi", 3.14159274f);
    // NaN is unequal to itself, so whoever compares this value after a round trip has to compare
    // bits or use isnan.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    static constexpr char kText[] = "a value with \xc3\xa9 and \0 inside";
    // The length is given because the text has a NUL in its middle: sizeof counts 29 bytes, and
    // taking off the terminator leaves 28. Without it the string would end before " inside".
    PlayerPrefs::SetString("text", std::string(kText, sizeof kText - 1));
    PlayerPrefs::SetString("", "");
    PlayerPrefs::Save();
    Seed("fuzz_player_prefs", "values", Vorex::Fuzz::ReadFile(PlayerPrefs::StorePath()));
    // PlayerPrefs is shared by the whole process, so it is reset again once both stores have been
    // read back.
    PlayerPrefs::ResetForTests();
}

void BufferScripts() {
    // A fixed start value gives the same scripts on every run, and the standard defines the output
    // of mt19937 exactly, so they are also the same on other platforms.
    std::mt19937 random(20240102);
    for (int n = 0; n < 6; ++n) {
        // Braces make a vector holding this one byte; with parentheses the number would be taken
        // as a size. The first byte runs 0, 7, 14 up to 35.
        Bytes script{static_cast<std::uint8_t>(n * 7)};
        // Scripts grow by 64 random bytes at a time, from 64 in the first to 384 in the last, plus
        // the first byte.
        for (int i = 0; i < 64 * (n + 1); ++i)
            script.push_back(static_cast<std::uint8_t>(random()));
        Seed("fuzz_loop_byte_buffer", "script" + std::to_string(n), script);
    }
}

// The codec's golden records, each with the script that reads it field by field and one that reads it in other
// forms; see ByteArrayReadFuzz.cpp for the input layout.
void ByteArrayScripts() {
    const Bytes inOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10};
    const Bytes otherwise = {6, 6, 12, 0, 5, 11, 4, 1, 3, 13, 0, 9, 10, 200, 14, 8, 0, 15};
    // The four values cover both byte orders and both states of the second option: bit 0 picks the
    // order, bit 1 the option, so 2 is BIG with the option on. With two scripts for each that
    // makes eight seeds.
    for (int settings = 0; settings < 4; ++settings) {
        const auto order = (settings & 1) ? OrbCore::CodingType::SMALL : OrbCore::CodingType::BIG;
        const Bytes record = OrbCore::Testing::MixedStream(order, (settings & 2) != 0);
        for (const Bytes* script : {&inOrder, &otherwise}) {
            // Settings byte, script length, script, record. The length has one byte, so a script
            // may have at most 255 steps; these have 12 and 18. The record must be written with
            // the same settings as the first byte states.
            Bytes input = {static_cast<std::uint8_t>(settings), static_cast<std::uint8_t>(script->size())};
            input.insert(input.end(), script->begin(), script->end());
            input.insert(input.end(), record.begin(), record.end());
            Seed("fuzz_byte_array_read",
                 "record" + std::to_string(settings) + (script == &inOrder ? "-in-order" : "-otherwise"), input);
        }
    }
}

// ---- Binary-diff patches ----

void PatchFrames() {
    namespace P = Vorex::Testing::Patches;
    const Bytes right = P::PatchMaker::MakeDiff(P::OldFile(), P::NewFile(), 3);
    Seed("fuzz_patch_frame", "right", right);
    Seed("fuzz_patch_frame", "segmented", P::SegmentedFixturePatch());
    // Damaged forms are derived from the good patch made above. Table entries flagged as missing
    // are left out, as no seed is written for them.
    for (const auto& bad : P::BadPatches())
        if (!bad.missing)
            Seed("fuzz_patch_frame", bad.name, bad.make(right, P::OtherOldFile(), P::NewFile()));
    // The block mutator's: frames of one and of several blocks, and claims over many.
    Seed("fuzz_patch_frame_blocks", "right", right);
    Seed("fuzz_patch_frame_blocks", "blocks",
         P::PatchMaker::MakeFrame(P::OldFile(), P::Inserted(P::OldFile(), 100, 600 * 1024), 3));
    Seed("fuzz_patch_frame_blocks", "literals-only", P::FrameOfBlocks(10, 1, {0x50, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    Seed("fuzz_patch_frame_blocks", "undecodable-claim", P::ClaimOverBlocks(16 << 20, P::kUndecodableBlock));
}

} // namespace

// ---- Hot-fix ----

// Progress records as the hot-fix tests damage them: a good one, a repeated path, paths outside the writable
// root of the fuzz target ("/fuzz/OuterPackage"), an empty one and a truncated one. Then journals over the good
// record: two changes, the same with a torn last frame, and one over another record.
void HotfixRecords() {
    namespace fb = Vorex::Framework::Hotfix::FB;
    namespace hf = Vorex::Framework::Hotfix;
    using Vorex::Fuzz::HotfixRecord;
    const std::string& root = Vorex::Fuzz::kHotfixRoot;
    const Bytes good = Vorex::Fuzz::HotfixGoodRecord();
    Seed("fuzz_hotfix_progress_record", "good", good);
    // A view of the first half of the good record, cut by length, so the point of the cut moves if
    // the good record changes.
    Seed("fuzz_hotfix_progress_record", "truncated", std::span(good.data(), good.size() / 2));
    Seed("fuzz_hotfix_progress_record", "repeated",
         HotfixRecord({"a", "a"}, root + "/x.zip", root + "/HotFixTemp/UnzipTemp"));
    Seed("fuzz_hotfix_progress_record", "outside", HotfixRecord({"a"}, "/etc/passwd", root + "/../escape"));
    flatbuffers::FlatBufferBuilder empty;
    fb::FinishHFPatchInfoFBBuffer(empty, fb::CreateHFPatchInfoFBDirect(empty));
    Seed("fuzz_hotfix_progress_record", "empty", std::span(empty.GetBufferPointer(), empty.GetSize()));

    using Change = hf::PatchProgressRecord::JournalChange;
    // The header is computed from the record the journal belongs to, so the same frames behind a
    // header for other bytes would not belong to this one. The stale seed below relies on that: it
    // is a header made for the empty record.
    Bytes journal = hf::PatchProgressRecord::JournalHeader(good);
    // Two frames in order, a finished patch of "a/b.txt" and a finished download of "c.bin". The
    // braced list keeps both frames alive for the whole loop.
    for (const Bytes& frame : {hf::PatchProgressRecord::JournalFrame(Change::FinishPatch, "1.0.2",
                                                                     hf::DiffInfo("a/b.txt", hf::PatchType::NEW)),
                               hf::PatchProgressRecord::JournalFrame(Change::FinishDownload, "1.0.2",
                                                                     hf::DiffInfo("c.bin", hf::PatchType::NEW))})
        journal.insert(journal.end(), frame.begin(), frame.end());
    Seed("fuzz_hotfix_progress_record", "journal", journal);
    // Five bytes are taken off the end, so the header and the first frame stay whole and the
    // damage is at the tail, as after a write that was interrupted.
    Seed("fuzz_hotfix_progress_record", "journal-torn", std::span(journal.data(), journal.size() - 5));
    Seed("fuzz_hotfix_progress_record", "journal-stale",
         hf::PatchProgressRecord::JournalHeader(
             std::span<const std::uint8_t>(empty.GetBufferPointer(), empty.GetSize())));
}

// Control documents of the hot-fix tests: a full one, absent and null entries, wrong member types and path
// members that fail their token rules.
void HotfixControlDocuments() {
    // Neighbouring literals join into one text, so it is the commas outside the quotes that
    // separate documents: the first six literals are a single document, and the table has nine.
    const char* texts[] = {
        R"({"Channel":"ch","PatchConfigData":{"Type":2,"SourceVersion":"1.0.3","TargetVersion":"1.0.4",)"
        R"("PatchMd5":"0123456789abcdef0123456789abcdef","PatchPath":"p/1.0.4.zip","PatchSize":100,)"
        R"("FpPatchPath":"p/fp.zst","FpPatchSize":10,"PatchCompressType":1,)"
        R"("SubChannelAppStoreUrl":"[{"appId":"a","url":"store://a"}]",)"
        R"("OptionalPatchInfos":[{"PackageName":"o","PatchPath":"o.zip","PatchMd5":"0123456789abcdef0123456789abcdef"}]},)"
        R"("AppRecommendPatchConfigData":null,"TestingData":{"IDFAList":["x"],"PatchConfigData":{"Type":0}}})",
        R"({"PatchConfigData":{"Type":"2"}})",
        R"({"PatchConfigData":[]})",
        R"({"PatchConfigData":{"Type":2,"TargetVersion":".."}})",
        R"({"PatchConfigData":{"Type":2,"TargetVersion":"2","SourceVersion":"../../x"}})",
        R"({"AppRecommendPatchConfigData":{"Type":4,"TargetVersion":"2","PatchMd5":"zz"}})",
        R"({"TestingData":{"PatchConfigData":{"Type":2,"TargetVersion":"2","FpPatchPath":"a.zip;x"}}})",
        "<html>",
        "[]",
    };
    int n = 0;
    for (const char* text : texts)
        Seed("fuzz_hotfix_control_data", "document" + std::to_string(n++), text);
}

// Patch manifests: every change type, repeated paths, tagged deletes and members of the wrong type.
void HotfixManifests() {
    // The first manifest has the four types 0 to 3 and names "a/b.txt" twice with different types,
    // so order matters to its reader. The others put a number, an object or a word where another
    // kind of value is used in the first, or have no list.
    const char* texts[] = {
        R"({"diffInfos":[{"virtualPath":"a/b.txt","fileMd5":"m","patchType":0,"fileSize":3,"downloadUrl":"u"},)"
        R"({"virtualPath":"a/b.txt","patchType":3},{"virtualPath":"c","patchType":2},)"
        R"({"virtualPath":"d","patchType":1,"referenceTags":["present","x"]},)"
        R"({"virtualPath":"e","patchType":1,"isInFirst":true},{"virtualPath":"f","patchType":1,"isInAll":false}]})",
        R"({"diffInfos":[{"virtualPath":5}]})",
        R"({"diffInfos":{}})",
        R"({"diffInfos":[{"patchType":"NEW"}]})",
        R"({})",
    };
    int n = 0;
    for (const char* text : texts)
        Seed("fuzz_hotfix_diff_manifest", "manifest" + std::to_string(n++), text);
}

// A good catalogue and the damaged forms the hostile-catalogue tests write over it.
void SeedWithDamage(const std::string& target, const std::string& name, const Bytes& good) {
    Seed(target, name, good);
    // Half the size rounded down, so an empty input gives an empty view and needs no check of its
    // own.
    Seed(target, name + "-truncated", std::span(good).first(good.size() / 2));
    Bytes root = good;
    // A FlatBuffer starts with a little-endian 32-bit root offset, so the byte at index 3 is its
    // highest: with 0x7F there the offset is at least 0x7F000000, about two thousand million.
    // Shorter input has no such byte and is written as it is.
    if (root.size() >= 4)
        root[3] = 0x7F; // root offset far past the end
    Seed(target, name + "-root-past-end", root);
    Seed(target, name + "-empty", Bytes());
}

// Copies the buffer, so the result outlives the builder. The builder must be finished first.
Bytes Finished(flatbuffers::FlatBufferBuilder& b) {
    return Bytes(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

// Each structured asset kind as the content builder writes it, behind the byte that picks its parser.
void BundleAssets() {
    namespace Format = Platform::BundleFormat;
    Format::TemplateNode root;
    root.name = "Panel";
    root.transformFields = {{"localPosition", "1,2,3"}};
    root.components = {{"Label", {{"text", "hi"}, {"target", "Body"}}}};
    // The child is added after the fields of root are filled in and gets the name "Body", the same
    // one that the Label component's target gives, so that reference has something to point at.
    root.children.resize(1);
    root.children[0].name = "Body";
    const std::pair<const char*, Bytes> kinds[] = {
        {"template", Format::WriteTemplate(root)},
        {"scene", Format::WriteScene({root, root.children[0]})},
        {"sprite", Format::WriteSprite({"", 16, 8})},
        {"atlas", Format::WriteSpriteAtlas({{"a", 1, 2}, {"b", 3, 4}})},
        {"material",
         Format::WriteMaterial({"Lit", 2000, {{"f", 1}}, {{"c", {1, 0, 0, 1}}}, {}, {{"_MainTex", "t"}}, {"K"}})},
        {"mesh", Format::WriteMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}})},
        {"shader", Format::WriteShader({"Hidden/UIBlurLayer", {"Blur/Resample", "Blur/Horizontal", "Blur/Vertical"}})},
        {"texture-array", Format::WriteTextureArray({2, 2, 2, 2, Bytes((2 * 2 + 1) * 2 * 4, 9)})},
        {"texture", Format::WriteTextureWithLevels({4, 2, 1, 3, Bytes((4 * 2 + 2 * 1 + 1) * 4, 9)})},
    };
    // The position in the table is the selector: template is 0, scene 1, up to texture with 8. A
    // kind added in the middle would shift the ones after it away from their parsers, so the order
    // here must follow the reader's. The pixel sizes cover whole mip chains: 4x2, 2x1 and 1x1 are
    // 11 pixels, 44 bytes.
    std::uint8_t selector = 0;
    for (const auto& [name, bytes] : kinds) {
        // The selector goes in before the damage is done, so the truncated seed still begins with
        // it and reaches the parser of its kind; the empty seed has no selector at all.
        Bytes seed{selector++};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        SeedWithDamage("fuzz_bundle_asset", name, seed);
    }
}

void BundleCatalogues() {
    namespace Asset = Vorex::Framework::Asset;
    Builder::BundleBuildDescription d;
    // "ui" and "common" depend on each other, so a reader that follows dependencies meets a cycle.
    // One asset has no bytes, and the third bundle has a name outside ASCII and no assets.
    d.bundles = {{"ui", {{"Assets/UI/Sword.png", ToBytes("sword")}, {"Assets/UI/Shield.png", ToBytes("")}}, {"common"}},
                 {"common", {{"Assets/Common/Font.txt", ToBytes("font")}}, {"ui"}},
                 {"\xc3\xa9t\xc3\xa9", {}, {}}};
    d.unloadableBundles = {"common", "ui"};
    d.writePathMap = true;
    // Outputs are sorted to their targets by file name, so the names here must match the
    // builder's. The catalogues are tested first and the bundles last; a file that fits none of
    // the branches gives no seed.
    for (const auto& f : Builder::BundleBuilder::Build(d)) {
        if (f.name == "vorexBundleManifest.txt")
            SeedWithDamage("fuzz_bundle_manifest", "built", f.bytes);
        else if (f.name == "assetMapName.txt")
            SeedWithDamage("fuzz_asset_map", "built", f.bytes);
        else if (f.name == "unloadableBundles.txt")
            SeedWithDamage("fuzz_side_catalogue", "unloadable", f.bytes);
        else if (f.isBundle)
            SeedWithDamage("fuzz_bundle_container", f.name == "Android" ? "main" : "bundle-" + f.name, f.bytes);
    }
    // One entry has no list at all and the other has two names, because an absent vector and a
    // filled one are read differently.
    flatbuffers::FlatBufferBuilder b2a;
    std::vector<flatbuffers::Offset<Asset::Bundle2AtlasFB>> entries = {
        Asset::CreateBundle2AtlasFBDirect(b2a, "ui", nullptr),
        Asset::CreateBundle2AtlasFB(
            b2a, b2a.CreateString("common"),
            b2a.CreateVector(std::vector{b2a.CreateString("icons"), b2a.CreateString("fonts")}))};
    // FlatBuffers does not allow a string or vector to be started while a table is open. The inner
    // call is an argument, so it is finished before the outer table begins; the nested calls below
    // rely on the same.
    b2a.Finish(Asset::CreateBundle2AtlasListFB(b2a, b2a.CreateVector(entries)));
    SeedWithDamage("fuzz_side_catalogue", "bundle2atlas", Finished(b2a));
    flatbuffers::FlatBufferBuilder parents;
    const std::vector<std::int32_t> vals = {1, -2, 3};
    std::vector<flatbuffers::Offset<Asset::BundleMapParentParentFB>> ps = {
        Asset::CreateBundleMapParentParentFBDirect(parents, &vals), Asset::CreateBundleMapParentParentFB(parents)};
    // Two names and two entries in the same order, the second entry without values, so the lists
    // have equal length.
    parents.Finish(Asset::CreateBundleMapParentRootFB(
        parents, parents.CreateVector(std::vector{parents.CreateString("a"), parents.CreateString("b")}),
        parents.CreateVector(ps)));
    SeedWithDamage("fuzz_side_catalogue", "parents", Finished(parents));
    flatbuffers::FlatBufferBuilder sprites;
    std::vector<flatbuffers::Offset<Asset::SpriteHashMapAtlasFB>> h2a = {
        Asset::CreateSpriteHashMapAtlasFBDirect(sprites, 1677554u, "icons")};
    std::vector<flatbuffers::Offset<Asset::SpriteNameMapAtlasFB>> n2a = {
        Asset::CreateSpriteNameMapAtlasFBDirect(sprites, "abc", "icons")};
    sprites.Finish(Asset::CreateSpriteMapAtlasFB(sprites, sprites.CreateVector(h2a), sprites.CreateVector(n2a)));
    SeedWithDamage("fuzz_side_catalogue", "sprites", Finished(sprites));
}

// The subpackage catalogues as the builder writes them (a required and an optional tag), damaged as the tests'
// hostile cases are.
void SubpackageCatalogues() {
    namespace CB = Vorex::Tools::ContentBuilder;
    CB::SubpackageBuildDescription d;
    d.optionalTags = {"t"};
    d.resources = {{"ui", {1, 2, 3}, true, {"base"}},
                   {"Lua/a.lua", {4, 5}, false, {"base", "more"}},
                   {"opt", {6, 7, 8, 9}, true, {"t"}}};
    // The loop holds on to a data member of the returned result, which keeps the whole result
    // alive. A getter that returns a reference would not do that before C++23.
    for (const auto& f : CB::SubpackageBuilder::Build(d).catalogues)
        SeedWithDamage("fuzz_subpackage_catalogue", f.name, f.bytes);
}

// The web image tests' hostile bodies, and small good pictures to mutate.
void Images() {
    Platform::Texture2D texture(3, 2);
    texture.SetPixel(0, 0, {1, 0, 0, 1});
    texture.SetPixel(2, 1, {0, 0, 1, 0.5f});
    auto png = Platform::ImageConversion::EncodeToPNG(texture);
    Seed("fuzz_image_decode", "small-png", png);
    Seed("fuzz_image_decode", "truncated-png", std::span(png).first(png.size() / 2));
    // The PNG signature takes 8 bytes and the length and type of the first chunk 8 more, so 20
    // bytes end right after the width and before the height.
    Seed("fuzz_image_decode", "truncated-header", std::span(png).first(20));
    Seed("fuzz_image_decode", "bomb", Vorex::Testing::BombPng(20000, 20000, 4096));
    // The third number is exactly what 16 rows take unpacked: one filter byte and 16 pixels of 4
    // bytes each, 65 per row and 1040 in all. The seed above states 20000 x 20000 pixels with
    // 4096, far below the 1,600,020,000 bytes such a picture takes.
    Seed("fuzz_image_decode", "zero-rows", Vorex::Testing::BombPng(16, 16, 16 * (16 * 4 + 1)));
    const std::vector<std::uint8_t> jpegFrame = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10,
                                                 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
    Seed("fuzz_image_decode", "jpeg-frame-only", jpegFrame);
    Seed("fuzz_image_decode", "undecodable", "<html><body>404</body></html>");
    // At the readers' own limit (4096 x 1024 pixels): a picture of exactly that many, and one row more.
    const std::string full = "fuzz_image_decode_production_limit";
    // The row is 1 + 4096 * 4 = 16385 bytes, so the data fits the stated size in both seeds and
    // the extra row is the difference that counts.
    Seed(full, "at-the-limit", Vorex::Testing::BombPng(4096, 1024, 1024 * (4096 * 4 + 1)));
    Seed(full, "past-the-limit", Vorex::Testing::BombPng(4096, 1025, 1025 * (4096 * 4 + 1)));
}

// Code manifests and metadata images as the content builder writes them, with the hostile shapes their tests use.
void CodeFormats() {
    namespace CL = Platform::CodeLoad;
    CL::CodeManifest manifest;
    manifest.version = "2";
    // Digests are 64 characters, the length of a SHA-256 in hexadecimal. The stored and the plain
    // one differ, so mixing them up shows.
    manifest.files = {
        {"VorexSetting/TarselHotfixSettings.txt", 64, std::string(64, 'a'), std::string(64, 'b')},
        {"Assets/HotUpdateDlls/HotUpdateDll/Codes.dll.bytes", 4096, std::string(64, 'c'), std::string(64, 'd')}};
    Seed("fuzz_code_manifest", "manifest", manifest.ToJson());
    Seed("fuzz_code_manifest", "no-files", R"({"version":"1","files":[]})");
    Seed("fuzz_code_manifest", "short-digest",
         R"({"version":"2","files":[{"path":"p","size":1,"storedSha256":"ab","plainSha256":"ab"}]})");
    Seed("fuzz_code_manifest", "negative-size",
         R"({"version":"2","files":[{"path":"p","size":-1,"storedSha256":"","plainSha256":""}]})");
    Seed("fuzz_code_manifest", "not-an-object", "[]");
    CL::MetadataImage image;
    image.assemblyName = "mscorlib";
    image.sections = {{1, {1, 2, 3, 4}}, {2, {}}};
    SeedWithDamage("fuzz_metadata_image", "image", image.Write());
    auto huge = image.Write();
    // Three 4-byte fields and the name come before the section count, and + 3 picks its highest
    // byte: with "mscorlib" that is 12 + 8 + 3 = 23. The index follows the length of the name but
    // not a change in the layout.
    huge[4 + 4 + 4 + image.assemblyName.size() + 3] = 0x7f; // a section count far past the bytes
    Seed("fuzz_metadata_image", "huge-count", huge);
}

// A tag-with-bundles list with a repeated tag, a tag without bundles and a root of no tags, damaged.
void TagWithBundles() {
    namespace Sub = Vorex::Framework::Asset::Subpackage;
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<Sub::SubpackageTagInfoFB>> infos;
    for (const auto& [tag, bundles] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"base", {"ui", "hero"}}, {"empty", {}}, {"base", {"later"}}}) {
        std::vector<flatbuffers::Offset<flatbuffers::String>> names;
        for (const auto& n : bundles)
            names.push_back(b.CreateString(n));
        // The bundle names were created above and are complete before this table begins, as
        // FlatBuffers requires. The tag "empty" gets a vector of length zero, unlike the root
        // below, which has no vector.
        infos.push_back(Sub::CreateSubpackageTagInfoFB(b, b.CreateString(tag), b.CreateVector(names)));
    }
    b.Finish(Sub::CreateSubpackageTagWithBundles(b, b.CreateVector(infos)));
    SeedWithDamage("fuzz_tag_with_bundles", "tags", Finished(b));
    flatbuffers::FlatBufferBuilder none;
    none.Finish(Sub::CreateSubpackageTagWithBundles(none));
    SeedWithDamage("fuzz_tag_with_bundles", "none", Finished(none));
}

// Stored text files: the first byte picks the encoding asked for (0 UTF-8, 1 UTF-16 LE, 2 UTF-16 BE).
void StoredTexts() {
    using namespace std::string_view_literals;
    const auto seed = [](const char* name, char encoding, std::string_view bytes) {
        // std::string(1, encoding) keeps the leading byte even when it is 0. The texts carry the
        // sv suffix for the same reason: the UTF-16 ones are full of NUL bytes, and a plain
        // literal would end at the first.
        Seed("fuzz_stored_text_decode", name, std::string(1, encoding) + std::string(bytes));
    };
    seed("utf8-lines", 0, "{\"a\":1}\r\nline two\rthree\n\n"sv);
    // The mark and the encoding asked for disagree here and in the next seed: a UTF-8 mark under
    // 1, then a UTF-16 LE mark under 0. The literal is split after the mark because a hex escape
    // takes in every hex digit that follows, and "c" is one.
    seed("utf8-mark", 1,
         "\xEF\xBB\xBF"
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"sv);
    seed("utf16le-mark", 0,
         "\xFF\xFE"
         "a\0\r\0\n\0\x3D\xD8\x00\xDE"sv);
    // Five bytes, so the last 16-bit unit is half there.
    seed("utf16be-odd", 2, "\x00h\x00i\xD8"sv);
    seed("damaged-utf8", 0, "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFF\xE2\x82"sv);
}

// For the deflate target at the production limit: inputs that continue its fixed stream (first byte 0x80), which
// stops 1 MiB short of the limit; a text, and zeros that just fill the room and that pass it by one byte.
void DeflateBehindTheLimit() {
    const auto raw = [](const Bytes& plain) {
        z_stream z{};
        // Negative window bits ask zlib for bare deflate data without its header and checksum,
        // since these bytes go on in the middle of a stream.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // deflateBound gives the most that the input can need, so a single deflate call with
        // Z_FINISH completes the stream. The extra byte is for the 0x80 in front.
        Bytes out(deflateBound(&z, static_cast<uLong>(plain.size())) + 1);
        out[0] = 0x80;
        z.next_in = const_cast<std::uint8_t*>(plain.data());
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = out.data() + 1;
        z.avail_out = static_cast<uInt>(out.size() - 1);
        deflate(&z, Z_FINISH);
        // What is left in avail_out is cut off, and the leading byte stays counted: with 64 bytes,
        // 63 offered to zlib and 43 left over, the result is 21, the first byte and 20 of data.
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        return out;
    };
    const std::string s = "fuzz_kavo_deflate_stream_production_limit";
    Seed(s, "behind-the-limit-text", raw(ToBytes("a text behind the stream, a text behind the stream")));
    Seed(s, "behind-the-limit-room", raw(Bytes(1 << 20, 0)));
    // 1,048,577 zeros against 1,048,576 in the seed above: one fills the room exactly and the
    // other needs one byte more.
    Seed(s, "behind-the-limit-past", raw(Bytes((1 << 20) + 1, 0)));
}

// ---- Battle scripts ----

// Inputs of the module searcher's target: a size selector byte (the size the loader reports: 3 is exact, 1 none,
// 2 half), the module name up to the first newline, then the module: a plain module, one that requires another,
// one that raises, one reported half and one named by a dotted path and reported empty.
void BattleScriptModules() {
    // The selector is a literal of its own because a hex escape goes on as long as hex digits
    // follow: "\x03bad" in one piece would not be the byte 3 and the word "bad".
    const std::pair<const char*, std::string_view> modules[] = {
        {"plain", "\x03"
                  "rules\nlocal M = {} function M.hp(x) return x * 2 end return M"},
        {"requires", "\x03"
                     "battle.rules\nlocal other = require('rules') return { other = other }"},
        {"raises", "\x03"
                   "bad\nerror({ code = 7 })"},
        {"half-reported", "\x02"
                          "rules\nreturn { value = 'half of this text is reported' }"},
        {"none-reported", "\x01"
                          "skill.fire.ball\nreturn 1"},
    };
    for (const auto& [name, text] : modules)
        Seed("fuzz_battle_script_module", name, text);
}

int main(int argc, char** argv) {
    // Exactly one argument is accepted, the output folder; otherwise nothing is written and the
    // exit code is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorex-fuzz-seeds <folder>\n");
        return 2;
    }
    g_out = argv[1];
    JsonTexts();
    ReportBatches();
    VirtualPaths();
    Markups();
    MultipartBodies();
    HttpAnswers();
    Indexes();
    CheckSumRecords();
    AssetPackInfos();
    Packages();
    Archives();
    Stores();
    BufferScripts();
    ByteArrayScripts();
    HotfixRecords();
    HotfixControlDocuments();
    HotfixManifests();
    PatchFrames();
    BundleCatalogues();
    BundleAssets();
    SubpackageCatalogues();
    Images();
    CodeFormats();
    TagWithBundles();
    StoredTexts();
    DeflateBehindTheLimit();
    BattleScriptModules();
    return 0;
}
