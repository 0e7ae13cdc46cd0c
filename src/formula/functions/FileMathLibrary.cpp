// Arithmetic of whole numbers, rounding to multiples, number bases, sums of
// squares and the random numbers as spreadsheet files define them: an error
// in an argument is the result, a text stands for a number only when it holds
// one, arguments out of range give #NUM! and results too large to hold #NUM!.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "formula/CellBlock.h"
#include "formula/FormulaValue.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "model/Cell.h"
#include "model/RangeDependencies.h"
#include "model/Row.h"
#include "model/Sheet.h"

namespace quadrell {
namespace {

using namespace fn;

std::unique_ptr<Matrix> Error(std::u16string_view e) { return ErrorResult(e); }

// A finite number, or #NUM! for one too large to hold.
std::unique_ptr<Matrix> Number(double x) {
  if (!std::isfinite(x)) return Error(kErrorNum);
  return NumberResult(x, kFormatGeneral);
}

// Reads the numbers of arguments i, j ... into the references; the first error met.
template <typename... D>
const Value* ReadNumbers(FormulaFunction& call, size_t first, D&... out) {
  const Value* error = nullptr;
  size_t i = first;
  ((error = error ? error : ArgFileNumber(call, i++, out)), ...);
  return error;
}

// An optional number: its default when left out or empty.
const Value* OptionalNumber(FormulaFunction& call, size_t i, double fallback, double& out) {
  out = fallback;
  if (!call.Argument(i) || ArgValue(call, i)->Kind() == ValueKind::Empty) return nullptr;
  return ArgFileNumber(call, i, out);
}

// --- Whole numbers

std::unique_ptr<Matrix> Fact(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  x = std::trunc(x);
  if (x < 0 || x > 170) return Error(kErrorNum);
  double p = 1;
  for (int k = 2; k <= static_cast<int>(x); ++k) p *= k;
  return Number(p);
}

std::unique_ptr<Matrix> FactDouble(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  x = std::trunc(x);
  if (x < 0 || x > 300) return Error(kErrorNum);  // beyond 300!! the product overflows
  double p = 1;
  for (int k = static_cast<int>(x); k >= 2; k -= 2) p *= k;
  return Number(p);
}

// n over k; products stay exact while they fit 2^53, and the result is
// rounded to the whole number it must be.
double Binomial(double n, double k) {
  k = std::min(k, n - k);
  double r = 1;
  for (double i = 1; i <= k && std::isfinite(r); ++i) r = r * (n - k + i) / i;
  return std::round(r);
}

std::unique_ptr<Matrix> Combin(FormulaFunction& call) {
  double n, k;
  if (const Value* e = ReadNumbers(call, 0, n, k)) return SingleValue(e);
  n = std::trunc(n);
  k = std::trunc(k);
  if (n < 0 || k < 0 || n < k) return Error(kErrorNum);
  return Number(Binomial(n, k));
}

// Combinations with repetition: n + k - 1 over k.
std::unique_ptr<Matrix> CombinA(FormulaFunction& call) {
  double n, k;
  if (const Value* e = ReadNumbers(call, 0, n, k)) return SingleValue(e);
  n = std::trunc(n);
  k = std::trunc(k);
  if (n < 0 || k < 0 || (n == 0 && k > 0)) return Error(kErrorNum);
  if (k == 0) return Number(1);
  return Number(Binomial(n + k - 1, k));
}

std::unique_ptr<Matrix> Permut(FormulaFunction& call) {
  double n, k;
  if (const Value* e = ReadNumbers(call, 0, n, k)) return SingleValue(e);
  n = std::trunc(n);
  k = std::trunc(k);
  if (n < 0 || k < 0 || n < k) return Error(kErrorNum);
  double p = 1;
  for (double i = 0; i < k && std::isfinite(p); ++i) p *= n - i;
  return Number(p);
}

std::unique_ptr<Matrix> PermutationA(FormulaFunction& call) {
  double n, k;
  if (const Value* e = ReadNumbers(call, 0, n, k)) return SingleValue(e);
  n = std::trunc(n);
  k = std::trunc(k);
  if (n < 0 || k < 0) return Error(kErrorNum);
  return Number(std::pow(n, k));
}

// The whole numbers of every argument, each at least 0 and below 2^53.
const Value* WholeNumbers(FormulaFunction& call, std::vector<double>& out) {
  if (const Value* e = CollectNumbers(call, 0, out)) return e;
  for (double& x : out) {
    x = std::trunc(x);
    if (x < 0 || x >= 9007199254740992.0) return NewError(kErrorNum);
  }
  return nullptr;
}

// (a + b + ...)! / (a! b! ...), built as a product of binomials.
std::unique_ptr<Matrix> Multinomial(FormulaFunction& call) {
  std::vector<double> xs;
  if (const Value* e = WholeNumbers(call, xs)) return SingleValue(e);
  double total = 0, r = 1;
  for (double x : xs) {
    total += x;
    r *= Binomial(total, x);
    if (!std::isfinite(r)) return Error(kErrorNum);
  }
  return Number(r);
}

double Gcd(double a, double b) {
  while (b != 0) {
    double t = std::fmod(a, b);
    a = b;
    b = t;
  }
  return a;
}

std::unique_ptr<Matrix> GcdFile(FormulaFunction& call) {
  std::vector<double> xs;
  if (const Value* e = WholeNumbers(call, xs)) return SingleValue(e);
  double g = 0;
  for (double x : xs) g = Gcd(g, x);
  return Number(g);
}

std::unique_ptr<Matrix> LcmFile(FormulaFunction& call) {
  std::vector<double> xs;
  if (const Value* e = WholeNumbers(call, xs)) return SingleValue(e);
  if (xs.empty()) return Error(kErrorValue);
  double l = 1;
  for (double x : xs) {
    if (x == 0) return Number(0);
    l = l / Gcd(l, x) * x;
    if (l >= 9007199254740992.0) return Error(kErrorNum);
  }
  return Number(l);
}

std::unique_ptr<Matrix> Quotient(FormulaFunction& call) {
  double n, d;
  if (const Value* e = ReadNumbers(call, 0, n, d)) return SingleValue(e);
  if (d == 0) return Error(kErrorDiv0);
  return Number(std::trunc(n / d));
}

// EVEN rounds away from zero to the next even integer.
std::unique_ptr<Matrix> Even(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  double n = std::ceil(std::fabs(x));
  if (std::fmod(n, 2) != 0) n += 1;
  return Number(x < 0 ? -n : n);
}

std::unique_ptr<Matrix> Sign(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  return Number(x > 0 ? 1 : x < 0 ? -1 : 0);
}

std::unique_ptr<Matrix> Sqrt(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  if (x < 0) return Error(kErrorNum);
  return Number(std::sqrt(x));
}

std::unique_ptr<Matrix> SqrtPi(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  if (x < 0) return Error(kErrorNum);
  return Number(std::sqrt(x * std::numbers::pi));
}

// --- Multiples

// x / step as a whole number in the direction given; a quotient within
// rounding noise of a whole number is that number (0.3 / 0.1 is 3, not 2.999...).
double Steps(double x, double step, bool up) {
  double q = x / step;
  double nearest = std::round(q);
  if (std::fabs(q - nearest) <= 1e-12 * std::max(1.0, std::fabs(q))) return nearest;
  return up ? std::ceil(q) : std::floor(q);
}

// Rounds x to a multiple of |step|: towards +infinity when up, else towards
// -infinity; `mirrorNegative` rounds a negative x as its positive mirror.
double ToMultiple(double x, double step, bool up, bool mirrorNegative) {
  step = std::fabs(step);
  if (step == 0 || x == 0) return 0;
  if (mirrorNegative && x < 0) return -Steps(-x, step, up) * step;
  return Steps(x, step, up) * step;
}

// FLOOR(x; step) and CEILING(x; step): a positive x with a negative step is
// #NUM!; a negative x rounds towards zero or away from it with the step's sign.
std::unique_ptr<Matrix> Multiple(FormulaFunction& call, bool up) {
  double x, step;
  if (const Value* e = ReadNumbers(call, 0, x, step)) return SingleValue(e);
  if (x > 0 && step < 0) return Error(kErrorNum);
  if (step == 0) return up ? Number(0) : (x == 0 ? Number(0) : Error(kErrorDiv0));
  // A negative step mirrors the rounding: -2.5 by -2 goes to -2 for FLOOR.
  return Number(Steps(x, step, up) * step);
}

std::unique_ptr<Matrix> Floor(FormulaFunction& call) { return Multiple(call, false); }
std::unique_ptr<Matrix> Ceiling(FormulaFunction& call) { return Multiple(call, true); }

// FLOOR.MATH(x; [step]; [mode]) and CEILING.MATH: the step's sign is ignored;
// a mode other than 0 rounds negative numbers the other way (away from zero
// for CEILING.MATH, towards zero for FLOOR.MATH).
std::unique_ptr<Matrix> MathMultiple(FormulaFunction& call, bool up) {
  double x, step, mode;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  if (const Value* e = OptionalNumber(call, 1, 1, step)) return SingleValue(e);
  if (const Value* e = OptionalNumber(call, 2, 0, mode)) return SingleValue(e);
  return Number(ToMultiple(x, step, up, mode != 0 && x < 0));
}

std::unique_ptr<Matrix> FloorMath(FormulaFunction& call) { return MathMultiple(call, false); }
std::unique_ptr<Matrix> CeilingMath(FormulaFunction& call) { return MathMultiple(call, true); }

// FLOOR.PRECISE, CEILING.PRECISE and ISO.CEILING: towards -infinity or
// +infinity whatever the signs.
std::unique_ptr<Matrix> PreciseMultiple(FormulaFunction& call, bool up) {
  double x, step;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  if (const Value* e = OptionalNumber(call, 1, 1, step)) return SingleValue(e);
  return Number(ToMultiple(x, step, up, false));
}

std::unique_ptr<Matrix> FloorPrecise(FormulaFunction& call) { return PreciseMultiple(call, false); }
std::unique_ptr<Matrix> CeilingPrecise(FormulaFunction& call) { return PreciseMultiple(call, true); }

// --- Number bases

constexpr double kBaseLimit = 9007199254740992.0;  // 2^53

// BASE(number; radix; [minimum length]): the digits 0-9 and A-Z.
std::unique_ptr<Matrix> BaseFile(FormulaFunction& call) {
  double x, radix, length;
  if (const Value* e = ReadNumbers(call, 0, x, radix)) return SingleValue(e);
  if (const Value* e = OptionalNumber(call, 2, 0, length)) return SingleValue(e);
  x = std::trunc(x);
  radix = std::trunc(radix);
  length = std::trunc(length);
  if (x < 0 || x >= kBaseLimit || radix < 2 || radix > 36 || length < 0 || length > 255) return Error(kErrorNum);
  auto n = static_cast<uint64_t>(x);
  auto r = static_cast<uint64_t>(radix);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % r]);
    n /= r;
  } while (n != 0);
  if (digits.size() < static_cast<size_t>(length)) digits.insert(0, static_cast<size_t>(length) - digits.size(), u'0');
  return TextResult(digits);
}

// DECIMAL(text; radix): letters in either case; another character is #NUM!.
std::unique_ptr<Matrix> DecimalFile(FormulaFunction& call) {
  std::u16string text;
  double radix;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 1, radix)) return SingleValue(e);
  radix = std::trunc(radix);
  if (radix < 2 || radix > 36 || text.size() > 255) return Error(kErrorNum);
  double value = 0;
  for (char16_t c : text) {
    int d = c >= u'0' && c <= u'9'   ? c - u'0'
            : c >= u'A' && c <= u'Z' ? c - u'A' + 10
            : c >= u'a' && c <= u'z' ? c - u'a' + 10
                                     : 99;
    if (d >= radix) return Error(kErrorNum);
    value = value * radix + d;
  }
  return Number(value);
}

// --- Sums of squares and series

std::unique_ptr<Matrix> SumSq(FormulaFunction& call) {
  std::vector<double> xs;
  if (const Value* e = CollectNumbers(call, 0, xs)) return SingleValue(e);
  double s = 0;
  for (double x : xs) s += x * x;
  return Number(s);
}

// SUMX2MY2, SUMX2PY2 and SUMXMY2: over the positions where both arrays hold
// numbers; arrays of different sizes are #N/A.
template <double (*Term)(double, double)>
std::unique_ptr<Matrix> PairSum(FormulaFunction& call) {
  Grid x = GridOf(call.Argument(0));
  Grid y = GridOf(call.Argument(1));
  if (x.Size() != y.Size() || x.Size() == 0) return Error(kErrorNA);
  double s = 0;
  for (size_t i = 0; i < x.Size(); ++i) {
    const Value* a = x.values[i];
    const Value* b = y.values[i];
    if (IsErrorValue(a)) return SingleValue(a);
    if (IsErrorValue(b)) return SingleValue(b);
    bool numbers = a->IsNumeric() && !a->IsBoolean() && b->IsNumeric() && !b->IsBoolean();
    if (numbers) s += Term(a->Number(), b->Number());
  }
  return Number(s);
}

double X2MinusY2(double x, double y) { return x * x - y * y; }
double X2PlusY2(double x, double y) { return x * x + y * y; }
double XMinusY2(double x, double y) { return (x - y) * (x - y); }

// SERIESSUM(x; n; m; coefficients): the sum of a_i x^(n + i m).
std::unique_ptr<Matrix> SeriesSum(FormulaFunction& call) {
  double x, n, m;
  if (const Value* e = ReadNumbers(call, 0, x, n, m)) return SingleValue(e);
  Grid a = GridOf(call.Argument(3));
  double s = 0;
  size_t i = 0;
  // Coefficients row by row, as the array is written.
  for (int32_t r = 0; r < a.rows; ++r) {
    for (int32_t c = 0; c < a.columns; ++c, ++i) {
      const Value* v = a.At(c, r);
      if (IsErrorValue(v)) return SingleValue(v);
      if (!v->IsNumeric() || v->IsBoolean()) return Error(kErrorValue);
      s += v->Number() * std::pow(x, n + static_cast<double>(i) * m);
    }
  }
  return Number(s);
}

// --- Sums

// Adds the numbers of a referenced cell's value; booleans and texts in cells
// add nothing. The value itself when it is an error.
struct Total {
  double sum = 0;
  bool any = false;
  FormatId format = kFormatGeneral;  // that of the first number: a sum of amounts of money stays one
  void Add(const Value* v, double x) {
    if (!any) format = v->IsBoolean() || !v->IsNumeric() ? kFormatGeneral : v->Format();
    any = true;
    sum += x;
  }
  void Add(const Total& t) {
    if (!t.any) return;
    if (!any) format = t.format;
    any = true;
    sum += t.sum;
  }
};

const Value* AddReferenced(const Value* v, Total& total) {
  if (IsErrorValue(v)) return v;
  if (v->IsNumeric() && !v->IsBoolean()) total.Add(v, v->Number());
  return nullptr;
}

// SUM of files: an error in any value read is the result; references give
// their numbers only, typed values count as numbers (TRUE is 1, "3" is 3).
// A range is read over the sheet's used part: a whole column costs its
// filled rows.
std::unique_ptr<Matrix> SumFile(FormulaFunction& call) {
  Total total;
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    FormulaNode* node = call.Argument(i);
    if (node->Kind() == FormulaNodeKind::Range) {
      auto* range = static_cast<FormulaRange*>(node);
      if (const Value* problem = range->Problem()) return SingleValue(problem);
      int32_t r1, c1, r2, c2;
      if (!range->Bounds(r1, c1, r2, c2)) return Error(kErrorRef);
      // Many formulas over one range share the sum the first one computed.
      if (RangeDependencies::CellTable* table = range->Block().Table()) {
        if (!table->hasFileSum) {
          Total part;
          const Value* error = nullptr;
          for (const Cell* cell : table->cells) {
            if (cell && (error = AddReferenced(cell->GetValue(), part))) break;
          }
          table->hasFileSum = true;
          table->fileSum = part.sum;
          table->fileSumFormat = part.format;
          table->fileSumError = error;
        }
        if (table->fileSumError) return SingleValue(table->fileSumError);
        Total part;
        part.sum = table->fileSum;
        part.format = table->fileSumFormat;
        part.any = part.sum != 0 || part.format != kFormatGeneral;
        total.Add(part);
        continue;
      }
      Sheet* sheet = range->GetSheet();
      r2 = std::min(r2, sheet->GetMaxRow());
      c2 = std::min(c2, sheet->GetMaxColumn());
      for (int32_t r = r1; r <= r2; ++r) {
        const Row* row = sheet->FindRow(r);
        for (int32_t c = c1; row && c <= c2; ++c) {
          const Cell* cell = row->FindCell(c);
          if (!cell) continue;
          if (const Value* e = AddReferenced(cell->GetValue(), total)) return SingleValue(e);
        }
      }
      continue;
    }
    if (node->Kind() == FormulaNodeKind::Value) {
      Cell* cell = static_cast<FormulaValue*>(node)->GetCell();
      if (!cell) return Error(kErrorRef);
      if (const Value* e = AddReferenced(cell->GetValue(), total)) return SingleValue(e);
      continue;
    }
    // A typed value counts as a number; an array gives its numbers only.
    Grid g = GridOf(node);
    bool typed = !g.fromReference && g.Size() == 1;
    for (const Value* v : g.values) {
      if (IsErrorValue(v)) return SingleValue(v);
      double x;
      if (typed && v->Kind() != ValueKind::Empty) {
        if (!NumberFromValue(v, x)) return Error(kErrorValue);
        total.Add(v, x);
      } else if (v->IsNumeric() && !v->IsBoolean()) {
        total.Add(v, v->Number());
      }
    }
  }
  if (!std::isfinite(total.sum)) return Error(kErrorNum);
  return NumberResult(total.sum, total.format);
}

// --- Random numbers

std::mt19937_64& Generator() {
  static std::mt19937_64 generator(std::random_device{}());
  return generator;
}

std::unique_ptr<Matrix> Rand(FormulaFunction&) {
  return Number(std::uniform_real_distribution<double>(0.0, 1.0)(Generator()));
}

// RANDBETWEEN(bottom; top): a whole number from ceil(bottom) to floor(top).
std::unique_ptr<Matrix> RandBetween(FormulaFunction& call) {
  double lo, hi;
  if (const Value* e = ReadNumbers(call, 0, lo, hi)) return SingleValue(e);
  lo = std::ceil(lo);
  hi = std::floor(hi);
  if (lo > hi || std::fabs(lo) >= kBaseLimit || std::fabs(hi) >= kBaseLimit) return Error(kErrorNum);
  std::uniform_int_distribution<int64_t> draw(static_cast<int64_t>(lo), static_cast<int64_t>(hi));
  return Number(static_cast<double>(draw(Generator())));
}

const FunctionDefinition kFunctions[] = {
    {u"FACT", u"FAKULTÄT", "e", Fact},
    {u"COMBIN", u"KOMBINATIONEN", "ee", Combin},
    {u"COMBINA", u"KOMBINATIONEN2", "ee", CombinA},
    {u"PERMUT", u"VARIATIONEN", "ee", Permut},
    {u"PERMUTATIONA", u"VARIATIONEN2", "ee", PermutationA},
    {u"MULTINOMIAL", u"POLYNOMIAL", "l", Multinomial},
    {u"GCD", u"GGT", "l", GcdFile},
    {u"LCM", u"KGV", "l", LcmFile},
    {u"QUOTIENT", u"QUOTIENT", "ee", Quotient},
    {u"EVEN", u"GERADE", "e", Even},
    {u"BASE", u"BASIS", "eeo", BaseFile},
    {u"DECIMAL", u"DEZIMAL", "ee", DecimalFile},
    {u"SUMSQ", u"QUADRATESUMME", "l", SumSq},
    {u"SUMX2MY2", u"SUMMEX2MY2", "ee", PairSum<X2MinusY2>},
    {u"SUMX2PY2", u"SUMMEX2PY2", "ee", PairSum<X2PlusY2>},
    {u"SUMXMY2", u"SUMMEXMY2", "ee", PairSum<XMinusY2>},
    {u"SERIESSUM", u"POTENZREIHE", "eeee", SeriesSum},
    {u"FLOOR.MATH", u"UNTERGRENZE.MATHEMATIK", "eoo", FloorMath},
    {u"CEILING.MATH", u"OBERGRENZE.MATHEMATIK", "eoo", CeilingMath},
    {u"FLOOR.PRECISE", u"UNTERGRENZE.GENAU", "eo", FloorPrecise},
    {u"CEILING.PRECISE", u"OBERGRENZE.GENAU", "eo", CeilingPrecise},
    {u"ISO.CEILING", u"ISO.OBERGRENZE", "eo", CeilingPrecise},
    {u"ECMA.CEILING", u"ECMA.OBERGRENZE", "ee", Ceiling},
};

// The meanings files give functions of Quadrell's own language.
const FileFunctionDefinition kMeanings[] = {
    {u"SUM", "l", SumFile},
    {u"SQRT", "e", Sqrt},
    {u"SQRTPI", "e", SqrtPi},
    {u"SIGN", "e", Sign},
    {u"FACTDOUBLE", "e", FactDouble},
    {u"FLOOR", "ee", Floor},
    {u"CEILING", "ee", Ceiling},
    {u"RAND", "", Rand},
    {u"RANDBETWEEN", "ee", RandBetween},
};

}  // namespace

std::span<const FunctionDefinition> FileMathLibraryFunctions() { return kFunctions; }
std::span<const FileFunctionDefinition> FileMathLibraryMeanings() { return kMeanings; }

}  // namespace quadrell
