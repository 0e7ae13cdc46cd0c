#pragma once
// A name bound by LET or LAMBDA: where it is declared (a parameter of the
// LAMBDA, a name of the LET) and where the body uses it. Files write it with
// the "_xlpm." prefix, an optional parameter in brackets.
#include <string>

#include "formula/FormulaNode.h"

namespace quadrell {

class FormulaParameter final : public FormulaNode {
 public:
  FormulaParameter(std::u16string spelling, uintptr_t key, bool declaration, bool optional = false)
      : FormulaNode(FormulaNodeKind::Parameter),
        spelling_(std::move(spelling)),
        key_(key),
        declaration_(declaration),
        optional_(optional) {}

  // A use gives what the name is bound to now; a declaration, or a use outside
  // its scope, gives #NAME?.
  std::unique_ptr<Matrix> Evaluate() override;
  const Value* EvaluateValue() override;
  bool HasNextCell() override { return false; }
  Cell* NextCell() override { return nullptr; }
  void ResetCells() override {}
  bool HasNextRange() override { return false; }
  Range* NextRange() override { return nullptr; }
  void ResetRanges() override {}
  std::unique_ptr<FormulaNode> CopyShifted(int32_t, int32_t) const override {
    return std::make_unique<FormulaParameter>(spelling_, key_, declaration_, optional_);
  }
  void AppendText(std::u16string& out, std::u16string_view language) const override;
  void VisitReferences(ReferenceVisitor&) override {}
  int64_t CountCells() const override { return 0; }

  uintptr_t Key() const { return key_; }
  bool IsDeclaration() const { return declaration_; }
  bool IsOptional() const { return optional_; }
  // The cell or range the name is bound to as itself, or null.
  FormulaNode* BoundReference() const;

 private:
  std::u16string spelling_;
  uintptr_t key_;
  bool declaration_;
  bool optional_;
};

}  // namespace quadrell
