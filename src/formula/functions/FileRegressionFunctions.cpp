// Correlation and least squares as spreadsheet files define them: the
// two-array statistics over the pairs where both hold numbers, and LINEST,
// LOGEST, TREND and GROWTH over one or more variables with their statistics.
#include <algorithm>
#include <cmath>

#include "formula/ArrayEvaluation.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/FileStatisticsSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;

std::unique_ptr<Matrix> Number(double x) {
  if (!std::isfinite(x)) return ErrorResult(kErrorNum);
  return NumberResult(x, kFormatGeneral);
}

ValueGrid ArrayGrid(FormulaFunction& call, size_t i) {
  ArrayEvaluationScope arrays;
  return ReadGrid(call.Argument(i));
}

bool IsPlainNumber(const Value* v) { return v->IsNumeric() && !v->IsBoolean(); }

// The pairs of numbers at the same places of the two arrays; places where
// either holds something else are left out. Arrays of different sizes are #N/A.
const Value* Pairs(FormulaFunction& call, size_t yIndex, size_t xIndex, std::vector<double>& ys,
                   std::vector<double>& xs) {
  ValueGrid y = ArrayGrid(call, yIndex);
  ValueGrid x = ArrayGrid(call, xIndex);
  auto take = [&](const Value* a, const Value* b) -> const Value* {
    if (IsErrorValue(a)) return a;
    if (IsErrorValue(b)) return b;
    if (IsPlainNumber(a) && IsPlainNumber(b)) {
      ys.push_back(FileValueNumber(a));
      xs.push_back(FileValueNumber(b));
    }
    return nullptr;
  };
  if (y.Count() != x.Count()) return NewError(kErrorNA);
  if (y.columns == x.columns && y.rows == x.rows) {
    // Past both used parts every pair is empty.
    int32_t columns = std::max(y.usedColumns, x.usedColumns), rows = std::max(y.usedRows, x.usedRows);
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < columns; ++c) {
        if (const Value* e = take(y.At(c, r), x.At(c, r))) return e;
      }
    }
    return nullptr;
  }
  for (int64_t k = 0; k < y.Count(); ++k) {
    if (const Value* e = take(y.Nth(k), x.Nth(k))) return e;
  }
  return nullptr;
}

// Sums of the pairs about their means.
struct Moments {
  double n = 0, meanX = 0, meanY = 0, sxx = 0, syy = 0, sxy = 0;
  explicit Moments(const std::vector<double>& ys, const std::vector<double>& xs) {
    n = static_cast<double>(xs.size());
    if (xs.empty()) return;
    meanX = Mean(xs);
    meanY = Mean(ys);
    for (size_t i = 0; i < xs.size(); ++i) {
      double dx = xs[i] - meanX, dy = ys[i] - meanY;
      sxx += dx * dx;
      syy += dy * dy;
      sxy += dx * dy;
    }
  }
};

#define PAIRS(m, yIndex, xIndex)                                                               \
  std::vector<double> ys_, xs_;                                                                \
  if (const Value* e_ = Pairs(call, yIndex, xIndex, ys_, xs_)) return SingleValue(e_);          \
  Moments m(ys_, xs_);

std::unique_ptr<Matrix> Correl(FormulaFunction& call) {
  PAIRS(m, 0, 1);
  if (m.sxx == 0 || m.syy == 0) return ErrorResult(kErrorDiv0);
  return Number(m.sxy / std::sqrt(m.sxx * m.syy));
}

std::unique_ptr<Matrix> Rsq(FormulaFunction& call) {
  PAIRS(m, 0, 1);
  if (m.sxx == 0 || m.syy == 0) return ErrorResult(kErrorDiv0);
  return Number(m.sxy * m.sxy / (m.sxx * m.syy));
}

std::unique_ptr<Matrix> CovarianceP(FormulaFunction& call) {
  PAIRS(m, 0, 1);
  if (m.n == 0) return ErrorResult(kErrorDiv0);
  return Number(m.sxy / m.n);
}

std::unique_ptr<Matrix> CovarianceS(FormulaFunction& call) {
  PAIRS(m, 0, 1);
  if (m.n < 2) return ErrorResult(kErrorDiv0);
  return Number(m.sxy / (m.n - 1));
}

std::unique_ptr<Matrix> Slope(FormulaFunction& call) {
  PAIRS(m, 0, 1);
  if (m.sxx == 0) return ErrorResult(kErrorDiv0);
  return Number(m.sxy / m.sxx);
}

std::unique_ptr<Matrix> Intercept(FormulaFunction& call) {
  PAIRS(m, 0, 1);
  if (m.sxx == 0) return ErrorResult(kErrorDiv0);
  return Number(m.meanY - m.sxy / m.sxx * m.meanX);
}

std::unique_ptr<Matrix> Steyx(FormulaFunction& call) {
  PAIRS(m, 0, 1);
  if (m.n < 3 || m.sxx == 0) return ErrorResult(kErrorDiv0);
  return Number(std::sqrt(std::max(0.0, m.syy - m.sxy * m.sxy / m.sxx) / (m.n - 2)));
}

std::unique_ptr<Matrix> Forecast(FormulaFunction& call) {
  double x = 0;
  if (const Value* e = ArgStatNumber(call, 0, x)) return SingleValue(e);
  PAIRS(m, 1, 2);
  if (m.sxx == 0) return ErrorResult(kErrorDiv0);
  double slope = m.sxy / m.sxx;
  return Number(m.meanY + slope * (x - m.meanX));
}

// ---- Least squares over several variables ----

// The observations of LINEST and its kin: y, and for each variable its values.
struct Observations {
  std::vector<double> y;
  std::vector<std::vector<double>> x;  // by variable
  bool byRow = false;                  // y is one row: each row of x is a variable
};

// The numbers of a grid, every position (texts and empty ones are #VALUE!).
const Value* AllNumbers(const ValueGrid& g, std::vector<double>& out, std::vector<int32_t>* columns = nullptr,
                        std::vector<int32_t>* rows = nullptr) {
  for (int32_t r = 0; r < g.rows; ++r) {
    for (int32_t c = 0; c < g.columns; ++c) {
      const Value* v = g.At(c, r);
      if (IsErrorValue(v)) return v;
      double x = 0;
      if (IsPlainNumber(v) || (g.typed && v->IsNumeric())) {
        x = FileValueNumber(v);
      } else if (g.typed) {
        if (const Value* e = fn::FileNumber(v, x)) return e;
      } else {
        return NewError(kErrorValue);
      }
      out.push_back(x);
      if (columns) columns->push_back(c);
      if (rows) rows->push_back(r);
    }
  }
  return nullptr;
}

// The values of the variables from a grid of x values shaped for y
// (rows x columns); a grid like y is one variable.
const Value* Variables(const ValueGrid& xg, int32_t yColumns, int32_t yRows, bool byRow,
                       std::vector<std::vector<double>>& out) {
  std::vector<double> values;
  std::vector<int32_t> columns, rows;
  if (const Value* e = AllNumbers(xg, values, &columns, &rows)) return e;
  if (xg.columns == yColumns && xg.rows == yRows) {
    out.assign(1, values);
    return nullptr;
  }
  if (!byRow && yColumns == 1 && xg.rows == yRows) {
    out.assign(static_cast<size_t>(xg.columns), {});
    for (size_t i = 0; i < values.size(); ++i) out[static_cast<size_t>(columns[i])].push_back(values[i]);
    return nullptr;
  }
  if (byRow && xg.columns == yColumns) {
    out.assign(static_cast<size_t>(xg.rows), {});
    for (size_t i = 0; i < values.size(); ++i) out[static_cast<size_t>(rows[i])].push_back(values[i]);
    return nullptr;
  }
  return NewError(kErrorRef);
}

// Reads known y (argument yIndex) and known x (xIndex, 1, 2, ... when absent);
// with logarithm, y is taken as its logarithm and must be positive.
const Value* ReadObservations(FormulaFunction& call, size_t yIndex, size_t xIndex, bool logarithm,
                              Observations& out, ValueGrid& yGrid, ValueGrid& xGrid) {
  yGrid = ArrayGrid(call, yIndex);
  if (const Value* e = AllNumbers(yGrid, out.y)) return e;
  if (out.y.empty()) return NewError(kErrorValue);
  if (logarithm) {
    for (double& v : out.y) {
      if (v <= 0) return NewError(kErrorNum);
      v = std::log(v);
    }
  }
  out.byRow = yGrid.rows == 1 && yGrid.columns > 1;
  if (IsOmitted(call.Argument(xIndex))) {
    std::vector<double> counting(out.y.size());
    for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<double>(i + 1);
    out.x.assign(1, counting);
    xGrid = ValueGrid();
    xGrid.columns = xGrid.usedColumns = yGrid.columns;
    xGrid.rows = xGrid.usedRows = yGrid.rows;
    // Numbered in reading order; kept column by column like every grid.
    xGrid.values.resize(counting.size());
    for (int32_t r = 0; r < yGrid.rows; ++r) {
      for (int32_t c = 0; c < yGrid.columns; ++c) {
        xGrid.values[static_cast<size_t>(c) * static_cast<size_t>(yGrid.rows) + static_cast<size_t>(r)] =
            NewNumber(static_cast<double>(r * yGrid.columns + c + 1));
      }
    }
    return nullptr;
  }
  xGrid = ArrayGrid(call, xIndex);
  return Variables(xGrid, yGrid.columns, yGrid.rows, out.byRow, out.x);
}

// A least-squares fit y = b + sum m_j x_j, found by orthogonalising the
// (centred) variables in turn; a variable that adds nothing new is left out
// with coefficient 0, as the files' programs do.
struct Fit {
  bool constant = true;
  std::vector<double> m;       // by variable
  std::vector<double> se;      // by variable
  std::vector<bool> kept;      // by variable
  double b = 0, seB = 0;
  double r2 = 0, sey = 0, f = 0, df = 0, ssReg = 0, ssResid = 0;
  bool fValid = true, statsValid = true;
};

// Fits costing more than this many steps (observations times variables
// squared) are refused with #NUM! rather than holding up the sheet.
constexpr double kMaxFitWork = 1e8;

bool Solve(const Observations& o, bool constant, Fit& fit) {
  size_t n = o.y.size(), k = o.x.size();
  if (static_cast<double>(n) * static_cast<double>(k) * static_cast<double>(k) > kMaxFitWork) return false;
  fit.constant = constant;
  std::vector<double> meanX(k, 0);
  double meanY = 0;
  if (constant) {
    meanY = Mean(o.y);
    for (size_t j = 0; j < k; ++j) meanX[j] = Mean(o.x[j]);
  }
  // Modified Gram-Schmidt, twice for accuracy: q columns and R (kept x kept).
  std::vector<std::vector<double>> q;
  std::vector<size_t> keptIndex;
  std::vector<std::vector<double>> r;  // r[i][j] for kept i <= j, by kept position
  fit.kept.assign(k, false);
  for (size_t j = 0; j < k; ++j) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = o.x[j][i] - meanX[j];
    double original = 0;
    for (double a : v) original += a * a;
    original = std::sqrt(original);
    std::vector<double> column(q.size() + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t p = 0; p < q.size(); ++p) {
        double dot = 0;
        for (size_t i = 0; i < n; ++i) dot += q[p][i] * v[i];
        for (size_t i = 0; i < n; ++i) v[i] -= dot * q[p][i];
        column[p] += dot;
      }
    }
    double norm = 0;
    for (double a : v) norm += a * a;
    norm = std::sqrt(norm);
    if (original == 0 || norm <= 1e-12 * original || q.size() + (constant ? 1 : 0) >= n) continue;
    for (double& a : v) a /= norm;
    column.back() = norm;
    q.push_back(std::move(v));
    r.push_back(std::move(column));
    keptIndex.push_back(j);
    fit.kept[j] = true;
  }
  size_t kk = q.size();
  // Coefficients: R c = Q^T y (centred), by back substitution; r[j][p] is R(p, j).
  std::vector<double> qty(kk, 0);
  for (size_t p = 0; p < kk; ++p) {
    for (size_t i = 0; i < n; ++i) qty[p] += q[p][i] * (o.y[i] - meanY);
  }
  std::vector<double> c(kk, 0);
  for (size_t p = kk; p-- > 0;) {
    double s = qty[p];
    for (size_t t = p + 1; t < kk; ++t) s -= r[t][p] * c[t];
    c[p] = s / r[p][p];
  }
  fit.m.assign(k, 0);
  fit.se.assign(k, 0);
  for (size_t p = 0; p < kk; ++p) fit.m[keptIndex[p]] = c[p];
  fit.b = 0;
  if (constant) {
    fit.b = meanY;
    for (size_t j = 0; j < k; ++j) fit.b -= fit.m[j] * meanX[j];
  }
  // Sums of squares.
  double ssTotal = 0;
  fit.ssResid = 0;
  for (size_t i = 0; i < n; ++i) {
    double predicted = fit.b;
    for (size_t j = 0; j < k; ++j) predicted += fit.m[j] * o.x[j][i];
    double residual = o.y[i] - predicted;
    fit.ssResid += residual * residual;
    double d = o.y[i] - meanY;
    ssTotal += d * d;
  }
  fit.ssReg = std::max(0.0, ssTotal - fit.ssResid);
  fit.df = static_cast<double>(n) - static_cast<double>(kk) - (constant ? 1 : 0);
  fit.r2 = ssTotal == 0 ? 1 : fit.ssReg / ssTotal;
  if (fit.df <= 0) {
    fit.statsValid = false;
    return true;
  }
  fit.sey = std::sqrt(fit.ssResid / fit.df);
  fit.fValid = fit.ssResid > 0 && kk > 0;
  if (fit.fValid) fit.f = (fit.ssReg / static_cast<double>(kk)) / (fit.ssResid / fit.df);
  // R^-1 (upper triangular) gives the covariances: (X'X)^-1 = R^-1 R^-T.
  std::vector<std::vector<double>> inverse(kk, std::vector<double>(kk, 0));  // inverse[row][column]
  for (size_t col = 0; col < kk; ++col) {
    for (size_t row = col + 1; row-- > 0;) {
      double s = row == col ? 1 : 0;
      for (size_t t = row + 1; t <= col; ++t) s -= r[t][row] * inverse[t][col];
      inverse[row][col] = s / r[row][row];
    }
  }
  for (size_t p = 0; p < kk; ++p) {
    double s = 0;
    for (size_t t = p; t < kk; ++t) s += inverse[p][t] * inverse[p][t];
    fit.se[keptIndex[p]] = fit.sey * std::sqrt(s);
  }
  if (constant) {
    // Var(b) = sey^2 (1/n + mean' (X'X)^-1 mean) with mean the kept variables' means.
    double s = 0;
    for (size_t t = 0; t < kk; ++t) {
      double w = 0;  // (R^-T mean)_t
      for (size_t p = 0; p <= t; ++p) w += inverse[p][t] * meanX[keptIndex[p]];
      s += w * w;
    }
    fit.seB = fit.sey * std::sqrt(1 / static_cast<double>(n) + s);
  }
  return true;
}

// The optional boolean argument i (const or stats), or its default.
const Value* Flag(FormulaFunction& call, size_t i, bool fallback, bool& out) {
  out = fallback;
  if (IsOmitted(call.Argument(i))) return nullptr;
  double x = 0;
  if (const Value* e = ArgFileNumber(call, i, x)) return e;
  out = x != 0;
  return nullptr;
}

// LINEST and LOGEST: the coefficients from the last variable to the first,
// then the constant; with stats four more rows (standard errors; r² and the
// standard error of y; F and the degrees of freedom; the sums of squares).
std::unique_ptr<Matrix> Estimate(FormulaFunction& call, bool logarithm) {
  Observations o;
  ValueGrid yGrid, xGrid;
  if (const Value* e = ReadObservations(call, 0, 1, logarithm, o, yGrid, xGrid)) return SingleValue(e);
  bool constant = true, stats = false;
  if (const Value* e = Flag(call, 2, true, constant)) return SingleValue(e);
  if (const Value* e = Flag(call, 3, false, stats)) return SingleValue(e);
  Fit fit;
  if (!Solve(o, constant, fit)) return ErrorResult(kErrorNum);
  int32_t k = static_cast<int32_t>(o.x.size());
  auto result = std::make_unique<ArrayMatrix>(k + 1, stats ? 5 : 1);
  auto number = [&](double x) { return std::isfinite(x) ? NewNumber(x) : NewError(kErrorNum); };
  auto shown = [&](double x) { return number(logarithm ? std::exp(x) : x); };
  for (int32_t j = 0; j < k; ++j) result->SetAt(k - 1 - j, 0, shown(fit.m[static_cast<size_t>(j)]));
  result->SetAt(k, 0, shown(fit.b));
  if (!stats) return result;
  const Value* na = NewError(kErrorNA);
  const Value* num = NewError(kErrorNum);
  for (int32_t c = 0; c <= k; ++c) {
    for (int32_t r = 2; r < 5; ++r) result->SetAt(c, r, na);
  }
  for (int32_t j = 0; j < k; ++j) {
    result->SetAt(k - 1 - j, 1, fit.statsValid ? number(fit.se[static_cast<size_t>(j)]) : num);
  }
  result->SetAt(k, 1, !constant ? na : fit.statsValid ? number(fit.seB) : num);
  result->SetAt(0, 2, number(fit.r2));
  result->SetAt(1, 2, fit.statsValid ? number(fit.sey) : num);
  result->SetAt(0, 3, fit.statsValid && fit.fValid ? number(fit.f) : num);
  result->SetAt(1, 3, number(fit.df));
  result->SetAt(0, 4, number(fit.ssReg));
  result->SetAt(1, 4, number(fit.ssResid));
  return result;
}

std::unique_ptr<Matrix> Linest(FormulaFunction& call) { return Estimate(call, false); }
std::unique_ptr<Matrix> Logest(FormulaFunction& call) { return Estimate(call, true); }

// TREND and GROWTH: the fitted values at new x (the known x when absent), in
// the shape of the new x (one value per observation for several variables).
std::unique_ptr<Matrix> Predict(FormulaFunction& call, bool logarithm) {
  Observations o;
  ValueGrid yGrid, xGrid;
  if (const Value* e = ReadObservations(call, 0, 1, logarithm, o, yGrid, xGrid)) return SingleValue(e);
  bool constant = true;
  if (const Value* e = Flag(call, 3, true, constant)) return SingleValue(e);
  Fit fit;
  if (!Solve(o, constant, fit)) return ErrorResult(kErrorNum);
  ValueGrid newGrid = IsOmitted(call.Argument(2)) ? xGrid : ArrayGrid(call, 2);
  std::vector<double> values;
  if (const Value* e = AllNumbers(newGrid, values)) return SingleValue(e);
  size_t k = o.x.size();
  auto value = [&](double predicted) {
    double x = logarithm ? std::exp(predicted) : predicted;
    return std::isfinite(x) ? NewNumber(x) : NewError(kErrorNum);
  };
  if (k == 1) {
    auto result = std::make_unique<ArrayMatrix>(newGrid.columns, newGrid.rows);
    for (int32_t r = 0; r < newGrid.rows; ++r) {
      for (int32_t c = 0; c < newGrid.columns; ++c) {
        double x = values[static_cast<size_t>(r) * static_cast<size_t>(newGrid.columns) + static_cast<size_t>(c)];
        result->SetAt(c, r, value(fit.b + fit.m[0] * x));
      }
    }
    return result;
  }
  // Several variables: each row (or, for y in a row, column) of new x is one observation.
  int32_t count = o.byRow ? newGrid.columns : newGrid.rows;
  int32_t width = o.byRow ? newGrid.rows : newGrid.columns;
  if (static_cast<size_t>(width) != k) return ErrorResult(kErrorRef);
  auto result = o.byRow ? std::make_unique<ArrayMatrix>(count, 1) : std::make_unique<ArrayMatrix>(1, count);
  for (int32_t i = 0; i < count; ++i) {
    double predicted = fit.b;
    for (size_t j = 0; j < k; ++j) {
      int32_t r = o.byRow ? static_cast<int32_t>(j) : i, c = o.byRow ? i : static_cast<int32_t>(j);
      predicted += fit.m[j] * values[static_cast<size_t>(r) * static_cast<size_t>(newGrid.columns) +
                                     static_cast<size_t>(c)];
    }
    result->SetAt(o.byRow ? i : 0, o.byRow ? 0 : i, value(predicted));
  }
  return result;
}

std::unique_ptr<Matrix> Trend(FormulaFunction& call) { return Predict(call, false); }
std::unique_ptr<Matrix> Growth(FormulaFunction& call) { return Predict(call, true); }

const FunctionDefinition kFileRegression[] = {
    {u"CORREL", u"KORREL", "rr", Correl},
    {u"PEARSON", u"PEARSON", "rr", Correl},
    {u"COVAR", u"KOVAR", "rr", CovarianceP},
    {u"COVARIANCE.P", u"KOVARIANZ.P", "rr", CovarianceP},
    {u"COVARIANCE.S", u"KOVARIANZ.S", "rr", CovarianceS},
    {u"SLOPE", u"STEIGUNG", "rr", Slope},
    {u"INTERCEPT", u"ACHSENABSCHNITT", "rr", Intercept},
    {u"RSQ", u"BESTIMMTHEITSMASS", "rr", Rsq},
    {u"STEYX", u"STFEHLERYX", "rr", Steyx},
    {u"FORECAST", u"SCHÄTZER", "err", Forecast},
    {u"FORECAST.LINEAR", u"PROGNOSE.LINEAR", "err", Forecast},
    {u"TREND", u"TREND", "rooo", Trend},
    {u"GROWTH", u"VARIATION", "rooo", Growth},
    {u"LINEST", u"RGP", "rooo", Linest},
    {u"LOGEST", u"RKP", "rooo", Logest},
};

}  // namespace

std::span<const FunctionDefinition> FileRegressionFunctions() { return kFileRegression; }

}  // namespace quadrell
