#include "formula/FormulaUnaryOperation.h"

#include "formula/FileValues.h"

namespace quadrell {

std::unique_ptr<FormulaUnaryOperation> FormulaUnaryOperation::Make(char16_t op, std::unique_ptr<FormulaNode> operand) {
  if (!operand) return nullptr;
  return std::make_unique<FormulaUnaryOperation>(op, std::move(operand));
}

FormulaUnaryOperation::FormulaUnaryOperation(char16_t op, std::unique_ptr<FormulaNode> operand)
    : FormulaNode(FormulaNodeKind::Unary), op_(op), operand_(std::move(operand)) {}

const Value* FormulaUnaryOperation::EvaluateValue() {
  const Value* v = operand_->EvaluateValue();
  if (fileMeaning_) return FileUnary(op_, v);
  if (IsReferenceError(v)) return v;
  double x = v->IsNumeric() ? v->Number() : 0.0;
  if (op_ == u'%') return NewNumber(x * 0.01, kFormatPercent);
  return NewNumber(-x, v->Format());
}

std::unique_ptr<FormulaNode> FormulaUnaryOperation::CopyShifted(int32_t columnOffset, int32_t rowOffset) const {
  auto copy = std::make_unique<FormulaUnaryOperation>(op_, operand_->CopyShifted(columnOffset, rowOffset));
  copy->fileMeaning_ = fileMeaning_;
  return copy;
}

void FormulaUnaryOperation::AppendText(std::u16string& out, std::u16string_view language) const {
  if (op_ == u'%') {
    operand_->AppendText(out, language);
    out += op_;
    return;
  }
  out += op_;
  operand_->AppendText(out, language);
}

}  // namespace quadrell
