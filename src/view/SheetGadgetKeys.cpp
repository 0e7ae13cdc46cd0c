// The grid view's keyboard: moving and extending the selection, jumps over
// the data, the in-place editor and its commit, and the status figures.
#include <algorithm>
#include <climits>
#include <cmath>

#include "formula/Formula.h"
#include "formula/FormulaValue.h"
#include "model/Action.h"
#include "model/Cell.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Util.h"
#include "platform/Keys.h"
#include "shell/Application.h"
#include "shell/popups/PopupMenu.h"
#include "value/NumberText.h"
#include "value/Unicode.h"
#include "view/OverviewGadget.h"
#include "view/SheetContainer.h"
#include "view/SheetGadget.h"
#include "view/SheetWindowParts.h"

namespace quadrell {

namespace {

// Rows run from 1 to kLastRow and columns from 0 to kLastColumn; every move, jump, scroll and
// extension in this file clamps to those bounds.
constexpr int32_t kLastRow = 1048576;
constexpr int32_t kLastColumn = 16383;
// Rows, or columns with Shift, scrolled for each wheel step.
constexpr int kWheelRows = 3;

}  // namespace

// Text to put in the editor or the formula bar for a cell. It is the stored input, unless the cell
// holds a plain number that its input no longer reads back as; then the number is written out anew
// in general form. A missing cell gives an empty text.
std::u16string EditableInput(const Cell* cell) {
  if (!cell) return u"";
  std::u16string input = cell->GetInput();
  const Value* value = cell->GetValue();
  if (cell->HasFormula() || !value->IsNumeric()) return input;
  // Reading the input again shows whether it still stands for the stored number; a formula or a
  // non-numeric value keeps its input without this check.
  const Value* read = ParseInput(input);
  if (read->IsNumeric() && read->Number() == value->Number()) return input;
  return GeneralForm16(value->Number());
}

// ---------------------------------------------------------------- keyboard

void SheetGadget::OnCharacter(char16_t character) {
  ForgetRemovedObject();
  // A selected text box or chart part takes the typed character itself, and the grid's editor is
  // left alone.
  if (selectedObject_ && (objectHitKind_ == kObjectTextEntry || objectHitKind_ == kObjectChartPart)) {
    selectedObject_->KeyChar(character);
    RedrawObjects();
    return;
  }
  // The first character typed starts an edit that replaces the cell's content instead of adding to
  // it; later characters are appended.
  if (!editing_) {
    editText_.assign(1, character);
    editing_ = true;
    caretOn_ = true;
  } else {
    editText_ += character;
  }
  EditChanged();
  ShowSuggestionsForEdit();
}

// Runs after every change of the edit text: the edited cell gets the references the text names,
// and the view is refreshed.
void SheetGadget::EditChanged() {
  if (Cell* cell = EditCell()) cell->SetReferenceRanges(editText_);
  // editHome_ is set only while the edit is shown over a sheet other than its own.
  if (editHome_) {
    // Away from its cell the edit shows in the formula bar, and what it names here is outlined.
    OutlineReferences(editText_, editHome_->sheet);
    if (FormulaBar* bar = container_.GetFormulaBar()) bar->SetText(editText_);
  }
  Refresh();
}

// The suggestion list opens just under the active cell's box, in screen coordinates, for the word
// that ends the edit text.
void SheetGadget::ShowSuggestionsForEdit() {
  GridPopups* popups = GetGridPopups();
  if (!popups) return;
  Rect box = CellBox(GetActiveRow(), GetActiveColumn());
  Rect screen = canvas_->ScreenRect();
  popups->ShowSuggestions(WordAtPosition(editText_, static_cast<int>(editText_.size())), screen.x + box.x,
                          screen.y + box.Bottom(), application_);
}

void SheetGadget::OnKeyDown(int key) {
  GridPopups* popups = GetGridPopups();
  ForgetRemovedObject();
  if (selectedObject_ && (objectHitKind_ == kObjectTextEntry || objectHitKind_ == kObjectChartPart)) {
    selectedObject_->KeyDown(key);
    RedrawObjects();
    return;
  }
  // A Shift press alone changes nothing; it acts only with another key.
  if (key == kKeyShift) return;
  // Shift and Control as this key carries them: a Shift released where the
  // grid did not see it (in a dialog) never sticks.
  const KeyModifiers modifiers = CurrentKeyModifiers();
  const bool shift = modifiers.shift;
  const bool control = modifiers.control;
  const bool suggesting = popups && popups->IsSuggesting();
  switch (key) {
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown: {
      // While the suggestion list is open, Up and Down move through it; Left and Right still move
      // the active cell.
      if (suggesting && (key == kKeyUp || key == kKeyDown)) {
        if (key == kKeyUp) {
          popups->SelectPreviousSuggestion();
        } else {
          popups->SelectNextSuggestion();
        }
        break;
      }
      // Each arrow gives one unit step, e.g. Left gives dx -1 and dy 0.
      int32_t dx = key == kKeyLeft ? -1 : key == kKeyRight ? 1 : 0;
      int32_t dy = key == kKeyUp ? -1 : key == kKeyDown ? 1 : 0;
      // Control jumps over the data as JumpActiveCell decides; Shift, in either case, moves the
      // selection's free corner instead of the cell.
      if (control) {
        JumpActiveCell(dx, dy, shift);
      } else {
        MoveActiveCell(dx, dy, shift);
      }
      break;
    }
    case kKeyHome:
      // Home goes to column 0 of the moving corner's row; with Control it goes to row 1.
      MoveTo(0, control ? 1 : MovingCornerRow(), shift);
      break;
    case kKeyEnd:
      if (control) {
        // The used size is kept by the sheet: no walk over the cells.
        UsedSize used = sheet_->GetUsedSize();
        MoveTo(used.column, used.row, shift);
      } else {
        // Without Control, End goes to the rightmost column in the moving corner's row that has
        // input or a non-empty value; a row with nothing stored gives column 0.
        int32_t row = MovingCornerRow(), last = 0;
        if (Row* stored = sheet_->FindRow(row)) {
          stored->ForEachCell([&](int32_t c, Cell* cell) {
            if (c > last && (!cell->IsInputEmpty() || cell->GetValue()->Kind() != ValueKind::Empty)) last = c;
          });
        }
        MoveTo(last, row, shift);
      }
      break;
    case kKeyPageDown:
    case kKeyPageUp: {
      // A page is one row fewer than the rows in view, and at least one: 20 visible rows page by
      // 19, a single row by 1. Page Up makes it negative.
      int32_t page = std::max(visibleRows_ - 1, 1) * (key == kKeyPageUp ? -1 : 1);
      if (shift) {
        // Shift stretches the selection by a page; without it the view and the active cell scroll
        // together.
        ExtendSelection(0, page);
      } else {
        ScrollRows(page);
      }
      break;
    }
    // F2 opens the editor on the cell's current content, whereas typing replaces it.
    case kKeyF1 + 1:  // F2
      StartEditKeepingContent();
      break;
    default:
      break;
  }
}

void SheetGadget::StartEditKeepingContent() {
  // An edit already running is kept as it is.
  if (editing_ || !sheet_) return;
  Row* row = sheet_->FindRow(GetActiveRow());
  editText_ = EditableInput(row ? row->FindCell(GetActiveColumn()) : nullptr);
  editing_ = true;
  caretOn_ = true;
  EditChanged();
}

// The corner of the selection opposite the anchor, the one that keyboard extension moves. Negative
// bounds, as a whole row reports them, count as column 0 and a one-column span. Example: B2:D5
// anchored in column 1 gives column 3; anchored in column 3 it gives 1.
int32_t SheetGadget::MovingCornerColumn() const {
  if (!selection_) return 0;
  int32_t fc = std::max(selection_->GetFirstColumn(), 0), lc = selection_->GetLastColumn();
  if (lc < 0) lc = fc;
  return anchorColumn_ == fc ? lc : fc;
}

// The same for rows, where the lowest row is 1 and no selection gives row 1.
int32_t SheetGadget::MovingCornerRow() const {
  if (!selection_) return 1;
  int32_t fr = std::max(selection_->GetFirstRow(), 1), lr = selection_->GetLastRow();
  if (lr < 0) lr = fr;
  return anchorRow_ == fr ? lr : fr;
}

// A cell counts as filled when it has input or a value that is not empty; a cell missing from
// storage is not filled.
bool SheetGadget::IsFilled(int32_t row, int32_t column) const {
  Row* stored = sheet_->FindRow(row);
  Cell* cell = stored ? stored->FindCell(column) : nullptr;
  return cell && (!cell->IsInputEmpty() || cell->GetValue()->Kind() != ValueKind::Empty);
}

// Moves to a given cell, clamped into the sheet. With extend set, the anchor stays and the moving
// corner is shifted by its distance to that cell.
void SheetGadget::MoveTo(int32_t column, int32_t row, bool extend) {
  if (!sheet_ || !selection_) return;
  column = std::clamp(column, 0, kLastColumn);
  row = std::clamp(row, 1, kLastRow);
  if (extend) {
    ExtendSelection(column - MovingCornerColumn(), row - MovingCornerRow());
    return;
  }
  // The deltas only tell ScrollIntoView whether the move goes forward (down and right) or back.
  int32_t dx = column - GetActiveColumn(), dy = row - GetActiveRow();
  if (GridPopups* popups = GetGridPopups()) popups->CloseSuggestions();
  // The pending edit is committed before the selection changes, because an edit at home is written
  // to the active cell. The view then goes back to the edit's own sheet if it was away.
  CommitPendingEditAndReturn();
  // The anchor follows a plain move, so a later Shift move extends from the new cell.
  anchorColumn_ = column;
  anchorRow_ = row;
  SelectCell(column, row);
  bool scrolled = ScrollIntoView(column, row, dx >= 0 && dy >= 0);
  ShowFormulaBarText();
  if (scrolled) {
    Redraw(true);
  } else {
    Refresh();
  }
}

// Control with an arrow. The walk starts at the active cell, or at the moving corner when
// extending, and runs in 64-bit so a step past the edge cannot overflow.
void SheetGadget::JumpActiveCell(int32_t dx, int32_t dy, bool extend) {
  if (!sheet_ || (dx == 0 && dy == 0)) return;
  int32_t c = extend ? MovingCornerColumn() : GetActiveColumn();
  int32_t r = extend ? MovingCornerRow() : GetActiveRow();
  const int32_t lastColumn = kLastColumn, lastRow = kLastRow;
  auto inside = [&](int64_t cc, int64_t rr) { return cc >= 0 && cc <= lastColumn && rr >= 1 && rr <= lastRow; };
  // Beyond the used area nothing is filled: the walk ends at the sheet's edge.
  UsedSize used = sheet_->GetUsedSize();
  auto beyond = [&](int64_t cc, int64_t rr) {
    return (dx > 0 && cc > used.column) || (dy > 0 && rr > used.row);
  };
  int64_t nc = c + dx, nr = r + dy;
  // Already at the sheet's edge in that direction: nothing moves.
  if (!inside(nc, nr)) return;
  // From a filled cell whose neighbour is filled too, the walk runs to the end of the block;
  // otherwise it goes to the next filled cell. Example down column A with A1:A3 and A7 filled:
  // from A1 it stops at A3; from A3 the neighbour A4 is empty, so it stops at A7; from A7 it goes
  // to the last row.
  if (IsFilled(r, c) && IsFilled(static_cast<int32_t>(nr), static_cast<int32_t>(nc))) {
    // Inside a block: to its last filled cell.
    while (inside(nc + dx, nr + dy) && IsFilled(static_cast<int32_t>(nr + dy), static_cast<int32_t>(nc + dx))) {
      nc += dx;
      nr += dy;
    }
  } else {
    // To the next filled cell, else the edge.
    while (!IsFilled(static_cast<int32_t>(nr), static_cast<int32_t>(nc))) {
      if (!inside(nc + dx, nr + dy)) break;
      // Past the used area in the direction of travel no cell can be filled, so the walk goes
      // straight to the sheet's edge. Moving left or up there is no such shortcut: the walk steps
      // on to column 0 or row 1.
      if (beyond(nc, nr)) {
        nc = dx > 0 ? lastColumn : dx < 0 ? 0 : nc;
        nr = dy > 0 ? lastRow : dy < 0 ? 1 : nr;
        break;
      }
      nc += dx;
      nr += dy;
    }
  }
  MoveTo(static_cast<int32_t>(nc), static_cast<int32_t>(nr), extend);
}

// Backspace, Escape, Tab and Return act on key release, unlike the moves in OnKeyDown.
void SheetGadget::OnKeyUp(int key) {
  GridPopups* popups = GetGridPopups();
  pressed_ = false;
  if (key == kKeyShift) return;
  // While a text box or chart part has the keys, the releases are theirs too.
  if (selectedObject_ && (objectHitKind_ == kObjectTextEntry || objectHitKind_ == kObjectChartPart)) return;
  switch (key) {
    case kKeyBackspace:
      if (!editing_) {
        // Empties the cell into the editor: committing records it, Escape keeps the content.
        editText_.clear();
        editing_ = true;
        caretOn_ = true;
        EditChanged();
        break;
      }
      // While editing, the last unit of the text goes, if there is one, and the suggestions follow
      // the shortened word.
      if (!editText_.empty()) editText_.pop_back();
      EditChanged();
      ShowSuggestionsForEdit();
      break;
    case kKeyEscape:
      // Escape first closes the suggestion list, then ends a range pick if one is running, and
      // only otherwise cancels the edit.
      if (popups) popups->CloseSuggestions();
      if (pickCallback_) {
        CancelRangePick();
        break;
      }
      if (!editing_) break;
      editing_ = false;
      editText_.clear();
      // The cancelled text's references are cleared from the cell.
      if (Cell* cell = EditCell()) cell->SetReferenceRanges(u"");
      if (Sheet* home = GetEditHome()) {
        // Cancelled away from its cell: the edit's own sheet shows again.
        editHome_.reset();
        awayOutlines_.clear();
        // If the home sheet is no longer listed, the current view just refreshes.
        if (IsSheetListed(home)) {
          container_.ShowSheet(home);
          break;
        }
      }
      Refresh();
      break;
    case kKeyTab:
    case kKeyReturn: {
      // With a suggestion open, Tab or Return takes it: the word at the end of the text gives way
      // to the chosen name and an opening parenthesis, and the cell does not move. If that word is
      // SU and SUM is chosen, the text ends in SUM( afterwards.
      if (popups && popups->IsSuggesting()) {
        std::u16string chosen = popups->ChosenSuggestion();
        if (!chosen.empty()) {
          std::u16string word = WordAtPosition(editText_, static_cast<int>(editText_.size()));
          // The cut is capped at the text's length, so a longer word cannot make the new size wrap
          // around.
          editText_.resize(editText_.size() - std::min(word.size(), editText_.size()));
          editText_ += chosen + u"(";
          popups->CloseSuggestions();
          EditChanged();
          break;
        }
        // An open list with nothing chosen is just closed, and the key moves the cell as usual.
        popups->CloseSuggestions();
      }
      // Shift turns the move round, as the desktop's spreadsheets do.
      int32_t step = CurrentKeyModifiers().shift ? -1 : 1;
      if (key == kKeyTab) {
        // Tab moves one column and Return one row; MoveActiveCell commits the edit first and steps
        // over hidden cells and merged spans.
        MoveActiveCell(step, 0);
      } else {
        MoveActiveCell(0, step);
      }
      break;
    }
    default:
      break;
  }
}

// A positive step scrolls up by three rows: with firstRow_ 2 and one step, the top row becomes
// max(2 - 3, 1) = 1. Only the view moves; the selection stays.
void SheetGadget::OnWheel(int steps) {
  if (CurrentKeyModifiers().shift) {
    ScrollColumns(-steps * kWheelRows);
    return;
  }
  // The arithmetic is 64-bit, so a large step count cannot overflow before the clamp.
  int32_t row = std::max<int64_t>(static_cast<int64_t>(firstRow_) - static_cast<int64_t>(steps) * kWheelRows, 1);
  if (row == firstRow_) return;
  firstRow_ = std::min(row, kLastRow);
  Redraw(false);
}

void SheetGadget::OnHorizontalWheel(int steps) { ScrollColumns(-steps * kWheelRows); }

void SheetGadget::ScrollColumns(int32_t columns) {
  // Clamped to the column range; the view moves without the selection.
  int64_t first = std::clamp<int64_t>(static_cast<int64_t>(firstColumn_) + columns, 0, kLastColumn);
  if (first == firstColumn_) return;
  firstColumn_ = static_cast<int32_t>(first);
  Redraw(false);
}

// The view moves, and the active cell moves by the rows actually scrolled, so it keeps its place
// on screen. Example: firstRow_ 5, active row 10, rows -19: the top clamps to 1, a shift of -4, so
// the active row becomes 6.
void SheetGadget::ScrollRows(int32_t rows) {
  int64_t first = std::clamp<int64_t>(static_cast<int64_t>(firstRow_) + rows, 1, kLastRow);
  int64_t active = std::clamp<int64_t>(static_cast<int64_t>(GetActiveRow()) + (first - firstRow_), 1, kLastRow);
  // Any edit is committed before the selection moves; unlike a cell move, the view does not go
  // back to an edit's own sheet.
  CommitPendingEdit();
  firstRow_ = static_cast<int32_t>(first);
  int32_t column = GetActiveColumn();
  // The anchor moves with the cell, ending any extended selection.
  anchorColumn_ = column;
  anchorRow_ = static_cast<int32_t>(active);
  SelectCell(column, anchorRow_);
  ShowFormulaBarText();
  Redraw(false);
}

// ---------------------------------------------------------------- moving and editing

void SheetGadget::SelectCell(int32_t column, int32_t row) {
  // Replaces the selection with a one-cell range on the shown sheet.
  SetSelection(std::make_unique<AreaRange>(column, row, sheet_));
}

// The bar shows what editing the active cell with F2 would start from.
void SheetGadget::ShowFormulaBarText() {
  FormulaBar* bar = container_.GetFormulaBar();
  if (!bar) return;
  Row* row = sheet_->FindRow(GetActiveRow());
  Cell* cell = row ? row->FindCell(GetActiveColumn()) : nullptr;
  bar->SetText(EditableInput(cell));
}

// Sum and count of the numbers in the selection for the status field; booleans are left out
// although they are numeric. The due flag clears first, even when there is nothing to show.
void SheetGadget::SummariseSelection() {
  summaryDue_ = false;
  OverviewGadget* status = container_.GetStatusField();
  if (!status || !selection_ || !sheet_) return;
  // Whole rows and columns count over the stored cells only: nothing is made,
  // and a large block costs what it holds, not its positions.
  int32_t fc = selection_->GetFirstColumn(), lc = selection_->GetLastColumn();
  int32_t fr = selection_->GetFirstRow(), lr = selection_->GetLastRow();
  // Negative bounds mean a whole row or column: the open side runs to INT32_MAX, and rows stop at
  // the sheet's highest row.
  if (fc < 0 || lc < 0) {
    fc = 0;
    lc = INT32_MAX;
  }
  if (fr < 0 || lr < 0) {
    fr = 1;
    lr = INT32_MAX;
  }
  lr = std::min(lr, sheet_->GetMaxRow());
  double sum = 0;
  int64_t count = 0;
  // Fewer than 32 columns are looked up one by one; wider spans, whole rows included, visit only
  // the cells each row stores. The 64-bit difference keeps INT32_MAX - 0 from overflowing.
  const bool narrow = static_cast<int64_t>(lc) - fc < 32;
  auto take = [&](const Row& row) {
    auto add = [&](Cell* cell) {
      const Value* v = cell->GetValue();
      if (v->IsNumeric() && !v->IsBoolean()) {
        sum += v->Number();
        ++count;
      }
    };
    if (narrow) {
      for (int32_t c = fc; c <= lc; ++c) {
        if (Cell* cell = row.FindCell(c)) add(cell);
      }
    } else {
      row.ForEachCell([&](int32_t c, Cell* cell) {
        if (c >= fc && c <= lc) add(cell);
      });
    }
  };
  // The same choice for rows: under 4096 rows each one is looked up, otherwise only the stored
  // rows are visited and filtered by range.
  if (static_cast<int64_t>(lr) - fr < 4096) {
    for (int32_t r = fr; r <= lr; ++r) {
      if (Row* row = sheet_->FindRow(r)) take(*row);
    }
  } else {
    sheet_->ForEachRow([&](int32_t r, const Row& row) {
      if (r >= fr && r <= lr) take(row);
    });
  }
  status->ShowSummary(sum, count);
}

// Moves the active cell one step, or extends the selection when extend is set; the suggestions
// close either way.
void SheetGadget::MoveActiveCell(int32_t dx, int32_t dy, bool extend) {
  if (GridPopups* popups = GetGridPopups()) popups->CloseSuggestions();
  if (extend) {
    ExtendSelection(dx, dy);
    return;
  }
  // The edit is written to the cell it started in before the position moves.
  CommitPendingEditAndReturn();
  int32_t c = GetActiveColumn(), r = GetActiveRow();
  if (Row* row = sheet_->FindRow(r)) {
    if (Cell* cell = row->FindCell(c)) {
      // Moving right or down out of a merged cell steps past the whole span: from a cell spanning
      // three columns, Right moves by 3. Left and Up keep their single step.
      if (dx == 1) dx *= std::max(cell->GetColumnSpan(), 1);
      if (dy == 1) dy *= std::max(cell->GetRowSpan(), 1);
    }
  }
  if (dx != 0 || dy != 0) {
    // Hidden rows and columns are stepped over; the sheet's edges stop the walk.
    int32_t startC = c, startR = r;
    // Each step is clamped, and the walk goes on while the row or column reached has zero size, so
    // hidden ones are skipped.
    do {
      int64_t nc = std::clamp<int64_t>(static_cast<int64_t>(c) + dx, 0, kLastColumn);
      int64_t nr = std::clamp<int64_t>(static_cast<int64_t>(r) + dy, 1, kLastRow);
      // Clamping left the cell where it was: the sheet's edge is reached.
      if (nc == c && nr == r) {
        // At the edge with nothing visible beyond: stay where the move began.
        if (sheet_->GetColumnWidth(c) == 0 || sheet_->GetRowHeight(r) == 0) {
          c = startC;
          r = startR;
        }
        break;
      }
      c = static_cast<int32_t>(nc);
      r = static_cast<int32_t>(nr);
    } while (sheet_->GetRowHeight(r) == 0 || sheet_->GetColumnWidth(c) == 0);
  }
  anchorColumn_ = c;
  anchorRow_ = r;
  SelectCell(c, r);
  // Rightward and downward moves scroll until the cell fits at the far edge; other moves only
  // bring it back in from the start.
  bool scrolled = ScrollIntoView(c, r, dx >= 0 && dy >= 0);
  ShowFormulaBarText();
  if (scrolled) {
    Redraw(true);
  } else {
    Refresh();
  }
}

// Changes the first visible column and row so that the cell is in view, and reports whether either
// changed. Frozen cells never scroll, and the scrolling part never starts before the frozen split.
bool SheetGadget::ScrollIntoView(int32_t column, int32_t row, bool forward) {
  int32_t oldColumn = firstColumn_, oldRow = firstRow_;
  // The scrollable area is the canvas less the row headers, the frozen part and the scroll bar.
  int areaWidth = canvasWidth_ - rowHeaderWidth_ - frozenWidth_ - ScrollbarWidth();
  int areaHeight = canvasHeight_ - kCellTop - frozenHeight_ - ScrollbarWidth();
  bool frozenColumn = frozen_ && column < frozen_->scrollColumn;
  bool frozenRow = frozen_ && row < frozen_->scrollRow;
  if (forward && !frozenColumn) {
    // A cell far beyond the visible count simply becomes the first one shown.
    if (column - firstColumn_ > visibleColumns_) {
      firstColumn_ = column;
    } else {
      // Otherwise the widths from the first visible column to the target are summed, and leading
      // columns drop off until the total fits: widths 100, 100, 100 in an area 250 wide overflow
      // by 50, so the first column goes.
      int64_t right = 0;
      for (int32_t k = firstColumn_; k <= column; ++k) right += sheet_->GetColumnWidth(k);
      int64_t overflow = right - areaWidth;
      while (overflow > 0 && firstColumn_ < column) overflow -= sheet_->GetColumnWidth(firstColumn_++);
    }
  }
  if (forward && !frozenRow) {
    if (row - firstRow_ > visibleRows_) {
      firstRow_ = row;
    } else {
      int64_t bottom = 0;
      for (int32_t k = firstRow_; k <= row; ++k) bottom += sheet_->GetRowHeight(k);
      int64_t overflow = bottom - areaHeight;
      while (overflow > 0 && firstRow_ < row) overflow -= sheet_->GetRowHeight(firstRow_++);
    }
  }
  // A cell before the first visible one becomes the first, whatever the direction of the move.
  if (!frozenColumn) firstColumn_ = std::min(firstColumn_, column);
  if (!frozenRow) firstRow_ = std::min(firstRow_, row);
  if (frozen_) {
    firstColumn_ = std::max(firstColumn_, frozen_->scrollColumn);
    firstRow_ = std::max(firstRow_, frozen_->scrollRow);
  }
  return firstColumn_ != oldColumn || firstRow_ != oldRow;
}

// Keeps the anchor and moves the opposite corner by dx and dy, clamped to the sheet; the new area
// replaces the selection. Whole-row and whole-column bounds are read as in MovingCornerColumn and
// MovingCornerRow.
void SheetGadget::ExtendSelection(int32_t dx, int32_t dy) {
  int32_t fc = std::max(selection_->GetFirstColumn(), 0), lc = selection_->GetLastColumn();
  int32_t fr = std::max(selection_->GetFirstRow(), 1), lr = selection_->GetLastRow();
  if (lc < 0) lc = fc;
  if (lr < 0) lr = fr;
  int32_t cornerColumn = anchorColumn_ == fc ? lc : fc;
  int32_t cornerRow = anchorRow_ == fr ? lr : fr;
  cornerColumn = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(cornerColumn) + dx, 0, kLastColumn));
  cornerRow = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(cornerRow) + dy, 1, kLastRow));
  SetSelection(std::make_unique<AreaRange>(anchorColumn_, anchorRow_, cornerColumn, cornerRow, sheet_));
  if (ScrollIntoView(cornerColumn, cornerRow, dx >= 0 && dy >= 0)) {
    Redraw(true);
  } else {
    Refresh();
  }
}

// The edit text is taken out and editing ends before the text is written, so the editor is already
// closed when the commit runs. An edit away from home goes to its home cell, and is dropped if
// that sheet is no longer listed.
void SheetGadget::CommitPendingEdit() {
  if (!editing_) return;
  std::u16string text = std::move(editText_);
  editText_.clear();
  editing_ = false;
  if (editHome_) {
    // The edit belongs to its own cell, whatever sheet is shown.
    EditHome home = *editHome_;
    editHome_.reset();
    awayOutlines_.clear();
    if (IsSheetListed(home.sheet)) CommitEditTo(home.sheet, home.row, home.column, text);
    return;
  }
  CommitEdit(text);
}

// The home sheet is read first because committing clears it; afterwards the view goes back to it
// if another sheet is shown.
void SheetGadget::CommitPendingEditAndReturn() {
  Sheet* home = GetEditHome();
  CommitPendingEdit();
  if (home && home != sheet_ && IsSheetListed(home)) container_.ShowSheet(home);
}

// True while the text ends where an operand may go, i.e. where a reference may be put.
bool SheetGadget::IsEditPointing() const {
  return editing_ && IsOperandPosition(editText_, static_cast<int>(editText_.size()));
}

// Shows another sheet without ending the edit: the text is held aside across SetSheet and editing
// is restored afterwards.
void SheetGadget::ShowSheetWhileEditing(Sheet* sheet) {
  if (sheet == sheet_) return;
  if (!editing_) {
    SetSheet(sheet);
    return;
  }
  // The first switch away takes the shown sheet's active cell as the edit's home; later switches
  // keep the home already recorded.
  EditHome home = editHome_ ? *editHome_ : EditHome{sheet_, GetActiveRow(), GetActiveColumn()};
  std::u16string text = std::move(editText_);
  SetSheet(sheet);
  editing_ = true;
  caretOn_ = true;
  editText_ = std::move(text);
  // Away from home the home is kept; back on the home sheet, the home cell is selected again if
  // the selection has moved.
  if (home.sheet != sheet) {
    editHome_ = home;
  } else if (GetActiveRow() != home.row || GetActiveColumn() != home.column) {
    anchorColumn_ = home.column;
    anchorRow_ = home.row;
    SelectCell(home.column, home.row);
  }
  EditChanged();
}

// Outlines are made only while the edit's home is a listed sheet other than the shown one. They
// are the ranges the text names, read against the home sheet, as they fall on the shown sheet.
void SheetGadget::OutlineReferences(std::u16string_view text, Sheet* home) {
  awayOutlines_.clear();
  if (!home || home == sheet_ || !IsSheetListed(home)) return;
  awayOutlines_ = ReferencedRanges(text, home, application_.FormulaLanguage(), sheet_);
}

// The cell the edit belongs to: the active cell, or the home cell when away. A home sheet no
// longer listed, and the placeholder cell, both give nullptr.
Cell* SheetGadget::EditCell() const {
  if (!editHome_) return GetActiveCell();
  if (!IsSheetListed(editHome_->sheet)) return nullptr;
  Cell* cell = editHome_->sheet->GetCell(editHome_->row, editHome_->column);
  return cell == editHome_->sheet->GetPlaceholderCell() ? nullptr : cell;
}

void SheetGadget::CommitEdit(std::u16string_view text) {
  // With no sheet nothing is written; only the copy mark is cleared.
  if (!sheet_) {
    container_.ClearCopy();
    return;
  }
  CommitEditTo(sheet_, GetActiveRow(), GetActiveColumn(), text);
}

// Writes text into a cell as one undoable step, clearing any pending copy first.
void SheetGadget::CommitEditTo(Sheet* sheet, int32_t row, int32_t column, std::u16string_view text) {
  container_.ClearCopy();
  const bool shown = sheet == sheet_;
  Cell* cell = sheet->GetCell(row, column);
  if (!cell) return;
  // The placeholder stands for the line below a filter's table.
  if (cell == sheet->GetPlaceholderCell()) {
    // A new line of the filter's table: the filter makes its row.
    Filter* filter = sheet->GetFilter();
    if (!filter) return;
    // The grown table and the input are one step.
    auto grown = std::make_unique<FilterChangeAction>(sheet);
    int32_t added = filter->AddRow();
    grown->Finish();
    cell = sheet->GetCell(added, column);
    // If the new row yields no real cell, the table's growth is undone and nothing is written.
    if (!cell || cell == sheet->GetPlaceholderCell()) {
      grown->Undo();
      return;
    }
    // Grouped, so one undo takes back both the new row and the input.
    auto group = std::make_unique<GroupAction>();
    group->AddAction(std::move(grown));
    auto input = std::make_unique<CellInputAction>(cell, text);
    cell->SetInput(text);
    group->AddAction(std::move(input));
    application_.AddAction(std::move(group));
    // On the shown sheet the selection follows to the new row.
    if (shown) {
      anchorRow_ = added;
      SelectCell(column, added);
    }
    application_.RefreshViews(true);
    return;
  }
  // An ordinary cell: the input action is recorded, then applied.
  application_.AddAction(std::make_unique<CellInputAction>(cell, text));
  cell->SetInput(text);
  // A sheet not shown is painted anew when it is shown again.
  if (shown) application_.UpdateCellInViews(row, column);
  // This view refreshes as the edit moves on; the others show the change now.
  for (const auto& other : container_.GetViews()) {
    if (other.get() != this) other->Refresh();
  }
}

}  // namespace quadrell
