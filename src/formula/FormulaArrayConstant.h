#pragma once
// An array written in a formula of a file, {1,2;3,4}: columns separated by
// ",", rows by ";", each element a number, text, boolean or error.
#include <vector>

#include "formula/FormulaNode.h"

namespace quadrell {

class FormulaArrayConstant final : public FormulaNode {
 public:
  // The values row after row; columns × rows of them.
  FormulaArrayConstant(int32_t columns, int32_t rows, std::vector<const Value*> values);

  std::unique_ptr<Matrix> Evaluate() override;
  bool HasNextCell() override { return false; }
  Cell* NextCell() override { return nullptr; }
  void ResetCells() override {}
  bool HasNextRange() override { return false; }
  Range* NextRange() override { return nullptr; }
  void ResetRanges() override {}
  std::unique_ptr<FormulaNode> CopyShifted(int32_t, int32_t) const override {
    return std::make_unique<FormulaArrayConstant>(columns_, rows_, values_);
  }
  const Value* EvaluateValue() override { return values_.front(); }
  // "{1,2;3,4}"; in German ";" between columns and "|" between rows.
  void AppendText(std::u16string& out, std::u16string_view language) const override;
  void VisitReferences(ReferenceVisitor&) override {}
  int64_t CountCells() const override { return 0; }

  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }

 private:
  int32_t columns_;
  int32_t rows_;
  std::vector<const Value*> values_;
};

}  // namespace quadrell
