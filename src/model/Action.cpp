/*
 * Undoable edits of the workbook model and the history that runs them. Each action records the
 * state it needs before the change, mostly in its constructor. It records the state after either
 * at construction, in Finish or Done, or while it makes the change itself in Do. Undo and Redo
 * then put one side or the other back. UndoHistory keeps an undo and a redo stack and moves the
 * newest action across as it runs. GroupAction replays its members forward on redo and backward on
 * undo.
 */
#include "model/Action.h"

#include <algorithm>

#include "model/Cell.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "object/SheetAnchor.h"
#include "value/Value.h"

namespace quadrell {

struct FilterState {
  Filter::State state;
};

// --- Cell contents ---

CellState CellState::Of(const Cell* cell) {
  CellState state;
  if (!cell) return state;
  state.style = cell->GetStyle();
  // A matrix member off its anchor records only its style and its offsets; the anchor itself, at
  // offset 0,0, is recorded with its formula like any other cell.
  if (cell->IsMatrixMember() && (cell->GetMatrixColumnOffset() != 0 || cell->GetMatrixRowOffset() != 0)) {
    state.spilled = true;
    state.spillColumn = cell->GetMatrixColumnOffset();
    state.spillRow = cell->GetMatrixRowOffset();
    return state;
  }
  state.hasFormula = cell->HasFormula();
  if (state.hasFormula) state.input = cell->GetInput();
  state.value = cell->GetValue();
  state.style = cell->GetStyle();
  return state;
}

void CellState::PutBack(Cell* cell) const {
  if (!cell) return;
  // The style first: a formula's result takes the cell's number format.
  if (style && cell->GetStyle() != style) cell->SetStyle(*style);
  if (spilled) {
    // Emptied, the cell lets its formula's result spill over it again (a
    // member shows that formula, but typing it in would make a second one).
    bool intact = cell->IsMatrixMember() && cell->GetMatrixColumnOffset() == spillColumn &&
                  cell->GetMatrixRowOffset() == spillRow;
    // When the cell is still the member at the same offsets, nothing is typed into it.
    if (!intact) {
      cell->SetReferenceRanges(u"");
      cell->SetInput(u"");
    }
  } else if (hasFormula) {
    // The reference marks go first, so that a restored formula is marked as typed.
    cell->SetReferenceRanges(input);
    cell->SetInput(input);
  } else {
    cell->SetReferenceRanges(u"");
    // A cell without a formula gets its value back as input, with its reference marks cleared
    // first.
    cell->SetValueAsInput(value);
  }
  // Setting a link value (or replacing one) restyles the cell: the recorded style wins.
  if (style && cell->GetStyle() != style) cell->SetStyle(*style);
}

// --- CellInputAction ---

CellInputAction::CellInputAction(Cell* cell, std::u16string_view newInput)
    : cell_(cell), before_(CellState::Of(cell)), newInput_(newInput) {}

void CellInputAction::Finish() { after_ = CellState::Of(cell_); }

void CellInputAction::Undo() { before_.PutBack(cell_); }

void CellInputAction::Redo() {
  if (!cell_) return;
  // Once Finish has recorded the result, Redo replays that state; before then, it types the input
  // again.
  if (after_) {
    after_->PutBack(cell_);
    return;
  }
  cell_->SetReferenceRanges(newInput_);
  cell_->SetInput(newInput_);
}

// --- CellValueAction ---

CellValueAction::CellValueAction(Cell* cell) : cell_(cell), before_(CellState::Of(cell)), after_(before_) {}

// after_ starts as a copy of before_, so a Redo before Finish puts the old state back.
void CellValueAction::Finish() { after_ = CellState::Of(cell_); }

void CellValueAction::Undo() { before_.PutBack(cell_); }

void CellValueAction::Redo() { after_.PutBack(cell_); }

// --- StyleAction ---

namespace {

const StyleRecord* StyleOf(const StyleAction::Holder& holder) {
  return std::visit([](auto* h) -> const StyleRecord* { return h ? h->GetStyle() : nullptr; }, holder);
}

}  // namespace

// The new style is read from the holder here, so the action must be made after the style has
// changed, with the caller supplying the previous one.
StyleAction::StyleAction(Holder holder, const StyleRecord* previous)
    : holder_(holder), previous_(previous), new_(StyleOf(holder)) {}

void StyleAction::Apply(const StyleRecord* style) {
  // A null style, as when the holder was null at construction, leaves the holder unchanged.
  if (!style) return;
  std::visit(
      [&](auto* h) {
        if (h) h->SetStyle(*style);
      },
      holder_);
}

void StyleAction::Undo() { Apply(previous_); }

void StyleAction::Redo() { Apply(new_); }

// --- GroupAction ---

void GroupAction::Undo() {
  // Members are undone newest first, so each one finds the state its successor left.
  for (size_t i = actions_.size(); i-- > 0;) actions_[i]->Undo();
}

void GroupAction::Redo() {
  for (auto& action : actions_) action->Redo();
}

void GroupAction::AddAction(std::unique_ptr<Action> action) {
  if (action) actions_.push_back(std::move(action));
}

// --- Row heights and column widths ---

RowHeightAction::RowHeightAction(Row* row, int32_t previousHeight)
    : row_(row), previous_(previousHeight), new_(row ? row->GetHeight() : previousHeight) {}

// As with the column widths below, the new height was read when the action was made, after the
// change.
void RowHeightAction::Undo() {
  if (row_) row_->SetHeight(previous_, true);
}

void RowHeightAction::Redo() {
  if (row_) row_->SetHeight(new_, true);
}

ColumnWidthAction::ColumnWidthAction(Column* column, int32_t previousWidth)
    : column_(column), previous_(previousWidth), new_(column ? column->GetWidth() : previousWidth) {}

void ColumnWidthAction::Undo() {
  if (column_) column_->SetWidth(previous_);
}

void ColumnWidthAction::Redo() {
  if (column_) column_->SetWidth(new_);
}

// --- Sheets ---

void AddSheetAction::Undo() { workbook_->RemoveSheet(sheet_); }

void AddSheetAction::Redo() {
  // Redo appends the sheet at the end and makes it active only when the insertion succeeds.
  if (workbook_->InsertSheet(sheet_, workbook_->GetSheetCount())) workbook_->SetActiveSheet(sheet_);
}

RemoveSheetAction::RemoveSheetAction(Workbook* workbook, Sheet* sheet, int32_t position)
    : workbook_(workbook), sheet_(sheet), position_(position),
      wasActive_(workbook && sheet && workbook->GetActiveSheet() == sheet) {}

void RemoveSheetAction::Undo() {
  // The sheet returns to its recorded position, and becomes active again only if it was active
  // when it was removed.
  if (workbook_->InsertSheet(sheet_, position_) && wasActive_) workbook_->SetActiveSheet(sheet_);
}

void RemoveSheetAction::Redo() { workbook_->RemoveSheet(sheet_); }

// Listeners of the workbook (the tabs) hear of a name or colour that changes back.
namespace {

void TellListeners(Sheet* sheet) {
  Workbook* workbook = sheet->GetWorkbook();
  // Setting the active sheet to itself serves as the notification; a sheet no longer in the
  // workbook is skipped.
  if (workbook && workbook->IndexOfSheet(sheet) >= 0) workbook->SetActiveSheet(workbook->GetActiveSheet());
}

}  // namespace

RenameSheetAction::RenameSheetAction(Sheet* sheet, std::u16string_view newName)
    : sheet_(sheet), oldName_(sheet ? sheet->GetName() : std::u16string()), newName_(newName) {}

void RenameSheetAction::Apply(const std::u16string& name) {
  if (!sheet_) return;
  sheet_->SetName(name);
  TellListeners(sheet_);
}

void RenameSheetAction::Undo() { Apply(oldName_); }

void RenameSheetAction::Redo() { Apply(newName_); }

// Without a sheet, the old colour falls back to the new one.
TabColorAction::TabColorAction(Sheet* sheet, Colour newColour)
    : sheet_(sheet), oldColour_(sheet ? sheet->GetTabColor() : newColour), newColour_(newColour) {}

void TabColorAction::Apply(Colour colour) {
  if (!sheet_) return;
  sheet_->SetTabColor(colour);
  TellListeners(sheet_);
}

void TabColorAction::Undo() { Apply(oldColour_); }

void TabColorAction::Redo() { Apply(newColour_); }

// --- Comments ---

CommentAction::CommentAction(Cell* cell, CommentRecord* newRecord)
    : cell_(cell), previous_(cell ? cell->GetComment() : nullptr), new_(newRecord) {}

void CommentAction::Undo() {
  if (cell_) cell_->SetComment(previous_);
}

void CommentAction::Redo() {
  if (cell_) cell_->SetComment(new_);
}

// --- Merging ---

MergeAction::MergeAction(Sheet* sheet) : sheet_(sheet) {
  Range* selection = sheet->GetSelection();
  // The area is copied from the selection at construction, so later changes of the selection do
  // not move it.
  area_ = std::make_unique<AreaRange>(selection->GetFirstColumn(), selection->GetFirstRow(),
                                      selection->GetLastColumn(), selection->GetLastRow(), sheet);
}

MergeAction::~MergeAction() = default;

void MergeAction::Toggle() {
  // The current selection is set aside and restored, so the merge runs on the recorded area
  // without changing what is selected.
  std::unique_ptr<Range> remembered = sheet_->GetSelection()->Copy();
  sheet_->SetSelection(area_->Copy());
  sheet_->MergeCells(false);
  sheet_->SetSelection(std::move(remembered));
}

// --- Filters put on and taken off ---

FilterToggleAction::FilterToggleAction(Sheet* sheet, std::unique_ptr<Filter> put)
    : sheet_(sheet), off_(std::move(put)) {}

FilterToggleAction::~FilterToggleAction() = default;

void FilterToggleAction::Swap() {
  // off_ first holds the filter to put on. Each Swap exchanges it with the sheet's filter, so a
  // second Swap restores the starting state.
  if (sheet_) off_ = sheet_->ReplaceFilter(std::move(off_));
}

// --- Filters changed ---

FilterChangeAction::FilterChangeAction(Sheet* sheet)
    : sheet_(sheet), filter_(sheet ? sheet->GetFilter() : nullptr) {
  // A sheet without a filter records nothing, and Apply then does nothing.
  if (filter_) before_ = std::make_unique<FilterState>(FilterState{filter_->GetState()});
}

FilterChangeAction::~FilterChangeAction() = default;

void FilterChangeAction::Finish() {
  if (filter_) after_ = std::make_unique<FilterState>(FilterState{filter_->GetState()});
}

void FilterChangeAction::Apply(const FilterState* state) {
  // A state is put back only while the sheet still holds the same filter object.
  if (state && filter_ && sheet_->GetFilter() == filter_) filter_->SetState(state->state);
}

// --- The host's lists ---

void UndoHistory::AddAction(std::unique_ptr<Action> action) {
  if (!action) return;
  // While nothing waits to be redone, the newest action may absorb the new one, which is then
  // dropped. Otherwise the new action is pushed and the redo list is cleared.
  if (redo_.empty() && !undo_.empty() && undo_.back()->Absorb(*action)) return;
  undo_.push_back(std::move(action));
  redo_.clear();
}

namespace {

// The action leaves its list before it runs, so that whatever it sets off
// never finds it half moved.
bool MoveNewest(std::vector<std::unique_ptr<Action>>& from, std::vector<std::unique_ptr<Action>>& to,
                void (Action::*step)()) {
  if (from.empty()) return false;
  std::unique_ptr<Action> action = std::move(from.back());
  from.pop_back();
  ((*action).*step)();
  to.push_back(std::move(action));
  return true;
}

}  // namespace

bool UndoHistory::Undo() { return MoveNewest(undo_, redo_, &Action::Undo); }

bool UndoHistory::Redo() { return MoveNewest(redo_, undo_, &Action::Redo); }

void UndoHistory::Clear() {
  redo_.clear();
  undo_.clear();
}

// --- Cells emptied ---

ClearCellsAction::ClearCellsAction(const std::vector<Cell*>& cells) {
  contents_.reserve(cells.size());
  for (Cell* cell : cells) {
    // Null cells are skipped. Redo empties each recorded cell's input, and Undo puts its recorded
    // content back.
    if (cell) contents_.push_back(CellContent::Of(cell));
  }
}

void ClearCellsAction::Undo() {
  for (const CellContent& c : contents_) c.PutBack();
}

void ClearCellsAction::Redo() {
  for (const CellContent& c : contents_) c.cell->SetInput(u"");
}

// --- Rows and columns added and deleted ---

LineAction::LineAction(Sheet* sheet, Kind kind, int32_t at) : sheet_(sheet), kind_(kind), at_(at) {}

LineAction::~LineAction() = default;

void LineAction::Do() {
  if (!sheet_) return;
  switch (kind_) {
    case kInsertRow:
      sheet_->InsertRow(at_);
      // The inserted line is remembered so that a later undo and redo bring back the same object.
      row_ = sheet_->FindRow(at_);
      break;
    case kInsertColumn:
      sheet_->InsertColumn(at_);
      column_ = sheet_->FindColumn(at_);
      break;
    case kDeleteRow:
    case kDeleteColumn:
      Remove();
      break;
  }
}

// The contents are taken before the deletion turns them into errors.
void LineAction::Remove() {
  // Earlier captures are discarded, and a fresh deletion record is handed to the sheet to fill.
  cells_.clear();
  deletion_ = std::make_unique<LineDeletion>();
  if (Rows()) {
    row_ = sheet_->GetRow(at_);
    row_->ForEachCell([&](int32_t, Cell* cell) { cells_.push_back(CellContent::Of(cell)); });
    sheet_->DeleteRow(at_, deletion_.get());
  } else {
    column_ = sheet_->GetColumn(at_);
    sheet_->ForEachRow([&](int32_t, const Row& row) {
      if (Cell* cell = row.FindCell(at_)) cells_.push_back(CellContent::Of(cell));
    });
    sheet_->DeleteColumn(at_, deletion_.get());
  }
}

void LineAction::PutBack() {
  bool restored;
  if (Rows()) {
    // The line object and the deletion record from the last Remove restore the line; the recorded
    // contents go back only when the sheet accepts it.
    restored = sheet_->RestoreRow(at_, row_, deletion_.get());
  } else {
    std::vector<Cell*> cells;
    cells.reserve(cells_.size());
    for (const CellContent& c : cells_) cells.push_back(c.cell);
    restored = sheet_->RestoreColumn(at_, column_, cells, deletion_.get());
  }
  // The deletion record is used once, whether or not the restore succeeded.
  deletion_.reset();
  if (!restored) return;
  for (const CellContent& c : cells_) c.PutBack();
}

void LineAction::Undo() {
  if (!sheet_) return;
  // An insertion is undone by removing its line and redone by restoring it, so its Redo depends on
  // the Remove done by the Undo before it.
  if (kind_ == kInsertRow || kind_ == kInsertColumn) {
    Remove();
  } else {
    PutBack();
  }
}

void LineAction::Redo() {
  if (!sheet_) return;
  if (kind_ == kInsertRow || kind_ == kInsertColumn) {
    PutBack();
  } else {
    Remove();
  }
}

// --- Rows and columns hidden and shown ---

void LineVisibilityAction::AddRow(Row* row) {
  if (!row) return;
  // Slot 0 holds the state before the change and slot 1, filled by Done, the state after, so
  // AddRow and AddColumn must be called before the change.
  RowState s{row, {row->GetStoredHeight(), 0}, {row->IsManualHeight(), false}, {row->IsHidden(), false}};
  rows_.push_back(s);
}

void LineVisibilityAction::AddColumn(Column* column) {
  if (!column) return;
  ColumnState s{column, {column->GetStoredWidth(), 0}, {column->IsHidden(), false}};
  columns_.push_back(s);
}

void LineVisibilityAction::Done() {
  for (RowState& s : rows_) {
    s.height[1] = s.row->GetStoredHeight();
    s.manual[1] = s.row->IsManualHeight();
    s.hidden[1] = s.row->IsHidden();
  }
  for (ColumnState& s : columns_) {
    s.width[1] = s.column->GetStoredWidth();
    s.hidden[1] = s.column->IsHidden();
  }
}

bool LineVisibilityAction::Changed() const {
  for (const RowState& s : rows_) {
    if (s.height[0] != s.height[1] || s.manual[0] != s.manual[1] || s.hidden[0] != s.hidden[1]) return true;
  }
  for (const ColumnState& s : columns_) {
    if (s.width[0] != s.width[1] || s.hidden[0] != s.hidden[1]) return true;
  }
  return false;
}

void LineVisibilityAction::Apply(int side) {
  for (const RowState& s : rows_) s.row->RestoreHeight(s.height[side], s.manual[side], s.hidden[side]);
  for (const ColumnState& s : columns_) s.column->RestoreWidth(s.width[side], s.hidden[side]);
  // The sheet comes from the first row or, with no rows, from the first column; Undo and Redo call
  // this only when Empty() is false.
  Sheet* sheet = !rows_.empty() ? rows_.front().row->GetSheet() : columns_.front().column->GetSheet();
  if (!sheet) return;
  // Every object of the sheet is then repositioned for the restored row and column sizes.
  sheet->ResetObjects(1);
  while (SheetAnchor* a = sheet->NextObject()) a->UpdatePosition();
}

void LineVisibilityAction::Undo() {
  if (!Empty()) Apply(0);
}

void LineVisibilityAction::Redo() {
  if (!Empty()) Apply(1);
}

// --- Sheet objects taken off ---

struct TakenObjectHolder {
  Sheet::TakenObject taken;
};

RemoveObjectAction::RemoveObjectAction(Sheet* sheet, SheetAnchor* anchor) : sheet_(sheet), anchor_(anchor) {}

RemoveObjectAction::~RemoveObjectAction() = default;

void RemoveObjectAction::Redo() {
  // A second Redo while the object is held does nothing, and a failed take leaves nothing to undo.
  if (!sheet_ || taken_) return;
  Sheet::TakenObject taken = sheet_->TakeObject(anchor_);
  if (!taken.anchor) return;
  taken_ = std::make_unique<TakenObjectHolder>();
  taken_->taken = std::move(taken);
}

void RemoveObjectAction::Undo() {
  if (!sheet_ || !taken_) return;
  // The held object goes back to the sheet, and the holder is emptied for the next Redo.
  sheet_->PutBackObject(std::move(taken_->taken));
  taken_.reset();
}

// --- Filter sorts ---

FilterSortAction::FilterSortAction(Sheet* sheet, int32_t column, int32_t order)
    : sheet_(sheet), filter_(sheet ? sheet->GetFilter() : nullptr), column_(column), order_(order) {}

FilterSortAction::~FilterSortAction() = default;

void FilterSortAction::Do() {
  if (!filter_ || sheet_->GetFilter() != filter_) return;
  before_ = filter_->GetEntries();
  filter_->Sort(column_, order_);
  after_ = filter_->GetEntries();
}

void FilterSortAction::Undo() {
  // The recorded order is put back only while the sheet keeps the same filter with the same number
  // of entries.
  if (filter_ && sheet_->GetFilter() == filter_ && before_.size() == filter_->GetEntries().size()) {
    filter_->SetEntries(before_);
  }
}

void FilterSortAction::Redo() {
  if (filter_ && sheet_->GetFilter() == filter_ && after_.size() == filter_->GetEntries().size()) {
    filter_->SetEntries(after_);
  }
}

}  // namespace quadrell
