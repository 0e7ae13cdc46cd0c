/*
 * Holds one process-wide flag, set by the window system's RunAndWait, that any thread can read to
 * learn whether work is being waited for.
 */
#include "platform/BackgroundWork.h"

#include <atomic>

namespace quadrell {

namespace {

std::atomic<bool> gWaiting{false};

}  // namespace

// The acquire load pairs with the release store below, so a thread that sees the new value also
// sees what the setting thread wrote before storing it.
bool IsWaitingForWork() { return gWaiting.load(std::memory_order_acquire); }

void SetWaitingForWork(bool waiting) { gWaiting.store(waiting, std::memory_order_release); }

}  // namespace quadrell
