#include "formula/functions/BlockValues.h"

#include <unordered_map>

#include "model/Cell.h"

namespace quadrell::fn {

BlockValues::BlockValues(const RangeDependencies::CellTable& table, int32_t tableRows, int32_t columns, int32_t rows)
    : columns_(columns), rows_(rows) {
  ids_.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  // Pooled values are unique, so equal values share an id.
  std::unordered_map<const Value*, uint32_t> known;
  for (int32_t c = 0; c < columns; ++c) {
    const Cell* const* column = table.cells.data() + static_cast<size_t>(c) * static_cast<size_t>(tableRows);
    for (int32_t r = 0; r < rows; ++r) {
      const Value* v = column[r] ? column[r]->GetValue() : EmptyValue();
      auto [at, added] = known.try_emplace(v, static_cast<uint32_t>(distinct_.size()));
      if (added) distinct_.push_back(v);
      ids_.push_back(at->second);
    }
  }
}

}  // namespace quadrell::fn
