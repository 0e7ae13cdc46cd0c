#include "formula/functions/CellSource.h"

#include "formula/FormulaRange.h"
#include "formula/functions/LookupIndex.h"

namespace quadrell::fn {

CellSource::CellSource(FormulaNode* node) {
  if (node && node->Kind() == FormulaNodeKind::Range && !static_cast<FormulaRange*>(node)->Problem()) {
    auto* range = static_cast<FormulaRange*>(node);
    block_.emplace(range->Block());
    columns_ = block_->Columns();
    rows_ = block_->Rows();
    positions_ = static_cast<int64_t>(columns_) * rows_;
    if (range->IsLines()) {
      const Range* lines = range->GetRange();
      positions_ = (static_cast<int64_t>(lines->GetLastRow()) - lines->GetFirstRow() + 1) *
                   (static_cast<int64_t>(lines->GetLastColumn()) - lines->GetFirstColumn() + 1);
    }
    return;
  }
  grid_ = GridOf(node);
  columns_ = grid_.columns;
  rows_ = grid_.rows;
  positions_ = static_cast<int64_t>(columns_) * rows_;
}

CellSource::CellSource(const CellBlock& block)
    : block_(block), columns_(block.Columns()), rows_(block.Rows()), positions_(int64_t{block.Columns()} * block.Rows()) {}

int32_t CellSource::UsedRows() const { return block_ ? UsedRowsOf(*block_) : rows_; }

int32_t CellSource::UsedColumns() const { return block_ ? UsedColumnsOf(*block_) : columns_; }

const BlockValues* CellSource::Values() const {
  RangeDependencies::CellTable* table = block_ ? block_->Table() : nullptr;
  if (!table) return nullptr;
  if (!table->values) {
    // The first read after a change walks the cells; a second one finds them settled.
    if (++table->unchangedReads < 2) return nullptr;
    table->values = std::make_unique<BlockValues>(*table, rows_, UsedColumns(), UsedRows());
  }
  return static_cast<const BlockValues*>(table->values.get());
}

}  // namespace quadrell::fn
