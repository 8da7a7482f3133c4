/*
 * Gathers path helpers, whole-file text reading and writing, a Unix timestamp and an adapter that
 * runs a continuation when an async operation completes. Read picks the decoding from the byte
 * order mark and returns UTF-8 for marked files. Write normalizes the path, makes the folder if
 * needed and then replaces the file. The awaiter subscribes on construction and unsubscribes on
 * destruction.
 */
#include "client/shell/helpers/FileOperate.h"

#include <stdexcept>

#include "framework/core/utility/TimeUtil.h"
#include "platform/async/AsyncOperation.h"
#include "platform/io/FileSystem.h"
#include "platform/text/Utf.h"

namespace Vorex::Shell {

namespace {

// start is the length of the byte order mark, which must not reach the decoded text.
std::string FromUtf16(const std::vector<std::uint8_t>& bytes, std::size_t start, bool bigEndian) {
    return Platform::Utf::ToUtf8(Platform::Utf::Utf16Units(std::span(bytes).subspan(start), bigEndian));
}

std::string FromUtf32(const std::vector<std::uint8_t>& bytes, bool bigEndian) {
    std::u16string units;
    // Begins after the four-byte mark; one to three stray bytes at the end are ignored.
    for (std::size_t i = 4; i + 3 < bytes.size(); i += 4) {
        std::uint32_t c = bigEndian ? (bytes[i] << 24) | (bytes[i + 1] << 16) | (bytes[i + 2] << 8) | bytes[i + 3]
                                    : bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (bytes[i + 3] << 24);
        // A surrogate goes through as a unit, so a pair written as two UTF-32 units still joins.
        if (Platform::Utf::IsSurrogate(c))
            units.push_back(static_cast<char16_t>(c));
        else
            Platform::Utf::AppendUtf16(units, c);
    }
    return Platform::Utf::ToUtf8(units);
}

bool Starts(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> mark) {
    // The size test comes first, so a file shorter than the mark is not read past its end.
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

} // namespace

std::string FileOperate::AbsolutePath2Opposite(std::string_view path) {
    // Searches from the end, so the last occurrence decides when the folder name appears more than
    // once.
    const std::size_t at = path.rfind(ASSET_FOLDER_FILTER);
    if (at == std::string_view::npos)
        throw std::out_of_range("FileOperate.AbsolutePath2Opposite: no \"Assets/\" in the path");
    return std::string(path.substr(at));
}

std::string FileOperate::PathNormalize(std::string_view path) {
    std::string normal(path);
    for (char& c : normal)
        if (c == '\\')
            c = '/';
    return normal;
}

std::string FileOperate::GetDirectoryFromPath(std::string_view path) {
    const std::size_t at = path.rfind('/');
    if (at == std::string_view::npos)
        throw std::out_of_range("FileOperate.GetDirectoryFromPath: no \"/\" in the path");
    // The slash itself is dropped: "a/b/c.txt" gives "a/b", and "/c.txt" gives an empty text.
    return std::string(path.substr(0, at));
}

std::optional<std::string> FileOperate::Read(const std::string& path) {
    // A missing file gives no value, while an empty one matches no mark and gives an empty text.
    if (!Platform::FileSystem::Exists(path))
        return std::nullopt;
    const std::vector<std::uint8_t> bytes = Platform::FileSystem::ReadAllBytes(path);
    // Must come before the UTF-16 test, because this mark starts with the same FF FE and the file
    // would be decoded as UTF-16.
    if (Starts(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return FromUtf32(bytes, false);
    if (Starts(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return FromUtf32(bytes, true);
    if (Starts(bytes, {0xEF, 0xBB, 0xBF}))
        return std::string(bytes.begin() + 3, bytes.end());
    if (Starts(bytes, {0xFF, 0xFE}))
        return FromUtf16(bytes, 2, false);
    if (Starts(bytes, {0xFE, 0xFF}))
        return FromUtf16(bytes, 2, true);
    // Without a mark the bytes are returned unchanged, with no check that they are valid UTF-8.
    return std::string(bytes.begin(), bytes.end());
}

void FileOperate::Write(const std::string& path, const std::string& data) {
    // Normalized first because the folder is found by "/": "logs\a.txt" gives "logs". A bare file
    // name has no folder part and raises std::out_of_range.
    const std::string normal = PathNormalize(path);
    const std::string folder = GetDirectoryFromPath(normal);
    if (!folder.empty() && !Platform::FileSystem::DirectoryExists(folder))
        Platform::FileSystem::CreateDirectory(folder);
    // The bytes go out as given, with no byte order mark added.
    Platform::FileSystem::ReplaceAtomically(normal,
                                            std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::string FileOperate::GetTimeStamp() {
    const std::int64_t ticks = DateTime::UtcNow().Ticks() - DateTime::UnixEpochTicks;
    std::int64_t seconds = ticks / DateTime::TicksPerSecond;
    const std::int64_t rest = ticks % DateTime::TicksPerSecond;
    constexpr std::int64_t half = DateTime::TicksPerSecond / 2;
    // 12.5 seconds stays at 12 and 13.5 becomes 14.
    if (rest > half || (rest == half && seconds % 2 != 0)) // to the nearest, halves to even
        ++seconds;
    return std::to_string(seconds);
}

AsyncOperationAwaiter::AsyncOperationAwaiter(std::shared_ptr<Platform::AsyncOperation> op) : asyncOp(std::move(op)) {
    // The callback holds a bare pointer to this object, so the object must stay at its address
    // while subscribed.
    m_subscription = asyncOp->OnCompleted([this](Platform::AsyncOperation&) { OnRequestCompleted(); });
}

AsyncOperationAwaiter::~AsyncOperationAwaiter() {
    // Without this, a later completion would call into a destroyed awaiter.
    if (asyncOp && m_subscription != 0)
        asyncOp->RemoveOnCompleted(m_subscription);
}

bool AsyncOperationAwaiter::IsCompleted() const {
    return asyncOp->IsDone();
}

void AsyncOperationAwaiter::OnCompleted(std::function<void()> next) {
    // Only stores the continuation, replacing an earlier one; it runs when the completion callback
    // arrives.
    continuation = std::move(next);
}

void AsyncOperationAwaiter::OnRequestCompleted() {
    // A completion that arrives before a continuation is set does nothing.
    if (continuation)
        continuation();
}

} // namespace Vorex::Shell
