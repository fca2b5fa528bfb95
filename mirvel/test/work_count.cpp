// The allocation count of the test program: every allocation of C++ code in it
// (the library under test included, which is linked in) counts to the thread
// that makes it. A plain build counts in its own operator new; under
// AddressSanitizer, whose operator new checks how each block is freed, the
// sanitizer's allocation hook counts instead (C allocations too).
#include "work_count.hpp"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define WORK_COUNT_BY_HOOK 1
// The sanitizer runtime's interface (GCC ships no header of it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_allocate)(const volatile void*,
                                                                             std::size_t),
                                                         void (*on_free)(const volatile void*));
#endif

namespace work_count {
namespace {

thread_local Allocations thread_allocations;

#if defined(WORK_COUNT_BY_HOOK)

void count_allocation(const volatile void*, std::size_t size) {
  ++thread_allocations.count;
  thread_allocations.bytes += size;
}

void count_free(const volatile void*) {}

}  // namespace

Allocations allocations() {
  static const int installed =
      __sanitizer_install_malloc_and_free_hooks(count_allocation, count_free);
  static_cast<void>(installed);
  return thread_allocations;
}

FailingAllocation::FailingAllocation(std::uint64_t) {}
FailingAllocation::~FailingAllocation() = default;

bool FailingAllocation::available() {
  return false;
}

#else

// The count at which an allocation of the thread fails; none when 0.
thread_local std::uint64_t failing_at = 0;

void* counted_new(std::size_t size) {
  if (thread_allocations.count + 1 == failing_at) {
    failing_at = 0;
    throw std::bad_alloc();
  }
  ++thread_allocations.count;
  thread_allocations.bytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* counted_aligned_new(std::size_t size, std::align_val_t align) {
  ++thread_allocations.count;
  thread_allocations.bytes += size;
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

Allocations allocations() {
  return thread_allocations;
}

FailingAllocation::FailingAllocation(std::uint64_t later) {
  failing_at = thread_allocations.count + later + 1;
}

FailingAllocation::~FailingAllocation() {
  failing_at = 0;
}

bool FailingAllocation::available() {
  return true;
}

#endif

InstructionCounter::InstructionCounter() {
  perf_event_attr attr;
  std::memset(&attr, 0, sizeof attr);
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_HARDWARE;
  attr.config = PERF_COUNT_HW_INSTRUCTIONS;
  attr.disabled = 1;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  // This thread only, on whichever processor it runs.
  fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

InstructionCounter::~InstructionCounter() {
  if (fd_ >= 0) close(fd_);
}

void InstructionCounter::start() {
  ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
  ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
}

std::uint64_t InstructionCounter::stop() {
  ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
  std::uint64_t count = 0;
  if (read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return 0;
  return count;
}

}  // namespace work_count

#if !defined(WORK_COUNT_BY_HOOK)

void* operator new(std::size_t size) {
  return work_count::counted_new(size);
}
void* operator new[](std::size_t size) {
  return work_count::counted_new(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return work_count::counted_aligned_new(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return work_count::counted_aligned_new(size, align);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

#endif
