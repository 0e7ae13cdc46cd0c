#include "formula/FormulaReference.h"

#include <algorithm>

#include "formula/CellBlock.h"
#include "formula/Formula.h"
#include "formula/FormulaFunction.h"
#include "formula/FormulaParameter.h"
#include "formula/LambdaScope.h"
#include "formula/TextCase.h"
#include "formula/FormulaRange.h"
#include "formula/FormulaValue.h"
#include "model/Cell.h"
#include "model/Row.h"
#include "model/Sheet.h"

namespace quadrell {

namespace {

constexpr std::u16string_view kNameError = u"#NAME?";
constexpr std::u16string_view kNullError = u"#NULL!";
constexpr std::u16string_view kRefError = u"#REF!";
constexpr std::u16string_view kValueError = u"#VALUE!";

void SetProblem(const Value** problem, std::u16string_view error) {
  if (problem) *problem = NewError(error);
}

// The cell stored at a position, or null.
Cell* StoredCell(Sheet* sheet, int32_t row, int32_t column) {
  Row* r = sheet->FindRow(row);
  return r ? r->FindCell(column) : nullptr;
}

bool IsSpillMember(Sheet* sheet, int32_t row, int32_t column, int32_t columnOffset, int32_t rowOffset) {
  Cell* c = StoredCell(sheet, row, column);
  return c && c->IsMatrixMember() && c->GetMatrixColumnOffset() == columnOffset && c->GetMatrixRowOffset() == rowOffset;
}

// INDEX(reference, row, [column]) as a reference: the cell, or the whole row
// or column of the area for a position of 0.
bool IndexArea(FormulaFunction& call, ReferenceArea& area, const Value** problem) {
  ReferenceArea base;
  // The fourth argument picks an area of a union: (A1:B2,C1:D2).
  FormulaNode* source = call.Argument(0);
  double areaNumber = 1;
  if (FormulaNode* n = call.Argument(3)) {
    const Value* v = n->EvaluateValue();
    if (v->Kind() == ValueKind::Error) {
      if (problem) *problem = v;
      return false;
    }
    if (v->Kind() != ValueKind::Empty) areaNumber = v->IsNumeric() ? static_cast<double>(static_cast<int64_t>(v->Number())) : 0;
  }
  auto* reference = source && source->Kind() == FormulaNodeKind::Reference ? static_cast<FormulaReference*>(source) : nullptr;
  size_t areas = reference && reference->GetOperator() == FormulaReference::Op::kUnion ? reference->OperandCount() : 1;
  if (areaNumber < 1 || areaNumber > static_cast<double>(areas)) {
    SetProblem(problem, areaNumber < 1 ? kValueError : kRefError);
    return false;
  }
  if (areas > 1 || (reference && reference->GetOperator() == FormulaReference::Op::kUnion)) {
    source = reference->Operand(static_cast<size_t>(areaNumber) - 1);
  }
  if (!AreaOf(source, base, problem)) return false;
  auto number = [&](size_t i, double& out) {
    const Value* v = call.Argument(i) ? call.Argument(i)->EvaluateValue() : EmptyValue();
    if (v->Kind() == ValueKind::Error) {
      if (problem) *problem = v;
      return false;
    }
    out = v->IsNumeric() ? v->Number() : 0;
    return true;
  };
  double row = 0, column = 0;
  if (!number(1, row)) return false;
  if (call.Argument(2) && !number(2, column)) return false;
  row = static_cast<double>(static_cast<int64_t>(row));
  column = static_cast<double>(static_cast<int64_t>(column));
  int64_t rows = static_cast<int64_t>(base.lastRow) - base.firstRow + 1;
  int64_t columns = static_cast<int64_t>(base.lastColumn) - base.firstColumn + 1;
  if (!call.Argument(2) && rows == 1 && columns > 1) std::swap(row, column);
  if (row < 0 || column < 0) {
    SetProblem(problem, kValueError);
    return false;
  }
  if (row > static_cast<double>(rows) || column > static_cast<double>(columns)) {
    SetProblem(problem, kRefError);
    return false;
  }
  area = base;
  if (row > 0) area.firstRow = area.lastRow = base.firstRow + static_cast<int32_t>(row) - 1;
  if (column > 0) area.firstColumn = area.lastColumn = base.firstColumn + static_cast<int32_t>(column) - 1;
  return true;
}

}  // namespace

bool AreaOf(FormulaNode* node, ReferenceArea& area, const Value** problem) {
  if (problem) *problem = nullptr;
  if (!node) return false;
  switch (node->Kind()) {
    case FormulaNodeKind::Range: {
      auto* range = static_cast<FormulaRange*>(node);
      if (!range->Bounds(area.firstRow, area.firstColumn, area.lastRow, area.lastColumn)) {
        SetProblem(problem, kRefError);
        return false;
      }
      area.sheet = range->GetSheet();
      return true;
    }
    case FormulaNodeKind::Value: {
      auto* value = static_cast<FormulaValue*>(node);
      if (value->HasBrokenReference()) {
        SetProblem(problem, kRefError);
        return false;
      }
      area.sheet = value->GetSheet();
      area.firstRow = area.lastRow = value->GetCell()->GetRowIndex();
      area.firstColumn = area.lastColumn = value->GetCell()->GetColumnIndex();
      return true;
    }
    case FormulaNodeKind::Reference:
      return static_cast<FormulaReference*>(node)->Area(area, problem);
    case FormulaNodeKind::Parameter:
      // A LET or LAMBDA name bound to cells refers to them.
      if (FormulaNode* bound = static_cast<FormulaParameter*>(node)->BoundReference()) return AreaOf(bound, area, problem);
      SetProblem(problem, kValueError);
      return false;
    case FormulaNodeKind::Function: {
      auto* call = static_cast<FormulaFunction*>(node);
      if (call->GetEntry()->english == u"INDEX.X") return IndexArea(*call, area, problem);
      // OFFSET and INDIRECT give their area as a live block.
      std::unique_ptr<Matrix> m = node->Evaluate();
      if (auto* block = dynamic_cast<BlockMatrix*>(m.get())) {
        const CellBlock& b = block->Block();
        area.sheet = b.GetSheet();
        area.firstRow = b.FirstRow();
        area.firstColumn = b.FirstColumn();
        area.lastRow = b.FirstRow() + b.Rows() - 1;
        area.lastColumn = b.FirstColumn() + b.Columns() - 1;
        return true;
      }
      const Value* v = m->Columns() == 1 && m->Rows() == 1 ? m->GetAt(0, 0) : nullptr;
      if (problem) *problem = v && v->Kind() == ValueKind::Error ? v : NewError(kValueError);
      return false;
    }
    default:
      SetProblem(problem, kValueError);
      return false;
  }
}

std::unique_ptr<Matrix> AreaMatrix(const ReferenceArea& area) {
  int64_t positions = (static_cast<int64_t>(area.lastRow) - area.firstRow + 1) *
                      (static_cast<int64_t>(area.lastColumn) - area.firstColumn + 1);
  if (positions > kMaxRangePositions) return SingleValue(NewError(u"Matrix Error"));
  return std::make_unique<BlockMatrix>(
      CellBlock(area.sheet, area.firstRow, area.firstColumn, area.lastRow, area.lastColumn));
}

std::unique_ptr<FormulaReference> FormulaReference::Operator(Op op,
                                                             std::vector<std::unique_ptr<FormulaNode>> operands) {
  std::unique_ptr<FormulaReference> node(new FormulaReference(op));
  node->operands_ = std::move(operands);
  return node;
}

std::unique_ptr<FormulaReference> FormulaReference::Sheets(Sheet* first, Sheet* last,
                                                           std::vector<std::unique_ptr<FormulaNode>> perSheet) {
  std::unique_ptr<FormulaReference> node(new FormulaReference(Op::kSheets));
  node->firstSheet_ = first;
  node->lastSheet_ = last;
  node->operands_ = std::move(perSheet);
  return node;
}

std::unique_ptr<FormulaReference> FormulaReference::Name(std::u16string spelling, Sheet* qualifier,
                                                         std::unique_ptr<FormulaNode> definition) {
  std::unique_ptr<FormulaReference> node(new FormulaReference(Op::kName));
  node->spelling_ = std::move(spelling);
  node->firstSheet_ = qualifier;
  if (definition) node->operands_.push_back(std::move(definition));
  return node;
}

std::unique_ptr<FormulaReference> FormulaReference::Spill(std::unique_ptr<FormulaNode> anchor, bool anchorArray) {
  std::unique_ptr<FormulaReference> node(new FormulaReference(anchorArray ? Op::kAnchorArray : Op::kSpill));
  node->operands_.push_back(std::move(anchor));
  return node;
}

bool FormulaReference::Area(ReferenceArea& area, const Value** problem) {
  if (problem) *problem = nullptr;
  switch (op_) {
    case Op::kRange:
    case Op::kIntersection: {
      ReferenceArea a, b;
      if (operands_.size() != 2 || !AreaOf(operands_[0].get(), a, problem) ||
          !AreaOf(operands_[1].get(), b, problem)) {
        if (problem && !*problem) *problem = NewError(kValueError);
        return false;
      }
      if (a.sheet != b.sheet) {
        SetProblem(problem, kValueError);
        return false;
      }
      area.sheet = a.sheet;
      if (op_ == Op::kRange) {
        area.firstRow = std::min(a.firstRow, b.firstRow);
        area.firstColumn = std::min(a.firstColumn, b.firstColumn);
        area.lastRow = std::max(a.lastRow, b.lastRow);
        area.lastColumn = std::max(a.lastColumn, b.lastColumn);
        return true;
      }
      area.firstRow = std::max(a.firstRow, b.firstRow);
      area.firstColumn = std::max(a.firstColumn, b.firstColumn);
      area.lastRow = std::min(a.lastRow, b.lastRow);
      area.lastColumn = std::min(a.lastColumn, b.lastColumn);
      if (area.firstRow > area.lastRow || area.firstColumn > area.lastColumn) {
        SetProblem(problem, kNullError);
        return false;
      }
      return true;
    }
    case Op::kUnion:
    case Op::kSheets:
      if (operands_.size() == 1) return AreaOf(operands_[0].get(), area, problem);
      SetProblem(problem, kValueError);
      return false;
    case Op::kName:
      if (operands_.empty()) {
        SetProblem(problem, kNameError);
        return false;
      }
      return AreaOf(operands_[0].get(), area, problem);
    case Op::kSpill:
    case Op::kAnchorArray: {
      ReferenceArea anchor;
      if (!AreaOf(operands_[0].get(), anchor, problem)) return false;
      Sheet* sheet = anchor.sheet;
      int32_t row = anchor.firstRow, column = anchor.firstColumn;
      area = anchor;
      area.lastRow = row;
      area.lastColumn = column;
      if (!IsSpillMember(sheet, row, column, 0, 0)) {
        // A formula of one value is its own area; anything else spilled nothing.
        Cell* cell = StoredCell(sheet, row, column);
        if (cell && cell->HasFormula() && !cell->IsMatrixMember()) return true;
        SetProblem(problem, kRefError);
        return false;
      }
      while (area.lastColumn < kMaxReferenceColumn && IsSpillMember(sheet, row, area.lastColumn + 1, area.lastColumn + 1 - column, 0))
        ++area.lastColumn;
      while (area.lastRow < kMaxReferenceRow && IsSpillMember(sheet, area.lastRow + 1, column, 0, area.lastRow + 1 - row))
        ++area.lastRow;
      return true;
    }
  }
  return false;
}

std::unique_ptr<Matrix> FormulaReference::AllValues() {
  std::vector<const Value*> values;
  for (auto& operand : operands_) {
    std::unique_ptr<Matrix> m = operand->Evaluate();
    if (static_cast<int64_t>(values.size()) + m->ValueCount() > kMaxRangePositions) {
      return SingleValue(NewError(u"Matrix Error"));
    }
    for (int32_t c = 0; c < m->Columns(); ++c) {
      for (int32_t r = 0; r < m->Rows(); ++r) {
        const Value* v = m->GetAt(c, r);
        values.push_back(v ? v : EmptyValue());
      }
    }
  }
  if (values.empty()) return SingleValue(NewError(kValueError));
  auto result = std::make_unique<ArrayMatrix>(1, static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) result->SetAt(0, static_cast<int32_t>(i), values[i]);
  return result;
}

std::unique_ptr<Matrix> FormulaReference::Evaluate() {
  if (op_ == Op::kName) {
    if (operands_.empty()) {
      // A name met inside its own definition: the LAMBDA it stands for, as the call that got here bound it.
      const Binding* b = FindNameBinding(UpperCase(spelling_));
      return b && b->reference ? b->reference->Evaluate() : SingleValue(NewError(kNameError));
    }
    std::unique_ptr<Matrix> m = operands_[0]->Evaluate();
    if (auto* function = dynamic_cast<LambdaMatrix*>(m.get())) function->BindOwnName(UpperCase(spelling_), operands_[0].get());
    return m;
  }
  if ((op_ == Op::kUnion || op_ == Op::kSheets) && operands_.size() != 1) return AllValues();
  ReferenceArea area;
  const Value* problem = nullptr;
  if (!Area(area, &problem)) return SingleValue(problem ? problem : NewError(kValueError));
  return AreaMatrix(area);
}

const Value* FormulaReference::EvaluateValue() {
  if (op_ == Op::kName && !operands_.empty()) return operands_[0]->EvaluateValue();
  std::unique_ptr<Matrix> m = Evaluate();
  const Value* v = m->GetAt(0, 0);
  return v ? v : EmptyValue();
}

bool FormulaReference::HasNextCell() {
  while (cursor_ < operands_.size()) {
    if (operands_[cursor_]->HasNextCell()) return true;
    ++cursor_;
  }
  return false;
}

Cell* FormulaReference::NextCell() { return HasNextCell() ? operands_[cursor_]->NextCell() : nullptr; }

void FormulaReference::ResetCells() {
  cursor_ = 0;
  for (auto& o : operands_) o->ResetCells();
}

bool FormulaReference::HasNextRange() {
  while (cursor_ < operands_.size()) {
    if (operands_[cursor_]->HasNextRange()) return true;
    ++cursor_;
  }
  return false;
}

Range* FormulaReference::NextRange() { return HasNextRange() ? operands_[cursor_]->NextRange() : nullptr; }

void FormulaReference::ResetRanges() {
  cursor_ = 0;
  for (auto& o : operands_) o->ResetRanges();
}

std::unique_ptr<FormulaNode> FormulaReference::CopyShifted(int32_t columnOffset, int32_t rowOffset) const {
  std::unique_ptr<FormulaReference> copy(new FormulaReference(op_));
  copy->firstSheet_ = firstSheet_;
  copy->lastSheet_ = lastSheet_;
  copy->spelling_ = spelling_;
  for (const auto& o : operands_) copy->operands_.push_back(o->CopyShifted(columnOffset, rowOffset));
  return copy;
}

void FormulaReference::AppendText(std::u16string& out, std::u16string_view language) const {
  switch (op_) {
    case Op::kRange:
    case Op::kIntersection:
      operands_[0]->AppendText(out, language);
      out += op_ == Op::kRange ? u':' : u' ';
      operands_[1]->AppendText(out, language);
      return;
    case Op::kUnion:
      out += u'(';
      for (size_t i = 0; i < operands_.size(); ++i) {
        if (i > 0) out += language == u"xlsx" ? std::u16string_view(u",") : ArgumentSeparator(language);
        operands_[i]->AppendText(out, language);
      }
      out += u')';
      return;
    case Op::kSheets: {
      std::u16string first, last;
      AppendSheetName(first, firstSheet_->GetName());
      AppendSheetName(last, lastSheet_->GetName());
      if (first[0] == u'\'' || last[0] == u'\'') {
        std::u16string both = firstSheet_->GetName() + u":" + lastSheet_->GetName();
        out += u'\'';
        for (char16_t c : both) {
          out += c;
          if (c == u'\'') out += c;
        }
        out += u'\'';
      } else {
        out += first + u":" + last;
      }
      out += u'!';
      operands_[0]->AppendText(out, language);
      return;
    }
    case Op::kName:
      if (firstSheet_) {
        AppendSheetName(out, firstSheet_->GetName());
        out += u'!';
      }
      out += spelling_;
      return;
    case Op::kSpill:
      operands_[0]->AppendText(out, language);
      out += u'#';
      return;
    case Op::kAnchorArray:
      out += u"_xlfn.ANCHORARRAY(";
      operands_[0]->AppendText(out, language);
      out += u')';
      return;
  }
}

void FormulaReference::VisitReferences(ReferenceVisitor& visitor) {
  for (auto& o : operands_) o->VisitReferences(visitor);
}

int64_t FormulaReference::CountCells() const {
  int64_t n = 0;
  for (const auto& o : operands_) n += o->CountCells();
  return n;
}

bool FormulaReference::HasBrokenReference() const {
  for (const auto& o : operands_) {
    if (o->HasBrokenReference()) return true;
  }
  return false;
}

}  // namespace quadrell
