/*
 * Forwards storage queries to static methods of a Java class and classifies exceptions as
 * disk-full or not. The space queries differ only in the Java method name they pass to one shared
 * helper, and the byte query builds on the megabyte one.
 */
#include "framework/core/device/DiskUtils.h"

#include "platform/android/AndroidJavaClass.h"
#include "platform/io/IOException.h"

namespace Vorex::Framework {
namespace {

std::int32_t CallSpaceMethod(const char* method, bool isExternalStorage) {
    // The handle is released when `diskUtils` leaves scope, on every path.
    Platform::AndroidJavaClass diskUtils(DiskUtils::kJavaClass);
    return diskUtils.CallStatic<std::int32_t>(method, isExternalStorage);
}

} // namespace

std::int32_t DiskUtils::CheckAvailableSpace(bool isExternalStorage) {
    return CallSpaceMethod("availableSpace", isExternalStorage);
}

std::int64_t DiskUtils::CheckAvailableSpaceBytes(bool isExternalStorage) {
    // The cast must come before the multiplication: 2048 megabytes are 2,147,483,648 bytes, one
    // more than a 32-bit int can hold.
    return static_cast<std::int64_t>(CheckAvailableSpace(isExternalStorage)) * 1048576;
}

std::int32_t DiskUtils::CheckTotalSpace(bool isExternalStorage) {
    return CallSpaceMethod("totalSpace", isExternalStorage);
}

std::int32_t DiskUtils::CheckBusySpace(bool isExternalStorage) {
    return CallSpaceMethod("busySpace", isExternalStorage);
}

bool DiskUtils::IsHardDiskFull(const std::exception& e) {
    // Zero stands for an exception of neither type below; it equals neither disk-full code, so the
    // answer is then false.
    std::int32_t code = 0;
    if (auto* io = dynamic_cast<const Platform::IOException*>(&e))
        code = io->HResult();
    else if (auto* denied = dynamic_cast<const Platform::UnauthorizedAccessException*>(&e))
        code = denied->HResult();
    return code == HR_ERROR_HANDLE_DISK_FULL || code == HR_ERROR_DISK_FULL;
}

} // namespace Vorex::Framework
