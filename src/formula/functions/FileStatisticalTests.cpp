// Tests of samples as spreadsheet files compute them: the chi-squared test of
// observed against expected counts, Student's t test (paired, equal or
// unequal variances), the F test of two variances, the z test of a mean, and
// PROB over a table of values and their probabilities. Ranges give their
// numbers; texts, booleans and empty cells in them are skipped.
#include <vector>

#include "formula/ArrayEvaluation.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "formula/functions/FileNumericSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;
namespace bm = boost::math;

bool IsSampleNumber(const Value* v) { return v->IsNumeric() && !v->IsBoolean(); }

// The values of a sample argument: a computed one (C1:C6*2) is computed
// element by element, not at the formula's own row.
Grid SampleGrid(FormulaNode* node) {
  ArrayEvaluationScope array;
  return GridOf(node);
}

// The numbers of a range or array; the first error met is returned instead.
const Value* SampleOf(FormulaNode* node, std::vector<double>& out) {
  Grid g = SampleGrid(node);
  for (const Value* v : g.values) {
    if (IsErrorValue(v)) return v;
    if (IsSampleNumber(v)) out.push_back(v->Number());
  }
  return nullptr;
}

// Two grids of the same size, read position by position: pairs where both
// hold numbers. Null when the sizes differ (the caller's #N/A).
const Value* PairsOf(FormulaNode* first, FormulaNode* second, std::vector<double>& a, std::vector<double>& b,
                     bool& sameSize) {
  Grid ga = SampleGrid(first), gb = SampleGrid(second);
  sameSize = ga.Size() == gb.Size();
  if (!sameSize) return nullptr;
  for (size_t i = 0; i < ga.Size(); ++i) {
    if (IsErrorValue(ga.values[i])) return ga.values[i];
    if (IsErrorValue(gb.values[i])) return gb.values[i];
    if (IsSampleNumber(ga.values[i]) && IsSampleNumber(gb.values[i])) {
      a.push_back(ga.values[i]->Number());
      b.push_back(gb.values[i]->Number());
    }
  }
  return nullptr;
}

double Mean(const std::vector<double>& x) {
  double sum = 0;
  for (double v : x) sum += v;
  return sum / static_cast<double>(x.size());
}

// The sample variance (n - 1 in the denominator), in two passes for precision.
double SampleVariance(const std::vector<double>& x) {
  double m = Mean(x), sum = 0;
  for (double v : x) sum += (v - m) * (v - m);
  return sum / static_cast<double>(x.size() - 1);
}

std::unique_ptr<Matrix> Guarded(Outcome (*compute)(FormulaFunction&), FormulaFunction& call) {
  try {
    return OutcomeResult(compute(call));
  } catch (const std::exception&) {
    return ErrorResult(kErrorNum);  // Boost.Math is set not to throw; should it still, the call fails softly
  }
}

// CHISQ.TEST(observed; expected): the probability of a chi-squared statistic
// at least as large, with (rows - 1)(columns - 1) degrees of freedom, or
// n - 1 for a single row or column.
Outcome ChisqTest(FormulaFunction& call) {
  Grid observed = SampleGrid(call.Argument(0)), expected = SampleGrid(call.Argument(1));
  if (observed.columns != expected.columns || observed.rows != expected.rows) return kErrorNA;
  double statistic = 0;
  for (size_t i = 0; i < observed.Size(); ++i) {
    const Value* o = observed.values[i];
    const Value* e = expected.values[i];
    if (IsErrorValue(o)) return o->Text();
    if (IsErrorValue(e)) return e->Text();
    if (!IsSampleNumber(o) || !IsSampleNumber(e)) continue;
    double ev = e->Number();
    if (ev < 0) return kErrorNum;
    if (ev == 0) return kErrorDiv0;
    statistic += (o->Number() - ev) * (o->Number() - ev) / ev;
  }
  double df;
  if (observed.rows > 1 && observed.columns > 1) {
    df = static_cast<double>(observed.rows - 1) * (observed.columns - 1);
  } else {
    df = static_cast<double>(observed.Size()) - 1;
  }
  if (df < 1) return kErrorNum;
  return bm::cdf(bm::complement(bm::chi_squared_distribution<double, MathPolicy>(df), statistic));
}

// T.TEST(sample 1; sample 2; tails; type): type 1 paired, 2 equal variances, 3 unequal variances.
Outcome TTest(FormulaFunction& call) {
  double tails, type;
  if (const Value* error = ArgFileNumber(call, 2, tails)) return error->Text();
  if (const Value* error = ArgFileNumber(call, 3, type)) return error->Text();
  tails = std::trunc(tails);
  type = std::trunc(type);
  if ((tails != 1 && tails != 2) || type < 1 || type > 3) return kErrorNum;
  std::vector<double> a, b;
  double t, df;
  if (type == 1) {
    bool sameSize = true;
    if (const Value* error = PairsOf(call.Argument(0), call.Argument(1), a, b, sameSize)) return error->Text();
    if (!sameSize) return kErrorNA;
    if (a.size() < 2) return kErrorDiv0;
    std::vector<double> difference(a.size());
    for (size_t i = 0; i < a.size(); ++i) difference[i] = a[i] - b[i];
    double variance = SampleVariance(difference);
    if (!(variance > 0)) return kErrorDiv0;
    double n = static_cast<double>(difference.size());
    t = Mean(difference) / std::sqrt(variance / n);
    df = n - 1;
  } else {
    if (const Value* error = SampleOf(call.Argument(0), a)) return error->Text();
    if (const Value* error = SampleOf(call.Argument(1), b)) return error->Text();
    if (a.size() < 2 || b.size() < 2) return kErrorDiv0;
    double n1 = static_cast<double>(a.size()), n2 = static_cast<double>(b.size());
    double v1 = SampleVariance(a), v2 = SampleVariance(b);
    if (type == 2) {
      df = n1 + n2 - 2;
      double pooled = ((n1 - 1) * v1 + (n2 - 1) * v2) / df;
      double se = pooled * (1 / n1 + 1 / n2);
      if (!(se > 0)) return kErrorDiv0;
      t = (Mean(a) - Mean(b)) / std::sqrt(se);
    } else {
      double s1 = v1 / n1, s2 = v2 / n2;
      if (!(s1 + s2 > 0)) return kErrorDiv0;
      t = (Mean(a) - Mean(b)) / std::sqrt(s1 + s2);
      // Welch's degrees of freedom, not rounded.
      df = (s1 + s2) * (s1 + s2) / (s1 * s1 / (n1 - 1) + s2 * s2 / (n2 - 1));
    }
  }
  return tails * bm::cdf(bm::complement(bm::students_t_distribution<double, MathPolicy>(df), std::fabs(t)));
}

// F.TEST(sample 1; sample 2): the two-tailed probability that the variances do not differ.
Outcome FTest(FormulaFunction& call) {
  std::vector<double> a, b;
  if (const Value* error = SampleOf(call.Argument(0), a)) return error->Text();
  if (const Value* error = SampleOf(call.Argument(1), b)) return error->Text();
  if (a.size() < 2 || b.size() < 2) return kErrorDiv0;
  double v1 = SampleVariance(a), v2 = SampleVariance(b);
  if (!(v1 > 0) || !(v2 > 0)) return kErrorDiv0;
  bm::fisher_f_distribution<double, MathPolicy> d(static_cast<double>(a.size() - 1), static_cast<double>(b.size() - 1));
  double lower = bm::cdf(d, v1 / v2), upper = bm::cdf(bm::complement(d, v1 / v2));
  return 2 * std::min(lower, upper);
}

// Z.TEST(sample; x; [sigma]): the one-tailed probability of a mean above x;
// sigma is the sample's standard deviation unless given.
Outcome ZTest(FormulaFunction& call) {
  std::vector<double> sample;
  if (const Value* error = SampleOf(call.Argument(0), sample)) return error->Text();
  double x, sigma = 0;
  if (const Value* error = ArgFileNumber(call, 1, x)) return error->Text();
  bool sigmaGiven = call.ArgumentCount() > 2 && call.Argument(2);
  if (sigmaGiven) {
    if (const Value* error = ArgFileNumber(call, 2, sigma)) return error->Text();
  }
  if (sample.empty()) return kErrorNA;
  double n = static_cast<double>(sample.size());
  if (!sigmaGiven) {
    if (sample.size() < 2) return kErrorDiv0;
    sigma = std::sqrt(SampleVariance(sample));
  }
  if (sigma < 0) return kErrorNum;
  if (!(sigma > 0)) return kErrorDiv0;
  double z = (Mean(sample) - x) / (sigma / std::sqrt(n));
  return bm::cdf(bm::complement(bm::normal_distribution<double, MathPolicy>(0, 1), z));
}

// PROB(values; probabilities; lower; [upper]): the probability of a value from
// lower to upper (equal to lower without upper); the probabilities must sum to 1.
Outcome Prob(FormulaFunction& call) {
  Grid values = SampleGrid(call.Argument(0)), probabilities = SampleGrid(call.Argument(1));
  double lower, upper;
  if (const Value* error = ArgFileNumber(call, 2, lower)) return error->Text();
  bool upperGiven = call.ArgumentCount() > 3 && call.Argument(3);
  upper = lower;
  if (upperGiven) {
    if (const Value* error = ArgFileNumber(call, 3, upper)) return error->Text();
  }
  if (values.Size() != probabilities.Size()) return kErrorNA;
  double total = 0, within = 0;
  for (size_t i = 0; i < values.Size(); ++i) {
    const Value* x = values.values[i];
    const Value* p = probabilities.values[i];
    if (IsErrorValue(x)) return x->Text();
    if (IsErrorValue(p)) return p->Text();
    if (!IsSampleNumber(x) || !IsSampleNumber(p)) continue;
    double pv = p->Number();
    if (pv <= 0 || pv > 1) return kErrorNum;
    total += pv;
    if (x->Number() >= lower && x->Number() <= upper) within += pv;
  }
  if (std::fabs(total - 1) > 1e-7) return kErrorNum;
  return within;
}

template <Outcome (*F)(FormulaFunction&)>
std::unique_ptr<Matrix> Test(FormulaFunction& call) {
  return Guarded(F, call);
}

const FunctionDefinition kFunctions[] = {
    {u"CHISQ.TEST", u"CHIQU.TEST", "rr", Test<ChisqTest>},
    {u"T.TEST", u"T.TEST", "rree", Test<TTest>},
    {u"F.TEST", u"F.TEST", "rr", Test<FTest>},
    {u"Z.TEST", u"G.TEST", "reo", Test<ZTest>},
    {u"PROB", u"WAHRSCHBEREICH", "rreo", Test<Prob>},
    {u"CHITEST", u"CHITEST", "rr", Test<ChisqTest>},
    {u"TTEST", u"TTEST", "rree", Test<TTest>},
    {u"FTEST", u"FTEST", "rr", Test<FTest>},
    {u"ZTEST", u"GTEST", "reo", Test<ZTest>},
};

}  // namespace

std::span<const FunctionDefinition> FileStatisticalTests() { return kFunctions; }

}  // namespace quadrell
