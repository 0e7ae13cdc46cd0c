/*
 * The worker adds its rows in Advance and parks there while held; Release or Cancel, under the
 * same mutex, wakes it.
 */
#include "loadsave/FileProgress.h"

namespace quadrell {

bool FileProgress::Advance(int64_t rows) {
  done_.fetch_add(rows, std::memory_order_relaxed);
  if (held_.load(std::memory_order_acquire)) {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_.load(std::memory_order_relaxed) || Cancelled(); });
    waiting_ = false;
  }
  return !Cancelled();
}

void FileProgress::Cancel() {
  // Setting the flag under the mutex keeps a worker that is between checking its wait condition
  // and sleeping from missing this notification.
  std::lock_guard lock(mutex_);
  cancelled_.store(true, std::memory_order_release);
  changed_.notify_all();
}

void FileProgress::Hold() {
  std::lock_guard lock(mutex_);
  held_.store(true, std::memory_order_release);
}

void FileProgress::Release() {
  std::lock_guard lock(mutex_);
  held_.store(false, std::memory_order_release);
  changed_.notify_all();
}

bool FileProgress::IsWaiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace quadrell
