// Complex numbers as spreadsheet files write them: texts such as 3+4i, -i or
// 5j, read whole or refused with #NUM!, and results written back with the
// suffix of the arguments and the parts in up to 15 significant digits.
#include <cmath>
#include <complex>
#include <string>

#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using namespace fn;
using Z = std::complex<double>;

// A complex argument and the suffix it was written with (0 for a plain number).
struct ComplexArgument {
  Z z;
  char16_t suffix = 0;
};

// An unsigned decimal number at `at`: digits, a point, an exponent.
bool ReadUnsigned(std::u16string_view s, size_t& at, double& out) {
  size_t start = at, digits = 0;
  for (; at < s.size() && IsDigit(s[at]); ++at) ++digits;
  if (at < s.size() && s[at] == u'.') {
    for (++at; at < s.size() && IsDigit(s[at]); ++at) ++digits;
  }
  if (digits == 0) {
    at = start;
    return false;
  }
  if (at < s.size() && (s[at] == u'e' || s[at] == u'E')) {
    size_t e = at + 1;
    if (e < s.size() && (s[e] == u'+' || s[e] == u'-')) ++e;
    if (e >= s.size() || !IsDigit(s[e])) return false;
    while (e < s.size() && IsDigit(s[e])) ++e;
    at = e;
  }
  std::string ascii;
  for (size_t k = start; k < at; ++k) ascii += static_cast<char>(s[k]);
  out = std::strtod(ascii.c_str(), nullptr);
  return true;
}

bool IsSuffix(char16_t c) { return c == u'i' || c == u'j'; }

// "3", "3+4i", "3-i", "-4.5j", "i", "1E3+2E-1i": the whole text or nothing.
bool ReadComplexText(std::u16string_view s, ComplexArgument& out) {
  out = ComplexArgument();
  if (s.empty()) return false;
  size_t at = 0;
  double sign = 1;
  if (s[at] == u'+' || s[at] == u'-') sign = s[at++] == u'-' ? -1 : 1;
  double first = 1;
  bool hasFirst = ReadUnsigned(s, at, first);
  if (at == s.size()) {
    if (!hasFirst) return false;
    out.z = Z(sign * first, 0);
    return true;
  }
  if (IsSuffix(s[at]) && at + 1 == s.size()) {
    out.z = Z(0, sign * first);
    out.suffix = s[at];
    return true;
  }
  if (!hasFirst || (s[at] != u'+' && s[at] != u'-')) return false;
  double imaginarySign = s[at++] == u'-' ? -1 : 1;
  double second = 1;
  ReadUnsigned(s, at, second);
  if (at + 1 != s.size() || !IsSuffix(s[at])) return false;
  out.z = Z(sign * first, imaginarySign * second);
  out.suffix = s[at];
  return true;
}

// A complex argument: a number as it is, a text read whole (else #NUM!), a
// boolean #VALUE!, an error passed on.
const Value* ArgComplex(FormulaFunction& call, size_t i, ComplexArgument& out) {
  out = ComplexArgument();
  const Value* v = ArgValue(call, i);
  if (IsErrorValue(v)) return v;
  if (v->IsBoolean()) return NewError(kErrorValue);
  if (v->IsNumeric()) {
    out.z = Z(v->Number(), 0);
    return nullptr;
  }
  if (v->Kind() == ValueKind::Empty) return nullptr;
  std::u16string text;
  FileText(v, text);
  if (!ReadComplexText(text, out)) return NewError(kErrorNum);
  return nullptr;
}

// The suffix of a result: the one the arguments share; two different is #VALUE!.
bool JoinSuffix(char16_t& shared, char16_t suffix) {
  if (suffix == 0) return true;
  if (shared != 0 && shared != suffix) return false;
  shared = suffix;
  return true;
}

// A complex result as files write it; not finite is #NUM!.
std::unique_ptr<Matrix> ComplexResult(Z z, char16_t suffix) {
  double re = z.real(), im = z.imag();
  if (!std::isfinite(re) || !std::isfinite(im)) return ErrorResult(kErrorNum);
  // -0 is written 0.
  if (re == 0) re = 0;
  if (im == 0) im = 0;
  std::u16string text;
  if (re != 0 || im == 0) text = FileNumberText(re);
  if (im != 0) {
    std::u16string coefficient = FileNumberText(std::fabs(im));
    if (im < 0) {
      text += u'-';
    } else if (!text.empty()) {
      text += u'+';
    }
    if (coefficient != u"1") text += coefficient;
    text += suffix ? suffix : u'i';
  }
  return TextResult(text);
}

// Functions of one complex number.
template <Z (*F)(Z)>
std::unique_ptr<Matrix> Unary(FormulaFunction& call) {
  ComplexArgument a;
  if (const Value* e = ArgComplex(call, 0, a)) return SingleValue(e);
  return ComplexResult(F(a.z), a.suffix);
}

// Where the function has a pole: 0 for the logarithms, the cotangent and the cosecants.
template <Z (*F)(Z)>
std::unique_ptr<Matrix> UnaryNotAtZero(FormulaFunction& call) {
  ComplexArgument a;
  if (const Value* e = ArgComplex(call, 0, a)) return SingleValue(e);
  if (a.z == Z(0, 0)) return ErrorResult(kErrorNum);
  return ComplexResult(F(a.z), a.suffix);
}

Z Conjugate(Z z) { return std::conj(z); }
Z Cos(Z z) { return std::cos(z); }
Z Cosh(Z z) { return std::cosh(z); }
Z Cot(Z z) { return std::cos(z) / std::sin(z); }
Z Csc(Z z) { return 1.0 / std::sin(z); }
Z Csch(Z z) { return 1.0 / std::sinh(z); }
Z Exp(Z z) { return std::exp(z); }
Z Ln(Z z) { return std::log(z); }
Z Log10(Z z) { return std::log(z) / std::log(10.0); }
Z Log2(Z z) { return std::log(z) / std::log(2.0); }
Z Sec(Z z) { return 1.0 / std::cos(z); }
Z Sech(Z z) { return 1.0 / std::cosh(z); }
Z Sin(Z z) { return std::sin(z); }
Z Sinh(Z z) { return std::sinh(z); }
Z Sqrt(Z z) { return std::sqrt(z); }
Z Tan(Z z) { return std::tan(z); }

std::unique_ptr<Matrix> Real(FormulaFunction& call, double (*part)(Z)) {
  ComplexArgument a;
  if (const Value* e = ArgComplex(call, 0, a)) return SingleValue(e);
  return NumberResult(part(a.z), kFormatGeneral);
}

std::unique_ptr<Matrix> ImReal(FormulaFunction& call) { return Real(call, [](Z z) { return z.real(); }); }
std::unique_ptr<Matrix> ImAginary(FormulaFunction& call) { return Real(call, [](Z z) { return z.imag(); }); }
std::unique_ptr<Matrix> ImAbs(FormulaFunction& call) { return Real(call, [](Z z) { return std::abs(z); }); }

// IMARGUMENT of 0 has no angle: #DIV/0!.
std::unique_ptr<Matrix> ImArgument(FormulaFunction& call) {
  ComplexArgument a;
  if (const Value* e = ArgComplex(call, 0, a)) return SingleValue(e);
  if (a.z == Z(0, 0)) return ErrorResult(kErrorDiv0);
  return NumberResult(std::arg(a.z), kFormatGeneral);
}

// IMSUM and IMPRODUCT over every value of every argument; empty cells of a
// range are left out.
std::unique_ptr<Matrix> Fold(FormulaFunction& call, bool product) {
  Z total = product ? Z(1, 0) : Z(0, 0);
  char16_t suffix = 0;
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    Grid g = GridOf(call.Argument(i));
    for (const Value* v : g.values) {
      if (IsErrorValue(v)) return SingleValue(v);
      if (v->Kind() == ValueKind::Empty) continue;
      ComplexArgument a;
      if (v->IsBoolean()) return ErrorResult(kErrorValue);
      if (v->IsNumeric()) {
        a.z = Z(v->Number(), 0);
      } else {
        std::u16string text;
        FileText(v, text);
        if (!ReadComplexText(text, a)) return ErrorResult(kErrorNum);
      }
      if (!JoinSuffix(suffix, a.suffix)) return ErrorResult(kErrorValue);
      total = product ? total * a.z : total + a.z;
    }
  }
  return ComplexResult(total, suffix);
}

std::unique_ptr<Matrix> ImSum(FormulaFunction& call) { return Fold(call, false); }
std::unique_ptr<Matrix> ImProduct(FormulaFunction& call) { return Fold(call, true); }

// Two complex arguments with a shared suffix.
const Value* Pair(FormulaFunction& call, ComplexArgument& a, ComplexArgument& b, char16_t& suffix) {
  if (const Value* e = ArgComplex(call, 0, a)) return e;
  if (const Value* e = ArgComplex(call, 1, b)) return e;
  suffix = 0;
  if (!JoinSuffix(suffix, a.suffix) || !JoinSuffix(suffix, b.suffix)) return NewError(kErrorValue);
  return nullptr;
}

std::unique_ptr<Matrix> ImSub(FormulaFunction& call) {
  ComplexArgument a, b;
  char16_t suffix;
  if (const Value* e = Pair(call, a, b, suffix)) return SingleValue(e);
  return ComplexResult(a.z - b.z, suffix);
}

std::unique_ptr<Matrix> ImDiv(FormulaFunction& call) {
  ComplexArgument a, b;
  char16_t suffix;
  if (const Value* e = Pair(call, a, b, suffix)) return SingleValue(e);
  if (b.z == Z(0, 0)) return ErrorResult(kErrorNum);
  return ComplexResult(a.z / b.z, suffix);
}

// IMPOWER(z; n) through the polar form; a whole power by multiplication,
// which keeps whole parts whole (2+3i cubed is -46+9i).
std::unique_ptr<Matrix> ImPower(FormulaFunction& call) {
  ComplexArgument a;
  double n;
  if (const Value* e = ArgComplex(call, 0, a)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 1, n)) return SingleValue(e);
  if (a.z == Z(0, 0)) {
    if (n <= 0) return ErrorResult(kErrorNum);
    return ComplexResult(Z(0, 0), a.suffix);
  }
  if (n == std::trunc(n) && std::fabs(n) <= 1024) {
    Z result(1, 0), base = n < 0 ? 1.0 / a.z : a.z;
    for (int64_t k = static_cast<int64_t>(std::fabs(n)); k > 0; k >>= 1) {
      if (k & 1) result *= base;
      base *= base;
    }
    return ComplexResult(result, a.suffix);
  }
  return ComplexResult(std::polar(std::pow(std::abs(a.z), n), n * std::arg(a.z)), a.suffix);
}

const FunctionDefinition kFunctions[] = {
    {u"IMARGUMENT", u"IMARGUMENT", "e", ImArgument},
    {u"IMCOS", u"IMCOS", "e", Unary<Cos>},
    {u"IMCOSH", u"IMCOSHYP", "e", Unary<Cosh>},
    {u"IMCOT", u"IMCOT", "e", UnaryNotAtZero<Cot>},
    {u"IMCSC", u"IMCOSEC", "e", UnaryNotAtZero<Csc>},
    {u"IMCSCH", u"IMCOSECHYP", "e", UnaryNotAtZero<Csch>},
    {u"IMEXP", u"IMEXP", "e", Unary<Exp>},
    {u"IMLN", u"IMLN", "e", UnaryNotAtZero<Ln>},
    {u"IMLOG10", u"IMLOG10", "e", UnaryNotAtZero<Log10>},
    {u"IMLOG2", u"IMLOG2", "e", UnaryNotAtZero<Log2>},
    {u"IMPOWER", u"IMAPOTENZ", "ee", ImPower},
    {u"IMSEC", u"IMSEC", "e", Unary<Sec>},
    {u"IMSECH", u"IMSECHYP", "e", Unary<Sech>},
    {u"IMSIN", u"IMSIN", "e", Unary<Sin>},
    {u"IMSINH", u"IMSINHYP", "e", Unary<Sinh>},
    {u"IMSQRT", u"IMWURZEL", "e", Unary<Sqrt>},
    {u"IMTAN", u"IMTAN", "e", Unary<Tan>},
};

const FileFunctionDefinition kMeanings[] = {
    {u"IMPRODUCT", "l", ImProduct},
    {u"IMDIV", "ee", ImDiv},
    {u"IMSUB", "ee", ImSub},
    {u"IMSUM", "l", ImSum},
    {u"IMCONJUGATE", "e", Unary<Conjugate>},
    {u"IMAGINARY", "e", ImAginary},
    {u"IMREAL", "e", ImReal},
    {u"IMABS", "e", ImAbs},
};

}  // namespace

std::span<const FunctionDefinition> FileComplexFunctions() { return kFunctions; }
std::span<const FileFunctionDefinition> FileComplexMeanings() { return kMeanings; }

}  // namespace quadrell
