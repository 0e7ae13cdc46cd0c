// Trigonometric and hyperbolic functions and their inverses as spreadsheet
// files define them: angles in radians, arguments outside the domain give
// #NUM!, poles #DIV/0!, and results too large to hold #NUM!.
#include <cmath>
#include <numbers>

#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;

// What a function of one number gives: the number, or an error.
struct Outcome {
  double value = 0;
  std::u16string_view error;
};

Outcome Num(double x) { return {x, {}}; }
Outcome Fail(std::u16string_view e) { return {0, e}; }

template <Outcome (*F)(double)>
std::unique_ptr<Matrix> Unary(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  Outcome o = F(x);
  if (!o.error.empty()) return ErrorResult(o.error);
  if (!std::isfinite(o.value)) return ErrorResult(kErrorNum);
  return NumberResult(o.value, kFormatGeneral);
}

Outcome Sin(double x) { return Num(std::sin(x)); }
Outcome Cos(double x) { return Num(std::cos(x)); }
Outcome Tan(double x) { return Num(std::tan(x)); }
Outcome Asin(double x) { return std::fabs(x) > 1 ? Fail(kErrorNum) : Num(std::asin(x)); }
Outcome Acos(double x) { return std::fabs(x) > 1 ? Fail(kErrorNum) : Num(std::acos(x)); }
Outcome Atan(double x) { return Num(std::atan(x)); }
Outcome Sinh(double x) { return Num(std::sinh(x)); }
Outcome Cosh(double x) { return Num(std::cosh(x)); }
Outcome Tanh(double x) { return Num(std::tanh(x)); }
Outcome Asinh(double x) { return Num(std::asinh(x)); }
Outcome Acosh(double x) { return x < 1 ? Fail(kErrorNum) : Num(std::acosh(x)); }
Outcome Atanh(double x) { return std::fabs(x) >= 1 ? Fail(kErrorNum) : Num(std::atanh(x)); }
Outcome Cot(double x) { return x == 0 ? Fail(kErrorDiv0) : Num(1 / std::tan(x)); }
Outcome Coth(double x) { return x == 0 ? Fail(kErrorDiv0) : Num(1 / std::tanh(x)); }
Outcome Acot(double x) { return Num(std::numbers::pi / 2 - std::atan(x)); }
Outcome Acoth(double x) { return std::fabs(x) <= 1 ? Fail(kErrorNum) : Num(0.5 * std::log((x + 1) / (x - 1))); }
Outcome Sec(double x) { return Num(1 / std::cos(x)); }
// cosh overflows long before its reciprocal stops being representable: 0 then.
Outcome Sech(double x) { return Num(std::fabs(x) > 710 ? 0 : 1 / std::cosh(x)); }
Outcome Csc(double x) { return x == 0 ? Fail(kErrorDiv0) : Num(1 / std::sin(x)); }
Outcome Csch(double x) { return x == 0 ? Fail(kErrorDiv0) : Num(std::fabs(x) > 710 ? 0 : 1 / std::sinh(x)); }
Outcome Degrees(double x) { return Num(x * (180 / std::numbers::pi)); }
Outcome Radians(double x) { return Num(x * (std::numbers::pi / 180)); }

// ATAN2(x; y): the angle of the point (x, y); the origin has none.
std::unique_ptr<Matrix> Atan2(FormulaFunction& call) {
  double x, y;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 1, y)) return SingleValue(e);
  if (x == 0 && y == 0) return ErrorResult(kErrorDiv0);
  return NumberResult(std::atan2(y, x), kFormatGeneral);
}

const FunctionDefinition kFunctions[] = {
    {u"SIN", u"SIN", "e", Unary<Sin>},
    {u"COS", u"COS", "e", Unary<Cos>},
    {u"TAN", u"TAN", "e", Unary<Tan>},
    {u"ASIN", u"ARCSIN", "e", Unary<Asin>},
    {u"ACOS", u"ARCCOS", "e", Unary<Acos>},
    {u"ATAN", u"ARCTAN", "e", Unary<Atan>},
    {u"ATAN2", u"ARCTAN2", "ee", Atan2},
    {u"SINH", u"SINHYP", "e", Unary<Sinh>},
    {u"COSH", u"COSHYP", "e", Unary<Cosh>},
    {u"TANH", u"TANHYP", "e", Unary<Tanh>},
    {u"ASINH", u"ARCSINHYP", "e", Unary<Asinh>},
    {u"ACOSH", u"ARCCOSHYP", "e", Unary<Acosh>},
    {u"ATANH", u"ARCTANHYP", "e", Unary<Atanh>},
    {u"COT", u"COT", "e", Unary<Cot>},
    {u"COTH", u"COTHYP", "e", Unary<Coth>},
    {u"ACOT", u"ARCCOT", "e", Unary<Acot>},
    {u"ACOTH", u"ARCCOTHYP", "e", Unary<Acoth>},
    {u"SEC", u"SEC", "e", Unary<Sec>},
    {u"SECH", u"SECHYP", "e", Unary<Sech>},
    {u"CSC", u"COSEC", "e", Unary<Csc>},
    {u"CSCH", u"COSECHYP", "e", Unary<Csch>},
    {u"DEGREES", u"GRAD", "e", Unary<Degrees>},
    {u"RADIANS", u"BOGENMASS", "e", Unary<Radians>},
};

}  // namespace

std::span<const FunctionDefinition> FileTrigFunctions() { return kFunctions; }

}  // namespace quadrell
