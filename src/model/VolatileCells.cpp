#include "model/VolatileCells.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "formula/Formula.h"
#include "formula/FormulaBinaryOperation.h"
#include "formula/FormulaFunction.h"
#include "formula/FormulaUnaryOperation.h"
#include "model/Cell.h"
#include "platform/Deferred.h"

namespace quadrell {

namespace {

bool IsVolatileName(std::u16string_view name) {
  for (std::u16string_view v :
       {u"NOW", u"TODAY", u"RAND", u"RANDBETWEEN", u"RANDARRAY", u"OFFSET", u"INDIRECT", u"INDIRECT.X", u"CELL"}) {
    if (name == v) return true;
  }
  return false;
}

// Formulas nest no deeper than the parser allows, so the walk cannot run out of stack.
bool Calls(const FormulaNode* node) {
  if (!node) return false;
  switch (node->Kind()) {
    case FormulaNodeKind::Unary:
      return Calls(static_cast<const FormulaUnaryOperation*>(node)->GetOperand());
    case FormulaNodeKind::Binary: {
      auto* b = static_cast<const FormulaBinaryOperation*>(node);
      return Calls(b->GetLeft()) || Calls(b->GetRight());
    }
    case FormulaNodeKind::Function: {
      auto* f = static_cast<const FormulaFunction*>(node);
      if (IsVolatileName(f->GetEntry()->english)) return true;
      for (size_t i = 0; i < f->ArgumentCount(); ++i) {
        if (Calls(f->Argument(i))) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

bool CallsVolatileFunction(const Formula& formula) { return Calls(formula.GetRoot()); }

VolatileCells::~VolatileCells() {
  if (queued_) CancelSoon(this);
}

void VolatileCells::Recalculate() {
  if (recalculating_ || cells_.empty()) return;
  recalculating_ = true;
  // In reading order, so random numbers are drawn in the same order each time.
  std::vector<Cell*> cells(cells_.begin(), cells_.end());
  std::sort(cells.begin(), cells.end(), [](const Cell* a, const Cell* b) {
    int32_t ra = a->GetRowIndex(), rb = b->GetRowIndex();
    return ra != rb ? ra < rb : a->GetColumnIndex() < b->GetColumnIndex();
  });
  for (Cell* cell : cells) {
    // A cell may leave the list while others compute (a spill taking its place).
    if (cells_.count(cell)) cell->Recalculate();
  }
  recalculating_ = false;
}

void VolatileCells::NoteChange() {
  if (cells_.empty() || recalculating_ || queued_) return;
  queued_ = true;
  RunSoon(this, [this] {
    queued_ = false;
    Recalculate();
  });
}

}  // namespace quadrell
