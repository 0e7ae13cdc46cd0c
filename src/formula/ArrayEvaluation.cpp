#include "formula/ArrayEvaluation.h"

#include <unordered_set>
#include <vector>

#include "formula/CellBlock.h"
#include "formula/FormulaConstant.h"
#include "formula/FormulaFunction.h"
#include "formula/FormulaParameter.h"
#include "formula/FormulaRange.h"
#include "formula/functions/Functions.h"

namespace quadrell {

namespace {

// Evaluation never recurses into other formulas, so one site per thread is
// the formula being computed (a file may be computed on a thread of its own).
struct EvaluationState {
  bool site = false;
  bool array = false;
  int32_t row = 0;
  int32_t column = 0;
};

thread_local EvaluationState gState;

const Value* NotAvailable() {
  static const Value* value = NewError(u"#N/A");
  return value;
}

// Functions of single values: given arrays inside array evaluation, they are
// computed position by position. Functions that take ranges or arrays (SUM,
// INDEX, MATCH, lookups) are not among them.
bool TakesSingleValues(const FunctionEntry& entry) {
  static const std::unordered_set<std::u16string_view>* names = new std::unordered_set<std::u16string_view>{
      u"IF",      u"IFERROR", u"IFNA",      u"NOT",       u"ISBLANK", u"ISNUMBER", u"ISTEXT",    u"ISERROR",
      u"ISNA",    u"ISERR",   u"ISLOGICAL", u"ISNONTEXT", u"ISEVEN",    u"ISODD",   u"N",        u"ABS",       u"SIGN",
      u"INT",     u"TRUNC",   u"ROUND",     u"ROUNDUP",   u"ROUNDDOWN", u"MOD",    u"POWER",     u"SQRT",
      u"EXP",     u"LN",      u"LOG",       u"LOG10",     u"FLOOR",   u"CEILING",  u"LEN",       u"LEFT",
      u"RIGHT",   u"MID",     u"UPPER",     u"LOWER",     u"TRIM",    u"PROPER",   u"VALUE",     u"TEXT",
      u"EXACT",   u"FIND",    u"SEARCH",    u"SUBSTITUTE", u"REPLACE", u"REPT",    u"CODE",      u"CHAR",
      u"DATE",    u"YEAR",    u"MONTH",     u"DAY",       u"HOUR",    u"MINUTE",   u"SECOND",    u"WEEKDAY",
      u"DATEVALUE", u"TIMEVALUE", u"CLEAN", u"UNICHAR", u"UNICODE", u"NUMBERVALUE", u"CONVERT", u"GESTEP",
      u"DELTA", u"REGEXTEST",
      // Math and trigonometry.
      u"SIN",     u"COS",     u"TAN",       u"ASIN",      u"ACOS",    u"ATAN",     u"ATAN2",     u"SINH",
      u"COSH",    u"TANH",    u"ASINH",     u"ACOSH",     u"ATANH",   u"COT",      u"COTH",      u"ACOT",
      u"ACOTH",   u"SEC",     u"SECH",      u"CSC",       u"CSCH",    u"DEGREES",  u"RADIANS",   u"FACT",
      u"FACTDOUBLE", u"COMBIN", u"COMBINA", u"PERMUT",    u"PERMUTATIONA", u"QUOTIENT", u"EVEN", u"ODD",
      u"BASE",    u"DECIMAL", u"SQRTPI",    u"MROUND",    u"FLOOR.MATH", u"CEILING.MATH", u"FLOOR.PRECISE",
      u"CEILING.PRECISE", u"ISO.CEILING", u"ECMA.CEILING",
  };
  for (char letter : entry.signature) {
    if (letter != 'e' && letter != 'b' && letter != 'o') return false;
  }
  return names->count(entry.english) > 0 || IsDistributionOfNumbers(entry.english) ||
         IsSpecialFunctionOfNumbers(entry.english);
}

}  // namespace

bool TakesArrays(const FunctionEntry& entry) {
  static const std::unordered_set<std::u16string_view>* names = new std::unordered_set<std::u16string_view>{
      u"SUMPRODUCT", u"MMULT", u"MDETERM", u"MINVERSE", u"LOOKUP", u"FREQUENCY", u"LINEST", u"LOGEST", u"TREND",
      u"GROWTH", u"CORREL", u"PEARSON", u"RSQ", u"SLOPE", u"INTERCEPT", u"STEYX", u"FORECAST", u"FORECAST.LINEAR",
      u"COVAR", u"COVARIANCE.P", u"COVARIANCE.S", u"SUMX2MY2", u"SUMX2PY2", u"SUMXMY2", u"PROB", u"TTEST",
      u"T.TEST", u"CHITEST", u"CHISQ.TEST", u"FTEST", u"F.TEST", u"AGGREGATE", u"MAP", u"REDUCE", u"SCAN",
      u"BYROW", u"BYCOL", u"FILTER", u"SORT", u"SORTBY", u"UNIQUE", u"XLOOKUP", u"XMATCH",
  };
  return names->count(entry.english) > 0;
}

std::unique_ptr<Matrix> EvaluatePerPosition(FormulaFunction& call) {
  const FunctionEntry* entry = call.GetEntry();
  if (!entry || !TakesSingleValues(*entry)) return nullptr;
  std::vector<std::unique_ptr<Matrix>> arguments;
  int32_t columns = 1, rows = 1;
  bool array = false;
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    arguments.push_back(call.Argument(i)->Evaluate());
    const Matrix& m = *arguments.back();
    array = array || m.ValueCount() != 1;
    columns = CombinedExtent(columns, m.Columns());
    rows = CombinedExtent(rows, m.Rows());
  }
  if (!array) return nullptr;
  if (columns < 1 || rows < 1 || int64_t{columns} * rows > kMaxRangePositions) return SingleValue(NewError(u"Matrix Error"));
  auto result = std::make_unique<ArrayMatrix>(columns, rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      std::vector<std::unique_ptr<FormulaNode>> values;
      for (const auto& m : arguments) values.push_back(std::make_unique<FormulaConstant>(BroadcastAt(*m, c, r)));
      FormulaFunction single(std::move(values), entry, call.GetSheet());
      // A file's call computes each position with the file's meaning.
      single.SetFileMeaning(call.HasFileMeaning());
      std::unique_ptr<Matrix> one = single.HasFileMeaning() && entry->fileImplementation
                                        ? entry->fileImplementation(single)
                                        : entry->implementation(single);
      const Value* v = one ? one->GetAt(0, 0) : nullptr;
      result->SetAt(c, r, v ? v : EmptyValue());
    }
  }
  return result;
}

FileEvaluationSite::FileEvaluationSite(int32_t row, int32_t column, bool array)
    : row_(gState.row), column_(gState.column), active_(gState.site), array_(gState.array) {
  gState.site = true;
  gState.row = row;
  gState.column = column;
  gState.array = array;
}

FileEvaluationSite::~FileEvaluationSite() {
  gState.site = active_;
  gState.row = row_;
  gState.column = column_;
  gState.array = array_;
}

ArrayEvaluationScope::ArrayEvaluationScope() : array_(gState.array) { gState.array = true; }

ArrayEvaluationScope::~ArrayEvaluationScope() { gState.array = array_; }

bool InArrayEvaluation() { return gState.array; }

const Value* OperandValue(FormulaNode* node) {
  if (node->Kind() == FormulaNodeKind::Parameter) {
    // A LET or LAMBDA name bound to a range intersects as the range does.
    if (FormulaNode* bound = static_cast<FormulaParameter*>(node)->BoundReference()) return OperandValue(bound);
  }
  if (node->Kind() != FormulaNodeKind::Range || !gState.site || gState.array) return node->EvaluateValue();
  auto* range = static_cast<FormulaRange*>(node);
  if (const Value* problem = range->Problem()) return problem;
  int32_t r1, c1, r2, c2;
  if (!range->Bounds(r1, c1, r2, c2)) return NewError(u"Ref");
  // A range on another sheet intersects with the same row or column there.
  int32_t row = r1 == r2 ? r1 : gState.row;
  int32_t column = c1 == c2 ? c1 : gState.column;
  if (row < r1 || row > r2 || column < c1 || column > c2 || (r1 != r2 && c1 != c2)) return NewError(u"#VALUE!");
  return range->Block().ValueAt(column - c1, row - r1);
}

const Value* ShownValue(const Matrix& m) {
  auto* block = dynamic_cast<const BlockMatrix*>(&m);
  if (!block || m.ValueCount() <= 1 || !gState.site || gState.array) return m.GetAt(0, 0);
  const CellBlock& b = block->Block();
  int32_t r1 = b.FirstRow(), c1 = b.FirstColumn(), r2 = r1 + b.Rows() - 1, c2 = c1 + b.Columns() - 1;
  int32_t row = r1 == r2 ? r1 : gState.row;
  int32_t column = c1 == c2 ? c1 : gState.column;
  if (row < r1 || row > r2 || column < c1 || column > c2 || (r1 != r2 && c1 != c2)) return NewError(u"#VALUE!");
  return b.ValueAt(column - c1, row - r1);
}

std::unique_ptr<Matrix> OperandMatrix(FormulaNode* node) { return node->Evaluate(); }

int32_t CombinedExtent(int32_t a, int32_t b) {
  if (a == 1) return b;
  if (b == 1) return a;
  return a > b ? a : b;
}

const Value* BroadcastAt(const Matrix& m, int32_t column, int32_t row) {
  int32_t c = m.Columns() == 1 ? 0 : column;
  int32_t r = m.Rows() == 1 ? 0 : row;
  if (c >= m.Columns() || r >= m.Rows()) return NotAvailable();
  const Value* v = m.GetAt(c, r);
  return v ? v : EmptyValue();
}

std::unique_ptr<Matrix> FitToArea(const Matrix& m, int32_t columns, int32_t rows) {
  auto out = std::make_unique<ArrayMatrix>(columns, rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) out->SetAt(c, r, BroadcastAt(m, c, r));
  }
  return out;
}

}  // namespace quadrell
