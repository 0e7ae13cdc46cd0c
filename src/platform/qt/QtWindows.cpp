/*
 * Implements main, tool and popup windows on Qt. Each public window object owns a QWidget subclass
 * through a QPointer and passes that widget's Qt events on to its owner's events interface inside
 * a HandlerScope. While work runs on another thread, resizes and popup dismissals are delayed
 * through RunSoon, timer ticks are dropped, and tool-window closes are ignored. A window object
 * detaches its widget's events pointer before disposing of it, so no late event reaches an owner
 * that is being destroyed. The widget destructors cancel any delayed calls still queued for them.
 */
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHideEvent>
#include <QIcon>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTimerEvent>
#include <QUrl>

#include <map>
#include <vector>

#include "platform/BackgroundWork.h"
#include "platform/Deferred.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtSupport.h"

namespace quadrell::qt {

namespace {

void PaintWhite(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Centres size within area: a 500x400 size in a 1920x1040 area at the origin gives x = 710 and y =
// 320. A size larger than the area gives negative offsets.
QRect CentredOn(const QRect& area, QSize size) {
  return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
               size.width(), size.height());
}

// Uses the screen the widget is on, then the primary screen, and falls back to 1024x768 when Qt
// has no screen.
QRect ScreenArea(const QWidget* near) {
  QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

class WindowWidget : public QWidget {
 public:
  WindowWidget(QWidget* owner, Qt::WindowFlags flags, WindowEvents* events, bool main)
      : QWidget(owner, flags), events_(events), main_(main) {}
  // Cancels delayed resize calls queued under this widget, so none run after it is gone.
  ~WindowWidget() override { CancelSoon(this); }
  // From this point events are still received but reach no one.
  void Detach() { events_ = nullptr; }
  WindowEvents* Events() const { return events_; }
  bool Painted() const { return painted_; }
  // Restarts rather than adds: any earlier timer is killed first, and 0 or a negative interval
  // becomes 1 ms. A timerId_ of 0 means no timer is running.
  void StartTimer(int milliseconds) {
    if (timerId_) killTimer(timerId_);
    timerId_ = startTimer(std::max(milliseconds, 1));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted_ = true;
    QWidget::paintEvent(event);
  }
  void resizeEvent(QResizeEvent*) override {
    // Laying out repaints the document, which work on another thread may be
    // reading: the new size is told once the work is over.
    if (IsWaitingForWork()) {
      QPointer<WindowWidget> self(this);
      // The QPointer catches deletion before the call runs. Width and height are read when it
      // runs, so the call reports the size at that time.
      RunSoon(this, [self] {
        HandlerScope scope;
        if (self && self->events_) self->events_->OnResize(self->width(), self->height());
      });
      return;
    }
    HandlerScope scope;
    if (events_) events_->OnResize(width(), height());
  }
  // The event is ignored, so Qt itself never hides the window on a close request.
  void closeEvent(QCloseEvent* event) override {
    // The owner decides: it destroys the window object to close it.
    event->ignore();
    // While work runs the close box of a tool window does nothing; a main
    // window's owner hears it and only notes it until the work is over.
    if (IsWaitingForWork() && !main_) return;
    HandlerScope scope;
    if (events_) events_->OnCloseRequested();
  }
  void timerEvent(QTimerEvent* event) override {
    // Other timers of this widget go to the base class untouched.
    if (event->timerId() != timerId_) return QWidget::timerEvent(event);
    // Ticks that come while work runs are dropped: they touch the documents.
    if (IsWaitingForWork()) return;
    HandlerScope scope;
    if (events_) events_->OnTimer();
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    // Only drags that carry at least one local file are accepted. Qt sends move events only after
    // the enter event was accepted, so the move handler accepts unconditionally.
    if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    std::vector<std::u16string> paths = LocalFiles(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    // The drop point is turned into screen coordinates before the owner is told.
    QPoint at = mapToGlobal(event->position().toPoint());
    HandlerScope scope;
    if (events_) events_->OnFilesDropped(paths, Point{at.x(), at.y()});
  }

 private:
  // Only local file URLs are kept. Non-file URLs are silently left out, and null data gives an
  // empty list.
  static std::vector<std::u16string> LocalFiles(const QMimeData* data) {
    std::vector<std::u16string> paths;
    if (!data) return paths;
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) paths.push_back(FromQString(url.toLocalFile()));
    }
    return paths;
  }

  WindowEvents* events_;
  bool main_;
  int timerId_ = 0;
  bool painted_ = false;
};

// The platform Window on Qt. Its widget is parented to the owner's widget, if there is an owner,
// and starts with a white background.
class QtWindow : public Window, public WidgetParent {
 public:
  QtWindow(const WindowOptions& options, WindowEvents& events) : options_(options) {
    QWidget* owner = options.owner ? ParentWidgetOf(*options.owner) : nullptr;
    Qt::WindowFlags flags = Qt::Window;
    // Tool windows get a title, a system menu and a close button, but no minimize or maximize
    // buttons.
    if (options.kind == WindowKind::Tool) {
      flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (options.stayOnTop) flags |= Qt::WindowStaysOnTopHint;
    // Only a main window receives close requests while work is running.
    auto* widget = new WindowWidget(owner, flags, &events, options.kind == WindowKind::Main);
    widget_ = widget;
    PaintWhite(widget);
    widget->setWindowTitle(ToQString(options.title));
    // Sizes below 1 become 1. A window that is not resizable gets a fixed size.
    QSize size(std::max(options.width, 1), std::max(options.height, 1));
    if (options.resizable) {
      widget->resize(size);
    } else {
      widget->setFixedSize(size);
    }
  }
  ~QtWindow() override {
    // Detaching before disposal keeps any hide or close events raised during teardown from
    // reaching the owner being destroyed.
    if (auto* w = Widget()) w->Detach();
    DisposeWidget(widget_);
  }

  QWidget* ContentWidget() const override { return widget_; }

  void SetTitle(std::u16string_view title) override {
    if (widget_) widget_->setWindowTitle(ToQString(title));
  }
  std::u16string Title() const override { return widget_ ? FromQString(widget_->windowTitle()) : std::u16string(); }
  int Width() const override { return widget_ ? widget_->width() : 0; }
  int Height() const override { return widget_ ? widget_->height() : 0; }
  Rect ScreenRect() const override {
    if (!widget_) return Rect{};
    return FromQRect(QRect(widget_->mapToGlobal(QPoint(0, 0)), widget_->size()));
  }

  void Show() override {
    if (!widget_) return;
    if (options_.kind == WindowKind::Main) {
      // The normal geometry is centred on the primary screen before maximizing, so a later restore
      // leaves a centred 500x400-style window.
      widget_->setGeometry(CentredOn(ScreenArea(nullptr), widget_->size()));
      widget_->showMaximized();
    } else {
      QWidget* owner = widget_->parentWidget();
      // Other windows are centred on their owner's on-screen rectangle, or on the screen area when
      // they have no owner.
      QRect area = owner ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : ScreenArea(widget_);
      widget_->setGeometry(CentredOn(area, widget_->size()));
      widget_->show();
    }
    widget_->raise();
    widget_->activateWindow();
  }
  void Hide() override {
    if (widget_) widget_->hide();
  }
  bool IsVisible() const override { return widget_ && widget_->isVisible(); }
  void Activate() override {
    if (!widget_) return;
    // Clears only the minimized bit and keeps the other state flags, such as maximized.
    if (widget_->isMinimized()) widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
  }
  void SetIcon(const Bitmap& icon) override {
    if (widget_) widget_->setWindowIcon(QIcon(QPixmap::fromImage(ConstImageOf(icon).copy())));
  }

  using Window::AddShortcut;
  void AddShortcut(int key, bool control, bool shift, int event) override {
    int qtKey = QtKeyOf(key);
    // QtKeyOf gives 0 for a key it cannot map, and such a shortcut is skipped.
    if (!widget_ || !qtKey) return;
    std::vector<int> keys{qtKey};
    // Return also registers Enter, so the keypad key fires the same event.
    if (qtKey == Qt::Key_Return) keys.push_back(Qt::Key_Enter);
    for (int k : keys) {
      Qt::KeyboardModifiers modifiers;
      if (control) modifiers |= Qt::ControlModifier;
      if (shift) modifiers |= Qt::ShiftModifier;
      QKeySequence sequence(QKeyCombination(modifiers, Qt::Key(k)));
      auto* shortcut = new QShortcut(sequence, widget_);
      // WindowShortcut fires while this window is active, whichever child has the focus.
      shortcut->setContext(Qt::WindowShortcut);
      WindowWidget* w = Widget();
      // The shortcut is the connection's context, so the lambda dies with it. After Detach,
      // Events() is null and activations do nothing.
      QObject::connect(shortcut, &QShortcut::activated, shortcut, [w, event] {
        HandlerScope scope;
        if (w->Events()) w->Events()->OnMenuEvent(event);
      });
      // Several shortcuts can share one event, such as Return and Enter, and all of them are
      // removed together.
      shortcuts_[event].push_back(shortcut);
    }
  }
  void RemoveShortcut(int event) override {
    auto found = shortcuts_.find(event);
    if (found == shortcuts_.end()) return;
    for (QPointer<QShortcut>& shortcut : found->second) {
      if (!shortcut) continue;
      // Inside a handler, the shortcut being removed may be the one whose signal is running, so it
      // is disabled at once and deleted later.
      if (HandlerScope::Active()) {
        shortcut->setEnabled(false);
        shortcut->deleteLater();
      } else {
        delete shortcut.data();
      }
    }
    shortcuts_.erase(found);
  }
  void StartTimer(int milliseconds) override {
    if (auto* w = Widget()) w->StartTimer(milliseconds);
  }
  void AcceptFileDrops() override {
    if (widget_) widget_->setAcceptDrops(true);
  }

 private:
  // The static cast holds because widget_ is only ever set to a WindowWidget. It gives null once
  // Qt has deleted the widget.
  WindowWidget* Widget() const { return static_cast<WindowWidget*>(widget_.data()); }

  WindowOptions options_;
  QPointer<QWidget> widget_;
  std::map<int, std::vector<QPointer<QShortcut>>> shortcuts_;
};

class PopupWidget : public QWidget {
 public:
  // A focus-taking popup is a Qt::Popup. Otherwise the popup is a frameless tooltip-type window
  // that is shown without activation, so the owner keeps the focus.
  PopupWidget(QWidget* owner, bool takesFocus, PopupEvents* events)
      : QWidget(owner, takesFocus ? Qt::WindowFlags(Qt::Popup)
                                  : Qt::WindowFlags(Qt::ToolTip | Qt::FramelessWindowHint)),
        events_(events) {
    if (!takesFocus) setAttribute(Qt::WA_ShowWithoutActivating);
    PaintWhite(this);
  }
  ~PopupWidget() override { CancelSoon(this); }
  void Detach() { events_ = nullptr; }
  // Hides without telling the owner of a dismissal.
  void CloseQuietly() {
    quiet_ = true;
    hide();
    quiet_ = false;
  }

 protected:
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    if (quiet_) return;
    if (IsWaitingForWork()) {
      // Told once work on another thread is over: the owner's answer may touch the document.
      QPointer<PopupWidget> self(this);
      RunSoon(this, [self] {
        HandlerScope scope;
        // The visibility check drops the dismissal if the popup was shown again before this ran.
        if (self && self->events_ && !self->isVisible()) self->events_->OnDismissed();
      });
      return;
    }
    HandlerScope scope;
    if (events_) events_->OnDismissed();
  }

 private:
  PopupEvents* events_;
  bool quiet_ = false;
};

class QtPopupWindow : public PopupWindow, public WidgetParent {
 public:
  QtPopupWindow(const Window& owner, const Rect& screenRect, PopupEvents& events, bool takesFocus) {
    auto* widget = new PopupWidget(ParentWidgetOf(owner), takesFocus, &events);
    // The rectangle is used as given, as screen coordinates, since a popup is a top-level window.
    widget->setGeometry(ToQRect(screenRect));
    widget_ = widget;
  }
  ~QtPopupWindow() override {
    if (auto* w = Widget()) {
      w->Detach();
      // Closed quietly first, so disposal raises no OnDismissed.
      w->CloseQuietly();
    }
    DisposeWidget(widget_);
  }
  QWidget* ContentWidget() const override { return widget_; }
  void Show() override {
    if (widget_) widget_->show();
  }
  void Close() override {
    if (auto* w = Widget()) w->CloseQuietly();
  }
  bool IsOpen() const override { return widget_ && widget_->isVisible(); }
  Rect ScreenRect() const override { return widget_ ? FromQRect(widget_->geometry()) : Rect{}; }

 private:
  PopupWidget* Widget() const { return static_cast<PopupWidget*>(widget_.data()); }
  QPointer<QWidget> widget_;
};

}  // namespace

}  // namespace quadrell::qt

namespace quadrell {

std::unique_ptr<Window> CreateWindow(const WindowOptions& options, WindowEvents& events) {
  return std::make_unique<qt::QtWindow>(options, events);
}

bool WaitUntilPainted(const Window& window, int milliseconds) {
  // Gives false for a window whose widget is not a WindowWidget.
  auto* widget = dynamic_cast<qt::WindowWidget*>(qt::ParentWidgetOf(window));
  if (!widget) return false;
  QElapsedTimer clock;
  clock.start();
  // Pumps events for up to 5 ms per pass until the first paint event arrives. Painted stays true
  // once set, and false is returned once more than the given time has passed.
  while (!widget->Painted()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

std::unique_ptr<PopupWindow> CreatePopupWindow(const Window& owner, const Rect& screenRect, PopupEvents& events,
                                               bool takesFocus) {
  return std::make_unique<qt::QtPopupWindow>(owner, screenRect, events, takesFocus);
}

}  // namespace quadrell
