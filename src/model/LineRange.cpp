/*
 * Implements a range of whole rows or whole columns whose ends are Row or Column objects of the
 * sheet, so its numbers follow inserted and deleted lines. Intact checks that the sheet still
 * holds those objects at their indexes. A broken range reports empty bounds. The bound getters
 * span the full grid across the lines. UsedBounds clips them to the used area and drives counting,
 * copying and the row-major walk that Reset starts and HasNext and Next continue.
 */
#include "model/LineRange.h"

#include <algorithm>

#include "model/Column.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Util.h"
#include "value/NumberText.h"
#include "value/Unicode.h"

namespace quadrell {

namespace {

// The last row and column index of the grid.
constexpr int32_t kLastGridRow = 1048576;
// Columns count from 0, so the last index is 16383; rows count from 1.
constexpr int32_t kLastGridColumn = 16384 - 1;

}  // namespace

std::unique_ptr<LineRange> LineRange::Columns(Sheet* sheet, int32_t first, int32_t last) {
  std::unique_ptr<LineRange> range(new LineRange(sheet));
  range->firstColumn_ = sheet->GetColumn(std::min(first, last));
  range->lastColumn_ = sheet->GetColumn(std::max(first, last));
  return range;
}

std::unique_ptr<LineRange> LineRange::Rows(Sheet* sheet, int32_t first, int32_t last) {
  std::unique_ptr<LineRange> range(new LineRange(sheet));
  range->firstRow_ = sheet->GetRow(std::min(first, last));
  range->lastRow_ = sheet->GetRow(std::max(first, last));
  return range;
}

// An end line is gone when its index fell below the first valid one (row 1, column 0), or when the
// sheet holds a different object at that index.
bool LineRange::Intact() const {
  if (IsRows()) {
    return firstRow_->GetIndex() >= 1 && sheet_->FindRow(firstRow_->GetIndex()) == firstRow_ &&
           lastRow_->GetIndex() >= 1 && sheet_->FindRow(lastRow_->GetIndex()) == lastRow_;
  }
  return firstColumn_->GetIndex() >= 0 && sheet_->FindColumn(firstColumn_->GetIndex()) == firstColumn_ &&
         lastColumn_->GetIndex() >= 0 && sheet_->FindColumn(lastColumn_->GetIndex()) == lastColumn_;
}

int32_t LineRange::FirstLine() const { return IsRows() ? firstRow_->GetIndex() : firstColumn_->GetIndex(); }
int32_t LineRange::LastLine() const { return IsRows() ? lastRow_->GetIndex() : lastColumn_->GetIndex(); }

// A broken range reports an empty span (first above last), which dependency tracking skips.
int32_t LineRange::GetFirstColumn() const { return IsRows() ? 0 : (Intact() ? FirstLine() : 1); }
int32_t LineRange::GetLastColumn() const { return IsRows() ? (Intact() ? kLastGridColumn : 0) : (Intact() ? LastLine() : 0); }
int32_t LineRange::GetFirstRow() const { return IsRows() ? (Intact() ? FirstLine() : 2) : 1; }
int32_t LineRange::GetLastRow() const { return IsRows() ? (Intact() ? LastLine() : 1) : kLastGridRow; }

// Example: columns B:C (indexes 1 and 2) on a sheet used down to row 10 give 10 × 2 = 20 cells.
int64_t LineRange::GetCellCount() const {
  int32_t r1, c1, r2, c2;
  UsedBounds(r1, c1, r2, c2);
  if (r2 < r1 || c2 < c1) return 0;
  return (static_cast<int64_t>(r2) - r1 + 1) * (static_cast<int64_t>(c2) - c1 + 1);
}

void LineRange::UsedBounds(int32_t& firstRow, int32_t& firstColumn, int32_t& lastRow, int32_t& lastColumn) const {
  if (!Intact()) {
    firstRow = 2, lastRow = 1, firstColumn = 1, lastColumn = 0;
    return;
  }
  UsedSize used = sheet_->GetUsedSize();
  if (IsRows()) {
    firstRow = FirstLine();
    lastRow = LastLine();
    firstColumn = 0;
    // A sheet with a negative used size still yields column 0 here, and row 1 in the column case.
    lastColumn = std::max(used.column, 0);
  } else {
    firstColumn = FirstLine();
    lastColumn = LastLine();
    firstRow = 1;
    lastRow = std::max(used.row, 1);
  }
}

void LineRange::Reset() {
  int32_t r1, c1, r2, c2;
  UsedBounds(r1, c1, r2, c2);
  columnCursor_ = c1;
  rowCursor_ = r1;
  // When the column span is empty, the last row drops below the first, so HasNext is false at
  // once.
  cursorLastRow_ = c2 < c1 ? r1 - 1 : r2;
}

bool LineRange::HasNext() { return rowCursor_ <= cursorLastRow_; }

// Walks in row-major order: after the last used column, the cursor wraps to the first column of
// the next row. The bounds are read again on each call, so they follow the current used area.
Cell* LineRange::Next() {
  int32_t r1, c1, r2, c2;
  UsedBounds(r1, c1, r2, c2);
  Cell* cell = sheet_->GetCellDirect(rowCursor_, columnCursor_);
  if (columnCursor_ >= c2) {
    columnCursor_ = c1;
    ++rowCursor_;
  } else {
    ++columnCursor_;
  }
  return cell;
}

std::u16string LineRange::ToString() const {
  std::u16string text;
  if (IsRows()) {
    AppendAscii(text, IntegerText(FirstLine()));
    text += u':';
    AppendAscii(text, IntegerText(LastLine()));
  } else {
    text = ColumnName(FirstLine()) + u":" + ColumnName(LastLine());
  }
  return text;
}

Cell* LineRange::GetCell(int32_t row, int32_t column) { return sheet_->GetCellDirect(row, column); }

std::unique_ptr<AreaRange> LineRange::Copy() const {
  int32_t r1, c1, r2, c2;
  UsedBounds(r1, c1, r2, c2);
  // The max calls keep the corners ordered. A broken range becomes the single position at row 2,
  // column 1.
  return std::make_unique<AreaRange>(c1, r1, std::max(c1, c2), std::max(r1, r2), sheet_);
}

}  // namespace quadrell
