// Matrices as spreadsheet files define them: MDETERM, MINVERSE and MMULT
// take numbers only (an empty cell or a text is #VALUE!), MUNIT gives 1 and
// 0, and SEQUENCE and RANDARRAY build arrays that spill. Sizes are bounded:
// an array beyond what a sheet's range may hold is refused, never allocated.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;

std::unique_ptr<Matrix> Error(std::u16string_view e) { return ErrorResult(e); }

// The numbers of an argument row by row, with its size; null when every value
// is a number, else the error to give.
struct Numbers {
  int32_t columns = 0, rows = 0;
  std::vector<double> values;  // row by row
  double& At(int32_t column, int32_t row) {
    return values[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
  }
};

const Value* ReadMatrix(FormulaNode* node, Numbers& out) {
  Grid g;
  {
    // A computed argument is an array: A1:B2*2 is taken position by position.
    ArrayEvaluationScope arrays;
    g = GridOf(node);
  }
  if (g.Size() == 0 || g.Size() > static_cast<size_t>(kMaxMatrixValues)) return NewError(kErrorValue);
  out.columns = g.columns;
  out.rows = g.rows;
  out.values.assign(g.Size(), 0);
  for (int32_t c = 0; c < g.columns; ++c) {
    for (int32_t r = 0; r < g.rows; ++r) {
      const Value* v = g.At(c, r);
      if (IsErrorValue(v)) return v;
      if (!v->IsNumeric() || v->IsBoolean()) return NewError(kErrorValue);
      out.At(c, r) = v->Number();
    }
  }
  return nullptr;
}

std::unique_ptr<Matrix> NumberMatrix(Numbers& m) {
  auto result = std::make_unique<ArrayMatrix>(m.columns, m.rows);
  for (int32_t r = 0; r < m.rows; ++r) {
    for (int32_t c = 0; c < m.columns; ++c) {
      double x = m.At(c, r);
      result->SetAt(c, r, std::isfinite(x) ? NewNumber(x, kFormatGeneral) : NewError(kErrorNum));
    }
  }
  return result;
}

// Square matrices beyond this are refused: elimination costs n^3 steps.
constexpr int32_t kMaxSquare = 500;

// LU elimination with partial pivoting of the square matrix in place; the
// determinant, and the row swaps in `order` when given.
double Eliminate(Numbers& m, std::vector<int32_t>* order) {
  int32_t n = m.rows;
  double det = 1;
  if (order) {
    order->resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) (*order)[static_cast<size_t>(i)] = i;
  }
  for (int32_t k = 0; k < n; ++k) {
    int32_t pivot = k;
    for (int32_t r = k + 1; r < n; ++r) {
      if (std::fabs(m.At(k, r)) > std::fabs(m.At(k, pivot))) pivot = r;
    }
    if (m.At(k, pivot) == 0) return 0;
    if (pivot != k) {
      for (int32_t c = 0; c < n; ++c) std::swap(m.At(c, k), m.At(c, pivot));
      if (order) std::swap((*order)[static_cast<size_t>(k)], (*order)[static_cast<size_t>(pivot)]);
      det = -det;
    }
    double p = m.At(k, k);
    det *= p;
    for (int32_t r = k + 1; r < n; ++r) {
      double f = m.At(k, r) / p;
      m.At(k, r) = f;
      if (f == 0) continue;
      for (int32_t c = k + 1; c < n; ++c) m.At(c, r) -= f * m.At(c, k);
    }
  }
  return det;
}

std::unique_ptr<Matrix> MDeterm(FormulaFunction& call) {
  Numbers m;
  if (const Value* e = ReadMatrix(call.Argument(0), m)) return SingleValue(e);
  if (m.columns != m.rows || m.rows > kMaxSquare) return Error(kErrorValue);
  double det = Eliminate(m, nullptr);
  if (!std::isfinite(det)) return Error(kErrorNum);
  return NumberResult(det, kFormatGeneral);
}

// A singular matrix has no inverse: #NUM!.
std::unique_ptr<Matrix> MInverse(FormulaFunction& call) {
  Numbers m;
  if (const Value* e = ReadMatrix(call.Argument(0), m)) return SingleValue(e);
  if (m.columns != m.rows || m.rows > kMaxSquare) return Error(kErrorValue);
  int32_t n = m.rows;
  // The scale of the entries tells a vanishing pivot from a small one.
  double scale = 0;
  for (double x : m.values) scale = std::max(scale, std::fabs(x));
  std::vector<int32_t> order;
  Numbers lu = m;
  double det = Eliminate(lu, &order);
  bool singular = det == 0 || !std::isfinite(det);
  for (int32_t k = 0; k < n && !singular; ++k) singular = std::fabs(lu.At(k, k)) <= 1e-15 * scale;
  if (singular) return Error(kErrorNum);
  Numbers inverse{n, n, std::vector<double>(static_cast<size_t>(n) * static_cast<size_t>(n), 0)};
  std::vector<double> x(static_cast<size_t>(n));
  for (int32_t col = 0; col < n; ++col) {
    // Solve L U x = P e_col: forward, then back substitution.
    for (int32_t i = 0; i < n; ++i) {
      double s = order[static_cast<size_t>(i)] == col ? 1 : 0;
      for (int32_t j = 0; j < i; ++j) s -= lu.At(j, i) * x[static_cast<size_t>(j)];
      x[static_cast<size_t>(i)] = s;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
      double s = x[static_cast<size_t>(i)];
      for (int32_t j = i + 1; j < n; ++j) s -= lu.At(j, i) * x[static_cast<size_t>(j)];
      x[static_cast<size_t>(i)] = s / lu.At(i, i);
    }
    for (int32_t i = 0; i < n; ++i) inverse.At(col, i) = x[static_cast<size_t>(i)];
  }
  return NumberMatrix(inverse);
}

// MMULT(a; b): the columns of a must match the rows of b.
std::unique_ptr<Matrix> MMultFile(FormulaFunction& call) {
  Numbers a, b;
  if (const Value* e = ReadMatrix(call.Argument(0), a)) return SingleValue(e);
  if (const Value* e = ReadMatrix(call.Argument(1), b)) return SingleValue(e);
  if (a.columns != b.rows) return Error(kErrorValue);
  int64_t cells = int64_t{a.rows} * b.columns;
  if (cells > kMaxMatrixValues || static_cast<double>(cells) * a.columns > 1e9) return Error(kErrorNum);
  Numbers product{b.columns, a.rows, std::vector<double>(static_cast<size_t>(cells), 0)};
  for (int32_t r = 0; r < a.rows; ++r) {
    for (int32_t k = 0; k < a.columns; ++k) {
      double f = a.At(k, r);
      for (int32_t c = 0; c < b.columns; ++c) product.At(c, r) += f * b.At(c, k);
    }
  }
  return NumberMatrix(product);
}

// The whole-number size of an array from argument i (its default when left
// out or empty): below 1 is #CALC! for 0 and #VALUE! for less.
const Value* ArraySize(FormulaFunction& call, size_t i, double& out) {
  out = 1;
  if (call.Argument(i) && ArgValue(call, i)->Kind() != ValueKind::Empty) {
    if (const Value* e = ArgFileNumber(call, i, out)) return e;
  }
  out = std::trunc(out);
  if (out < 0) return NewError(kErrorValue);
  if (out == 0) return NewError(u"#CALC!");
  return nullptr;
}

// An array of rows x columns beyond a sheet range's size is refused.
bool TooLarge(double rows, double columns) { return rows * columns > static_cast<double>(kMaxMatrixValues); }

std::unique_ptr<Matrix> MUnitFile(FormulaFunction& call) {
  double n;
  if (const Value* e = ArgFileNumber(call, 0, n)) return SingleValue(e);
  n = std::trunc(n);
  if (n < 1) return Error(kErrorValue);
  if (TooLarge(n, n)) return Error(kErrorNum);
  auto size = static_cast<int32_t>(n);
  auto result = std::make_unique<ArrayMatrix>(size, size);
  const Value* one = NewNumber(1, kFormatGeneral);
  const Value* zero = NewNumber(0, kFormatGeneral);
  for (int32_t r = 0; r < size; ++r) {
    for (int32_t c = 0; c < size; ++c) result->SetAt(c, r, c == r ? one : zero);
  }
  return result;
}

// SEQUENCE(rows; [columns]; [start]; [step]): filled row by row.
std::unique_ptr<Matrix> Sequence(FormulaFunction& call) {
  double rows, columns, start = 1, step = 1;
  if (const Value* e = ArraySize(call, 0, rows)) return SingleValue(e);
  if (const Value* e = ArraySize(call, 1, columns)) return SingleValue(e);
  for (auto [i, target] : {std::pair<size_t, double*>{2, &start}, {3, &step}}) {
    if (call.Argument(i) && ArgValue(call, i)->Kind() != ValueKind::Empty) {
      if (const Value* e = ArgFileNumber(call, i, *target)) return SingleValue(e);
    }
  }
  if (TooLarge(rows, columns)) return Error(kErrorNum);
  auto result = std::make_unique<ArrayMatrix>(static_cast<int32_t>(columns), static_cast<int32_t>(rows));
  double k = 0;
  for (int32_t r = 0; r < result->Rows(); ++r) {
    for (int32_t c = 0; c < result->Columns(); ++c, ++k) {
      double x = start + k * step;
      result->SetAt(c, r, std::isfinite(x) ? NewNumber(x, kFormatGeneral) : NewError(kErrorNum));
    }
  }
  return result;
}

std::mt19937_64& Generator() {
  static std::mt19937_64 generator(std::random_device{}());
  return generator;
}

// RANDARRAY([rows]; [columns]; [min]; [max]; [whole numbers]): a minimum above
// the maximum is #VALUE!, and so are bounds that are no whole numbers when
// whole numbers are asked for.
std::unique_ptr<Matrix> RandArray(FormulaFunction& call) {
  double rows, columns, lo = 0, hi = 1, whole = 0;
  if (const Value* e = ArraySize(call, 0, rows)) return SingleValue(e);
  if (const Value* e = ArraySize(call, 1, columns)) return SingleValue(e);
  for (auto [i, target] : {std::pair<size_t, double*>{2, &lo}, {3, &hi}, {4, &whole}}) {
    if (call.Argument(i) && ArgValue(call, i)->Kind() != ValueKind::Empty) {
      if (const Value* e = ArgFileNumber(call, i, *target)) return SingleValue(e);
    }
  }
  if (lo > hi) return Error(kErrorValue);
  if (!std::isfinite(hi - lo)) return Error(kErrorNum);
  if (whole != 0 && (lo != std::floor(lo) || hi != std::floor(hi) || std::fabs(lo) > 9e15 || std::fabs(hi) > 9e15))
    return Error(kErrorValue);
  if (TooLarge(rows, columns)) return Error(kErrorNum);
  auto result = std::make_unique<ArrayMatrix>(static_cast<int32_t>(columns), static_cast<int32_t>(rows));
  std::uniform_real_distribution<double> real(0.0, 1.0);
  std::uniform_int_distribution<int64_t> integer(whole != 0 ? static_cast<int64_t>(lo) : 0,
                                                 whole != 0 ? static_cast<int64_t>(hi) : 0);
  for (int32_t r = 0; r < result->Rows(); ++r) {
    for (int32_t c = 0; c < result->Columns(); ++c) {
      double x = whole != 0 ? static_cast<double>(integer(Generator())) : lo + (hi - lo) * real(Generator());
      result->SetAt(c, r, NewNumber(x, kFormatGeneral));
    }
  }
  return result;
}

const FunctionDefinition kFunctions[] = {
    {u"MDETERM", u"MDET", "e", MDeterm},
    {u"MINVERSE", u"MINV", "e", MInverse},
    {u"SEQUENCE", u"SEQUENZ", "eooo", Sequence},
    {u"RANDARRAY", u"ZUFALLSMATRIX", "ooooo", RandArray},
};

const FileFunctionDefinition kMeanings[] = {
    {u"MUNIT", "e", MUnitFile},
    {u"MMULT", "ee", MMultFile},
};

}  // namespace

std::span<const FunctionDefinition> FileMatrixLibraryFunctions() { return kFunctions; }
std::span<const FileFunctionDefinition> FileMatrixLibraryMeanings() { return kMeanings; }

}  // namespace quadrell
