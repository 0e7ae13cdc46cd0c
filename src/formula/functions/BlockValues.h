#pragma once
// The values of a block as small numbers naming its distinct values, shared
// through the sheet's table of the block's cells. A criterion is then tested
// once per distinct value, and a walk over the block reads a compact array
// instead of every cell.
#include <cstdint>
#include <vector>

#include "model/RangeDependencies.h"
#include "value/Value.h"

namespace quadrell::fn {

class BlockValues final : public RangeDependencies::CellTable::Derived {
 public:
  // The first `columns` x `rows` of a table whose columns are `tableRows` long.
  BlockValues(const RangeDependencies::CellTable& table, int32_t tableRows, int32_t columns, int32_t rows);

  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  const std::vector<const Value*>& Distinct() const { return distinct_; }
  // The index into Distinct() of the value at the position, inside Columns() x Rows().
  uint32_t IdAt(int32_t column, int32_t row) const {
    return ids_[static_cast<size_t>(column) * static_cast<size_t>(rows_) + static_cast<size_t>(row)];
  }

 private:
  int32_t columns_;
  int32_t rows_;
  std::vector<uint32_t> ids_;
  std::vector<const Value*> distinct_;
};

}  // namespace quadrell::fn
