#include "formula/FormulaUnaryOperation.h"

#include "formula/FileValues.h"
#include "formula/ArrayEvaluation.h"

namespace quadrell {

std::unique_ptr<FormulaUnaryOperation> FormulaUnaryOperation::Make(char16_t op, std::unique_ptr<FormulaNode> operand) {
  if (!operand) return nullptr;
  return std::make_unique<FormulaUnaryOperation>(op, std::move(operand));
}

FormulaUnaryOperation::FormulaUnaryOperation(char16_t op, std::unique_ptr<FormulaNode> operand)
    : FormulaNode(FormulaNodeKind::Unary), op_(op), operand_(std::move(operand)) {}

const Value* FormulaUnaryOperation::EvaluateValue() { return Apply(OperandValue(operand_.get())); }

// Inside array evaluation the sign applies to every value of the operand.
std::unique_ptr<Matrix> FormulaUnaryOperation::Evaluate() {
  if (!InArrayEvaluation()) return SingleValue(EvaluateValue());
  std::unique_ptr<Matrix> m = operand_->Evaluate();
  if (m->ValueCount() == 1) return SingleValue(Apply(BroadcastAt(*m, 0, 0)));
  auto result = std::make_unique<ArrayMatrix>(m->Columns(), m->Rows());
  for (int32_t r = 0; r < m->Rows(); ++r) {
    for (int32_t c = 0; c < m->Columns(); ++c) result->SetAt(c, r, Apply(BroadcastAt(*m, c, r)));
  }
  return result;
}

const Value* FormulaUnaryOperation::Apply(const Value* v) const {
  if (fileMeaning_) return FileUnary(op_, v);
  if (IsReferenceError(v)) return v;
  double x = v->IsNumeric() ? v->Number() : 0.0;
  if (op_ == u'%') return NewNumber(x * 0.01, kFormatPercent);
  return NewNumber(-x, v->IsBoolean() ? kFormatGeneral : v->Format());
}

std::unique_ptr<FormulaNode> FormulaUnaryOperation::CopyShifted(int32_t columnOffset, int32_t rowOffset) const {
  auto copy = std::make_unique<FormulaUnaryOperation>(op_, operand_->CopyShifted(columnOffset, rowOffset));
  copy->fileMeaning_ = fileMeaning_;
  copy->parenthesised_ = parenthesised_;
  return copy;
}

void FormulaUnaryOperation::AppendText(std::u16string& out, std::u16string_view language) const {
  if (parenthesised_) out += u'(';
  if (op_ == u'%') {
    operand_->AppendText(out, language);
    out += op_;
  } else {
    out += op_;
    operand_->AppendText(out, language);
  }
  if (parenthesised_) out += u')';
}

}  // namespace quadrell
