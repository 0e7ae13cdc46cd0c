#pragma once
// Whole columns (A:C) or whole rows (1:3) of a sheet, bounded by the column or
// row objects at its two ends, so it moves with inserted and deleted lines.
// Its bounds span the whole grid across the lines, so a value typed anywhere
// in them reaches the formulas that read it; reading and iterating it stops at
// the sheet's used area, so a million empty positions cost nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "model/Range.h"

namespace quadrell {

class Column;
class Row;
class Sheet;

class LineRange final : public Range {
 public:
  // Whole columns between the two column indexes (any order); the column objects are created when missing.
  static std::unique_ptr<LineRange> Columns(Sheet* sheet, int32_t first, int32_t last);
  // Whole rows between the two row numbers (any order).
  static std::unique_ptr<LineRange> Rows(Sheet* sheet, int32_t first, int32_t last);

  bool HasNext() override;
  Cell* Next() override;
  void Reset() override;
  int64_t GetCellCount() const override;
  int32_t GetFirstColumn() const override;
  int32_t GetFirstRow() const override;
  int32_t GetLastColumn() const override;
  int32_t GetLastRow() const override;
  std::u16string ToString() const override;
  Cell* GetCell(int32_t row, int32_t column) override;
  std::unique_ptr<AreaRange> Copy() const override;

  bool IsRows() const { return firstRow_ != nullptr; }
  Sheet* GetSheet() const { return sheet_; }
  // False when a line at one of its ends was deleted.
  bool Intact() const;
  // The lines' numbers (row numbers or column indexes), first <= last when intact.
  int32_t FirstLine() const;
  int32_t LastLine() const;
  // The bounds clipped to the used area of the sheet: what reading the range visits.
  void UsedBounds(int32_t& firstRow, int32_t& firstColumn, int32_t& lastRow, int32_t& lastColumn) const;

 private:
  explicit LineRange(Sheet* sheet) : sheet_(sheet) {}

  Sheet* sheet_;
  Column* firstColumn_ = nullptr;
  Column* lastColumn_ = nullptr;
  Row* firstRow_ = nullptr;
  Row* lastRow_ = nullptr;
  int32_t columnCursor_ = 0;
  int32_t rowCursor_ = 1;
  int32_t cursorLastRow_ = 0;
};

}  // namespace quadrell
