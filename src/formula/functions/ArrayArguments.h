#pragma once
// What the functions that take and give whole arrays share: an argument read
// as an array (operators inside work element by element), an optional whole
// number, a size check before anything is allocated, and building a result.
#include <cmath>
#include <memory>

#include "formula/functions/FileMeaningSupport.h"

namespace quadrell::fn {

constexpr std::u16string_view kErrorCalc = u"#CALC!";

// The values of the argument; A1:A9>2 inside it compares each position.
inline Grid ArrayArgument(FormulaNode* node) {
  ArrayEvaluationScope arrays;
  return GridOf(node);
}

// Whether an argument was left out: absent, or written empty (TAKE(A1:C3,,2)).
inline bool Omitted(FormulaFunction& call, size_t i) {
  FormulaNode* node = call.Argument(i);
  return !node || (node->Kind() == FormulaNodeKind::Constant && node->EvaluateValue()->Kind() == ValueKind::Empty);
}

// The optional argument i as a whole number (cut towards zero), or the
// fallback when left out; null, or the error to give.
inline const Value* WholeOption(FormulaFunction& call, size_t i, double fallback, double& out) {
  out = fallback;
  if (Omitted(call, i)) return nullptr;
  if (const Value* e = ArgFileNumber(call, i, out)) return e;
  out = std::trunc(out);
  return nullptr;
}

// A result of that size can be built (not empty, not beyond what a matrix holds).
inline bool FitsMatrix(int64_t columns, int64_t rows) {
  return columns >= 1 && rows >= 1 && columns <= kMaxMatrixValues && rows <= kMaxMatrixValues &&
         columns * rows <= kMaxMatrixValues;
}

// A matrix of the size filled with at(column, row); one value stays one value.
template <typename At>
std::unique_ptr<Matrix> BuildMatrix(int32_t columns, int32_t rows, At at) {
  if (columns == 1 && rows == 1) return SingleValue(at(0, 0));
  auto result = std::make_unique<ArrayMatrix>(columns, rows);
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < rows; ++r) result->SetAt(c, r, at(c, r));
  }
  return result;
}

}  // namespace quadrell::fn
