/*
 * Maps a regular file read-only and keeps its view readable when the file shrinks underneath it.
 * Open records the mapped range in a slot of a process-wide table; on SIGBUS, OnBus looks the
 * faulting address up there, puts a zero page in its place and marks the slot damaged, which
 * Damaged reports. Faults that match no slot go to PassOn. Open must fill the slot before the view
 * is handed out, and Close must free it before unmapping.
 */
#include "platform/io/MappedFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// The ranges the SIGBUS handler may repair. A slot is claimed (Claimed), filled, then made Live; the handler only
// trusts Live slots, and Close takes a slot out of Live before its range is unmapped.
enum : int { Free = 0, Claimed = 1, Live = 2 };
// The fields are atomic because the handler can run on any thread while another claims or frees a
// slot. The range is half open: begin belongs to it, end does not.
struct Slot {
    std::atomic<int> state{Free};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> damaged{false};
};
constexpr int kSlots = 1024;
Slot g_Slots[kSlots];
std::uintptr_t g_PageSize = 4096;
struct sigaction g_Previous {};

// Runs the earlier handler in the form it was registered with: SA_SIGINFO tells whether it takes
// three arguments or one.
void PassOn(int sig, siginfo_t* info, void* context) {
    if ((g_Previous.sa_flags & SA_SIGINFO) != 0 && g_Previous.sa_sigaction != nullptr) {
        g_Previous.sa_sigaction(sig, info, context);
        return;
    }
    if (g_Previous.sa_handler != SIG_DFL && g_Previous.sa_handler != SIG_IGN && g_Previous.sa_handler != nullptr) {
        g_Previous.sa_handler(sig);
        return;
    }
    // The default action: a fault repeats on return, a sent signal is sent again; either now ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    raise(sig);
}

void OnBus(int sig, siginfo_t* info, void* context) {
    const int saved = errno;
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // BUS_ADRERR is the code for an access to a page with nothing behind it, as after a
    // truncation; other causes are passed on.
    if (info->si_code == BUS_ADRERR)
        for (Slot& slot : g_Slots) {
            if (slot.state.load(std::memory_order_acquire) != Live)
                continue;
            if (at < slot.begin.load(std::memory_order_relaxed) || at >= slot.end.load(std::memory_order_relaxed))
                continue;
            // The page's file bytes are gone: a zero page takes its place, and the access is retried on return.
            void* page = reinterpret_cast<void*>(at & ~(g_PageSize - 1));
            // MAP_FIXED replaces the whole page in place. With 4096-byte pages and a 5000-byte
            // file, a fault at offset 4500 replaces offsets 4096 to 8191, which the mapping covers
            // because it is made of whole pages.
            if (mmap(page, g_PageSize, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) {
                slot.damaged.store(true, std::memory_order_relaxed);
                errno = saved;
                return;
            }
            break;
        }
    errno = saved;
    PassOn(sig, info, context);
}

void InstallHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Must be set before the handler goes in, since OnBus rounds addresses with it.
        g_PageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBus;
        // SA_ONSTACK runs the handler on the thread's alternate signal stack if it has set one.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_Previous);
    });
}

// Returns the index of the slot now guarding the range, or -1 when all of them are taken.
int ClaimSlot(const void* data, std::size_t size) {
    for (int i = 0; i < kSlots; ++i) {
        int expected = Free;
        // The exchange succeeds for one thread only, so two threads opening files never fill the
        // same slot.
        if (!g_Slots[i].state.compare_exchange_strong(expected, Claimed, std::memory_order_acq_rel))
            continue;
        g_Slots[i].begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_relaxed);
        g_Slots[i].end.store(reinterpret_cast<std::uintptr_t>(data) + size, std::memory_order_relaxed);
        g_Slots[i].damaged.store(false, std::memory_order_relaxed);
        // The release store pairs with the acquire load in OnBus: a handler that sees Live also
        // sees the range written above.
        g_Slots[i].state.store(Live, std::memory_order_release);
        return i;
    }
    return -1;
}

} // namespace

MappedFile::~MappedFile() {
    Close();
}

// The view stays at its address, so the slot moves along by index; the source is left with no view
// and slot -1, and its destructor releases nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      slot_(std::exchange(other.slot_, -1)), open_(std::exchange(other.open_, false)), error_(std::move(other.error_)) {
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        slot_ = std::exchange(other.slot_, -1);
        open_ = std::exchange(other.open_, false);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path) {
    Close();
    error_.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = path + ": not a regular file";
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // mmap rejects a length of zero, so an empty file gets neither view nor slot, and only open_
    // tells it from a closed one.
    if (size == 0) {
        ::close(fd);
        open_ = true;
        return true;
    }
    InstallHandler();
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved at once, as close may overwrite errno.
    const int mapError = errno;
    ::close(fd); // the mapping holds the file
    if (view == MAP_FAILED) {
        error_ = path + ": " + std::strerror(mapError);
        return false;
    }
    const int slot = ClaimSlot(view, size);
    if (slot < 0) {
        munmap(view, size);
        error_ = path + ": too many mapped files";
        return false;
    }
    data_ = static_cast<const std::uint8_t*>(view);
    size_ = size;
    slot_ = slot;
    open_ = true;
    return true;
}

void MappedFile::Close() {
    if (slot_ >= 0) {
        // Freed before munmap: the system may reuse the addresses for another mapping, and a slot
        // still Live would let the handler put zero pages over it.
        g_Slots[slot_].state.store(Free, std::memory_order_release);
        slot_ = -1;
    }
    if (data_ != nullptr)
        munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

bool MappedFile::Damaged() const {
    return slot_ >= 0 && g_Slots[slot_].damaged.load(std::memory_order_relaxed);
}

} // namespace Platform
