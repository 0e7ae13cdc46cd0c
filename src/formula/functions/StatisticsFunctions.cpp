// Arithmetic, rounding, statistics and conditional sums as other spreadsheets
// define them: errors in the values read are passed on, references contribute
// their numbers only, criteria such as ">25" select cells.
#include <algorithm>
#include <cmath>

#include "formula/ArrayEvaluation.h"
#include "formula/FileValues.h"
#include "formula/FormulaBinaryOperation.h"
#include "formula/FormulaValue.h"
#include "model/Cell.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "formula/TextCase.h"
#include "formula/functions/CellSource.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/FileStatisticsSupport.h"
#include "formula/functions/Functions.h"
#include "formula/functions/SpreadsheetSupport.h"
#include "value/Date.h"

namespace quadrell {
namespace fn {

bool IsErrorValue(const Value* v) { return v && v->Kind() == ValueKind::Error; }

bool NumberFromValue(const Value* v, double& out) {
  if (v->IsNumeric()) {
    out = FormulaNumberOf(v);
    return true;
  }
  if (v->Kind() == ValueKind::Empty) {
    out = 0;
    return true;
  }
  if (v->Kind() == ValueKind::Text) {
    const Value* parsed = ParseInput(v->Text());
    if (parsed->IsNumeric() && !parsed->IsBoolean()) {
      out = FormulaNumberOf(parsed);
      return true;
    }
    // Dates and times as files write them: 2024-01-15, 15-Mar-2024, 6:30 PM.
    DateTimeText d;
    if (ReadDateTimeText(v->Text(), d)) {
      out = (d.hasDate ? FormulaNumberOf(NewNumber(d.date, kFormatDate)) : 0) + d.time;
      return true;
    }
  }
  return false;
}

Grid GridOf(FormulaNode* node) {
  Grid g;
  if (!node) return g;
  g.fromReference = node->Kind() == FormulaNodeKind::Range || node->Kind() == FormulaNodeKind::Value ||
                    node->Kind() == FormulaNodeKind::Reference;
  if (node->Kind() == FormulaNodeKind::Range) {
    auto* range = static_cast<FormulaRange*>(node);
    if (const Value* problem = range->Problem()) {
      g.columns = g.rows = 1;
      g.values.push_back(problem);
      return g;
    }
    CellBlock block = range->Block();
    g.columns = block.Columns();
    g.rows = block.Rows();
    g.values.reserve(static_cast<size_t>(block.Count()));
    block.ForEachColumnWise([&](const Value* v) { g.values.push_back(v ? v : EmptyValue()); });
    return g;
  }
  std::unique_ptr<Matrix> m = node->Evaluate();
  g.columns = m->Columns();
  g.rows = m->Rows();
  for (int32_t c = 0; c < g.columns; ++c) {
    for (int32_t r = 0; r < g.rows; ++r) {
      const Value* v = m->GetAt(c, r);
      g.values.push_back(v ? v : EmptyValue());
    }
  }
  return g;
}

const Value* CollectNumbers(FormulaFunction& call, size_t first, std::vector<double>& out) {
  for (size_t i = first; i < call.ArgumentCount(); ++i) {
    // A reference is read over its used part: a whole column costs its filled cells.
    ValueGrid g = ReadGrid(call.Argument(i));
    bool typed = !g.reference && g.values.size() == 1;
    for (const Value* v : g.values) {
      if (IsErrorValue(v)) return v;
      if (v->IsNumeric() && (typed || !v->IsBoolean())) {
        out.push_back(FormulaNumberOf(v));
      } else if (typed && v->Kind() == ValueKind::Text) {
        double x;
        if (!NumberFromValue(v, x)) return NewError(kErrorValue);
        out.push_back(x);
      }
    }
  }
  return nullptr;
}

Criterion::Criterion(const Value* criterion) {
  if (criterion->IsNumeric()) {
    numeric_ = true;
    boolean_ = criterion->IsBoolean();
    number_ = FormulaNumberOf(criterion);
    return;
  }
  std::u16string_view t = criterion->Text();
  struct Prefix {
    std::u16string_view text;
    Op op;
  };
  for (Prefix p : {Prefix{u"<=", kLe}, Prefix{u">=", kGe}, Prefix{u"<>", kNe}, Prefix{u"<", kLt}, Prefix{u">", kGt},
                   Prefix{u"=", kEq}}) {
    if (t.substr(0, p.text.size()) == p.text) {
      op_ = p.op;
      t = t.substr(p.text.size());
      break;
    }
  }
  if (t.empty()) {
    blank_ = true;
    return;
  }
  const Value* parsed = ParseInput(t);
  if (parsed->IsNumeric()) {
    numeric_ = true;
    boolean_ = parsed->IsBoolean();
    number_ = FormulaNumberOf(parsed);
    return;
  }
  std::u16string upper = UpperCase(t);
  if (upper == u"TRUE" || upper == u"FALSE") {
    numeric_ = boolean_ = true;
    number_ = upper == u"TRUE" ? 1 : 0;
    return;
  }
  text_.assign(t);
  lower_ = LowerCase(t);
  wildcard_ = t.find_first_of(u"*?~") != std::u16string_view::npos;
}

bool Criterion::TextNumber(const Value* v, double& x) const {
  auto [at, added] = textNumbers_.try_emplace(v);
  if (added) {
    // A text without a digit holds no number: most texts are passed without parsing.
    std::u16string_view t = v->Text();
    bool digit = std::any_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    const Value* parsed = digit ? ParseInput(t) : nullptr;
    if (parsed && parsed->IsNumeric() && !parsed->IsBoolean()) at->second = FormulaNumberOf(parsed);
  }
  if (!at->second) return false;
  x = *at->second;
  return true;
}

bool Criterion::Matches(const Value* v) const {
  ValueKind kind = v->Kind();
  bool isBlank = kind == ValueKind::Empty || (kind == ValueKind::Text && v->Text().empty());
  if (blank_) return op_ == kNe ? !isBlank : (op_ == kEq ? isBlank : false);
  int c = 0;
  if (numeric_) {
    bool comparable = v->IsNumeric() && v->IsBoolean() == boolean_;
    double x = 0;
    if (!comparable && !boolean_ && kind == ValueKind::Text && (op_ == kEq || op_ == kNe)) {
      // "5" in a cell equals the criterion 5.
      comparable = TextNumber(v, x);
    } else {
      x = FormulaNumberOf(v);
    }
    if (!comparable) return op_ == kNe;
    c = CompareNumberValues(x, number_);
  } else {
    if (kind != ValueKind::Text && kind != ValueKind::Hyperlink) return op_ == kNe;
    std::u16string_view t = v->Text();
    if (op_ == kEq || op_ == kNe) {
      bool m;
      if (wildcard_) {
        m = WildcardMatch(text_, t);
      } else {
        m = t.size() == lower_.size();
        for (size_t i = 0; m && i < t.size(); ++i) m = LowerCaseOf(t[i]) == lower_[i];
      }
      return op_ == kEq ? m : !m;
    }
    c = CompareTextValues(t, text_);
  }
  switch (op_) {
    case kEq: return c == 0;
    case kNe: return c != 0;
    case kLt: return c < 0;
    case kLe: return c <= 0;
    case kGt: return c > 0;
    default: return c >= 0;
  }
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view text) {
  // Iterative match with one backtrack point for the last *.
  size_t p = 0, t = 0, starP = std::u16string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starT = t;
      continue;
    }
    if (p < pattern.size()) {
      char16_t pc = pattern[p];
      bool escaped = pc == u'~' && p + 1 < pattern.size() && (pattern[p + 1] == u'*' || pattern[p + 1] == u'?' ||
                                                                pattern[p + 1] == u'~');
      if (escaped) pc = pattern[p + 1];
      if ((!escaped && pc == u'?') || LowerCaseOf(pc) == LowerCaseOf(text[t])) {
        p += escaped ? 2 : 1;
        ++t;
        continue;
      }
    }
    if (starP == std::u16string_view::npos) return false;
    p = starP + 1;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace fn

namespace {

using namespace fn;

std::unique_ptr<Matrix> Error(std::u16string_view e) { return ErrorResult(e); }

// A number argument as other programs read it; an error or a text without a
// number makes the result that error.
bool NumberArg(FormulaFunction& call, size_t i, double& x, const Value*& error) {
  const Value* v = ArgValue(call, i);
  if (IsErrorValue(v)) {
    error = v;
    return false;
  }
  if (!NumberFromValue(v, x)) {
    error = NewError(kErrorValue);
    return false;
  }
  return true;
}

#define NUMBER_ARG(name, index)                           \
  double name = 0;                                        \
  {                                                       \
    const Value* error_ = nullptr;                        \
    if (!NumberArg(call, index, name, error_)) return SingleValue(error_); \
  }

std::unique_ptr<Matrix> Numbers(FormulaFunction& call, std::vector<double>& xs) {
  if (const Value* e = CollectNumbers(call, 0, xs)) return SingleValue(e);
  return nullptr;
}

std::unique_ptr<Matrix> Average(FormulaFunction& call) {
  std::vector<double> xs;
  if (auto e = Numbers(call, xs)) return e;
  if (xs.empty()) return Error(kErrorDiv0);
  double s = 0;
  for (double x : xs) s += x;
  return NumberResult(s / static_cast<double>(xs.size()), kFormatGeneral);
}

std::unique_ptr<Matrix> Min(FormulaFunction& call) {
  std::vector<double> xs;
  if (auto e = Numbers(call, xs)) return e;
  return NumberResult(xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end()), kFormatGeneral);
}

std::unique_ptr<Matrix> Max(FormulaFunction& call) {
  std::vector<double> xs;
  if (auto e = Numbers(call, xs)) return e;
  return NumberResult(xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end()), kFormatGeneral);
}

std::unique_ptr<Matrix> Median(FormulaFunction& call) {
  std::vector<double> xs;
  if (auto e = Numbers(call, xs)) return e;
  if (xs.empty()) return Error(kErrorNum);
  std::sort(xs.begin(), xs.end());
  size_t n = xs.size();
  return NumberResult(n % 2 ? xs[n / 2] : (xs[n / 2 - 1] + xs[n / 2]) / 2, kFormatGeneral);
}

std::unique_ptr<Matrix> Product(FormulaFunction& call) {
  std::vector<double> xs;
  if (auto e = Numbers(call, xs)) return e;
  double p = xs.empty() ? 0 : 1;
  for (double x : xs) p *= x;
  return NumberResult(p, kFormatGeneral);
}

double SampleVariance(const std::vector<double>& xs) {
  double mean = 0;
  for (double x : xs) mean += x;
  mean /= static_cast<double>(xs.size());
  double s = 0;
  for (double x : xs) s += (x - mean) * (x - mean);
  return s / static_cast<double>(xs.size() - 1);
}

std::unique_ptr<Matrix> Stdev(FormulaFunction& call) {
  std::vector<double> xs;
  if (auto e = Numbers(call, xs)) return e;
  if (xs.size() < 2) return Error(kErrorDiv0);
  return NumberResult(std::sqrt(SampleVariance(xs)), kFormatGeneral);
}

std::unique_ptr<Matrix> Var(FormulaFunction& call) {
  std::vector<double> xs;
  if (auto e = Numbers(call, xs)) return e;
  if (xs.size() < 2) return Error(kErrorDiv0);
  return NumberResult(SampleVariance(xs), kFormatGeneral);
}

// The k-th largest or smallest number of the first argument; an array of k
// (LARGE(A1:A9,{1,2,3})) gives the array of them.
std::unique_ptr<Matrix> Kth(FormulaFunction& call, bool largest) {
  std::vector<double> xs;
  std::unique_ptr<Matrix> ks;
  {
    // The first argument is an array: LARGE(A1:A9*2,1) works position by position.
    ArrayEvaluationScope arrays;
    if (const Value* e = ArrayNumbers(call.Argument(0), xs)) return SingleValue(e);
    FormulaNode* k = call.Argument(1);
    bool reference = k && (k->Kind() == FormulaNodeKind::Range || k->Kind() == FormulaNodeKind::Value ||
                           k->Kind() == FormulaNodeKind::Reference);
    if (k && !reference) ks = k->Evaluate();
  }
  std::sort(xs.begin(), xs.end());
  auto pick = [&](const Value* v) -> const Value* {
    double k = 0;
    if (const Value* e = fn::FileNumber(v ? v : EmptyValue(), k)) return e;
    double kk = std::ceil(k);
    if (xs.empty() || kk < 1 || kk > static_cast<double>(xs.size())) return NewError(kErrorNum);
    size_t i = static_cast<size_t>(kk) - 1;
    return NewNumber(largest ? xs[xs.size() - 1 - i] : xs[i]);
  };
  if (!ks || (ks->Columns() == 1 && ks->Rows() == 1)) return SingleValue(pick(ks ? ks->GetAt(0, 0) : ArgValue(call, 1)));
  auto result = std::make_unique<ArrayMatrix>(ks->Columns(), ks->Rows());
  for (int32_t c = 0; c < ks->Columns(); ++c) {
    for (int32_t r = 0; r < ks->Rows(); ++r) result->SetAt(c, r, pick(ks->GetAt(c, r)));
  }
  return result;
}

std::unique_ptr<Matrix> Large(FormulaFunction& call) { return Kth(call, true); }
std::unique_ptr<Matrix> Small(FormulaFunction& call) { return Kth(call, false); }

std::unique_ptr<Matrix> Rank(FormulaFunction& call) {
  double x = 0;
  if (const Value* e = ArgStatNumber(call, 0, x)) return SingleValue(e);
  std::vector<double> ys;
  {
    ArrayEvaluationScope arrays;
    if (const Value* e = ArrayNumbers(call.Argument(1), ys)) return SingleValue(e);
  }
  double ascending = 0;
  if (call.Argument(2)) {
    NUMBER_ARG(order, 2);
    ascending = order;
  }
  int64_t rank = 1;
  bool found = false;
  for (double y : ys) {
    if (y == x) found = true;
    if (ascending != 0 ? y < x : y > x) ++rank;
  }
  if (!found) return Error(kErrorNA);
  return NumberResult(static_cast<double>(rank), kFormatGeneral);
}

// Other spreadsheets round the decimal they show: 2.675 to two places gives
// 2.68 although its binary value lies below.
double Scaled(double x, double digits, double& factor) {
  factor = std::pow(10.0, std::trunc(digits));
  double y = x * factor;
  double r = std::round(y * 1e9) / 1e9;  // remove representation noise
  return std::fabs(r - y) < 1e-9 * std::max(1.0, std::fabs(y)) ? r : y;
}

std::unique_ptr<Matrix> RoundWith(FormulaFunction& call, double (*how)(double)) {
  NUMBER_ARG(x, 0);
  double digits = 0;
  if (call.Argument(1)) {
    NUMBER_ARG(d, 1);
    digits = d;
  }
  digits = std::trunc(digits);
  // Past the digits a double holds there is nothing to round; far before them all rounds to 0.
  if (digits > 308) return NumberResult(x, kFormatGeneral);
  if (digits < -308) return NumberResult(0, kFormatGeneral);
  double factor;
  double y = Scaled(x, digits, factor);
  if (!std::isfinite(y)) return NumberResult(x, kFormatGeneral);
  double r = how(y) / factor;
  if (!std::isfinite(r)) return Error(kErrorNum);
  return NumberResult(r, kFormatGeneral);
}

double HalfAway(double y) { return std::round(y); }
double Away(double y) { return y < 0 ? -std::ceil(-y) : std::ceil(y); }
double Toward(double y) { return std::trunc(y); }

std::unique_ptr<Matrix> Round(FormulaFunction& call) { return RoundWith(call, HalfAway); }
std::unique_ptr<Matrix> RoundUp(FormulaFunction& call) { return RoundWith(call, Away); }
std::unique_ptr<Matrix> RoundDown(FormulaFunction& call) { return RoundWith(call, Toward); }

std::unique_ptr<Matrix> Abs(FormulaFunction& call) {
  NUMBER_ARG(x, 0);
  return NumberResult(std::fabs(x), kFormatGeneral);
}

std::unique_ptr<Matrix> Mod(FormulaFunction& call) {
  NUMBER_ARG(a, 0);
  NUMBER_ARG(b, 1);
  if (b == 0) return Error(kErrorDiv0);
  double r = a - b * std::floor(a / b);
  return NumberResult(r, kFormatGeneral);
}

std::unique_ptr<Matrix> Power(FormulaFunction& call) {
  NUMBER_ARG(a, 0);
  NUMBER_ARG(b, 1);
  if (a == 0 && b < 0) return Error(kErrorDiv0);
  if (a == 0 && b == 0) return Error(kErrorNum);  // 0^0 has no value
  double r = std::pow(a, b);
  if (!std::isfinite(r)) return Error(kErrorNum);
  return NumberResult(r, kFormatGeneral);
}

std::unique_ptr<Matrix> Exp(FormulaFunction& call) {
  NUMBER_ARG(a, 0);
  double r = std::exp(a);
  if (!std::isfinite(r)) return Error(kErrorNum);
  return NumberResult(r, kFormatGeneral);
}

std::unique_ptr<Matrix> Ln(FormulaFunction& call) {
  NUMBER_ARG(a, 0);
  if (a <= 0) return Error(kErrorNum);
  return NumberResult(std::log(a), kFormatGeneral);
}

std::unique_ptr<Matrix> Log(FormulaFunction& call) {
  NUMBER_ARG(a, 0);
  double base = 10;
  if (call.Argument(1)) {
    NUMBER_ARG(b, 1);
    base = b;
  }
  if (a <= 0 || base <= 0) return Error(kErrorNum);
  if (base == 1) return Error(kErrorDiv0);
  return NumberResult(base == 10 ? std::log10(a) : std::log(a) / std::log(base), kFormatGeneral);
}

std::unique_ptr<Matrix> Log10(FormulaFunction& call) {
  NUMBER_ARG(a, 0);
  if (a <= 0) return Error(kErrorNum);
  return NumberResult(std::log10(a), kFormatGeneral);
}

std::unique_ptr<Matrix> SumProduct(FormulaFunction& call) {
  std::vector<Grid> grids;
  {
    // Its arguments are arrays: (A1:A9>0)*B1:B9 compares and multiplies each position.
    ArrayEvaluationScope arrays;
    for (size_t i = 0; i < call.ArgumentCount(); ++i) grids.push_back(GridOf(call.Argument(i)));
  }
  for (const Grid& g : grids) {
    if (g.columns != grids[0].columns || g.rows != grids[0].rows) return Error(kErrorValue);
  }
  double total = 0;
  for (size_t k = 0; k < grids[0].Size(); ++k) {
    double p = 1;
    for (const Grid& g : grids) {
      const Value* v = g.values[k];
      if (IsErrorValue(v)) return SingleValue(v);
      p *= v->IsNumeric() && !v->IsBoolean() ? FormulaNumberOf(v) : 0;
    }
    total += p;
  }
  return NumberResult(total, kFormatGeneral);
}

// The positions of a SUMIFS-like call: the shape all its ranges share, and
// the part of it that may hold values (past the sheets' used areas a whole
// column is empty). Positions are column by column over that part.
struct Positions {
  int32_t columns = 0, rows = 0;          // the shape
  int32_t usedColumns = 0, usedRows = 0;  // its part that may hold values
  void Take(const CellSource& source) {
    usedColumns = std::max(usedColumns, source.UsedColumns());
    usedRows = std::max(usedRows, source.UsedRows());
  }
  size_t Used() const { return static_cast<size_t>(usedColumns) * static_cast<size_t>(usedRows); }
  // Positions outside the used part, all empty.
  int64_t Beyond() const {
    return static_cast<int64_t>(columns) * rows - static_cast<int64_t>(usedColumns) * usedRows;
  }
  size_t At(int32_t column, int32_t row) const {
    return static_cast<size_t>(column) * static_cast<size_t>(usedRows) + static_cast<size_t>(row);
  }
};

// Clears the hits at the positions of the source whose values fail the criterion.
void KeepMatches(const CellSource& source, const Criterion& criterion, const Positions& shape,
                 std::vector<uint8_t>& hits) {
  bool empty = criterion.Matches(EmptyValue());
  if (const BlockValues* values = source.Values()) {
    // Each distinct value is tested once.
    std::vector<uint8_t> memo(values->Distinct().size());
    for (size_t i = 0; i < memo.size(); ++i) memo[i] = criterion.Matches(values->Distinct()[i]) ? 1 : 0;
    for (int32_t c = 0; c < shape.usedColumns; ++c) {
      uint8_t* hit = hits.data() + shape.At(c, 0);
      int32_t known = c < values->Columns() ? std::min(values->Rows(), shape.usedRows) : 0;
      for (int32_t r = 0; r < known; ++r) hit[r] &= memo[values->IdAt(c, r)];
      for (int32_t r = known; r < shape.usedRows; ++r) hit[r] &= empty ? 1 : 0;
    }
    return;
  }
  source.ForEach(shape.usedColumns, shape.usedRows, [&](int32_t c, int32_t r, const Value* v) {
    uint8_t& hit = hits[shape.At(c, r)];
    if (hit && !criterion.Matches(v)) hit = 0;
  });
}

// Marks the positions where every (range, criterion) pair from argument
// `from` on matches; the ranges must all have the shape's size. Criteria are
// evaluated before any range is read, and each is compiled once. `beyondMatch`
// tells whether the empty positions past the used part match them all.
bool MatchAll(FormulaFunction& call, size_t from, Positions& shape, std::vector<uint8_t>& hits, bool& beyondMatch) {
  std::vector<Criterion> criteria;
  for (size_t i = from; i < call.ArgumentCount(); i += 2) criteria.emplace_back(ArgValue(call, i + 1));
  std::vector<CellSource> sources;
  for (size_t i = from; i < call.ArgumentCount(); i += 2) {
    sources.emplace_back(call.Argument(i));
    if (sources.back().Columns() != shape.columns || sources.back().Rows() != shape.rows) return false;
    shape.Take(sources.back());
  }
  hits.assign(shape.Used(), 1);
  beyondMatch = true;
  for (size_t k = 0; k < sources.size(); ++k) {
    bool empty = criteria[k].Matches(EmptyValue());
    KeepMatches(sources[k], criteria[k], shape, hits);
    beyondMatch = beyondMatch && empty;
  }
  return true;
}

std::unique_ptr<Matrix> CountIfs(FormulaFunction& call) {
  if (call.ArgumentCount() % 2 != 0) return Error(kErrorValue);
  CellSource first(call.Argument(0));
  Positions shape{first.Columns(), first.Rows()};
  std::vector<uint8_t> hits;
  bool beyondMatch = false;
  if (!MatchAll(call, 0, shape, hits, beyondMatch)) return Error(kErrorValue);
  int64_t n = 0;
  for (uint8_t h : hits) n += h;
  // Whole columns go on empty past the used area, to the sheet's end.
  if (beyondMatch) n += shape.Beyond() + first.Positions() - static_cast<int64_t>(first.Columns()) * first.Rows();
  return NumberResult(static_cast<double>(n), kFormatGeneral);
}

// Sums or averages the numbers of `values` at the positions that match.
std::unique_ptr<Matrix> Conditional(const CellSource& values, const Positions& shape, const std::vector<uint8_t>& hits,
                                    bool average) {
  double total = 0;
  int64_t n = 0;
  const Value* error = nullptr;
  auto take = [&](const Value* v) {
    if (IsErrorValue(v)) {
      error = v;
    } else if (v->IsNumeric() && !v->IsBoolean()) {
      total += FormulaNumberOf(v);
      ++n;
    }
  };
  const BlockValues* compact =
      values.Columns() == shape.columns && values.Rows() == shape.rows ? values.Values() : nullptr;
  if (compact) {
    // Positions past the compact part are empty and add nothing.
    int32_t columns = std::min(compact->Columns(), shape.usedColumns);
    int32_t rows = std::min(compact->Rows(), shape.usedRows);
    for (int32_t c = 0; c < columns && !error; ++c) {
      const uint8_t* hit = hits.data() + shape.At(c, 0);
      for (int32_t r = 0; r < rows; ++r) {
        if (!hit[r]) continue;
        take(compact->Distinct()[compact->IdAt(c, r)]);
        if (error) break;
      }
    }
  } else if (values.Columns() == shape.columns && values.Rows() == shape.rows) {
    values.ForEach(shape.usedColumns, shape.usedRows, [&](int32_t c, int32_t r, const Value* v) {
      if (!error && hits[shape.At(c, r)]) take(v);
    });
  } else {
    // Values of another shape pair with the positions in their order, column by column.
    int64_t count = static_cast<int64_t>(values.Columns()) * values.Rows();
    for (int32_t c = 0; c < shape.usedColumns && !error; ++c) {
      for (int32_t r = 0; r < shape.usedRows && !error; ++r) {
        int64_t k = static_cast<int64_t>(c) * shape.rows + r;
        if (k >= count || !hits[shape.At(c, r)]) continue;
        take(values.At(static_cast<int32_t>(k / values.Rows()), static_cast<int32_t>(k % values.Rows())));
      }
    }
  }
  if (error) return SingleValue(error);
  if (average) {
    if (n == 0) return ErrorResult(kErrorDiv0);
    return NumberResult(total / static_cast<double>(n), kFormatGeneral);
  }
  return NumberResult(total, kFormatGeneral);
}

// SUMIF(range; criterion; [sum range]) and AVERAGEIF alike: the sum range
// takes the criterion range's size from its first cell.
std::unique_ptr<Matrix> SingleCondition(FormulaFunction& call, bool average) {
  Criterion criterion(ArgValue(call, 1));
  CellSource range(call.Argument(0));
  Positions shape{range.Columns(), range.Rows()};
  shape.Take(range);
  FormulaNode* target = call.Argument(2);
  std::optional<CellSource> values;
  if (target && (target->Kind() == FormulaNodeKind::Range || target->Kind() == FormulaNodeKind::Value)) {
    // Other programs read the sum range from its first cell at the criterion range's size.
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    Sheet* sheet = nullptr;
    if (target->Kind() == FormulaNodeKind::Range) {
      auto* fr = static_cast<FormulaRange*>(target);
      if (!fr->Bounds(r1, c1, r2, c2)) return ErrorResult(kErrorRef);
      sheet = fr->GetSheet();
    } else {
      auto* fv = static_cast<FormulaValue*>(target);
      if (!fv->GetCell()) return ErrorResult(kErrorRef);
      r1 = fv->GetCell()->GetRowIndex();
      c1 = fv->GetCell()->GetColumnIndex();
      sheet = fv->GetSheet();
    }
    values.emplace(CellBlock(sheet, r1, c1, r1 + range.Rows() - 1, c1 + range.Columns() - 1));
    shape.Take(*values);
  } else if (target) {
    values.emplace(target);
  }
  std::vector<uint8_t> hits(shape.Used(), 1);
  KeepMatches(range, criterion, shape, hits);
  return Conditional(values ? *values : range, shape, hits, average);
}

std::unique_ptr<Matrix> SumIf(FormulaFunction& call) { return SingleCondition(call, false); }
std::unique_ptr<Matrix> AverageIf(FormulaFunction& call) { return SingleCondition(call, true); }

std::unique_ptr<Matrix> MultiCondition(FormulaFunction& call, bool average) {
  if (call.ArgumentCount() % 2 != 1) return Error(kErrorValue);
  CellSource values(call.Argument(0));
  Positions shape{values.Columns(), values.Rows()};
  shape.Take(values);
  std::vector<uint8_t> hits;
  bool beyondMatch = false;
  if (!MatchAll(call, 1, shape, hits, beyondMatch)) return Error(kErrorValue);
  return Conditional(values, shape, hits, average);
}

std::unique_ptr<Matrix> SumIfs(FormulaFunction& call) { return MultiCondition(call, false); }
std::unique_ptr<Matrix> AverageIfs(FormulaFunction& call) { return MultiCondition(call, true); }

std::unique_ptr<Matrix> CountA(FormulaFunction& call) {
  int64_t n = 0;
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    // Past a reference's used part every cell is empty.
    ValueGrid g = ReadGrid(call.Argument(i));
    for (const Value* v : g.values) n += v->Kind() != ValueKind::Empty ? 1 : 0;
  }
  return NumberResult(static_cast<double>(n), kFormatGeneral);
}

// COUNTBLANK: empty cells and empty texts. Past the sheet's used area every
// cell is empty: a whole column counts them to the sheet's end unvisited.
std::unique_ptr<Matrix> CountBlank(FormulaFunction& call) {
  CellSource source(call.Argument(0));
  int32_t columns = source.UsedColumns(), rows = source.UsedRows();
  int64_t n = source.Positions() - static_cast<int64_t>(columns) * rows;
  source.ForEach(columns, rows, [&](int32_t, int32_t, const Value* v) {
    n += v->Kind() == ValueKind::Empty || (v->Kind() == ValueKind::Text && v->Text().empty()) ? 1 : 0;
  });
  return NumberResult(static_cast<double>(n), kFormatGeneral);
}

// COUNT of files: the numbers among the values (typed booleans and number texts too).
std::unique_ptr<Matrix> CountNumbers(FormulaFunction& call) {
  int64_t n = 0;
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    ValueGrid g = ReadGrid(call.Argument(i));
    bool typed = !g.reference && g.values.size() == 1;
    for (const Value* v : g.values) {
      double x;
      if (v->IsNumeric() && (typed || !v->IsBoolean())) {
        ++n;
      } else if (typed && v->Kind() == ValueKind::Text && NumberFromValue(v, x)) {
        ++n;
      }
    }
  }
  return NumberResult(static_cast<double>(n), kFormatGeneral);
}

// AND and OR of files: any number of conditions; references give their
// numbers and booleans, texts and empty cells are skipped; none at all is an error.
std::unique_ptr<Matrix> Logical(FormulaFunction& call, bool all) {
  std::vector<bool> conditions;
  if (const Value* e = fn::FileConditions(call, conditions)) return SingleValue(e);
  if (conditions.empty()) return Error(kErrorValue);
  bool result = all ? std::find(conditions.begin(), conditions.end(), false) == conditions.end()
                    : std::find(conditions.begin(), conditions.end(), true) != conditions.end();
  return BooleanResult(result);
}

std::unique_ptr<Matrix> AndAll(FormulaFunction& call) { return Logical(call, true); }
std::unique_ptr<Matrix> OrAny(FormulaFunction& call) { return Logical(call, false); }

// N: the number of a value (a date its file serial); texts give 0, errors pass.
std::unique_ptr<Matrix> NumberOfValue(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  return NumberResult(v->IsNumeric() ? FormulaNumberOf(v) : 0, kFormatGeneral);
}

const FunctionDefinition kStatistics[] = {
    {u"AVERAGE", u"MITTELWERT", "l", Average},
    {u"MIN", u"MIN", "l", Min},
    {u"MAX", u"MAX", "l", Max},
    {u"MEDIAN", u"MEDIAN", "l", Median},
    {u"ROUND", u"RUNDEN", "eo", Round},
    {u"ROUNDUP", u"AUFRUNDEN", "eo", RoundUp},
    {u"ROUNDDOWN", u"ABRUNDEN", "eo", RoundDown},
    {u"TRUNC", u"KÜRZEN", "eo", RoundDown},
    {u"ABS", u"ABS", "e", Abs},
    {u"MOD", u"REST", "ee", Mod},
    {u"POWER", u"POTENZ", "ee", Power},
    {u"PRODUCT", u"PRODUKT", "l", Product},
    {u"SUMPRODUCT", u"SUMMENPRODUKT", "l", SumProduct},
    {u"SUMIF", u"SUMMEWENN", "reo", SumIf},
    {u"SUMIFS", u"SUMMEWENNS", "rl", SumIfs},
    {u"COUNTA", u"ANZAHL2", "l", CountA},
    {u"COUNTBLANK", u"ANZAHLLEEREZELLEN", "r", CountBlank},
    {u"COUNTIFS", u"ZÄHLENWENNS", "rl", CountIfs},
    {u"AVERAGEIF", u"MITTELWERTWENN", "reo", AverageIf},
    {u"AVERAGEIFS", u"MITTELWERTWENNS", "rl", AverageIfs},
    {u"LARGE", u"KGRÖSSTE", "re", Large},
    {u"SMALL", u"KKLEINSTE", "re", Small},
    {u"RANK", u"RANG", "ero", Rank},
    {u"STDEV", u"STABW", "l", Stdev},
    {u"VAR", u"VARIANZ", "l", Var},
    {u"EXP", u"EXP", "e", Exp},
    {u"LN", u"LN", "e", Ln},
    {u"LOG", u"LOG", "eo", Log},
    {u"LOG10", u"LOG10", "e", Log10},
    {u"N", u"N", "e", NumberOfValue},
    {u"COUNT.X", u"ANZAHL.X", "l", CountNumbers},
    {u"AND.X", u"UND.X", "l", AndAll},
    {u"OR.X", u"ODER.X", "l", OrAny},
};

}  // namespace

std::span<const FunctionDefinition> StatisticsFunctions() { return kStatistics; }

}  // namespace quadrell
