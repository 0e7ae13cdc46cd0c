#include "formula/functions/FinancialSupport.h"

#include <cmath>

#include <boost/math/policies/policy.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include "formula/FileValues.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Date.h"

namespace quadrell::fn {

namespace {

using NoThrow = boost::math::policies::policy<boost::math::policies::domain_error<boost::math::policies::ignore_error>,
                                              boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

constexpr int kNewtonSteps = 100;
constexpr int kBracketSteps = 200;

bool Close(double step, double x) { return std::fabs(step) <= 1e-13 * std::max(1.0, std::fabs(x)); }

double Slope(const std::function<double(double)>& f, const std::function<double(double)>& derivative, double x) {
  if (derivative) return derivative(x);
  double h = 1e-7 * std::max(1.0, std::fabs(x));
  return (f(x + h) - f(x - h)) / (2 * h);
}

std::optional<double> Newton(const std::function<double(double)>& f, const std::function<double(double)>& derivative,
                             double x, double lowest) {
  for (int i = 0; i < kNewtonSteps; ++i) {
    double fx = f(x);
    if (!std::isfinite(fx)) return std::nullopt;
    if (fx == 0) return x;
    double slope = Slope(f, derivative, x);
    if (!std::isfinite(slope) || slope == 0) return std::nullopt;
    double step = fx / slope;
    double next = x - step;
    if (!std::isfinite(next) || next <= lowest) return std::nullopt;
    if (Close(step, next)) return next;
    x = next;
  }
  return std::nullopt;
}

// A few Newton steps from the point a bracket closed in on, for the last digits.
double Polish(const std::function<double(double)>& f, const std::function<double(double)>& derivative, double x,
              double lowest) {
  for (int i = 0; i < 3; ++i) {
    double fx = f(x), slope = Slope(f, derivative, x);
    if (!std::isfinite(fx) || !std::isfinite(slope) || slope == 0 || fx == 0) break;
    double next = x - fx / slope;
    if (!std::isfinite(next) || next <= lowest || std::fabs(next - x) > 1e-6 * std::max(1.0, std::fabs(x))) break;
    x = next;
  }
  return x;
}

}  // namespace

const Value* ArgOptionalNumber(FormulaFunction& call, size_t i, double fallback, double& out) {
  out = fallback;
  if (!call.Argument(i)) return nullptr;
  const Value* v = ArgValue(call, i);
  if (v->Kind() == ValueKind::Empty) return nullptr;
  return fn::FileNumber(v, out);
}

const Value* ArgOptionalFlag(FormulaFunction& call, size_t i, bool fallback, bool& out) {
  double x;
  if (const Value* e = ArgOptionalNumber(call, i, fallback ? 1 : 0, x)) return e;
  out = x != 0;
  return nullptr;
}

const Value* CashFlows(FormulaNode* node, std::vector<double>& out) {
  Grid grid = GridOf(node);
  for (const Value* v : grid.values) {
    if (!v) continue;
    if (IsErrorValue(v)) return v;
    if (v->IsNumeric() && !v->IsBoolean()) {
      out.push_back(v->Number());
    } else if (!grid.fromReference && v->IsBoolean()) {
      out.push_back(v->Number());
    }
  }
  return nullptr;
}

bool CallUsesDate1904(const FormulaFunction& call) {
  const Sheet* sheet = call.GetSheet();
  return sheet && sheet->GetWorkbook() && sheet->GetWorkbook()->UsesDate1904();
}

const Value* StrictNumbers(FormulaNode* node, bool date1904, std::vector<double>& out) {
  Grid grid = GridOf(node);
  for (const Value* v : grid.values) {
    if (v && IsErrorValue(v)) return v;
  }
  for (const Value* v : grid.values) {
    if (!v || !v->IsNumeric() || v->IsBoolean()) return NewError(kErrorValue);
    out.push_back(IsCalendarDate(v) ? FileSerialFromSerial(v->Number(), date1904) : v->Number());
  }
  return nullptr;
}

std::optional<double> SolveNear(const std::function<double(double)>& f, const std::function<double(double)>& derivative,
                                double guess, double lowest) {
  if (!std::isfinite(guess)) return std::nullopt;
  if (guess > lowest) {
    if (std::optional<double> x = Newton(f, derivative, guess, lowest)) return x;
  }
  // Outward from the guess, both ways, in growing steps, for a change of sign.
  // Where f overflows the step is pulled back toward the last point it was finite.
  double start = guess > lowest ? guess : lowest + 0.5;
  double fStart = f(start);
  if (!std::isfinite(fStart)) return std::nullopt;
  auto probe = [&](double from, double to, double& x, double& fx) {
    x = to, fx = f(x);
    for (int k = 0; k < 60 && !std::isfinite(fx); ++k) x = (x + from) / 2, fx = f(x);
    return std::isfinite(fx);
  };
  auto changes = [](double a, double b) { return a == 0 || b == 0 || (a < 0) != (b < 0); };
  double below = start, fBelow = fStart, above = start, fAbove = fStart;
  double a = 0, b = 0, fa = 0, fb = 0;
  bool found = false;
  for (int i = 0; i < 120 && !found; ++i) {
    double width = 0.01 * std::pow(1.5, i);
    double up, fUp;
    if (std::isfinite(start + width) && probe(above, start + width, up, fUp)) {
      if (changes(fAbove, fUp)) {
        a = above, fa = fAbove, b = up, fb = fUp, found = true;
        break;
      }
      above = up, fAbove = fUp;
    }
    // Downward never past the lowest point: the steps halve the distance to it.
    double target = start - width;
    if (target <= lowest) target = lowest + (below - lowest) * 0.5;
    double down, fDown;
    if (below - lowest > 1e-12 && probe(below, target, down, fDown)) {
      if (changes(fDown, fBelow)) {
        a = down, fa = fDown, b = below, fb = fBelow, found = true;
        break;
      }
      below = down, fBelow = fDown;
    }
  }
  if (!found) return std::nullopt;
  if (fa == 0) return a;
  if (fb == 0) return b;
  boost::uintmax_t steps = kBracketSteps;
  auto tolerance = [](double x, double y) { return std::fabs(x - y) <= 1e-15 * std::max(1.0, std::fabs(x)); };
  std::pair<double, double> r = boost::math::tools::toms748_solve(f, a, b, fa, fb, tolerance, steps, NoThrow());
  double x = (r.first + r.second) / 2;
  if (!std::isfinite(x)) return std::nullopt;
  return Polish(f, derivative, x, lowest);
}

}  // namespace quadrell::fn
