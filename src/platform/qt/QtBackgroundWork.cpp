#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/BackgroundWork.h"
#include "platform/Deferred.h"
#include "platform/qt/QtSupport.h"

namespace quadrell::qt {

namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
      return true;
    default:
      return false;
  }
}

// Drops the user's input to every widget but those inside a widget open while
// waiting (the progress panel). A focus change is input too: a view that lost
// the focus would commit its edit into the document being written.
class InputFilter : public QObject {
 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (!IsUserInput(event->type())) return false;
    // The window system's events reach the window first and then its widgets: they are judged there.
    if (target->isWindowType()) return false;
    for (QObject* o = target; o; o = o->parent()) {
      if (o->property(kOpenWhileWaiting).toBool()) return false;
    }
    return true;
  }
};

}  // namespace

}  // namespace quadrell::qt

namespace quadrell {

void RunAndWait(const std::function<void()>& work, const WaitOptions& options, const std::function<void()>& tick) {
  if (IsWaitingForWork() || !qApp) {
    work();
    return;
  }
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  QEventLoop loop;
  qt::InputFilter filter;
  SetWaitingForWork(true);
  qApp->installEventFilter(&filter);
  std::thread worker([&] {
    work();
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    ended.notify_all();
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  bool quick;
  {
    std::unique_lock lock(mutex);
    quick = ended.wait_for(lock, std::chrono::milliseconds(options.blockMilliseconds), [&] { return done; });
  }
  if (!quick) {
    QTimer ticker;
    ticker.setInterval(options.tickMilliseconds);
    auto runTick = [&] {
      qt::HandlerScope scope;
      if (tick) tick();
    };
    QObject::connect(&ticker, &QTimer::timeout, &ticker, runTick);
    ticker.start();
    runTick();
    loop.exec();
  }
  worker.join();
  // Input that came meanwhile, up to now, goes nowhere either.
  if (!quick || options.dropInputMeanwhile) QCoreApplication::processEvents();
  qApp->removeEventFilter(&filter);
  SetWaitingForWork(false);
  // What waited for the work (resizes, queued calls) comes now.
  WakeForQueuedCalls();
}

}  // namespace quadrell
