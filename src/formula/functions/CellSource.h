#pragma once
// The values of a function's argument read where they are: a block of cells
// (through the sheet's shared table of its cells when there is one), or the
// grid of a computed value. Nothing is copied, so SUMIFS over a long column
// costs a walk over it, and a whole column only its used part.
#include <optional>

#include "formula/CellBlock.h"
#include "formula/functions/BlockValues.h"
#include "formula/functions/SpreadsheetSupport.h"

namespace quadrell::fn {

class CellSource {
 public:
  // A range that reads as a block is read in place; anything else is evaluated.
  explicit CellSource(FormulaNode* node);
  explicit CellSource(const CellBlock& block);

  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  // Every position the argument names: whole columns or rows count all their
  // cells to the sheet's end, though only their used part is read.
  int64_t Positions() const { return positions_; }
  // Rows and columns from the first that may hold a value: past the sheet's
  // used area every position is empty.
  int32_t UsedRows() const;
  int32_t UsedColumns() const;
  const Value* At(int32_t column, int32_t row) const {
    if (block_) return block_->ValueAt(column, row);
    return grid_.At(column, row);
  }
  // The block's values by distinct value, shared by the formulas reading the
  // block while none changes; null for a grid or a block not worth it.
  const BlockValues* Values() const;
  // f(column, row, value) for the positions of the first `columns` x `rows`,
  // column by column. Nothing f does may create cells.
  template <typename F>
  void ForEach(int32_t columns, int32_t rows, F&& f) const {
    const RangeDependencies::CellTable* table = block_ ? block_->Table() : nullptr;
    for (int32_t c = 0; c < columns; ++c) {
      if (table) {
        const Cell* const* column = table->cells.data() + static_cast<size_t>(c) * static_cast<size_t>(rows_);
        for (int32_t r = 0; r < rows; ++r) {
          const Cell* cell = column[r];
          f(c, r, cell ? cell->GetValue() : EmptyValue());
        }
      } else {
        for (int32_t r = 0; r < rows; ++r) f(c, r, At(c, r));
      }
    }
  }

 private:
  std::optional<CellBlock> block_;
  Grid grid_;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int64_t positions_ = 0;
};

}  // namespace quadrell::fn
