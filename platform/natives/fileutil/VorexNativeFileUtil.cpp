/*
 * Checks whether a file exists at a path given in parts, and switches files or whole folder trees
 * between read-only and read-write. The narrow and wide existence checks share one template and
 * differ only in how a part is converted to UTF-8. The permission calls go either to a single
 * chmod or to an nftw walk whose callback reports through thread-local state. The exported
 * functions turn exceptions into result codes, with 0 meaning failure for the permission calls.
 */
#include "platform/natives/fileutil/VorexNativeFileUtil.h"

#include <cstdint>
#include <ftw.h>
#include <string>
#include <sys/stat.h>

#include "platform/text/Utf.h"

namespace {

// Joins with one slash at the seam: "a" and "b", "a/" and "b", and "a/" and "/b" all give "a/b".
// Empty parts add nothing, and the first non-empty part is kept as it is, so its leading slash
// keeps the path absolute.
void AppendPart(std::string& path, const std::string& part) {
    if (part.empty())
        return;
    if (path.empty()) {
        path = part;
        return;
    }
    bool endsWithSlash = path.back() == '/';
    bool startsWithSlash = part.front() == '/';
    if (endsWithSlash && startsWithSlash)
        path.append(part, 1, std::string::npos);
    else if (endsWithSlash || startsWithSlash)
        path += part;
    else
        path += "/" + part;
}

// UTF-32 to UTF-8; false for surrogates and values above U+10FFFF.
bool AppendUtf8(std::string& out, const wchar_t* text) {
    for (; *text; ++text) {
        // The cast makes a negative wchar_t a huge unsigned value, which then fails the range
        // check.
        const auto c = static_cast<char32_t>(*text);
        if (!Platform::Utf::IsScalarValue(c))
            return false;
        Platform::Utf::AppendUtf8(out, c);
    }
    return true;
}

// `parts` must hold `count` non-null pointers followed by a null one. Both ends are checked, so a
// count that is too small or too large is reported instead of giving a shortened path.
template <class Char, class Convert> int32_t Exists(const Char* const* parts, int32_t count, Convert convert) {
    if (!parts)
        return VXFU_BAD_ARGUMENT;
    if (count < 0)
        return VXFU_BAD_COUNT;
    std::string path;
    for (int32_t i = 0; i < count; ++i) {
        if (!parts[i])
            return VXFU_BAD_COUNT; // the terminator came before `count` parts
        std::string part;
        if (!convert(part, parts[i]))
            return VXFU_BAD_ENCODING;
        AppendPart(path, part);
    }
    // Reading this element is in bounds only because the loop found no terminator before it.
    if (parts[count] != nullptr)
        return VXFU_BAD_COUNT;
    // Reached with a count of 0, or when all the parts are empty.
    if (path.empty())
        return VXFU_BAD_ARGUMENT;
    struct stat st {};
    // stat follows links, so a dangling link counts as not found, as does a failure for any other
    // reason. A folder gets the same answer below.
    if (::stat(path.c_str(), &st) != 0)
        return VXFU_NOT_FOUND;
    return S_ISDIR(st.st_mode) ? VXFU_NOT_FOUND : VXFU_EXISTS;
}

int32_t ChmodFile(const char* path, bool readOnly) {
    struct stat st {};
    if (!path || !*path || ::stat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    // Read-only clears write for everyone, 0644 to 0444; read-write adds read and write for the
    // owner alone, 0444 to 0644. The way back therefore doesn't restore group or other write bits.
    mode_t mode = readOnly ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IRUSR | S_IWUSR);
    // st_mode also carries the file type; the mask keeps only the permission, set-id and sticky
    // bits.
    return ::chmod(path, mode & 07777) == 0 ? 1 : 0;
}

// nftw keeps no user pointer, so the outcome of one walk lives in thread-local state.
thread_local bool t_walkReadOnly = false;
// Both variables are set by ChmodTree before each walk, and being per thread they let walks on
// different threads run side by side.
thread_local bool t_walkFailed = false;

int WalkItem(const char* path, const struct stat* st, int type, struct FTW*) {
    if (type == FTW_SL || type == FTW_SLN)
        return 0; // links are left alone
    // For FTW_NS the stat data is undefined, so no new mode can be worked out from it. The failure
    // is noted and the walk goes on, because a nonzero return would end it.
    if (type == FTW_NS || type == FTW_DNR) {
        t_walkFailed = true;
        return 0;
    }
    mode_t mode = st->st_mode;
    if (t_walkReadOnly)
        mode &= ~static_cast<mode_t>(0222);
    else
        mode |= S_IRUSR | S_IWUSR | (S_ISDIR(mode) ? S_IXUSR : 0);
    if (::chmod(path, mode & 07777) != 0)
        t_walkFailed = true;
    return 0;
}

int32_t ChmodTree(const char* path, bool readOnly) {
    struct stat st {};
    // lstat refuses a link as the starting point, in line with the links skipped during the walk.
    if (!path || !*path || ::lstat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    t_walkReadOnly = readOnly;
    t_walkFailed = false;
    // Read-only goes children first, so folders are changed last; read-write goes parents first, so
    // a folder is opened up before its content is listed.
    int flags = FTW_PHYS | (readOnly ? FTW_DEPTH : 0);
    // 32 limits the folders nftw keeps open at once, not the depth it can reach. WalkItem returns
    // 0 throughout, so a nonzero result here comes from nftw itself.
    if (::nftw(path, WalkItem, 32, flags) != 0)
        return 0;
    // One failed item makes the whole result 0, though the items that could be changed stay
    // changed.
    return t_walkFailed ? 0 : 1;
}

} // namespace

extern "C" {

int32_t IsFileExist(const char* const* parts, int32_t count) {
    try {
        return Exists(parts, count, [](std::string& out, const char* part) {
            // Narrow parts are taken byte for byte, so this variant doesn't report a bad encoding.
            out = part;
            return true;
        });
    } catch (...) {
        return VXFU_INTERNAL_ERROR;
    }
}

int32_t IsFileExistW(const wchar_t* const* parts, int32_t count) {
    try {
        return Exists(parts, count, [](std::string& out, const wchar_t* part) { return AppendUtf8(out, part); });
    } catch (...) {
        return VXFU_INTERNAL_ERROR;
    }
}

int32_t SetReadOnlyPermission2File(const char* path) {
    try {
        return ChmodFile(path, true);
    } catch (...) {
        return 0;
    }
}

int32_t SetReadOnlyPermission2FolderRecursion(const char* path) {
    try {
        return ChmodTree(path, true);
    } catch (...) {
        return 0;
    }
}

int32_t SetReadWritePermission2File(const char* path) {
    try {
        return ChmodFile(path, false);
    } catch (...) {
        return 0;
    }
}

int32_t SetReadWritePermission2FolderRecursion(const char* path) {
    try {
        return ChmodTree(path, false);
    } catch (...) {
        return 0;
    }
}

const char* VorexFileUtil_ResultText(int32_t result) {
    switch (result) {
    case VXFU_NOT_FOUND:
        return "not found";
    case VXFU_EXISTS:
        return "exists";
    case VXFU_BAD_ARGUMENT:
        return "bad argument";
    case VXFU_BAD_COUNT:
        return "count does not match the parts";
    case VXFU_BAD_ENCODING:
        return "bad character encoding";
    case VXFU_INTERNAL_ERROR:
        return "internal error";
    default:
        return "unknown result";
    }
}

} // extern "C"
