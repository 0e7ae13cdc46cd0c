#include "platform/BackgroundWork.h"

#include <atomic>
#include <thread>

namespace quadrell {

namespace {

std::atomic<bool> gWaiting{false};
std::atomic<std::thread::id> gWaitingThread{};

}  // namespace

bool IsWaitingForWork() { return gWaiting.load(std::memory_order_acquire); }

bool IsWaitingThread() {
  return IsWaitingForWork() && gWaitingThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void SetWaitingForWork(bool waiting) {
  gWaitingThread.store(waiting ? std::this_thread::get_id() : std::thread::id(), std::memory_order_relaxed);
  gWaiting.store(waiting, std::memory_order_release);
}

}  // namespace quadrell
