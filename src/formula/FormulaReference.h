#pragma once
// References worked out from other references: the range operator between
// two references (A1:INDEX(B:B,3)), their intersection (A1:C3 B2:D4), their
// union ((A1:A2,C1:C2)), a reference through a run of sheets (Sheet1:Sheet3!B2),
// a defined name, and the area a formula's result spilled over (A1#). The
// operands are the node's children, so the cells and ranges they name are
// read and followed like any other reference of the formula.
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaNode.h"

namespace quadrell {

class FormulaValue;

// A rectangle of one sheet.
struct ReferenceArea {
  Sheet* sheet = nullptr;
  int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
};

// The area a node refers to: cell and range references, the references of
// this class, and what INDEX, OFFSET and INDIRECT give. False when the node
// gives no single area; then problem, when set, is the error it gives.
bool AreaOf(FormulaNode* node, ReferenceArea& area, const Value** problem = nullptr);

// A block of cells read live as the result of a reference.
std::unique_ptr<Matrix> AreaMatrix(const ReferenceArea& area);

class FormulaReference final : public FormulaNode {
 public:
  enum class Op : uint8_t { kRange, kIntersection, kUnion, kSheets, kName, kSpill, kAnchorArray };

  // The range operator, the intersection or the union over the operands.
  static std::unique_ptr<FormulaReference> Operator(Op op, std::vector<std::unique_ptr<FormulaNode>> operands);
  // One reference for each sheet from the first to the last, all naming the same cells.
  static std::unique_ptr<FormulaReference> Sheets(Sheet* first, Sheet* last,
                                                  std::vector<std::unique_ptr<FormulaNode>> perSheet);
  // A name as written, with the sheet written before it (Sheet1!Name) or
  // null, and its definition compiled for this use; without one it reads #NAME?.
  static std::unique_ptr<FormulaReference> Name(std::u16string spelling, Sheet* qualifier,
                                                std::unique_ptr<FormulaNode> definition);
  // A1# (or _xlfn.ANCHORARRAY(A1) when anchorArray): the area the formula at A1 spilled over.
  static std::unique_ptr<FormulaReference> Spill(std::unique_ptr<FormulaNode> anchor, bool anchorArray);

  std::unique_ptr<Matrix> Evaluate() override;
  const Value* EvaluateValue() override;
  bool HasNextCell() override;
  Cell* NextCell() override;
  void ResetCells() override;
  bool HasNextRange() override;
  Range* NextRange() override;
  void ResetRanges() override;
  std::unique_ptr<FormulaNode> CopyShifted(int32_t columnOffset, int32_t rowOffset) const override;
  void AppendText(std::u16string& out, std::u16string_view language) const override;
  void VisitReferences(ReferenceVisitor& visitor) override;
  int64_t CountCells() const override;
  bool HasBrokenReference() const override;

  Op GetOperator() const { return op_; }
  // The area the reference gives now; false for unions, errors and names of values.
  bool Area(ReferenceArea& area, const Value** problem);
  size_t OperandCount() const { return operands_.size(); }
  FormulaNode* Operand(size_t i) const { return i < operands_.size() ? operands_[i].get() : nullptr; }

 private:
  explicit FormulaReference(Op op) : FormulaNode(FormulaNodeKind::Reference), op_(op) {}
  // Every value of every operand, one after another in a column.
  std::unique_ptr<Matrix> AllValues();

  Op op_;
  size_t cursor_ = 0;
  std::vector<std::unique_ptr<FormulaNode>> operands_;
  Sheet* firstSheet_ = nullptr;  // kSheets: the sheets as written; kName: the qualifying sheet
  Sheet* lastSheet_ = nullptr;
  std::u16string spelling_;      // kName
};

}  // namespace quadrell
