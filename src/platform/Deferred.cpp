#include "platform/Deferred.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/BackgroundWork.h"

namespace quadrell {

namespace {

struct Queued {
  const void* key;
  std::function<void()> call;
};

// Work on another thread (a file being read) may queue calls too: the queue is
// shared, but the calls run on the interface thread only.
std::mutex gMutex;
std::vector<Queued> gQueue;
std::function<void()> gWaker;
std::thread::id gInterfaceThread;
bool gWakePending = false;

// Under the lock: whether the caller is to wake the loop.
bool TakeWake() {
  if (gWakePending || !gWaker || std::this_thread::get_id() != gInterfaceThread || IsWaitingForWork()) return false;
  gWakePending = true;
  return true;
}

}  // namespace

void RunSoon(const void* key, std::function<void()> call) {
  std::function<void()> waker;
  {
    std::lock_guard lock(gMutex);
    if (std::any_of(gQueue.begin(), gQueue.end(), [&](const Queued& q) { return q.key == key; })) return;
    gQueue.push_back({key, std::move(call)});
    if (TakeWake()) waker = gWaker;
  }
  if (waker) waker();
}

void CancelSoon(const void* key) {
  std::lock_guard lock(gMutex);
  std::erase_if(gQueue, [&](const Queued& q) { return q.key == key; });
}

void RunQueuedCalls() {
  {
    std::lock_guard lock(gMutex);
    gWakePending = false;
  }
  // While work runs elsewhere the calls wait: they may touch what the work touches.
  if (IsWaitingForWork()) return;
  // A call may queue or cancel others: take them one at a time from the front.
  while (true) {
    Queued next;
    {
      std::lock_guard lock(gMutex);
      if (gQueue.empty()) return;
      next = std::move(gQueue.front());
      gQueue.erase(gQueue.begin());
    }
    next.call();
  }
}

bool HasQueuedCalls() {
  std::lock_guard lock(gMutex);
  return !gQueue.empty();
}

void WakeForQueuedCalls() {
  std::function<void()> waker;
  {
    std::lock_guard lock(gMutex);
    if (!gQueue.empty() && TakeWake()) waker = gWaker;
  }
  if (waker) waker();
}

void SetQueueWaker(std::function<void()> waker) {
  std::lock_guard lock(gMutex);
  gWaker = std::move(waker);
  gWakePending = false;
  gInterfaceThread = std::this_thread::get_id();
}

}  // namespace quadrell
