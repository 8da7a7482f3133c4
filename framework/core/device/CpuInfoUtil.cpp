/*
 * Gathers short processor texts from two Java Build fields and two system files. The file lookups
 * share one line scanner, which opens Java readers and hands each line to a small picking function
 * until that function accepts one. The pickers hold the parsing rules, while the scanner owns the
 * readers and turns a standard exception into a logged error and an empty text. The collecting
 * method then drops empty texts, so a failed lookup shortens the list and doesn't abort it.
 */
#include "framework/core/device/CpuInfoUtil.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/log/Log.h"

namespace Vorex::Core {
namespace {

constexpr int kReaderBufferSize = 8192;

// Reads `path` line by line through the platform's file readers until `pick` returns a text; the readers are
// closed and released on every path. Any error is logged and gives no text.
std::string FindInFile(const char* readerClass, const char* bufferedClass, const std::string& path,
                       const std::function<std::optional<std::string>(const std::string&)>& pick) {
    // Two levels of handling: the inner one closes the reader and rethrows, the outer one logs. An
    // error from the close after a successful search also ends in the outer one, so the text
    // already found is then given up for an empty one.
    try {
        Platform::AndroidJavaObject fileReader(readerClass, path);
        Platform::AndroidJavaObject reader(bufferedClass, fileReader, kReaderBufferSize);
        std::string result;
        try {
            // An empty optional from readLine ends the loop, so a blank line, which is a present
            // but empty string, doesn't stop the search.
            while (auto line = reader.Call<std::optional<std::string>>("readLine")) {
                if (auto found = pick(*line)) {
                    result = *found;
                    break;
                }
            }
        } catch (...) {
            reader.Call<void>("close");
            throw;
        }
        reader.Call<void>("close");
        return result;
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        return {};
    }
}

// The unsigned char parameter matters, because std::isspace is undefined for negative char values.
// A text of spaces only becomes empty: the first erase removes it all.
std::string Trim(std::string text) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

// `what` must not be empty: find would then match at 0 forever. Each search restarts at the front,
// so a match formed by an earlier erase goes too.
void RemoveAll(std::string& text, const std::string& what) {
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what))
        text.erase(pos, what.size());
}

} // namespace

std::string CpuInfoUtil::ReadBoardFromBuildProperties() {
    static const std::string kPrefix = "ro.product.board=";
    return FindInFile("java/io/FileReader", "java/io/BufferedReader", "system/build.prop",
                      [](const std::string& line) -> std::optional<std::string> {
                          if (line.starts_with(kPrefix))
                              return line.substr(kPrefix.size());
                          return std::nullopt;
                      });
}

std::string CpuInfoUtil::ReadHardwareFromCpuInfo() {
    return FindInFile("java.io.FileReader", "java.io.BufferedReader", "/proc/cpuinfo",
                      [](const std::string& line) -> std::optional<std::string> {
                          if (line.find("Hardware") == std::string::npos)
                              return std::nullopt;
                          std::string text = line;
                          // Inner spaces go as well, and Trim is still needed for the tab:
                          // "Hardware\t: Foo 12" becomes "Hardware\t:Foo12", then "\t:Foo12", then
                          // "\tFoo12", and at last "Foo12".
                          RemoveAll(text, " ");
                          RemoveAll(text, "Hardware");
                          RemoveAll(text, ":");
                          return Trim(text);
                      });
}

std::vector<std::string> CpuInfoUtil::GetCpuInfo() {
    std::vector<std::string> texts;
    // Because empty texts are skipped, an index in the result doesn't tell which source a text
    // came from. Equal texts from different sources are both kept.
    auto add = [&texts](std::string text) {
        if (!text.empty())
            texts.push_back(std::move(text));
    };
    Platform::AndroidJavaClass build("android.os.Build");
    add(build.GetStatic<std::string>("BOARD"));
    add(build.GetStatic<std::string>("HARDWARE"));
    add(ReadBoardFromBuildProperties());
    add(ReadHardwareFromCpuInfo());
    return texts;
}

} // namespace Vorex::Core
