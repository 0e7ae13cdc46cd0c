#pragma once
// How a formula read from a file computes a range or an array where one value
// is wanted. In a plain formula a range operand stands for the cell of the
// formula's own row or column (the implicit intersection); inside an array
// formula, a dynamic array or an argument of SUMPRODUCT, operators work element
// by element instead. The cell computing a file formula opens a site for its
// position; array functions open an array scope around their arguments.
#include <cstdint>
#include <memory>

#include "value/Matrix.h"
#include "value/Value.h"

namespace quadrell {

class FormulaFunction;
class FormulaNode;
struct FunctionEntry;

// The position of the file formula being computed, for as long as it lives.
class FileEvaluationSite {
 public:
  FileEvaluationSite(int32_t row, int32_t column, bool array);
  ~FileEvaluationSite();
  FileEvaluationSite(const FileEvaluationSite&) = delete;
  FileEvaluationSite& operator=(const FileEvaluationSite&) = delete;

 private:
  int32_t row_, column_;
  bool active_, array_;
};

// Operators inside compute element by element while it lives.
class ArrayEvaluationScope {
 public:
  ArrayEvaluationScope();
  ~ArrayEvaluationScope();
  ArrayEvaluationScope(const ArrayEvaluationScope&) = delete;
  ArrayEvaluationScope& operator=(const ArrayEvaluationScope&) = delete;

 private:
  bool array_;
};

// True inside an array formula or an array function's arguments.
bool InArrayEvaluation();

// The value an operand gives where one value is wanted: a range of a file
// formula outside array evaluation is intersected with the formula's row or
// column (#VALUE! when it lies beside it); every other node gives its value.
const Value* OperandValue(FormulaNode* node);

// The value a plain file formula shows of its result: a block of several
// cells (OFFSET, INDEX or IF giving a range) is intersected with the
// formula's row or column like a range operand; anything else gives its first value.
const Value* ShownValue(const Matrix& m);

// The operand's matrix for element-by-element work: a range as a view of its
// cells, anything else evaluated.
std::unique_ptr<Matrix> OperandMatrix(FormulaNode* node);

// The size two operands combine to: a side one wide or high is repeated along
// the other's; otherwise the larger.
int32_t CombinedExtent(int32_t a, int32_t b);
// The value of a matrix at a position of the combined result: a side one wide
// or high is repeated, positions beyond the matrix are #N/A.
const Value* BroadcastAt(const Matrix& m, int32_t column, int32_t row);

// A function whose arguments are arrays in a file's formula (SUMPRODUCT,
// MMULT, LOOKUP, MAP ...): their operators work element by element even in a
// plain formula.
bool TakesArrays(const FunctionEntry& entry);

// A function of single values (IF, LEN, ABS ...) whose arguments give arrays,
// computed for each position of their combined size; null when the function
// takes arrays itself or every argument is one value.
std::unique_ptr<Matrix> EvaluatePerPosition(FormulaFunction& call);

// A result sized to a fixed area of cells (an array formula over a range):
// one value fills it, one row or column repeats, positions beyond are #N/A.
std::unique_ptr<Matrix> FitToArea(const Matrix& m, int32_t columns, int32_t rows);

}  // namespace quadrell
