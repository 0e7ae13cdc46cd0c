#pragma once
// What the distributions and special functions share: Boost.Math set to give
// NaN or infinity instead of throwing, numeric arguments read as files read
// them, and results where anything not finite is #NUM!.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <boost/math/policies/policy.hpp>

#include "formula/functions/FileMeaningSupport.h"

namespace quadrell::fn {

// Boost.Math reports failures through its results: a domain error or a
// failed iteration gives NaN, an overflow infinity, and both become #NUM!.
using MathPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::errno_on_error>,
    boost::math::policies::pole_error<boost::math::policies::errno_on_error>,
    boost::math::policies::overflow_error<boost::math::policies::errno_on_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::denorm_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::errno_on_error>,
    boost::math::policies::rounding_error<boost::math::policies::errno_on_error>,
    boost::math::policies::indeterminate_result_error<boost::math::policies::errno_on_error>>;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// A numeric result, or the error to give instead. A value that is not
// finite is #NUM!.
struct Outcome {
  double value = kNotANumber;
  std::u16string_view error;
  Outcome(double x) : value(x) {}  // NOLINT: a plain number is the usual outcome
  Outcome(std::u16string_view e) : error(e) {}  // NOLINT
};

// The numeric arguments of a call, read left to right.
struct Numbers {
  static constexpr size_t kMax = 6;
  double a[kMax] = {0, 0, 0, 0, 0, 0};
  size_t given = 0;
  bool Has(size_t i) const { return i < given; }
  double Or(size_t i, double absent) const { return Has(i) ? a[i] : absent; }
  // An argument files read as a whole number: its fraction dropped.
  double Whole(size_t i) const { return std::trunc(a[i]); }
  bool Flag(size_t i) const { return a[i] != 0; }
};

using NumbersFunction = Outcome (*)(const Numbers&);

inline std::unique_ptr<Matrix> OutcomeResult(const Outcome& o) {
  if (!o.error.empty()) return ErrorResult(o.error);
  if (!std::isfinite(o.value)) return ErrorResult(kErrorNum);
  return NumberResult(o.value == 0 ? 0.0 : o.value, kFormatGeneral);  // no -0
}

// A function of numbers only: the first argument that is an error, or a
// text without a number, is the result; otherwise F computes it.
template <NumbersFunction F>
std::unique_ptr<Matrix> OfNumbers(FormulaFunction& call) {
  Numbers n;
  n.given = std::min(call.ArgumentCount(), Numbers::kMax);
  for (size_t i = 0; i < n.given; ++i) {
    if (const Value* error = ArgFileNumber(call, i, n.a[i])) return SingleValue(error);
  }
  try {
    return OutcomeResult(F(n));
  } catch (const std::exception&) {
    // Boost.Math is set not to throw; should anything still do so, the call is #NUM!.
    return ErrorResult(kErrorNum);
  }
}

// A probability p with 0 < p < 1.
inline bool OpenProbability(double p) { return p > 0 && p < 1; }
// A probability p with 0 <= p <= 1.
inline bool ClosedProbability(double p) { return p >= 0 && p <= 1; }

}  // namespace quadrell::fn
