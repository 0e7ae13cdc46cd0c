// Descriptive statistics as spreadsheet files define them: means, spreads,
// shapes, modes, ranks, percentiles and frequencies. The A-functions count
// booleans and texts of references too; the others take their numbers only.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "formula/ArrayEvaluation.h"
#include "formula/functions/CellSource.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/FileStatisticsSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;

constexpr size_t kAll = static_cast<size_t>(-1);

std::unique_ptr<Matrix> Number(double x) {
  if (!std::isfinite(x)) return ErrorResult(kErrorNum);
  return NumberResult(x, kFormatGeneral);
}

// A column of numbers, as MODE.MULT and FREQUENCY spill them.
std::unique_ptr<Matrix> Column(const std::vector<double>& xs) {
  auto m = std::make_unique<ArrayMatrix>(1, static_cast<int32_t>(xs.size()));
  for (size_t i = 0; i < xs.size(); ++i) m->SetAt(0, static_cast<int32_t>(i), NewNumber(xs[i]));
  return m;
}

#define COLLECT(xs, counting)                                                           \
  std::vector<double> xs;                                                               \
  if (const Value* e_ = CollectFileNumbers(call, 0, kAll, counting, xs)) return SingleValue(e_);

// The numbers of an array argument, read position by position.
#define ARRAY(xs, index)                                                                \
  std::vector<double> xs;                                                               \
  {                                                                                     \
    ArrayEvaluationScope arrays_;                                                       \
    if (const Value* e_ = ArrayNumbers(call.Argument(index), xs)) return SingleValue(e_); \
  }

#define NUMBER(x, index)                                                     \
  double x = 0;                                                              \
  if (const Value* e_ = ArgStatNumber(call, index, x)) return SingleValue(e_);

// ---- Means and extremes ----

std::unique_ptr<Matrix> AverageA(FormulaFunction& call) {
  COLLECT(xs, Counting::kAll);
  if (xs.empty()) return ErrorResult(kErrorDiv0);
  return Number(Mean(xs));
}

std::unique_ptr<Matrix> MinA(FormulaFunction& call) {
  COLLECT(xs, Counting::kAll);
  return Number(xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end()));
}

std::unique_ptr<Matrix> MaxA(FormulaFunction& call) {
  COLLECT(xs, Counting::kAll);
  return Number(xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end()));
}

std::unique_ptr<Matrix> GeoMean(FormulaFunction& call) {
  COLLECT(xs, Counting::kNumbers);
  if (xs.empty()) return ErrorResult(kErrorNum);
  double logs = 0;
  for (double x : xs) {
    if (x <= 0) return ErrorResult(kErrorNum);
    logs += std::log(x);
  }
  return Number(std::exp(logs / static_cast<double>(xs.size())));
}

std::unique_ptr<Matrix> HarMean(FormulaFunction& call) {
  COLLECT(xs, Counting::kNumbers);
  if (xs.empty()) return ErrorResult(kErrorNum);
  double inverses = 0;
  for (double x : xs) {
    if (x <= 0) return ErrorResult(kErrorNum);
    inverses += 1 / x;
  }
  return Number(static_cast<double>(xs.size()) / inverses);
}

std::unique_ptr<Matrix> TrimMean(FormulaFunction& call) {
  ARRAY(xs, 0);
  NUMBER(percent, 1);
  if (percent < 0 || percent >= 1 || xs.empty()) return ErrorResult(kErrorNum);
  // Points cut off are rounded down to an even count, half from each end.
  size_t cut = static_cast<size_t>(std::floor(static_cast<double>(xs.size()) * percent / 2));
  std::sort(xs.begin(), xs.end());
  double s = 0;
  for (size_t i = cut; i < xs.size() - cut; ++i) s += xs[i];
  return Number(s / static_cast<double>(xs.size() - 2 * cut));
}

// MAXIFS and MINIFS: the extreme of the numbers at the positions every
// (range, criterion) pair matches; 0 when none does.
std::unique_ptr<Matrix> ExtremeIfs(FormulaFunction& call, bool largest) {
  size_t n = call.ArgumentCount();
  if (n < 3 || n % 2 != 1) return ErrorResult(kErrorValue);
  std::vector<Criterion> criteria;
  for (size_t i = 1; i < n; i += 2) criteria.emplace_back(ArgValue(call, i + 1));
  CellSource values(call.Argument(0));
  std::vector<CellSource> ranges;
  int32_t usedColumns = values.UsedColumns(), usedRows = values.UsedRows();
  for (size_t i = 1; i < n; i += 2) {
    ranges.emplace_back(call.Argument(i));
    if (ranges.back().Columns() != values.Columns() || ranges.back().Rows() != values.Rows()) {
      return ErrorResult(kErrorValue);
    }
    usedColumns = std::max(usedColumns, ranges.back().UsedColumns());
    usedRows = std::max(usedRows, ranges.back().UsedRows());
  }
  // Past every used part the values are empty and add nothing.
  bool any = false;
  double best = 0;
  for (int32_t c = 0; c < usedColumns; ++c) {
    for (int32_t r = 0; r < usedRows; ++r) {
      const Value* v = values.At(c, r);
      if (v->Kind() == ValueKind::Empty) continue;
      bool match = true;
      for (size_t k = 0; match && k < ranges.size(); ++k) match = criteria[k].Matches(ranges[k].At(c, r));
      if (!match) continue;
      if (IsErrorValue(v)) return SingleValue(v);
      if (!v->IsNumeric() || v->IsBoolean()) continue;
      double x = FileValueNumber(v);
      if (!any || (largest ? x > best : x < best)) best = x;
      any = true;
    }
  }
  return Number(best);
}

std::unique_ptr<Matrix> MaxIfs(FormulaFunction& call) { return ExtremeIfs(call, true); }
std::unique_ptr<Matrix> MinIfs(FormulaFunction& call) { return ExtremeIfs(call, false); }

// ---- Spread and shape ----

// VAR, STDEV and their kin: of a sample (n - 1) or of the population (n).
std::unique_ptr<Matrix> Spread(FormulaFunction& call, Counting counting, bool population, bool root) {
  COLLECT(xs, counting);
  size_t least = population ? 1 : 2;
  if (xs.size() < least) return ErrorResult(kErrorDiv0);
  double v = SquaredDeviations(xs) / static_cast<double>(population ? xs.size() : xs.size() - 1);
  return Number(root ? std::sqrt(v) : v);
}

std::unique_ptr<Matrix> VarS(FormulaFunction& call) { return Spread(call, Counting::kNumbers, false, false); }
std::unique_ptr<Matrix> VarP(FormulaFunction& call) { return Spread(call, Counting::kNumbers, true, false); }
std::unique_ptr<Matrix> VarA(FormulaFunction& call) { return Spread(call, Counting::kAll, false, false); }
std::unique_ptr<Matrix> VarPA(FormulaFunction& call) { return Spread(call, Counting::kAll, true, false); }
std::unique_ptr<Matrix> StdevS(FormulaFunction& call) { return Spread(call, Counting::kNumbers, false, true); }
std::unique_ptr<Matrix> StdevP(FormulaFunction& call) { return Spread(call, Counting::kNumbers, true, true); }
std::unique_ptr<Matrix> StdevA(FormulaFunction& call) { return Spread(call, Counting::kAll, false, true); }
std::unique_ptr<Matrix> StdevPA(FormulaFunction& call) { return Spread(call, Counting::kAll, true, true); }

std::unique_ptr<Matrix> DevSq(FormulaFunction& call) {
  COLLECT(xs, Counting::kNumbers);
  if (xs.empty()) return ErrorResult(kErrorNum);
  return Number(SquaredDeviations(xs));
}

std::unique_ptr<Matrix> AveDev(FormulaFunction& call) {
  COLLECT(xs, Counting::kNumbers);
  if (xs.empty()) return ErrorResult(kErrorNum);
  double m = Mean(xs), s = 0;
  for (double x : xs) s += std::fabs(x - m);
  return Number(s / static_cast<double>(xs.size()));
}

// The sum of ((x - mean) / deviation)^power, with the sample's or the population's deviation.
double StandardMoment(const std::vector<double>& xs, bool population, int power) {
  double n = static_cast<double>(xs.size());
  double m = Mean(xs);
  double sd = std::sqrt(SquaredDeviations(xs) / (population ? n : n - 1));
  double s = 0;
  for (double x : xs) s += std::pow((x - m) / sd, power);
  return s;
}

std::unique_ptr<Matrix> Kurt(FormulaFunction& call) {
  COLLECT(xs, Counting::kNumbers);
  double n = static_cast<double>(xs.size());
  if (xs.size() < 4 || SquaredDeviations(xs) == 0) return ErrorResult(kErrorDiv0);
  double s = StandardMoment(xs, false, 4);
  return Number(s * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

std::unique_ptr<Matrix> Skew(FormulaFunction& call) {
  COLLECT(xs, Counting::kNumbers);
  double n = static_cast<double>(xs.size());
  if (xs.size() < 3 || SquaredDeviations(xs) == 0) return ErrorResult(kErrorDiv0);
  return Number(StandardMoment(xs, false, 3) * n / ((n - 1) * (n - 2)));
}

std::unique_ptr<Matrix> SkewP(FormulaFunction& call) {
  COLLECT(xs, Counting::kNumbers);
  if (xs.empty() || SquaredDeviations(xs) == 0) return ErrorResult(kErrorDiv0);
  return Number(StandardMoment(xs, true, 3) / static_cast<double>(xs.size()));
}

std::unique_ptr<Matrix> Standardize(FormulaFunction& call) {
  NUMBER(x, 0);
  NUMBER(mean, 1);
  NUMBER(deviation, 2);
  if (deviation <= 0) return ErrorResult(kErrorNum);
  return Number((x - mean) / deviation);
}

// ---- Modes ----

// The values that occur most often, in the order they first occur; empty when none repeats.
std::vector<double> Modes(const std::vector<double>& xs) {
  std::unordered_map<double, size_t> counts;
  size_t most = 0;
  for (double x : xs) most = std::max(most, ++counts[x]);
  std::vector<double> out;
  if (most < 2) return out;
  for (double x : xs) {
    auto found = counts.find(x);
    if (found->second == most) {
      out.push_back(x);
      found->second = 0;  // taken once
    }
  }
  return out;
}

std::unique_ptr<Matrix> ModeSingle(FormulaFunction& call) {
  COLLECT(xs, Counting::kNumbers);
  std::vector<double> modes = Modes(xs);
  if (modes.empty()) return ErrorResult(kErrorNA);
  return Number(modes[0]);
}

std::unique_ptr<Matrix> ModeMultiple(FormulaFunction& call) {
  std::vector<double> xs;
  {
    ArrayEvaluationScope arrays;
    if (const Value* e = CollectFileNumbers(call, 0, kAll, Counting::kNumbers, xs)) return SingleValue(e);
  }
  std::vector<double> modes = Modes(xs);
  if (modes.empty()) return ErrorResult(kErrorNA);
  return Column(modes);
}

// ---- Ranks ----

// RANK.EQ and RANK.AVG: the place of the number among the numbers of the
// reference, from the largest (or, with an order other than 0, the smallest).
std::unique_ptr<Matrix> RankOf(FormulaFunction& call, bool average) {
  NUMBER(x, 0);
  ARRAY(xs, 1);
  double order = 0;
  if (!IsOmitted(call.Argument(2))) {
    if (const Value* e = ArgFileNumber(call, 2, order)) return SingleValue(e);
  }
  size_t before = 0, equal = 0;
  for (double y : xs) {
    if (y == x) {
      ++equal;
    } else if (order != 0 ? y < x : y > x) {
      ++before;
    }
  }
  if (equal == 0) return ErrorResult(kErrorNA);
  double rank = static_cast<double>(before) + 1;
  if (average) rank += static_cast<double>(equal - 1) / 2;
  return Number(rank);
}

std::unique_ptr<Matrix> RankEq(FormulaFunction& call) { return RankOf(call, false); }
std::unique_ptr<Matrix> RankAvg(FormulaFunction& call) { return RankOf(call, true); }

// ---- Percentiles ----

// The value at the 0-based fractional position of the sorted numbers.
double Interpolated(const std::vector<double>& sorted, double h) {
  size_t low = static_cast<size_t>(std::floor(h));
  double fraction = h - std::floor(h);
  if (low + 1 >= sorted.size()) return sorted.back();
  return sorted[low] + fraction * (sorted[low + 1] - sorted[low]);
}

const Value* NumberValue(double x) { return std::isfinite(x) ? NewNumber(x) : NewError(kErrorNum); }

// The number argument i through f: one number, or an array of them giving
// the array of results (QUARTILE(A1:A9,{1,2,3})).
template <typename F>
std::unique_ptr<Matrix> EachNumber(FormulaFunction& call, size_t i, F&& f) {
  FormulaNode* node = call.Argument(i);
  bool reference = !node || node->Kind() == FormulaNodeKind::Range || node->Kind() == FormulaNodeKind::Value ||
                   node->Kind() == FormulaNodeKind::Reference;
  if (reference) {
    double x = 0;
    if (const Value* e = ArgStatNumber(call, i, x)) return SingleValue(e);
    return SingleValue(f(x));
  }
  std::unique_ptr<Matrix> m;
  {
    ArrayEvaluationScope arrays;
    m = node->Evaluate();
  }
  auto one = [&](const Value* v) -> const Value* {
    if (!v) v = EmptyValue();
    double x = 0;
    if (v->IsNumeric()) {
      x = FileValueNumber(v);
    } else if (const Value* e = fn::FileNumber(v, x)) {
      return e;
    }
    return f(x);
  };
  if (m->Columns() == 1 && m->Rows() == 1) return SingleValue(one(m->GetAt(0, 0)));
  auto result = std::make_unique<ArrayMatrix>(m->Columns(), m->Rows());
  for (int32_t c = 0; c < m->Columns(); ++c) {
    for (int32_t r = 0; r < m->Rows(); ++r) result->SetAt(c, r, one(m->GetAt(c, r)));
  }
  return result;
}

// PERCENTILE.INC (inclusive) and PERCENTILE.EXC of k in [0, 1] of sorted numbers.
const Value* PercentileOf(const std::vector<double>& xs, double k, bool exclusive) {
  if (xs.empty()) return NewError(kErrorNum);
  double n = static_cast<double>(xs.size());
  if (!exclusive) {
    if (k < 0 || k > 1) return NewError(kErrorNum);
    return NumberValue(Interpolated(xs, k * (n - 1)));
  }
  if (k <= 0 || k >= 1) return NewError(kErrorNum);
  double h = k * (n + 1) - 1;
  if (h < 0 || h > n - 1) return NewError(kErrorNum);
  return NumberValue(Interpolated(xs, h));
}

std::unique_ptr<Matrix> Percentile(FormulaFunction& call, bool exclusive) {
  ARRAY(xs, 0);
  std::sort(xs.begin(), xs.end());
  return EachNumber(call, 1, [&](double k) { return PercentileOf(xs, k, exclusive); });
}

std::unique_ptr<Matrix> PercentileInc(FormulaFunction& call) { return Percentile(call, false); }
std::unique_ptr<Matrix> PercentileExc(FormulaFunction& call) { return Percentile(call, true); }

std::unique_ptr<Matrix> Quartile(FormulaFunction& call, bool exclusive) {
  ARRAY(xs, 0);
  std::sort(xs.begin(), xs.end());
  return EachNumber(call, 1, [&](double quart) {
    double q = std::trunc(quart);
    if (exclusive ? (q < 1 || q > 3) : (q < 0 || q > 4)) return NewError(kErrorNum);
    return PercentileOf(xs, q / 4, exclusive);
  });
}

std::unique_ptr<Matrix> QuartileInc(FormulaFunction& call) { return Quartile(call, false); }
std::unique_ptr<Matrix> QuartileExc(FormulaFunction& call) { return Quartile(call, true); }

// PERCENTRANK.INC and .EXC: where x falls among the numbers, interpolated
// between neighbours, cut (not rounded) to the significant digits asked.
std::unique_ptr<Matrix> PercentRank(FormulaFunction& call, bool exclusive) {
  ARRAY(xs, 0);
  NUMBER(x, 1);
  double digits = 3;
  if (!IsOmitted(call.Argument(2))) {
    if (const Value* e = ArgFileNumber(call, 2, digits)) return SingleValue(e);
    digits = std::trunc(digits);
  }
  if (digits < 1 || xs.empty()) return ErrorResult(kErrorNum);
  std::sort(xs.begin(), xs.end());
  if (x < xs.front() || x > xs.back()) return ErrorResult(kErrorNA);
  double n = static_cast<double>(xs.size());
  size_t less = static_cast<size_t>(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
  double position;  // the 0-based place of x among the sorted numbers
  if (xs[less] == x) {
    position = static_cast<double>(less);
  } else {
    double a = xs[less - 1], b = xs[less];
    position = static_cast<double>(less - 1) + (x - a) / (b - a);
  }
  double r;
  if (exclusive) {
    r = (position + 1) / (n + 1);
  } else {
    r = xs.size() == 1 ? 1 : position / (n - 1);
  }
  double factor = std::pow(10.0, std::min(digits, 15.0));
  // Cut, but not below a value the division only just missed.
  return Number(std::floor(r * factor * (1 + 1e-14)) / factor);
}

std::unique_ptr<Matrix> PercentRankInc(FormulaFunction& call) { return PercentRank(call, false); }
std::unique_ptr<Matrix> PercentRankExc(FormulaFunction& call) { return PercentRank(call, true); }

// FREQUENCY(data; bins): how many numbers fall at or below each bin and above
// the next lower one, in the order of the bins, and how many above them all.
std::unique_ptr<Matrix> Frequency(FormulaFunction& call) {
  ARRAY(data, 0);
  ARRAY(bins, 1);
  std::vector<size_t> order(bins.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bins[a] < bins[b]; });
  std::vector<double> sortedBins;
  for (size_t i : order) sortedBins.push_back(bins[i]);
  std::vector<double> counts(bins.size() + 1, 0);
  std::vector<double> bySorted(bins.size() + 1, 0);
  for (double x : data) {
    size_t at = static_cast<size_t>(std::lower_bound(sortedBins.begin(), sortedBins.end(), x) - sortedBins.begin());
    bySorted[at] += 1;
  }
  for (size_t k = 0; k < order.size(); ++k) counts[order[k]] = bySorted[k];
  counts.back() = bySorted.back();
  return Column(counts);
}

const FunctionDefinition kFileStatistics[] = {
    {u"AVERAGEA", u"MITTELWERTA", "l", AverageA},
    {u"MINA", u"MINA", "l", MinA},
    {u"MAXA", u"MAXA", "l", MaxA},
    {u"MAXIFS", u"MAXWENNS", "rl", MaxIfs},
    {u"MINIFS", u"MINWENNS", "rl", MinIfs},
    {u"GEOMEAN", u"GEOMITTEL", "l", GeoMean},
    {u"HARMEAN", u"HARMITTEL", "l", HarMean},
    {u"TRIMMEAN", u"GESTUTZTMITTEL", "re", TrimMean},
    {u"MODE", u"MODALWERT", "l", ModeSingle},
    {u"MODE.SNGL", u"MODUS.EINF", "l", ModeSingle},
    {u"MODE.MULT", u"MODUS.VIELF", "l", ModeMultiple},
    {u"STDEV.S", u"STABW.S", "l", StdevS},
    {u"STDEV.P", u"STABW.N", "l", StdevP},
    {u"STDEVA", u"STABWA", "l", StdevA},
    {u"STDEVP", u"STABWN", "l", StdevP},
    {u"STDEVPA", u"STABWNA", "l", StdevPA},
    {u"VAR.S", u"VAR.S", "l", VarS},
    {u"VAR.P", u"VAR.P", "l", VarP},
    {u"VARA", u"VARIANZA", "l", VarA},
    {u"VARP", u"VARIANZEN", "l", VarP},
    {u"VARPA", u"VARIANZENA", "l", VarPA},
    {u"DEVSQ", u"SUMQUADABW", "l", DevSq},
    {u"AVEDEV", u"MITTELABW", "l", AveDev},
    {u"KURT", u"KURT", "l", Kurt},
    {u"SKEW", u"SCHIEFE", "l", Skew},
    {u"SKEW.P", u"SCHIEFE.P", "l", SkewP},
    {u"STANDARDIZE", u"STANDARDISIERUNG", "eee", Standardize},
    {u"RANK.EQ", u"RANG.GLEICH", "ero", RankEq},
    {u"RANK.AVG", u"RANG.MITTELW", "ero", RankAvg},
    {u"PERCENTILE", u"QUANTIL", "re", PercentileInc},
    {u"PERCENTILE.INC", u"QUANTIL.INKL", "re", PercentileInc},
    {u"PERCENTILE.EXC", u"QUANTIL.EXKL", "re", PercentileExc},
    {u"QUARTILE", u"QUARTILE", "re", QuartileInc},
    {u"QUARTILE.INC", u"QUARTILE.INKL", "re", QuartileInc},
    {u"QUARTILE.EXC", u"QUARTILE.EXKL", "re", QuartileExc},
    {u"PERCENTRANK", u"QUANTILSRANG", "reo", PercentRankInc},
    {u"PERCENTRANK.INC", u"QUANTILSRANG.INKL", "reo", PercentRankInc},
    {u"PERCENTRANK.EXC", u"QUANTILSRANG.EXKL", "reo", PercentRankExc},
    {u"FREQUENCY", u"HÄUFIGKEIT", "rr", Frequency},
};

}  // namespace

std::span<const FunctionDefinition> FileStatisticsFunctions() { return kFileStatistics; }

}  // namespace quadrell
