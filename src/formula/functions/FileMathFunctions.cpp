// Rounding, bit operations, number bases and numerals as spreadsheet files
// define them: arguments out of range give #NUM!, negative numbers in another
// base are ten-digit two's complements, places pad with zeros.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using namespace fn;

std::unique_ptr<Matrix> Number(double x) { return NumberResult(x, kFormatGeneral); }
std::unique_ptr<Matrix> Error(std::u16string_view e) { return ErrorResult(e); }

// ODD rounds away from zero to the next odd integer; 0 gives 1.
std::unique_ptr<Matrix> OddFile(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  double n = std::ceil(std::fabs(x));
  if (std::fmod(n, 2) == 0) n += 1;
  return Number(x < 0 ? -n : n);
}

std::unique_ptr<Matrix> IntFile(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  return Number(std::floor(x));
}

// The nearest multiple, halves away from zero; signs that differ are #NUM!.
std::unique_ptr<Matrix> MRoundFile(FormulaFunction& call) {
  double x, m;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 1, m)) return SingleValue(e);
  if (m == 0) return Number(0);
  if ((x < 0 && m > 0) || (x > 0 && m < 0)) return Error(kErrorNum);
  // A quotient within rounding noise of a half is that half: 1.3 / 0.2 is 6.5, so 1.4.
  double q = x / m;
  double half = std::round(q * 2) / 2;
  if (std::fabs(q - half) <= 1e-12 * std::max(1.0, std::fabs(q))) q = half;
  return Number(std::round(q) * m);
}

// Bit operations take whole numbers from 0 below 2^48.
constexpr double kBitLimit = 281474976710656.0;

const Value* BitArgument(FormulaFunction& call, size_t i, uint64_t& out) {
  double x;
  if (const Value* e = ArgFileNumber(call, i, x)) return e;
  if (x < 0 || x >= kBitLimit || x != std::floor(x)) return NewError(kErrorNum);
  out = static_cast<uint64_t>(x);
  return nullptr;
}

template <typename Op>
std::unique_ptr<Matrix> BitPair(FormulaFunction& call, Op op) {
  uint64_t a, b;
  if (const Value* e = BitArgument(call, 0, a)) return SingleValue(e);
  if (const Value* e = BitArgument(call, 1, b)) return SingleValue(e);
  return Number(static_cast<double>(op(a, b)));
}

std::unique_ptr<Matrix> BitAndFile(FormulaFunction& call) { return BitPair(call, [](uint64_t a, uint64_t b) { return a & b; }); }
std::unique_ptr<Matrix> BitOrFile(FormulaFunction& call) { return BitPair(call, [](uint64_t a, uint64_t b) { return a | b; }); }
std::unique_ptr<Matrix> BitXorFile(FormulaFunction& call) { return BitPair(call, [](uint64_t a, uint64_t b) { return a ^ b; }); }

// A shift by up to 53 places either way; a result of 2^48 or more is #NUM!.
std::unique_ptr<Matrix> Shift(FormulaFunction& call, bool left) {
  uint64_t a;
  double s;
  if (const Value* e = BitArgument(call, 0, a)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 1, s)) return SingleValue(e);
  s = std::trunc(s);
  if (std::fabs(s) > 53) return Error(kErrorNum);
  if (!left) s = -s;
  double r = s >= 0 ? static_cast<double>(a) * std::ldexp(1.0, static_cast<int>(s))
                    : static_cast<double>(a >> static_cast<int>(-s));
  if (r >= kBitLimit) return Error(kErrorNum);
  return Number(r);
}

std::unique_ptr<Matrix> BitLeftShiftFile(FormulaFunction& call) { return Shift(call, true); }
std::unique_ptr<Matrix> BitRightShiftFile(FormulaFunction& call) { return Shift(call, false); }

// --- Number bases: ten digits at most, the highest bit of ten digits the sign.

struct Base {
  int radix;
  int bitsPerDigit;  // 1, 3 or 4
  int64_t Bits() const { return 10 * bitsPerDigit; }
  int64_t Lowest() const { return -(int64_t{1} << (Bits() - 1)); }
  int64_t Highest() const { return (int64_t{1} << (Bits() - 1)) - 1; }
};
constexpr Base kBinary{2, 1};
constexpr Base kOctal{8, 3};
constexpr Base kHex{16, 4};

// The digits of an argument given in a base: a text as it stands, a number
// by its decimal digits; more than ten digits or another character is #NUM!.
const Value* ReadInBase(FormulaFunction& call, const Base& base, int64_t& out) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return v;
  if (v->IsBoolean()) return NewError(kErrorValue);
  std::u16string digits;
  if (v->IsNumeric()) {
    double x = v->Number();
    if (x < 0 || x != std::floor(x) || x >= 1e10) return NewError(kErrorNum);
    digits = FileNumberText(x);
  } else {
    digits = v->Text();
  }
  if (digits.size() > 10) return NewError(kErrorNum);
  uint64_t value = 0;
  for (char16_t c : digits) {
    int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : c >= u'a' && c <= u'f' ? c - u'a' + 10 : 99;
    if (d >= base.radix) return NewError(kErrorNum);
    value = value * static_cast<uint64_t>(base.radix) + static_cast<uint64_t>(d);
  }
  int64_t signedValue = static_cast<int64_t>(value);
  if (digits.size() == 10 && (value >> (base.Bits() - 1)) != 0) signedValue -= int64_t{1} << base.Bits();
  out = signedValue;
  return nullptr;
}

// The number written in the base, padded to `places` when given; negative
// numbers as ten digits. Out of the target's range is #NUM!.
std::unique_ptr<Matrix> WriteInBase(FormulaFunction& call, int64_t value, const Base& base, size_t placesArgument) {
  if (value < base.Lowest() || value > base.Highest()) return Error(kErrorNum);
  uint64_t bits = value < 0 ? static_cast<uint64_t>(value) & ((uint64_t{1} << base.Bits()) - 1) : static_cast<uint64_t>(value);
  std::u16string text;
  do {
    text.insert(text.begin(), u"0123456789ABCDEF"[bits % static_cast<uint64_t>(base.radix)]);
    bits /= static_cast<uint64_t>(base.radix);
  } while (bits != 0);
  // A negative number has its sign bit set, so it fills all ten digits.
  if (value < 0) return TextResult(text);
  if (call.Argument(placesArgument)) {
    double places;
    if (const Value* e = ArgFileNumber(call, placesArgument, places)) return SingleValue(e);
    places = std::trunc(places);
    if (places < 1 || places > 10 || places < static_cast<double>(text.size())) return Error(kErrorNum);
    text.insert(0, static_cast<size_t>(places) - text.size(), u'0');
  }
  return TextResult(text);
}

template <const Base& From, const Base& To>
std::unique_ptr<Matrix> Convert(FormulaFunction& call) {
  int64_t value;
  if (const Value* e = ReadInBase(call, From, value)) return SingleValue(e);
  return WriteInBase(call, value, To, 1);
}

template <const Base& From>
std::unique_ptr<Matrix> ToDecimal(FormulaFunction& call) {
  int64_t value;
  if (const Value* e = ReadInBase(call, From, value)) return SingleValue(e);
  return Number(static_cast<double>(value));
}

template <const Base& To>
std::unique_ptr<Matrix> FromDecimal(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  x = std::trunc(x);
  if (x < static_cast<double>(To.Lowest()) || x > static_cast<double>(To.Highest())) return Error(kErrorNum);
  return WriteInBase(call, static_cast<int64_t>(x), To, 1);
}

// --- Roman numerals

constexpr char16_t kRomanLetters[] = u"MDCLXVI";
constexpr int kRomanValues[] = {1000, 500, 100, 50, 10, 5, 1};

// Form 0 is the classic numeral; forms 1 to 4 allow ever wider subtractions
// (499 is CDXCIX, LDVLIV, XDIX, VDIV, ID).
std::u16string RomanText(int value, int form) {
  std::u16string out;
  for (int i = 0; i <= 6; i += 2) {
    int digit = value / kRomanValues[i];
    if (digit % 5 == 4) {
      // A subtraction: from the letter five or ten times this one, of the
      // smallest letter the form allows that keeps the rest positive.
      int big = digit == 4 ? i - 1 : i - 2;
      int small = i;
      for (int step = 0; step < form && small < 6; ++step) {
        if (kRomanValues[big] - kRomanValues[small + 1] <= value) {
          ++small;
        } else {
          break;
        }
      }
      out += kRomanLetters[small];
      out += kRomanLetters[big];
      value += kRomanValues[small] - kRomanValues[big];
    } else {
      if (digit > 4) out += kRomanLetters[i - 1];
      out.append(static_cast<size_t>(digit % 5), kRomanLetters[i]);
      value %= kRomanValues[i];
    }
  }
  return out;
}

std::unique_ptr<Matrix> RomanFile(FormulaFunction& call) {
  double x;
  if (const Value* e = ArgFileNumber(call, 0, x)) return SingleValue(e);
  double form = 0;
  if (call.Argument(1)) {
    const Value* f = ArgValue(call, 1);
    if (f->IsBoolean()) {
      form = f->Number() != 0 ? 0 : 4;
    } else if (const Value* e = FileNumber(f, form)) {
      return SingleValue(e);
    }
  }
  x = std::trunc(x);
  form = std::trunc(form);
  if (x < 0 || x > 3999 || form < 0 || form > 4) return Error(kErrorValue);
  return TextResult(RomanText(static_cast<int>(x), static_cast<int>(form)));
}

// Each letter adds its value, or subtracts it when a larger one follows; a
// leading minus negates; other characters are #VALUE!.
std::unique_ptr<Matrix> ArabicFile(FormulaFunction& call) {
  std::u16string text;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  size_t a = text.find_first_not_of(u' '), b = text.find_last_not_of(u' ');
  text = a == std::u16string::npos ? std::u16string() : text.substr(a, b - a + 1);
  if (text.size() > 255) return Error(kErrorValue);
  bool negative = !text.empty() && text[0] == u'-';
  if (negative) text.erase(0, 1);
  std::vector<int> values;
  for (char16_t c : text) {
    char16_t u = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    const char16_t* at = std::char_traits<char16_t>::find(kRomanLetters, 7, u);
    if (!at) return Error(kErrorValue);
    values.push_back(kRomanValues[at - kRomanLetters]);
  }
  double sum = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    bool subtract = i + 1 < values.size() && values[i + 1] > values[i];
    sum += subtract ? -values[i] : values[i];
  }
  return Number(negative ? -sum : sum);
}

// COMPLEX(real; imaginary; [suffix]): the suffix is "i" or "j".
std::unique_ptr<Matrix> ComplexFile(FormulaFunction& call) {
  double re, im;
  if (const Value* e = ArgFileNumber(call, 0, re)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 1, im)) return SingleValue(e);
  std::u16string suffix = u"i";
  if (call.Argument(2)) {
    if (const Value* e = ArgFileText(call, 2, suffix)) return SingleValue(e);
    if (suffix.empty()) suffix = u"i";
    if (suffix != u"i" && suffix != u"j") return Error(kErrorValue);
  }
  std::u16string text = FormatComplex(re, im);
  if (suffix == u"j" && !text.empty() && text.back() == u'i') text.back() = u'j';
  return TextResult(text);
}

const FileFunctionDefinition kMeanings[] = {
    {u"ODD", "e", OddFile},
    {u"INT", "e", IntFile},
    {u"MROUND", "ee", MRoundFile},
    {u"BITAND", "ee", BitAndFile},
    {u"BITOR", "ee", BitOrFile},
    {u"BITXOR", "ee", BitXorFile},
    {u"BITLSHIFT", "ee", BitLeftShiftFile},
    {u"BITRSHIFT", "ee", BitRightShiftFile},
    {u"BIN2OCT", "eo", Convert<kBinary, kOctal>},
    {u"BIN2HEX", "eo", Convert<kBinary, kHex>},
    {u"BIN2DEC", "e", ToDecimal<kBinary>},
    {u"HEX2BIN", "eo", Convert<kHex, kBinary>},
    {u"HEX2OCT", "eo", Convert<kHex, kOctal>},
    {u"HEX2DEC", "e", ToDecimal<kHex>},
    {u"DEC2BIN", "eo", FromDecimal<kBinary>},
    {u"DEC2OCT", "eo", FromDecimal<kOctal>},
    {u"DEC2HEX", "eo", FromDecimal<kHex>},
    {u"ROMAN", "eo", RomanFile},
    {u"ARABIC", "e", ArabicFile},
    {u"COMPLEX", "eeo", ComplexFile},
};

// The conversions from octal, which Quadrell's own language lacks.
const FunctionDefinition kOctalFunctions[] = {
    {u"OCT2BIN", u"OKTINBIN", "eo", Convert<kOctal, kBinary>},
    {u"OCT2DEC", u"OKTINDEZ", "e", ToDecimal<kOctal>},
    {u"OCT2HEX", u"OKTINHEX", "eo", Convert<kOctal, kHex>},
};

}  // namespace

std::span<const FileFunctionDefinition> FileMathMeanings() { return kMeanings; }
std::span<const FunctionDefinition> FileOctalFunctions() { return kOctalFunctions; }

}  // namespace quadrell
