/*
 * Implements the one-line formula editor drawn on its own canvas. text_ is edited with caret_ and
 * anchor_, both UTF-16 indices, and scroll_ shifts the drawing left in pixels. An edit records an
 * undo snapshot with Remember, changes the text, then calls TextChanged. TextChanged refreshes the
 * suggestions, pointing, scrolling and painting, and tells the container. While the caret stands
 * where an operand may go, the active grid view reports dragged ranges through ReferencePicked and
 * Picked, which write them into the text. Suggestions go through the process-wide
 * FunctionSuggestions object.
 */
#include "view/FormulaInputGadget.h"

#include <algorithm>

#include "formula/FormulaValue.h"
#include "model/Font.h"
#include "model/Range.h"
#include "model/Sheet.h"
#include "model/Util.h"
#include "platform/Desktop.h"
#include "platform/FontBackend.h"
#include "platform/Keys.h"
#include "value/Unicode.h"
#include "view/SheetContainer.h"
#include "view/SheetGadget.h"

namespace quadrell {

namespace {

constexpr Colour kSelection = 0xFF8080;  // #8080FF
// Beyond this many snapshots the oldest is dropped.
constexpr size_t kUndoDepth = 500;

// Control characters (C0, DEL and C1) never become part of the text.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The letters and digits a double click selects, as WordAtPosition counts them.
bool IsWordCharacter(char16_t c) {
  // Any code unit above 0xA0 counts, surrogate halves included, so a character outside the basic
  // plane stays in the word. Underscores, dots and 0xA0 itself end a word.
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c > 0xA0;
}

// Clipboard text as one line: a trailing line break goes, other control characters become spaces.
std::u16string OneLine(std::u16string text) {
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  // "A1\tB1\r\n" becomes "A1 B1": the line break at the end is removed and the tab becomes a
  // space. A line break in the middle turns into spaces.
  for (char16_t& c : text) {
    if (IsControl(c)) c = u' ';
  }
  return text;
}

}  // namespace

FormulaInputGadget::FormulaInputGadget(ControlParent& parent, const Rect& bounds, SheetContainer& container,
                                       Application& application)
    : container_(container),
      application_(application),
      canvas_(CreateCanvasControl(parent, bounds, *this, CanvasOptions{.takesFocus = true})),
      font_(GetFont(u"Arial", 12, 0)->platformFont.get()) {
  // Painted at once, so the bar shows empty until SetText gives it the cell's input.
  Paint();
}

FormulaInputGadget::~FormulaInputGadget() = default;

void FormulaInputGadget::SetBounds(const Rect& bounds) {
  canvas_->SetBounds(bounds);
  // A new width changes how much text is visible, so the scroll is worked out again.
  ScrollToCaret();
  Paint();
}

void FormulaInputGadget::SetText(std::u16string_view text) {
  // Stopped first, so that a pick still in progress cannot insert into the new text.
  StopPointing();
  text_ = text;
  caret_ = anchor_ = static_cast<int>(text_.size());
  // The history belongs to the text being replaced, so it does not carry over.
  undo_.clear();
  redo_.clear();
  // Not being edited, a long text shows from its start.
  if (focused_) {
    ScrollToCaret();
  } else {
    scroll_ = 0;
  }
  Paint();
}

// Reads the platform focus. focused_ is the bar's own flag, which stays set while the grid picks a
// range.
bool FormulaInputGadget::HasFocus() const { return canvas_->HasFocus(); }

void FormulaInputGadget::ToggleCaret() {
  caretOn_ = !caretOn_;
  // Called on each blink; an unfocused bar draws no caret, so it is not repainted.
  if (focused_) Paint();
}

// ---------------------------------------------------------------- measuring

int FormulaInputGadget::TextWidth(int characters) const {
  characters = std::clamp(characters, 0, static_cast<int>(text_.size()));
  // Measures the whole prefix, so the width includes every character before the position. Position
  // 0 measures the empty string.
  return font_->TextWidth(std::u16string_view(text_).substr(0, static_cast<size_t>(characters)));
}

// With text 40 px wide up to the position and scroll_ 10, the caret stands at 2 + 40 - 10 = 32.
int FormulaInputGadget::CaretX(int position) const { return kMargin + TextWidth(position) - scroll_; }

int FormulaInputGadget::PositionAt(int x) const {
  const int length = static_cast<int>(text_.size());
  int tx = x - kMargin + scroll_;
  // A press left of the text gives 0, and a press past its end gives the length.
  if (tx <= 0 || length == 0) return 0;
  if (tx >= TextWidth(length)) return length;
  // The character under the pointer by bisection, then the nearer of its edges.
  int low = 0, high = length;
  // Throughout the loop TextWidth(low) <= tx < TextWidth(high), so it ends with high = low + 1
  // around the character under the pointer.
  while (high - low > 1) {
    int middle = (low + high) / 2;
    if (tx < TextWidth(middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  int left = TextWidth(low), right = TextWidth(low + 1);
  // With edges at 10 and 18, tx 15 lies 5 past the left edge, more than half of 8, so the caret
  // goes after the character. tx 14 lies exactly at the middle and goes before it.
  int position = tx - left > (right - left) / 2 ? low + 1 : low;
  // Never between the two halves of a character outside the basic plane.
  if (position > 0 && position < length && IsLowSurrogate(text_[static_cast<size_t>(position)]) &&
      IsHighSurrogate(text_[static_cast<size_t>(position) - 1])) {
    --position;
  }
  return position;
}

void FormulaInputGadget::ScrollToCaret() {
  int visible = canvas_->Surface().Width() - 2 * kMargin;
  // In a field too narrow to show a pixel of text there is nothing to scroll.
  if (visible <= 1) {
    scroll_ = 0;
    return;
  }
  int caretX = TextWidth(caret_);
  // A caret past the right edge brings the text along until the caret sits on the last visible
  // pixel. With 100 visible pixels and the caret at 250, scroll_ becomes 151 and the caret is
  // drawn at 99.
  if (caretX - scroll_ > visible - 1) scroll_ = caretX - visible + 1;
  // A caret left of the view brings the text back so the caret sits a quarter of the way in. With
  // the caret at 40, scroll_ 100 and 100 visible pixels, scroll_ becomes 15.
  if (caretX < scroll_) scroll_ = std::max(0, caretX - visible / 4);
  // No empty space is left at the right while the text could fill it.
  scroll_ = std::clamp(scroll_, 0, std::max(0, TextWidth(static_cast<int>(text_.size())) - visible + 1));
}

// ---------------------------------------------------------------- painting

void FormulaInputGadget::Paint() {
  // Painted in layers: background, then the selection band, then the text over it, then the caret
  // on top.
  Canvas& c = canvas_->Surface();
  const int width = c.Width(), height = c.Height();
  c.ClearClip();
  c.FillBox(0, 0, width, height, kWhite);
  c.SetFont(*font_);
  c.SetDrawMode(DrawMode::TransparentText);
  c.SetTextColour(kBlack);
  if (HasSelection()) {
    int x1 = CaretX(std::min(anchor_, caret_)), x2 = CaretX(std::max(anchor_, caret_));
    c.FillBox(x1, kMargin, x2 - x1, kLineHeight, kSelection);
  }
  c.DrawText(kMargin - scroll_, kMargin, text_);
  // The caret is one pixel wide and shows only in the blink's on phase while the bar is focused.
  if (focused_ && caretOn_) c.FillBox(CaretX(caret_), kMargin, 1, kLineHeight, kBlack);
}

// ---------------------------------------------------------------- editing

void FormulaInputGadget::Remember() {
  // Called before each change. Any new edit empties redo, because the redone states no longer
  // follow from this text.
  undo_.push_back(Snapshot{text_, caret_, anchor_});
  if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
  redo_.clear();
}

// Records no undo step and calls no TextChanged: callers do both around it.
bool FormulaInputGadget::DeleteSelection() {
  if (!HasSelection()) return false;
  int from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  text_.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  caret_ = anchor_ = from;
  return true;
}

void FormulaInputGadget::ReplaceSelection(std::u16string_view text) {
  // With nothing to insert and nothing to remove no undo step is recorded. With "A1" selected in
  // "=A1+B2", the text "C3" gives "=C3+B2" with the caret at 3.
  if (text.empty() && !HasSelection()) return;
  Remember();
  DeleteSelection();
  text_.insert(static_cast<size_t>(caret_), text);
  caret_ += static_cast<int>(text.size());
  anchor_ = caret_;
  TextChanged();
}

void FormulaInputGadget::DeleteCharacter(bool forward) {
  if (HasSelection()) {
    Remember();
    DeleteSelection();
    TextChanged();
    return;
  }
  const int length = static_cast<int>(text_.size());
  int from = caret_, to = caret_;
  if (forward) {
    // At the end of the text Delete does nothing and records no undo step; at the start Backspace
    // does the same.
    if (caret_ >= length) return;
    to = caret_ + 1;
    // A high surrogate followed by its low half is removed as one character.
    if (to < length && IsHighSurrogate(text_[static_cast<size_t>(caret_)]) &&
        IsLowSurrogate(text_[static_cast<size_t>(to)])) {
      ++to;
    }
  } else {
    if (caret_ <= 0) return;
    from = caret_ - 1;
    // Backspace behind a low surrogate that follows its high half removes the pair.
    if (from > 0 && IsLowSurrogate(text_[static_cast<size_t>(from)]) &&
        IsHighSurrogate(text_[static_cast<size_t>(from) - 1])) {
      --from;
    }
  }
  Remember();
  text_.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  caret_ = anchor_ = from;
  TextChanged();
}

// The order matters. Suggestions and pointing read the word and position at the new caret, the
// scroll is set before Paint draws, and the container comes last so it outlines the new text.
void FormulaInputGadget::TextChanged() {
  caretOn_ = true;
  ShowSuggestions();
  UpdatePointing();
  ScrollToCaret();
  Paint();
  container_.FormulaBarChanged();
}

// The caret moves without TextChanged, so it records no undo and calls neither the suggestions nor
// the pointing update.
void FormulaInputGadget::MoveCaret(int position, bool extend) {
  caret_ = std::clamp(position, 0, static_cast<int>(text_.size()));
  if (!extend) anchor_ = caret_;
  caretOn_ = true;
  ScrollToCaret();
  Paint();
}

void FormulaInputGadget::ShowSuggestions() {
  FunctionSuggestions* suggestions = GetFunctionSuggestions();
  if (!suggestions) return;
  Rect screen = canvas_->ScreenRect();
  // The list's top-left corner is the bar's bottom-left corner on screen. With the FormulaGadget
  // installed, an empty word closes it.
  suggestions->ShowSuggestions(WordAtPosition(text_, caret_), screen.x, screen.Bottom(), application_);
}

void FormulaInputGadget::InsertSuggestion(std::u16string_view name) {
  // Only a formula, text starting with '=', takes a function name.
  if (text_.empty() || text_[0] != u'=') return;
  // The word around the caret, exactly as the suggestions were looked up.
  size_t before = WordAtPosition(std::u16string_view(text_).substr(0, static_cast<size_t>(caret_)), caret_).size();
  size_t start = static_cast<size_t>(caret_) - before;
  size_t end = start + WordAtPosition(text_, caret_).size();
  // A parenthesis already there is kept, not doubled.
  bool open = end < text_.size() && text_[end] == u'(';
  Remember();
  std::u16string replaced = std::u16string(name) + (open ? u"" : u"(");
  text_.replace(start, end - start, replaced);
  // The caret lands just after the parenthesis, whether it was added or kept. "=SU(A1)" with the
  // word "SU" from 1 and name "SUM" becomes "=SUM(A1)" with the caret at 1 + 3 + 1 = 5.
  caret_ = anchor_ = static_cast<int>(start + std::u16string_view(name).size() + 1);
  TextChanged();
}

// ---------------------------------------------------------------- pointing

void FormulaInputGadget::UpdatePointing() {
  SheetGadget* view = container_.GetActiveView();
  // Points only while there is a grid view and the caret stands where an operand may go.
  if (view && IsOperandPosition(text_, caret_)) {
    // A pick registered with another view ends there before this view takes it on.
    if (pickView_ && pickView_ != view) StopPointing();
    // Registered again on each change; the static trampoline gets this gadget back from the
    // context pointer.
    view->StartRangePick(&FormulaInputGadget::ReferencePicked, this);
    pickView_ = view;
    pointing_ = true;
  } else {
    StopPointing();
  }
}

void FormulaInputGadget::StopPointing() {
  // Cleared even when no view picks, so IsPointing reads false afterwards.
  pointing_ = false;
  if (!pickView_) return;
  // A view that the container no longer has (the split was ended) is not called.
  for (const auto& view : container_.GetViews()) {
    if (view.get() == pickView_) view->StartRangePick(nullptr, nullptr);
  }
  pickView_ = nullptr;
  // Emptied so that the next drag records its own undo step.
  lastReference_.clear();
}

// Trampoline for the grid view, which passes the bar as an untyped pointer and the end of a drag
// as an int.
void FormulaInputGadget::ReferencePicked(void* bar, const Range* range, int done) {
  static_cast<FormulaInputGadget*>(bar)->Picked(range, done != 0);
}

void FormulaInputGadget::Picked(const Range* range, bool done) {
  // Reports that arrive after pointing stopped are ignored.
  if (!pointing_) return;
  if (!done) {
    if (!range) return;
    // One undo step for the whole drag: the state before its first reference.
    if (lastReference_.empty()) Remember();
    // The reference is built again from scratch for each range reported during the drag.
    lastReference_.clear();
    // A cell of another sheet than the edited cell's is named with its sheet.
    Sheet* home = container_.GetFormulaBarSheet();
    Sheet* shown = pickView_ ? pickView_->GetSheet() : nullptr;
    if (home && shown && shown != home) {
      AppendSheetName(lastReference_, shown->GetName());
      lastReference_ += u'!';
    }
    lastReference_ += range->ToString();
    // The previous reference of this drag is still selected, so it is replaced. In "=SUM(" a drag
    // over A1 then A1:B2 shows "A1" selected, then "A1:B2" selected from 5 to 10.
    DeleteSelection();
    int start = caret_;
    text_.insert(static_cast<size_t>(caret_), lastReference_);
    anchor_ = start;
    caret_ = start + static_cast<int>(lastReference_.size());
  } else {
    // The view has already ended its picking.
    pointing_ = false;
    pickView_ = nullptr;
    // The reference is inserted once more in place of the selection, now with the caret after it
    // and nothing selected.
    DeleteSelection();
    text_.insert(static_cast<size_t>(caret_), lastReference_);
    caret_ += static_cast<int>(lastReference_.size());
    anchor_ = caret_;
    lastReference_.clear();
    // Focus returns to the bar so typing goes on after the reference.
    canvas_->Focus();
  }
  // TextChanged is not called here, so neither the suggestions nor the pointing update run; the
  // container is told directly.
  caretOn_ = true;
  ScrollToCaret();
  Paint();
  container_.FormulaBarChanged();
}

bool FormulaInputGadget::HandleEnterKey(int key) {
  // Tab and Return first take a highlighted suggestion; true keeps the edit going instead of
  // committing it.
  if (key == kKeyTab || key == kKeyReturn) {
    FunctionSuggestions* suggestions = GetFunctionSuggestions();
    std::u16string name = suggestions ? suggestions->ChosenSuggestion() : std::u16string();
    if (!name.empty()) {
      InsertSuggestion(name);
      return true;
    }
  }
  // Otherwise pointing ends, and false tells the container to commit.
  StopPointing();
  return false;
}

// ---------------------------------------------------------------- commands

bool FormulaInputGadget::HandleCommand(BarCommand command) {
  // Every command is reported as handled, even one that finds nothing to do.
  switch (command) {
    case BarCommand::Delete:
      DeleteCharacter(true);
      break;
    case BarCommand::SelectAll:
      anchor_ = 0;
      MoveCaret(static_cast<int>(text_.size()), true);
      break;
    case BarCommand::Copy:
    case BarCommand::Cut:
      if (!HasSelection()) break;
      SetClipboardText(std::u16string_view(text_).substr(static_cast<size_t>(std::min(anchor_, caret_)),
                                                         static_cast<size_t>(std::abs(anchor_ - caret_))));
      // With a selection present, DeleteCharacter removes it as one undo step.
      if (command == BarCommand::Cut) DeleteCharacter(true);
      break;
    case BarCommand::Paste:
      ReplaceSelection(OneLine(ClipboardText()));
      break;
    case BarCommand::Undo:
    // The current state goes onto the other stack, so an undo can be redone and the other way
    // round. Remember is not used, so the redo stack survives an undo.
    case BarCommand::Redo: {
      std::vector<Snapshot>& from = command == BarCommand::Undo ? undo_ : redo_;
      std::vector<Snapshot>& to = command == BarCommand::Undo ? redo_ : undo_;
      if (from.empty()) break;
      to.push_back(Snapshot{text_, caret_, anchor_});
      Snapshot back = std::move(from.back());
      from.pop_back();
      text_ = std::move(back.text);
      caret_ = back.caret;
      anchor_ = back.anchor;
      TextChanged();
      break;
    }
  }
  return true;
}

void FormulaInputGadget::Escape() {
  FunctionSuggestions* suggestions = GetFunctionSuggestions();
  // A first Escape only closes an open list; the next one cancels the edit, and the container
  // restores the original text.
  if (suggestions && suggestions->IsSuggesting()) {
    suggestions->CloseSuggestions();
    return;
  }
  StopPointing();
  container_.CancelFormulaBar();
}

// ---------------------------------------------------------------- events

void FormulaInputGadget::OnCharacter(char16_t character) {
  // Control characters are dropped here as well as in pasted text.
  if (IsControl(character)) return;
  ReplaceSelection(std::u16string_view(&character, 1));
}

void FormulaInputGadget::OnKeyDown(int key) {
  FunctionSuggestions* suggestions = GetFunctionSuggestions();
  const int length = static_cast<int>(text_.size());
  // Shift as this key carries it, never as remembered from an earlier key.
  const bool shift = CurrentKeyModifiers().shift;
  switch (key) {
    case kKeyBackspace:
      DeleteCharacter(false);
      break;
    case kKeyDelete:
      DeleteCharacter(true);
      break;
    case kKeyLeft: {
      int to = caret_ - 1;
      // With a surrogate pair at 1 and 2 and the caret at 3, Left goes to 1, skipping the pair.
      if (to > 0 && IsLowSurrogate(text_[static_cast<size_t>(to)]) && IsHighSurrogate(text_[static_cast<size_t>(to) - 1])) --to;
      MoveCaret(std::max(to, 0), shift);
      break;
    }
    case kKeyRight: {
      int to = caret_ + 1;
      // With a surrogate pair at 1 and 2 and the caret at 1, Right goes to 3.
      if (to < length && IsLowSurrogate(text_[static_cast<size_t>(to)]) && IsHighSurrogate(text_[static_cast<size_t>(to) - 1])) ++to;
      MoveCaret(std::min(to, length), shift);
      break;
    }
    case kKeyHome:
    case kKeyEnd:
      // The caret leaves the word being typed, so the list is closed.
      if (suggestions) suggestions->CloseSuggestions();
      MoveCaret(key == kKeyHome ? 0 : length, shift);
      break;
    case kKeyDown:
      // Up and Down move through the suggestion list, never the caret.
      if (suggestions) suggestions->SelectNextSuggestion();
      break;
    case kKeyUp:
      if (suggestions) suggestions->SelectPreviousSuggestion();
      break;
    case kKeyEscape:
      Escape();
      break;
    default:
      break;
  }
}

void FormulaInputGadget::OnLeftDown(int x, int) {
  // The flag is set here as well as in OnFocus, so a click paints the caret even before focus
  // arrives.
  focused_ = true;
  if (FunctionSuggestions* suggestions = GetFunctionSuggestions()) suggestions->CloseSuggestions();
  dragging_ = true;
  // A click with Shift held extends the selection from the old anchor.
  MoveCaret(PositionAt(x), CurrentKeyModifiers().shift);
}

void FormulaInputGadget::OnMouseMove(int x, int) {
  // While the button is held, the selection follows the pointer.
  if (dragging_) MoveCaret(PositionAt(x), true);
}

void FormulaInputGadget::OnLeftUp(int x, int) {
  if (!dragging_) return;
  dragging_ = false;
  MoveCaret(PositionAt(x), true);
}

void FormulaInputGadget::OnLeftDoubleClick(int x, int) {
  int at = PositionAt(x);
  int from = at, to = at;
  while (from > 0 && IsWordCharacter(text_[static_cast<size_t>(from) - 1])) --from;
  while (to < static_cast<int>(text_.size()) && IsWordCharacter(text_[static_cast<size_t>(to)])) ++to;
  anchor_ = from;
  MoveCaret(to, true);
}

void FormulaInputGadget::OnFocus() {
  focused_ = true;
  caretOn_ = true;
  // The container starts the edit of the active cell here.
  container_.FormulaBarFocused();
  Paint();
}

void FormulaInputGadget::OnFocusLost() {
  // Ended here, so later moves of the pointer do not keep extending the selection.
  dragging_ = false;
  // While a range is picked in the grid, the bar stays as it is.
  if (pointing_) return;
  focused_ = false;
  if (FunctionSuggestions* suggestions = GetFunctionSuggestions()) suggestions->CloseSuggestions();
  Paint();
  // Leaving the bar commits its text into the cell.
  container_.CommitFormulaBar();
}

}  // namespace quadrell
