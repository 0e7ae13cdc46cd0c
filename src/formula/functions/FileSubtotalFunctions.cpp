// SUBTOTAL and AGGREGATE as spreadsheet files define them. Both read their
// references cell by cell so that they can leave out rows: rows a filter hides
// (always for SUBTOTAL), rows hidden by hand (SUBTOTAL's forms 101-111,
// AGGREGATE's options 1, 3, 5, 7), and cells whose own formula is a SUBTOTAL
// or AGGREGATE (those sums of parts would otherwise be counted twice).
// AGGREGATE can also leave out error values, and its forms 14-19 take an
// array and a k, as LARGE or PERCENTILE do.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "formula/FormulaValue.h"
#include "formula/TextCase.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "model/Cell.h"
#include "model/Filter.h"
#include "model/Row.h"
#include "model/Sheet.h"

namespace quadrell {
namespace {

using namespace fn;

std::unique_ptr<Matrix> Error(std::u16string_view e) { return ErrorResult(e); }

// Which values a reading leaves out.
struct Skips {
  bool filtered = true;    // rows a filter hides
  bool hidden = false;     // rows hidden by hand
  bool nested = true;      // cells computed by SUBTOTAL or AGGREGATE
  bool errors = false;     // error values
};

// What the references hold: their numbers (not booleans or texts), the
// count of values that are not empty, and the first error met.
struct Collected {
  std::vector<double> numbers;
  int64_t filled = 0;
  const Value* error = nullptr;
};

// The rows of a sheet its filter hides. A row hidden by hand inside the
// filter's area counts as filtered too: a file keeps one mark for both, and
// the programs that write files read it so.
std::unordered_set<const Row*> FilteredRows(Sheet* sheet) {
  std::unordered_set<const Row*> rows;
  if (Filter* filter = sheet ? sheet->GetFilter() : nullptr) {
    for (const FilterRowEntry& e : filter->GetEntries()) {
      if (e.row && (e.hidden || e.row->IsHidden())) rows.insert(e.row);
    }
  }
  return rows;
}

bool IsNestedTotal(const Cell* cell) {
  if (!cell->HasFormula()) return false;
  std::u16string text = UpperCase(cell->GetEnglishFormulaText());
  return text.find(u"SUBTOTAL(") != std::u16string::npos || text.find(u"AGGREGATE(") != std::u16string::npos;
}

class Reader {
 public:
  explicit Reader(const Skips& skips) : skips_(skips) {}

  void Take(const Value* v) {
    if (IsErrorValue(v)) {
      if (skips_.errors) return;
      ++out.filled;
      if (!out.error) out.error = v;
      return;
    }
    if (v->Kind() == ValueKind::Empty) return;
    ++out.filled;
    if (v->IsNumeric() && !v->IsBoolean()) out.numbers.push_back(v->Number());
  }

  // Whether the row of a sheet is left out.
  bool SkipsRow(Sheet* sheet, const Row* row) {
    if (!row) return false;
    if (sheet != filteredSheet_) {
      filteredSheet_ = sheet;
      filtered_ = FilteredRows(sheet);
    }
    bool byFilter = filtered_.count(row) > 0;
    return (skips_.filtered && byFilter) || (skips_.hidden && row->IsHidden());
  }

  void TakeCell(Sheet* sheet, const Row* row, const Cell* cell) {
    if (!cell || SkipsRow(sheet, row)) return;
    if (skips_.nested && IsNestedTotal(cell)) return;
    Take(cell->GetValue());
  }

  // A range or a cell reference is read by rows; anything else as its values.
  void Read(FormulaNode* node) {
    if (!node) return;
    if (node->Kind() == FormulaNodeKind::Range) {
      auto* range = static_cast<FormulaRange*>(node);
      if (const Value* problem = range->Problem()) return Take(problem);
      int32_t r1, c1, r2, c2;
      if (!range->Bounds(r1, c1, r2, c2)) return Take(NewError(kErrorRef));
      Sheet* sheet = range->GetSheet();
      // Past the used area every position is empty.
      r2 = std::min(r2, sheet->GetMaxRow());
      c2 = std::min(c2, sheet->GetMaxColumn());
      for (int32_t r = r1; r <= r2; ++r) {
        const Row* row = sheet->FindRow(r);
        if (!row) continue;
        for (int32_t c = c1; c <= c2; ++c) TakeCell(sheet, row, row->FindCell(c));
      }
      return;
    }
    if (node->Kind() == FormulaNodeKind::Value) {
      auto* reference = static_cast<FormulaValue*>(node);
      Cell* cell = reference->GetCell();
      if (!cell) return Take(NewError(kErrorRef));
      Sheet* sheet = reference->GetSheet();
      TakeCell(sheet, sheet ? sheet->FindRow(cell->GetRowIndex()) : nullptr, cell);
      return;
    }
    Grid g;
    {
      // A computed argument is an array: A1:A9/(B1:B9>0) position by position.
      ArrayEvaluationScope arrays;
      g = GridOf(node);
    }
    for (const Value* v : g.values) Take(v);
  }

  Collected out;

 private:
  Skips skips_;
  Sheet* filteredSheet_ = nullptr;
  std::unordered_set<const Row*> filtered_;
};

double Mean(const std::vector<double>& xs) {
  double s = 0;
  for (double x : xs) s += x;
  return s / static_cast<double>(xs.size());
}

double SquaredDeviations(const std::vector<double>& xs) {
  double m = Mean(xs), s = 0;
  for (double x : xs) s += (x - m) * (x - m);
  return s;
}

std::unique_ptr<Matrix> Number(double x) {
  if (!std::isfinite(x)) return Error(kErrorNum);
  return NumberResult(x, kFormatGeneral);
}

// The value at a fractional rank (0-based) of the sorted numbers, interpolated.
double AtRank(const std::vector<double>& sorted, double rank) {
  auto low = static_cast<size_t>(std::floor(rank));
  double fraction = rank - std::floor(rank);
  if (low + 1 >= sorted.size()) return sorted[sorted.size() - 1];
  return sorted[low] + fraction * (sorted[low + 1] - sorted[low]);
}

// Functions 1-13 of AGGREGATE (1-11 of SUBTOTAL) over the numbers.
std::unique_ptr<Matrix> Summary(int function, Collected& c) {
  std::vector<double>& xs = c.numbers;
  double n = static_cast<double>(xs.size());
  // COUNT leaves errors out; COUNTA counts them.
  if (function == 2) return Number(n);
  if (function == 3) return Number(static_cast<double>(c.filled));
  if (c.error) return SingleValue(c.error);
  switch (function) {
    case 1:
      return xs.empty() ? Error(kErrorDiv0) : Number(Mean(xs));
    case 4:
      return Number(xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end()));
    case 5:
      return Number(xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end()));
    case 6: {
      double p = xs.empty() ? 0 : 1;
      for (double x : xs) p *= x;
      return Number(p);
    }
    case 7:
      return xs.size() < 2 ? Error(kErrorDiv0) : Number(std::sqrt(SquaredDeviations(xs) / (n - 1)));
    case 8:
      return xs.empty() ? Error(kErrorDiv0) : Number(std::sqrt(SquaredDeviations(xs) / n));
    case 9: {
      double s = 0;
      for (double x : xs) s += x;
      return Number(s);
    }
    case 10:
      return xs.size() < 2 ? Error(kErrorDiv0) : Number(SquaredDeviations(xs) / (n - 1));
    case 11:
      return xs.empty() ? Error(kErrorDiv0) : Number(SquaredDeviations(xs) / n);
    case 12: {
      if (xs.empty()) return Error(kErrorNum);
      std::sort(xs.begin(), xs.end());
      return Number(AtRank(xs, (n - 1) / 2));
    }
    case 13: {
      // The most frequent number; of equally frequent ones the first met.
      std::vector<double> sorted = xs;
      std::sort(sorted.begin(), sorted.end());
      size_t best = 1;
      double mode = 0;
      for (double x : xs) {
        auto [lo, hi] = std::equal_range(sorted.begin(), sorted.end(), x);
        auto count = static_cast<size_t>(hi - lo);
        if (count > best) {
          best = count;
          mode = x;
        }
      }
      return best < 2 ? Error(kErrorNA) : Number(mode);
    }
    default:
      return Error(kErrorValue);
  }
}

// Functions 14-19 of AGGREGATE: LARGE, SMALL, PERCENTILE.INC, QUARTILE.INC,
// PERCENTILE.EXC and QUARTILE.EXC of the numbers with k.
std::unique_ptr<Matrix> Ranked(int function, Collected& c, double k) {
  if (c.error) return SingleValue(c.error);
  std::vector<double>& xs = c.numbers;
  if (xs.empty()) return Error(kErrorNum);
  std::sort(xs.begin(), xs.end());
  double n = static_cast<double>(xs.size());
  switch (function) {
    case 14:
    case 15: {
      double kk = std::ceil(k);
      if (kk < 1 || kk > n) return Error(kErrorNum);
      auto i = static_cast<size_t>(kk) - 1;
      return Number(function == 14 ? xs[xs.size() - 1 - i] : xs[i]);
    }
    case 17:
      k = std::trunc(k);
      if (k < 0 || k > 4) return Error(kErrorNum);
      k /= 4;
      [[fallthrough]];
    case 16:
      if (k < 0 || k > 1) return Error(kErrorNum);
      return Number(AtRank(xs, k * (n - 1)));
    case 19:
      k = std::trunc(k);
      if (k < 1 || k > 3) return Error(kErrorNum);
      k /= 4;
      [[fallthrough]];
    default: {
      // The exclusive form interpolates at k (n + 1), counted from 1.
      double rank = k * (n + 1);
      if (k <= 0 || k >= 1 || rank < 1 || rank > n) return Error(kErrorNum);
      return Number(AtRank(xs, rank - 1));
    }
  }
}

// SUBTOTAL(function; reference; ...): 1-11 leave out the rows a filter hides,
// 101-111 the rows hidden by hand as well.
std::unique_ptr<Matrix> Subtotal(FormulaFunction& call) {
  double f;
  if (const Value* e = ArgFileNumber(call, 0, f)) return SingleValue(e);
  f = std::trunc(f);
  bool hiddenToo = f > 100;
  int function = static_cast<int>(hiddenToo ? f - 100 : f);
  if (f < 1 || function < 1 || function > 11 || (f > 11 && f < 101) || f > 111) return Error(kErrorValue);
  if (call.ArgumentCount() < 2) return Error(kErrorValue);
  Skips skips;
  skips.hidden = hiddenToo;
  Reader reader(skips);
  for (size_t i = 1; i < call.ArgumentCount(); ++i) reader.Read(call.Argument(i));
  return Summary(function, reader.out);
}

// AGGREGATE(function; options; reference; ...) and AGGREGATE(function;
// options; array; k). Options: 0-3 leave out nested totals, 1, 3, 5, 7 hidden
// rows (by hand or by a filter), 2, 3, 6, 7 error values.
std::unique_ptr<Matrix> Aggregate(FormulaFunction& call) {
  double f, options;
  if (const Value* e = ArgFileNumber(call, 0, f)) return SingleValue(e);
  if (call.Argument(1) && ArgValue(call, 1)->Kind() != ValueKind::Empty) {
    if (const Value* e = ArgFileNumber(call, 1, options)) return SingleValue(e);
  } else {
    options = 0;
  }
  f = std::trunc(f);
  options = std::trunc(options);
  if (f < 1 || f > 19 || options < 0 || options > 7) return Error(kErrorValue);
  auto o = static_cast<int>(options);
  Skips skips;
  skips.nested = o < 4;
  skips.hidden = skips.filtered = o % 2 == 1;
  skips.errors = o == 2 || o == 3 || o == 6 || o == 7;
  auto function = static_cast<int>(f);
  Reader reader(skips);
  if (function >= 14) {
    if (call.ArgumentCount() != 4) return Error(kErrorValue);
    double k;
    if (const Value* e = ArgFileNumber(call, 3, k)) return SingleValue(e);
    reader.Read(call.Argument(2));
    return Ranked(function, reader.out, k);
  }
  if (call.ArgumentCount() < 3) return Error(kErrorValue);
  for (size_t i = 2; i < call.ArgumentCount(); ++i) reader.Read(call.Argument(i));
  return Summary(function, reader.out);
}

const FunctionDefinition kFunctions[] = {
    {u"SUBTOTAL", u"TEILERGEBNIS", "el", Subtotal},
    {u"AGGREGATE", u"AGGREGAT", "eel", Aggregate},
};

}  // namespace

std::span<const FunctionDefinition> FileSubtotalFunctions() { return kFunctions; }

}  // namespace quadrell
