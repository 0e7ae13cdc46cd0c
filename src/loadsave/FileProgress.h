#pragma once
// How far a long load or save has come, and the way to stop it. The thread
// doing the work reports its rows as it goes and learns whether to go on; the
// thread waiting for it reads the figures and may cancel. The readers and
// writers take one optionally.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quadrell {

class FileProgress {
 public:
  FileProgress() = default;
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;

  // The worker: `rows` more rows are done. False once the work is cancelled:
  // the worker then stops and leaves nothing behind. While held, the worker
  // waits here until released or cancelled.
  bool Advance(int64_t rows);
  // The worker: the work has this many rows in all (a save knows it, a load does not).
  void SetTotal(int64_t rows) { total_.store(rows, std::memory_order_relaxed); }

  int64_t Done() const { return done_.load(std::memory_order_relaxed); }
  // 0 while the size of the work is not known.
  int64_t Total() const { return total_.load(std::memory_order_relaxed); }
  void Cancel();
  bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // The worker stops at its next report until Release or Cancel: a way to act
  // in the middle of the work, whatever its speed.
  void Hold();
  void Release();
  // The worker waits at a report now.
  bool IsWaiting() const;

 private:
  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> total_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> held_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool waiting_ = false;
};

}  // namespace quadrell
