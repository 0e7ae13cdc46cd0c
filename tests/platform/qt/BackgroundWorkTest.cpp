#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "QtTestSupport.h"
#include "platform/BackgroundWork.h"
#include "platform/Controls.h"
#include "platform/Deferred.h"
#include "platform/Window.h"

namespace quadrell {
namespace {

using test::CanvasWidgetOf;
using test::OpenWindow;
using test::Settle;
using test::WaitFor;

TEST(BackgroundWorkTest, WhileWorkRunsOnlyThePanelTakesInputAndTheRestWaitsForItsEnd) {
  OpenWindow main(u"main");
  OpenWindow tool(u"tool", WindowKind::Tool);
  auto canvas = CreateCanvasControl(*main.window, Rect{0, 0, 200, 100}, main.events, CanvasOptions{.takesFocus = true});
  bool pressed = false;
  auto panel = CreateProgressPanel(*main.window, Rect{10, 120, 300, 80}, u"Cancel", [&] { pressed = true; });
  panel->SetText(u"Opening big.xlsx");
  panel->SetProgress(5, 0);
  main.window->Activate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.widget));
  canvas->Focus();
  ASSERT_TRUE(WaitFor([&] { return canvas->HasFocus(); }));
  main.window->StartTimer(5);
  ASSERT_TRUE(WaitFor([&] { return main.events.timerTicks > 0; }));
  QWidget* target = CanvasWidgetOf(*canvas);
  auto* button = qt::WidgetOf(*panel)->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  bool queuedRan = false;
  main.events.Take();
  tool.events.Take();

  std::atomic<bool> release{false};
  int ticks = 0, timerTicks = 0;
  bool waiting = false;
  RunAndWait([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }, WaitOptions{.blockMilliseconds = 0, .tickMilliseconds = 10}, [&] {
    if (++ticks == 1) {
      waiting = IsWaitingForWork();
      timerTicks = main.events.timerTicks;
      QTest::keyClicks(target, "ab");
      QTest::keyClick(target, Qt::Key_Return);
      QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 20));
      QTest::mouseClick(button, Qt::LeftButton);
      RunSoon(&queuedRan, [&] { queuedRan = true; });
      main.widget->resize(640, 480);
      tool.widget->close();
      main.widget->close();
    } else if (ticks == 5) {
      release = true;
    }
  });
  EXPECT_TRUE(waiting);
  EXPECT_FALSE(IsWaitingForWork());
  EXPECT_TRUE(pressed);
  EXPECT_EQ(main.events.timerTicks, timerTicks);
  // The main window's owner heard its close box; the canvas heard nothing, the tool window nothing.
  EXPECT_EQ(main.events.Take(), (std::vector<std::string>{"close"}));
  EXPECT_TRUE(tool.events.Take().empty());
  EXPECT_FALSE(queuedRan);
  // What waited comes after the work: the new size, the queued call, the ticks.
  ASSERT_TRUE(WaitFor([&] { return queuedRan; }));
  Settle();
  std::vector<std::string> after = main.events.Take();
  EXPECT_NE(std::find(after.begin(), after.end(), "resize 640x480"), after.end());
  EXPECT_TRUE(WaitFor([&] { return main.events.timerTicks > timerTicks; }));
  // Input reaches the canvas again.
  QTest::keyClicks(target, "c");
  after = main.events.Take();
  EXPECT_NE(std::find(after.begin(), after.end(), "char c"), after.end());
}

// Short work is simply waited for: input that came meanwhile is handled afterwards,
// unless it is to be dropped (it was meant for what the window showed before).
TEST(BackgroundWorkTest, ShortWorkLeavesQueuedInputUnlessToldToDropIt) {
  OpenWindow main(u"main");
  auto canvas = CreateCanvasControl(*main.window, Rect{0, 0, 200, 100}, main.events, CanvasOptions{.takesFocus = true});
  canvas->Focus();
  ASSERT_TRUE(WaitFor([&] { return canvas->HasFocus(); }));
  QWidget* target = CanvasWidgetOf(*canvas);
  for (bool drop : {false, true}) {
    main.events.Take();
    RunAndWait([&] {
      // Posted from the worker: it waits in the queue while the interface thread blocks.
      QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    }, WaitOptions{.dropInputMeanwhile = drop}, nullptr);
    Settle();
    std::vector<std::string> events = main.events.Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "char x"), drop ? 0 : 1) << drop;
  }
}

}  // namespace
}  // namespace quadrell
