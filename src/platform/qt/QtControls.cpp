/*
 * Puts Qt widgets behind the platform's control interfaces. CanvasWidget keeps a backing image
 * that its canvas draws into; each drawing asks for one repaint, and the paint copies the exposed
 * part of that image to the screen. Its input handlers open a HandlerScope, set the event's
 * modifiers for CurrentKeyModifiers and forward to CanvasEvents. WidgetControl holds its widget
 * through a QPointer, so every operation does nothing once Qt has deleted the widget, and its
 * destructor goes through DisposeWidget. The Create functions build each widget under the parent's
 * content widget and wrap it in the matching control.
 */
#include "platform/qt/QtControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "platform/Desktop.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtSupport.h"

namespace quadrell::qt {

// ---------------------------------------------------------------- canvas widget

CanvasWidget::CanvasWidget(QWidget* parent, CanvasEvents* events, CanvasOptions options, QSize size)
    : QWidget(parent), events_(events), options_(options), canvas_(&backing_, [this] { Drawn(); }) {
  // paintEvent fills every pixel of the rectangle it is given, so Qt need not erase the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Move events arrive without a button held, so OnMouseMove also reports hovering.
  setMouseTracking(true);
  setFocusPolicy(options.takesFocus ? Qt::ClickFocus : Qt::NoFocus);
  // A canvas that takes the keyboard focus takes composed text as well.
  setAttribute(Qt::WA_InputMethodEnabled, options.takesFocus);
  // Builds the first backing image at the requested size.
  Reallocate(size);
}

// Keeps the old drawing in the top-left corner and makes any new area white: growing from 100x50
// to 120x60 copies the 100x50 pixels and leaves a white strip to the right and below; shrinking
// crops.
void CanvasWidget::Reallocate(QSize size) {
  // Negative sizes become zero, e.g. (-5, 10) becomes (0, 10).
  size = size.expandedTo(QSize(0, 0));
  // A resize that keeps the size keeps the drawing and leaves the canvas alone.
  if (size == backing_.size()) return;
  // canvas_ was given the address of backing_; it is ended before that image is replaced.
  canvas_.End();
  QImage next(size, QImage::Format_ARGB32_Premultiplied);
  next.fill(Qt::white);
  // An image of zero width or height is null; no painting is done on it or from it.
  if (!backing_.isNull() && !next.isNull()) {
    QPainter p(&next);
    // Source mode copies the old pixels as they are instead of blending them onto the white.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, backing_);
  }
  // Assigning keeps backing_ at the same address, so canvas_ still draws into it.
  backing_ = std::move(next);
  update();
}

// The canvas calls this after drawing; only the first drawing after a paint asks for an update,
// later ones return until paintEvent clears the flag.
void CanvasWidget::Drawn() {
  if (updatePending_) return;
  updatePending_ = true;
  update();
}

// QWidget::event would use Tab and Backtab to move the focus; here they go to keyPressEvent and on
// to OnKeyDown.
bool CanvasWidget::event(QEvent* event) {
  // Tab is a key like any other here, not a move to the next control.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
  // Cleared before painting, so a drawing made after this point asks for another update.
  updatePending_ = false;
  canvas_.End();
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  QRect r = event->rect();
  // The white fill covers the part of the rectangle that lies outside the backing image, e.g. when
  // the widget has grown before its image was reallocated.
  p.fillRect(r, Qt::white);
  p.drawImage(r.topLeft(), backing_, r);
}

// Grows or shrinks the backing image to the new widget size.
void CanvasWidget::resizeEvent(QResizeEvent*) { Reallocate(size()); }

namespace {

// The modifiers of the input event being delivered; none between events.
KeyModifiers gModifiers;

// Sets the modifiers of one event for its handlers, and puts back the ones of
// an event whose handler is still running (a nested event loop) afterwards.
class EventModifiers {
 public:
  // Remembers the modifiers of any event still being handled further out, so the destructor can
  // put them back.
  explicit EventModifiers(Qt::KeyboardModifiers modifiers) : saved_(gModifiers) {
    gModifiers.shift = (modifiers & Qt::ShiftModifier) != 0;
    gModifiers.control = (modifiers & Qt::ControlModifier) != 0;
  }
  ~EventModifiers() { gModifiers = saved_; }
  EventModifiers(const EventModifiers&) = delete;
  EventModifiers& operator=(const EventModifiers&) = delete;

 private:
  KeyModifiers saved_;
};

}  // namespace

// Reports the key code first and then each character of the event's text.
void CanvasWidget::keyPressEvent(QKeyEvent* event) {
  HandlerScope scope;
  EventModifiers modifiers(event->modifiers());
  int code = KeyCodeOf(event->key());
  if (code && events_) events_->OnKeyDown(code);
  for (QChar c : event->text()) {
    if (!events_) return;
    // Control characters are dropped: Enter's text is 13 and is not passed on, while 'a' (97)
    // reaches OnCharacter.
    if (c.unicode() >= 32 && c.unicode() != 127) events_->OnCharacter(c.unicode());
  }
}

void CanvasWidget::inputMethodEvent(QInputMethodEvent* event) {
  HandlerScope scope;
  // Composed text carries no modifiers, so Shift and Control read as up while it is delivered.
  EventModifiers modifiers(Qt::NoModifier);
  // Only the committed text counts; the text being composed is not shown.
  for (QChar c : event->commitString()) {
    if (!events_) break;
    if (c.unicode() >= 32 && c.unicode() != 127) events_->OnCharacter(c.unicode());
  }
  // Accepting tells Qt that the composed text was handled by this widget.
  event->accept();
}

// Answers the input method's questions: whether it may compose here, and where to place its
// window.
QVariant CanvasWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return options_.takesFocus;
    case Qt::ImCursorRectangle:
      // A strip one pixel wide at the left edge and the full height of the canvas.
      return QRect(0, 0, 1, height());
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhNone);
    default:
      return QWidget::inputMethodQuery(query);
  }
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event) {
  // A held key sends repeated release and press pairs; only its final release reports OnKeyUp.
  if (event->isAutoRepeat()) return;
  HandlerScope scope;
  EventModifiers modifiers(event->modifiers());
  int code = KeyCodeOf(event->key());
  if (code && events_) events_->OnKeyUp(code);
}

// A left press reports OnLeftDown and starts a possible click; a right press is only remembered,
// since right clicks are reported on release.
void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  HandlerScope scope;
  EventModifiers modifiers(event->modifiers());
  QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    leftPressed_ = true;
    secondPressOfDoubleClick_ = false;
    if (events_) events_->OnLeftDown(pos.x(), pos.y());
  } else if (event->button() == Qt::RightButton) {
    rightPressed_ = true;
  }
}

// Qt sends press, release, double click, release; the flag set here keeps the second release from
// reporting OnClick.
void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  HandlerScope scope;
  EventModifiers modifiers(event->modifiers());
  QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    leftPressed_ = true;
    secondPressOfDoubleClick_ = true;
    if (events_) events_->OnLeftDoubleClick(pos.x(), pos.y());
  } else if (event->button() == Qt::RightButton) {
    rightPressed_ = true;
  }
}

// OnLeftUp is reported wherever the button is released; OnClick follows only when the press
// started here and the release is inside. Pressing at (10,10) and releasing at (-3,5) reports
// OnLeftUp(-3,5) and no click.
void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  HandlerScope scope;
  EventModifiers modifiers(event->modifiers());
  QPoint pos = event->position().toPoint();
  bool inside = rect().contains(pos);
  if (event->button() == Qt::LeftButton) {
    bool click = leftPressed_ && !secondPressOfDoubleClick_ && inside;
    leftPressed_ = false;
    if (events_) events_->OnLeftUp(pos.x(), pos.y());
    if (click && events_) events_->OnClick(pos.x(), pos.y());
  } else if (event->button() == Qt::RightButton) {
    bool click = rightPressed_ && inside;
    rightPressed_ = false;
    if (click && events_) events_->OnRightClick(pos.x(), pos.y());
  }
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  HandlerScope scope;
  EventModifiers modifiers(event->modifiers());
  QPoint pos = event->position().toPoint();
  // With confinePointer, a drag leaving the canvas is pulled back: on a 200x100 canvas the
  // position (250,-4) becomes (199,0), and the system pointer is moved there too.
  if (options_.confinePointer && event->buttons() != Qt::NoButton && !rect().contains(pos) && width() > 0 &&
      height() > 0) {
    pos = QPoint(std::clamp(pos.x(), 0, width() - 1), std::clamp(pos.y(), 0, height() - 1));
    QCursor::setPos(mapToGlobal(pos));
  }
  if (events_) events_->OnMouseMove(pos.x(), pos.y());
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  HandlerScope scope;
  EventModifiers modifiers(event->modifiers());
  // Fine-grained wheels report fractions of a notch (120 units each). Shift
  // turns the wheel sideways, as the desktop's spreadsheets do.
  QPoint delta = event->angleDelta();
  // Only a purely vertical turn is made sideways; a wheel that already reports sideways movement
  // keeps its own.
  if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0) delta = QPoint(delta.y(), 0);
  // Remainders carry fractions of a notch between events: three events of 40 give 40, 80, 120, so
  // one step on the third and a remainder of 0. Division truncates toward zero: -130 gives -1 step
  // and leaves -10.
  wheelRemainder_ += delta.y();
  int steps = wheelRemainder_ / 120;
  wheelRemainder_ -= steps * 120;
  if (steps && events_) events_->OnWheel(steps);
  sidewaysRemainder_ += delta.x();
  int sideways = sidewaysRemainder_ / 120;
  sidewaysRemainder_ -= sideways * 120;
  if (sideways && events_) events_->OnHorizontalWheel(sideways);
}

// The remaining handlers only forward the event, inside a HandlerScope like the others.
void CanvasWidget::leaveEvent(QEvent*) {
  HandlerScope scope;
  if (events_) events_->OnMouseLeave();
}

void CanvasWidget::focusInEvent(QFocusEvent*) {
  HandlerScope scope;
  if (events_) events_->OnFocus();
}

void CanvasWidget::focusOutEvent(QFocusEvent*) {
  HandlerScope scope;
  if (events_) events_->OnFocusLost();
}

// ---------------------------------------------------------------- shared control code

QWidget* ParentWidgetOf(const ControlParent& parent) {
  // A parent that is not a WidgetParent gives null, and a widget made with a null parent becomes a
  // window of its own.
  auto* holder = dynamic_cast<const WidgetParent*>(&parent);
  return holder ? holder->ContentWidget() : nullptr;
}

// Clears the pointer before hiding, so code that runs meanwhile already sees no widget.
void DisposeWidget(QPointer<QWidget>& widget) {
  if (!widget) return;
  QWidget* w = widget.data();
  widget = nullptr;
  w->hide();
  // While HandlerScope::Active() is true, a signal of this widget may still be being handled, so
  // deletion waits for the event loop; otherwise the widget goes at once.
  if (HandlerScope::Active()) {
    w->deleteLater();
  } else {
    delete w;
  }
}

namespace {

// Wraps a signal handler so that it runs inside a HandlerScope; the arguments are passed on by
// value.
template <class F>
auto Guarded(F f) {
  return [f = std::move(f)](auto... args) {
    HandlerScope scope;
    f(args...);
  };
}

// The Control operations on the widget W, for the interface I.
template <class I, class W = QWidget>
class WidgetControl : public I, public ControlWidget {
 public:
  // Places and shows the widget at once; the widget is owned by its Qt parent, and this object
  // only disposes of it.
  WidgetControl(W* widget, const Rect& bounds) : widget_(widget) {
    widget->setGeometry(ToQRect(bounds));
    widget->show();
  }
  ~WidgetControl() override { DisposeWidget(widget_); }
  QWidget* WidgetOfControl() const override { return widget_; }

  void SetBounds(const Rect& bounds) override {
    if (widget_) widget_->setGeometry(ToQRect(bounds));
  }
  Rect Bounds() const override { return widget_ ? FromQRect(widget_->geometry()) : Rect{}; }
  Rect ScreenRect() const override {
    if (!widget_) return Rect{};
    // The widget's top-left corner in screen coordinates, with the widget's size.
    return FromQRect(QRect(widget_->mapToGlobal(QPoint(0, 0)), widget_->size()));
  }
  void SetVisible(bool visible) override {
    if (widget_) widget_->setVisible(visible);
  }
  void SetEnabled(bool enabled) override {
    if (widget_) widget_->setEnabled(enabled);
  }
  void Focus() override {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
  }
  bool HasFocus() const override { return widget_ && widget_->hasFocus(); }
  void SetToolTip(std::u16string_view text) override {
    if (widget_) widget_->setToolTip(ToQString(text));
  }
  // Makes the widget fill its parent by putting it into cell (0,0) of the parent's grid layout,
  // creating one with no margins when the parent has no layout. A parent with another kind of
  // layout is left as it is.
  void FillParent() override {
    QWidget* parent = widget_ ? widget_->parentWidget() : nullptr;
    if (!parent) return;
    auto* layout = dynamic_cast<QGridLayout*>(parent->layout());
    if (!layout) {
      if (parent->layout()) return;
      layout = new QGridLayout(parent);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(widget_, 0, 0);
  }

 protected:
  // The constructor took a W*, so the cast gives back that widget, or null once it is gone.
  W* Widget() const { return static_cast<W*>(widget_.data()); }

 private:
  // The QPointer turns null when Qt deletes the widget with its parent; every method checks it
  // first.
  QPointer<QWidget> widget_;
};

// A control whose area is itself a parent for further controls.
template <class I, class W = QWidget>
class ParentControl : public WidgetControl<I, W>, public WidgetParent {
 public:
  using WidgetControl<I, W>::WidgetControl;
  QWidget* ContentWidget() const override { return this->Widget(); }
};

// A label that reports left clicks (pictures, hyperlinks).
class ClickableLabel : public QLabel {
 public:
  ClickableLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), onClick_(std::move(onClick)) {}

 protected:
  // A left press arms the click; a release of the left button inside the label completes it.
  void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && onClick_) {
      HandlerScope scope;
      onClick_();
    }
  }

 private:
  std::function<void()> onClick_;
  bool pressed_ = false;
};

class QtCanvasControl : public WidgetControl<CanvasControl, CanvasWidget> {
 public:
  QtCanvasControl(CanvasWidget* widget, const Rect& bounds) : WidgetControl(widget, bounds) {}
  // Runs before the base destructor disposes of the widget, so the widget is detached while it
  // still exists.
  ~QtCanvasControl() override {
    if (Widget()) Widget()->Detach();
  }
  void SetBounds(const Rect& bounds) override {
    WidgetControl::SetBounds(bounds);
    // Resizes the backing image right away; the resize event that follows finds the same size and
    // returns early.
    if (Widget()) Widget()->Reallocate(QSize(bounds.width, bounds.height));
  }
  // Once the widget is gone, callers draw into detached_ instead.
  Canvas& Surface() override { return Widget() ? Widget()->Surface() : detached_; }
  void SetPointerShape(PointerShape shape) override {
    if (!Widget()) return;
    // Any shape other than the three below shows the arrow.
    Qt::CursorShape cursor = Qt::ArrowCursor;
    if (shape == PointerShape::Cross) cursor = Qt::CrossCursor;
    if (shape == PointerShape::ResizeUpDown) cursor = Qt::SizeVerCursor;
    if (shape == PointerShape::ResizeLeftRight) cursor = Qt::SizeHorCursor;
    Widget()->setCursor(cursor);
  }
  bool IsInActiveWindow() const override { return Widget() && Widget()->isActiveWindow(); }

 private:
  PainterCanvas detached_{nullptr, nullptr};  // draws nothing once the widget is gone
};

class QtImageControl : public WidgetControl<ImageControl, ClickableLabel> {
 public:
  using WidgetControl::WidgetControl;
  void SetImage(const Bitmap& image) override {
    // The pixmap is made from a copy of the bitmap's image.
    if (Widget()) Widget()->setPixmap(QPixmap::fromImage(ConstImageOf(image).copy()));
  }
};

class QtLabel : public WidgetControl<Label, QLabel> {
 public:
  using WidgetControl::WidgetControl;
  void SetText(std::u16string_view text) override {
    if (Widget()) Widget()->setText(ToQString(text));
  }
};

class QtLineField : public WidgetControl<TextField, QLineEdit> {
 public:
  using WidgetControl::WidgetControl;
  std::u16string Text() const override { return Widget() ? FromQString(Widget()->text()) : std::u16string(); }
  void SetText(std::u16string_view text) override {
    if (Widget()) Widget()->setText(ToQString(text));
  }
  void SetEditedProcedure(std::function<void()> procedure) override {
    if (!Widget()) return;
    // Only the latest procedure stays connected. textEdited is sent for the user's edits and not
    // for SetText.
    QObject::disconnect(edited_);
    edited_ = QObject::connect(Widget(), &QLineEdit::textEdited, Widget(),
                               Guarded([f = std::move(procedure)](const QString&) {
                                 if (f) f();
                               }));
  }

 private:
  QMetaObject::Connection edited_;
};

class QtTextArea : public WidgetControl<TextField, QPlainTextEdit> {
 public:
  using WidgetControl::WidgetControl;
  std::u16string Text() const override {
    return Widget() ? FromQString(Widget()->toPlainText()) : std::u16string();
  }
  void SetText(std::u16string_view text) override {
    if (Widget()) Widget()->setPlainText(ToQString(text));
  }
};

class QtCheckBox : public WidgetControl<CheckBox, QCheckBox> {
 public:
  using WidgetControl::WidgetControl;
  bool IsChecked() const override { return Widget() && Widget()->isChecked(); }
  void SetChecked(bool checked) override {
    if (Widget()) Widget()->setChecked(checked);
  }
};

class QtButton : public WidgetControl<Button, QPushButton> {
 public:
  using WidgetControl::WidgetControl;
};

class QtComboBox : public WidgetControl<ComboBox, QComboBox> {
 public:
  using WidgetControl::WidgetControl;
  int Selected() const override { return Widget() ? Widget()->currentIndex() : -1; }
  void SetSelected(int index) override {
    if (Widget()) Widget()->setCurrentIndex(index);
  }
};

class QtTrackBar : public WidgetControl<TrackBar, QSlider> {
 public:
  using WidgetControl::WidgetControl;
  int Value() const override { return Widget() ? Widget()->value() : 0; }
  void SetValue(int value) override {
    if (!Widget()) return;
    // A value set by the program does not call the onChanged handler.
    QSignalBlocker quiet(Widget());
    Widget()->setValue(value);
  }
};

class QtScrollBar : public WidgetControl<ScrollBar, QScrollBar> {
 public:
  using WidgetControl::WidgetControl;
  // The bar's value is the first visible unit: total 500 and visible 120 give the range 0..380
  // with a page of 120. Visible larger than total gives a range of 0..0, and visible 0 gives a
  // page of 1.
  void SetRange(int total, int visible) override {
    if (!Widget()) return;
    QSignalBlocker quiet(Widget());
    visible = std::max(visible, 0);
    Widget()->setRange(0, std::max(0, total - visible));
    Widget()->setPageStep(std::max(visible, 1));
  }
  int Position() const override { return Widget() ? Widget()->value() : 0; }
  void SetPosition(int position) override {
    if (!Widget()) return;
    QSignalBlocker quiet(Widget());
    Widget()->setValue(position);
  }
};

class QtPanel : public ParentControl<Panel> {
 public:
  using ParentControl::ParentControl;
};

class QtScrollArea : public WidgetControl<ScrollArea, QScrollArea>, public WidgetParent {
 public:
  // The content widget becomes the scroll area's child through setWidget; at first it is as large
  // as the area.
  QtScrollArea(QScrollArea* area, const Rect& bounds) : WidgetControl(area, bounds), content_(new QWidget) {
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content_);
    content_->resize(bounds.width, bounds.height);
  }
  void SetContentSize(int width, int height) override {
    // Negative sizes become zero.
    if (content_) content_->resize(std::max(width, 0), std::max(height, 0));
  }
  QWidget* ContentWidget() const override { return content_; }

 private:
  QPointer<QWidget> content_;  // owned by the scroll area
};

// A tab's page as a parent for controls; each sits behind a unique_ptr in pages_, so the reference
// AddTab returns stays valid while more tabs are added.
class TabPage : public ControlParent, public WidgetParent {
 public:
  explicit TabPage(QWidget* page) : page_(page) {}
  QWidget* ContentWidget() const override { return page_; }

 private:
  QPointer<QWidget> page_;  // owned by the tab widget
};

class QtTabPanel : public WidgetControl<TabPanel, QTabWidget> {
 public:
  using WidgetControl::WidgetControl;
  // The page receives the label as its tab text; the returned parent lives as long as the panel.
  ControlParent& AddTab(std::u16string_view label) override {
    auto* page = new QWidget;
    if (Widget()) Widget()->addTab(page, ToQString(label));
    pages_.push_back(std::make_unique<TabPage>(page));
    return *pages_.back();
  }

 private:
  std::vector<std::unique_ptr<TabPage>> pages_;
};

class QtHyperlinkLabel : public WidgetControl<HyperlinkLabel, QLabel> {
 public:
  using WidgetControl::WidgetControl;
};

// The frame holds the text above a row of the bar and the button.
class ProgressFrame : public QFrame {
 public:
  // Holds the text above a row with the bar and the button.
  ProgressFrame(QWidget* parent, const QString& buttonText, std::function<void()> onButton) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    // RunAndWait's input filter lets input through to this frame and its children while it waits.
    setProperty(kOpenWhileWaiting, true);
    label_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    button_ = new QPushButton(buttonText, this);
    // Without auto-default, Enter pressed elsewhere in the dialog does not press this button.
    button_->setAutoDefault(false);
    // Taking the focus would take it from a view, which then commits its edit.
    button_->setFocusPolicy(Qt::NoFocus);
    if (onButton) {
      QObject::connect(button_, &QPushButton::clicked, button_, Guarded([f = std::move(onButton)](bool) { f(); }));
    }
    auto* row = new QHBoxLayout;
    // The bar takes all width the button leaves.
    row->addWidget(bar_, 1);
    row->addWidget(button_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label_);
    column->addLayout(row);
  }
  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* button_;
};

class QtProgressPanel : public WidgetControl<ProgressPanel, ProgressFrame> {
 public:
  // Raised above its siblings so that it shows over the controls it covers.
  QtProgressPanel(ProgressFrame* frame, const Rect& bounds) : WidgetControl(frame, bounds) { frame->raise(); }
  void SetText(std::u16string_view text) override {
    if (Widget()) Widget()->label_->setText(ToQString(text));
  }
  // A total of zero or less sets the range 0..0, which Qt shows as a busy bar without a position.
  void SetProgress(int64_t done, int64_t total) override {
    if (!Widget()) return;
    QProgressBar* bar = Widget()->bar_;
    if (total <= 0) {
      bar->setRange(0, 0);
      return;
    }
    // The bar counts in thousandths: row counts overflow its int.
    bar->setRange(0, 1000);
    // 3,000,000,000 done of 6,000,000,000 gives 500; done larger than total is held at 1000.
    bar->setValue(static_cast<int>(std::clamp<int64_t>(done * 1000 / total, 0, 1000)));
  }
};

QWidget* Parent(ControlParent& parent) { return ParentWidgetOf(parent); }

}  // namespace

}  // namespace quadrell::qt

namespace quadrell {

// Outside input handlers this gives no modifiers.
KeyModifiers CurrentKeyModifiers() { return qt::gModifiers; }

using namespace qt;

std::unique_ptr<CanvasControl> CreateCanvasControl(ControlParent& parent, const Rect& bounds, CanvasEvents& events,
                                                   CanvasOptions options) {
  // The widget is built at the size of the bounds, so its backing image exists before the control
  // places it.
  auto* widget = new CanvasWidget(Parent(parent), &events, options, QSize(bounds.width, bounds.height));
  return std::make_unique<QtCanvasControl>(widget, bounds);
}

std::unique_ptr<ImageControl> CreateImageControl(ControlParent& parent, const Rect& bounds, const Bitmap& image,
                                                 std::function<void()> onClick) {
  auto control = std::make_unique<QtImageControl>(new ClickableLabel(Parent(parent), std::move(onClick)), bounds);
  // The picture is set through the control, like any later SetImage call.
  control->SetImage(image);
  return control;
}

std::unique_ptr<Label> CreateLabel(ControlParent& parent, const Rect& bounds, std::u16string_view text) {
  return std::make_unique<QtLabel>(new QLabel(ToQString(text), Parent(parent)), bounds);
}

std::unique_ptr<TextField> CreateTextField(ControlParent& parent, const Rect& bounds, std::u16string_view text,
                                           TextFieldOptions options) {
  // A multi-line field wraps at the widget's width, on word boundaries.
  if (options.multiLine) {
    auto* area = new QPlainTextEdit(ToQString(text), Parent(parent));
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WordWrap);
    area->setReadOnly(options.readOnly);
    return std::make_unique<QtTextArea>(area, bounds);
  }
  auto* line = new QLineEdit(ToQString(text), Parent(parent));
  line->setReadOnly(options.readOnly);
  return std::make_unique<QtLineField>(line, bounds);
}

std::unique_ptr<CheckBox> CreateCheckBox(ControlParent& parent, const Rect& bounds, std::u16string_view text,
                                         std::function<void(bool)> onToggled) {
  auto* box = new QCheckBox(ToQString(text), Parent(parent));
  // clicked is sent for the user's clicks and not for SetChecked.
  if (onToggled) QObject::connect(box, &QCheckBox::clicked, box, Guarded(std::move(onToggled)));
  return std::make_unique<QtCheckBox>(box, bounds);
}

std::unique_ptr<Button> CreateButton(ControlParent& parent, const Rect& bounds, std::u16string_view text,
                                     std::function<void()> onClick) {
  auto* button = new QPushButton(ToQString(text), Parent(parent));
  // Enter pressed in another control does not press this button.
  button->setAutoDefault(false);
  if (onClick) QObject::connect(button, &QPushButton::clicked, button, Guarded([f = std::move(onClick)](bool) { f(); }));
  return std::make_unique<QtButton>(button, bounds);
}

std::unique_ptr<ComboBox> CreateComboBox(ControlParent& parent, const Rect& bounds,
                                         const std::vector<std::u16string>& items) {
  auto* combo = new QComboBox(Parent(parent));
  for (const auto& item : items) combo->addItem(ToQString(item));
  return std::make_unique<QtComboBox>(combo, bounds);
}

std::unique_ptr<TrackBar> CreateTrackBar(ControlParent& parent, const Rect& bounds, int minimum, int maximum,
                                         std::function<void(int)> onChanged) {
  auto* slider = new QSlider(Qt::Horizontal, Parent(parent));
  slider->setRange(minimum, maximum);
  // valueChanged is sent while the user drags; SetValue blocks it.
  if (onChanged) QObject::connect(slider, &QSlider::valueChanged, slider, Guarded(std::move(onChanged)));
  return std::make_unique<QtTrackBar>(slider, bounds);
}

std::unique_ptr<ScrollBar> CreateScrollBar(ControlParent& parent, const Rect& bounds, bool vertical,
                                           std::function<void(int)> onScrolled) {
  auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, Parent(parent));
  // The handler runs on the user's scrolling; SetRange and SetPosition block it.
  if (onScrolled) QObject::connect(bar, &QScrollBar::valueChanged, bar, Guarded(std::move(onScrolled)));
  return std::make_unique<QtScrollBar>(bar, bounds);
}

std::unique_ptr<Panel> CreatePanel(ControlParent& parent, const Rect& bounds) {
  return std::make_unique<QtPanel>(new QWidget(Parent(parent)), bounds);
}

std::unique_ptr<ScrollArea> CreateScrollArea(ControlParent& parent, const Rect& bounds) {
  return std::make_unique<QtScrollArea>(new QScrollArea(Parent(parent)), bounds);
}

std::unique_ptr<TabPanel> CreateTabPanel(ControlParent& parent, const Rect& bounds) {
  return std::make_unique<QtTabPanel>(new QTabWidget(Parent(parent)), bounds);
}

std::unique_ptr<ProgressPanel> CreateProgressPanel(ControlParent& parent, const Rect& bounds,
                                                   std::u16string_view buttonText, std::function<void()> onButton) {
  return std::make_unique<QtProgressPanel>(new ProgressFrame(Parent(parent), ToQString(buttonText), std::move(onButton)),
                                           bounds);
}

std::unique_ptr<HyperlinkLabel> CreateHyperlinkLabel(ControlParent& parent, const Rect& bounds,
                                                     std::u16string_view text, std::u16string_view address) {
  std::u16string target(address);
  // The address is copied into the handler, so the view passed in need not outlive the label.
  auto* label = new ClickableLabel(Parent(parent), [target] { OpenWithDefaultHandler(target); });
  label->setText(ToQString(text));
  label->setStyleSheet(QStringLiteral("color: #0000ff"));
  label->setCursor(Qt::PointingHandCursor);
  return std::make_unique<QtHyperlinkLabel>(label, bounds);
}

}  // namespace quadrell
