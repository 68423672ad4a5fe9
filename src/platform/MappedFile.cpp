#include "platform/MappedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::platform {

namespace {

// The mappings the bus error handler knows, each from start to end. A slot is taken with its end
// written first and freed with its start cleared first, so that the handler never sees a start
// with another mapping's end.
struct TSlot {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cutShort{false};
};
constexpr int kSlots = 16;
TSlot slots[kSlots];

std::mutex installMutex;
struct sigaction previousAction {};
std::uintptr_t pageSize = 4096;

void PassOn(int signal, siginfo_t* info, void* context) {
    if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    // The system's own reaction once the faulting instruction runs again.
    std::signal(signal, SIG_DFL);
}

// A read past the end of a file that was cut short: a page of zeros takes the place of the page
// that is gone, and the reading goes on.
void OnBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (TSlot& slot : slots) {
        const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
        if (start == 0 || address < start || address >= slot.end.load(std::memory_order_acquire)) {
            continue;
        }
        void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
        if (mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            slot.cutShort.store(true, std::memory_order_release);
            errno = savedErrno;
            return;
        }
    }
    errno = savedErrno;
    PassOn(signal, info, context);
}

// Puts the handler in place, again if another one replaced it meanwhile, keeping the one before.
bool InstallHandler() {
    std::lock_guard lock(installMutex);
    struct sigaction current {};
    if (sigaction(SIGBUS, nullptr, &current) != 0) {
        return false;
    }
    if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &OnBusError) {
        return true;
    }
    pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = &OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    previousAction = current;
    return sigaction(SIGBUS, &action, nullptr) == 0;
}

int TakeSlot(std::uintptr_t start, std::uintptr_t end) {
    for (int i = 0; i < kSlots; ++i) {
        std::uintptr_t expected = 0;
        // A slot whose end is 0 is free; the end is taken first, then the start made known.
        if (slots[i].end.compare_exchange_strong(expected, end, std::memory_order_acq_rel)) {
            slots[i].cutShort.store(false, std::memory_order_relaxed);
            slots[i].start.store(start, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void FreeSlot(int slot) {
    slots[slot].start.store(0, std::memory_order_release);
    slots[slot].end.store(0, std::memory_order_release);
}

} // namespace

TMappedFile::~TMappedFile() {
    Unmap();
}

bool TMappedFile::Map(const std::string& path) {
    Unmap();
    // Not waiting: a named pipe in the file's place would block the opening until a writer came.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        close(descriptor);
        return false;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* start = InstallHandler() ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0) : MAP_FAILED;
    close(descriptor);
    if (start == MAP_FAILED) {
        return false;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    slot_ = TakeSlot(begin, begin + size);
    if (slot_ < 0) {
        munmap(start, size);
        return false;
    }
    // Read from start to end, once.
    madvise(start, size, MADV_SEQUENTIAL);
    start_ = start;
    size_ = size;
    return true;
}

void TMappedFile::Unmap() {
    if (start_ == nullptr) {
        return;
    }
    FreeSlot(slot_);
    munmap(start_, size_);
    start_ = nullptr;
    size_ = 0;
    slot_ = -1;
}

void TMappedFile::Release(std::size_t offset) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t length = std::min(offset, size_) / page * page;
    if (length > 0) {
        // For a read-only mapping of a file this drops only the mapping of its pages.
        madvise(start_, length, MADV_DONTNEED);
    }
}

bool TMappedFile::CutShort() const {
    return slot_ >= 0 && slots[slot_].cutShort.load(std::memory_order_acquire);
}

} // namespace vistrel::platform
