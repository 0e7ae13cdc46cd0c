#pragma once
// Work on a second thread while the interface thread waits for it and keeps
// the windows painted. Meanwhile the user's input reaches only a progress
// panel (its cancel button); window timers do not tick; resizes, clipboard
// notices and queued calls wait until the work is over. So none of the
// program's handlers runs meanwhile, and nothing but the work touches the
// documents or the process-wide tables.
#include <functional>

namespace quadrell {

struct WaitOptions {
  // So long the interface thread simply blocks: short work is over before the
  // user could tell, and input that came meanwhile is handled afterwards.
  int blockMilliseconds = 200;
  // Then `tick` runs this often on the interface thread (to show the progress).
  int tickMilliseconds = 100;
  // Input that came while the work ran is dropped, even when the work was short
  // (a load: the input was meant for what the window showed before).
  bool dropInputMeanwhile = false;
};

// Runs `work` on a new thread and returns once it has ended. Called while
// another work is waited for, it runs `work` on this thread at once.
void RunAndWait(const std::function<void()>& work, const WaitOptions& options, const std::function<void()>& tick);

// True on any thread while RunAndWait waits for work.
bool IsWaitingForWork();

// For the window system's implementation of RunAndWait.
void SetWaitingForWork(bool waiting);

}  // namespace quadrell
