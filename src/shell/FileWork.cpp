/*
 * Runs workbook reading or writing through RunAndWait and tells the window about the work with
 * SetFileWork before it starts and again after it ends. The waiting callback shows nothing for the
 * first kPanelDelay. After that it makes a centred progress panel, whose cancel button calls the
 * progress's Cancel, and on each later call it refreshes the text, with the rows done so far, and
 * the bar. The panel is released before the window is told the work is over, and the result
 * reports whether the progress was cancelled.
 */
#include "shell/FileWork.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "context/ApplicationContext.h"
#include "loadsave/FileProgress.h"
#include "model/Util.h"
#include "platform/BackgroundWork.h"
#include "platform/Controls.h"
#include "platform/Window.h"
#include "shell/Application.h"
#include "value/NumberText.h"
#include "value/Unicode.h"

namespace quadrell {

namespace {

// Work over by then never shows the panel: small files do not make it flash.
constexpr auto kPanelDelay = std::chrono::milliseconds(500);
constexpr int kPanelWidth = 460;
constexpr int kPanelHeight = 86;

// 12.345.678: numbers show "." between thousands in both languages.
std::u16string Grouped(int64_t n) {
  // Digits are grouped from the right: "1234567" has size 7, so a '.' goes before index 1 (6 left)
  // and index 4 (3 left), giving "1.234.567".
  std::string digits = IntegerText(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return AsciiToUtf16(grouped);
}

}  // namespace

bool RunFileWork(Application& application, FileWorkKind kind, std::u16string_view path, FileProgress& progress,
                 const std::function<void()>& work) {
  const bool load = kind == FileWorkKind::Load;
  const std::u16string what = TextWithArgument(load ? "progressLoading" : "progressSaving", FileNamePart(path));
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<ProgressPanel> panel;
  // Passing load as cancelOnClose makes the close box cancel a load but let a save finish.
  application.SetFileWork(&progress, load);
  WaitOptions options;
  // Input meant for the workbook shown before a load never reaches the new one.
  options.dropInputMeanwhile = load;
  RunAndWait(work, options, [&] {
    if (!panel) {
      // Each callback in the first half second returns before a panel exists, so work that ends in
      // time never creates one.
      if (std::chrono::steady_clock::now() - started < kPanelDelay) return;
      Window& window = application.GetWindow();
      // The panel is 20 narrower than the window, but within 120..460: a 300-wide window gives
      // 280, a 1000-wide one 460 and a 100-wide one 120.
      int width = std::clamp(window.Width() - 20, 120, kPanelWidth);
      // The panel is centred; in a window shorter than the panel its top stays at 0 rather than
      // going negative.
      Rect bounds{(window.Width() - width) / 2, std::max((window.Height() - kPanelHeight) / 2, 0), width, kPanelHeight};
      // The cancel lambda holds progress by reference, which is safe to use only while the panel
      // exists; the panel is released at the end of this function.
      panel = CreateProgressPanel(window, bounds, Text("cancel"), [&progress] { progress.Cancel(); });
    }
    panel->SetText(what + u"   " + TextWithArgument("progressRows", Grouped(progress.Done())));
    panel->SetProgress(progress.Done(), progress.Total());
  });
  panel.reset();
  application.SetFileWork(nullptr, false);
  return !progress.Cancelled();
}

}  // namespace quadrell
