#pragma once
// Reading and writing a workbook file off the interface thread. Short work is
// simply waited for; longer work shows, in the middle of its window, the rows
// done so far, a bar and a button that cancels it. Meanwhile no window takes
// input (RunAndWait): nothing changes the document being written, and nothing
// typed lands in a workbook the user has not seen yet.
#include <functional>
#include <string_view>

namespace quadrell {

class Application;
class FileProgress;

enum class FileWorkKind { Load, Save };

// Runs the work, which reports to the progress, on another thread; the
// window's close box meanwhile cancels a load and waits for a save. True
// unless the work was cancelled.
bool RunFileWork(Application& application, FileWorkKind kind, std::u16string_view path, FileProgress& progress,
                 const std::function<void()>& work);

}  // namespace quadrell
