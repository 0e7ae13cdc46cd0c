// The text functions of spreadsheet files: joining, cutting at delimiters,
// searching with wildcards, character codes, numbers written as text, and
// LEFT, MID and their kin as files mean them (an error in an argument is the
// result, a count below zero is #VALUE!, booleans read TRUE and FALSE).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formula/FileValues.h"
#include "formula/FormulaConstant.h"
#include "formula/TextCase.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using namespace fn;

constexpr std::u16string_view kErrorCalc = u"#CALC!";

// An argument left out, at the end or between two commas.
bool Omitted(FormulaFunction& call, size_t i) {
  return !call.Argument(i) || IsOmittedArgument(call.Argument(i));
}

// The whole number of an argument (truncated), `absent` when it is left out.
const Value* ArgWhole(FormulaFunction& call, size_t i, double absent, double& out) {
  out = absent;
  if (Omitted(call, i)) return nullptr;
  if (const Value* e = ArgFileNumber(call, i, out)) return e;
  out = std::trunc(out);
  return nullptr;
}

// A flag argument: a boolean or a number (not 0 is true); a text is #VALUE!.
const Value* ArgFlag(FormulaFunction& call, size_t i, bool absent, bool& out) {
  out = absent;
  if (Omitted(call, i)) return nullptr;
  const Value* v = ArgValue(call, i);
  if (IsErrorValue(v)) return v;
  if (v->Kind() == ValueKind::Empty) {
    out = false;
    return nullptr;
  }
  if (!v->IsNumeric()) return NewError(kErrorValue);
  out = v->Number() != 0;
  return nullptr;
}

// Characters compared without regard to case.
bool SameLetter(char16_t a, char16_t b) { return a == b || LowerCaseOf(a) == LowerCaseOf(b); }

// Where `find` occurs in `text` from `from` on; npos when it does not.
size_t FindFrom(std::u16string_view text, std::u16string_view find, size_t from, bool ignoreCase) {
  if (!ignoreCase) return text.find(find, from);
  if (find.size() > text.size()) return std::u16string_view::npos;
  for (size_t i = from; i + find.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < find.size() && SameLetter(text[i + k], find[k])) ++k;
    if (k == find.size()) return i;
  }
  return std::u16string_view::npos;
}

// --- LEFT, RIGHT, MID, LEN, REPT, EXACT, T

// The count of LEFT and RIGHT: 1 when absent, 0 when left out between the
// comma and the parenthesis, below 0 #VALUE!.
const Value* TakeCount(FormulaFunction& call, double& n) {
  if (const Value* e = ArgWhole(call, 1, call.Argument(1) ? 0 : 1, n)) return e;
  if (n < 0) return NewError(kErrorValue);
  return nullptr;
}

std::unique_ptr<Matrix> LeftFile(FormulaFunction& call) {
  std::u16string text;
  double n;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = TakeCount(call, n)) return SingleValue(e);
  return TextResult(std::u16string_view(text).substr(0, static_cast<size_t>(std::min<double>(n, text.size()))));
}

std::unique_ptr<Matrix> RightFile(FormulaFunction& call) {
  std::u16string text;
  double n;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = TakeCount(call, n)) return SingleValue(e);
  size_t count = static_cast<size_t>(std::min<double>(n, text.size()));
  return TextResult(std::u16string_view(text).substr(text.size() - count));
}

std::unique_ptr<Matrix> MidFile(FormulaFunction& call) {
  std::u16string text;
  double start, n;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 1, 0, start)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 2, 0, n)) return SingleValue(e);
  if (start < 1 || n < 0) return ErrorResult(kErrorValue);
  if (start > static_cast<double>(text.size())) return TextResult(u"");
  size_t from = static_cast<size_t>(start) - 1;
  return TextResult(std::u16string_view(text).substr(from, static_cast<size_t>(std::min<double>(n, text.size()))));
}

std::unique_ptr<Matrix> LenFile(FormulaFunction& call) {
  std::u16string text;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  return NumberResult(static_cast<double>(text.size()), kFormatGeneral);
}

// A result longer than a cell holds is #VALUE!, checked before anything is built.
std::unique_ptr<Matrix> ReptFile(FormulaFunction& call) {
  std::u16string text;
  double n;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 1, 0, n)) return SingleValue(e);
  if (n < 0) return ErrorResult(kErrorValue);
  if (text.empty() || n == 0) return TextResult(u"");
  if (n > static_cast<double>(kMaxTextLength / text.size())) return ErrorResult(kErrorValue);
  std::u16string out;
  out.reserve(text.size() * static_cast<size_t>(n));
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) out += text;
  return TextResult(out);
}

std::unique_ptr<Matrix> ExactFile(FormulaFunction& call) {
  std::u16string a, b;
  if (const Value* e = ArgFileText(call, 0, a)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 1, b)) return SingleValue(e);
  return BooleanResult(a == b);
}

// T: a text as it is, any other value the empty text; errors pass.
std::unique_ptr<Matrix> TFile(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  if (v->Kind() == ValueKind::Text || v->Kind() == ValueKind::Hyperlink) return TextResult(v->Text());
  return TextResult(u"");
}

// --- FIND, SEARCH, REPLACE

std::unique_ptr<Matrix> FindB(FormulaFunction& call) {
  std::u16string find, within;
  double start;
  if (const Value* e = ArgFileText(call, 0, find)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 1, within)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 2, 1, start)) return SingleValue(e);
  if (start < 1 || start > static_cast<double>(within.size()) + 1) return ErrorResult(kErrorValue);
  size_t at = within.find(find, static_cast<size_t>(start) - 1);
  if (at == std::u16string::npos) return ErrorResult(kErrorValue);
  return NumberResult(static_cast<double>(at + 1), kFormatGeneral);
}

// A SEARCH pattern cut at its stars: a piece is a run of characters where
// `any` marks a "?"; "~" makes the next character plain.
struct PatternPiece {
  std::u16string chars;
  std::vector<bool> any;
};

std::vector<PatternPiece> PatternPieces(std::u16string_view pattern) {
  std::vector<PatternPiece> pieces(1);
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    if (c == u'~' && i + 1 < pattern.size()) {
      pieces.back().chars += pattern[++i];
      pieces.back().any.push_back(false);
    } else if (c == u'*') {
      pieces.emplace_back();
    } else {
      pieces.back().chars += c;
      pieces.back().any.push_back(c == u'?');
    }
  }
  return pieces;
}

bool PieceAt(const PatternPiece& piece, std::u16string_view text, size_t at) {
  if (at + piece.chars.size() > text.size()) return false;
  for (size_t k = 0; k < piece.chars.size(); ++k) {
    if (!piece.any[k] && !SameLetter(piece.chars[k], text[at + k])) return false;
  }
  return true;
}

// The first position from `from` on where the pattern matches the start of
// what follows; npos when none. The pieces after the first are placed as
// early as they fit: when they do not fit after one start, they fit after
// no later start either, so each start costs the first piece only.
size_t WildcardSearch(std::u16string_view pattern, std::u16string_view text, size_t from) {
  std::vector<PatternPiece> pieces = PatternPieces(pattern);
  for (size_t start = from; start + pieces[0].chars.size() <= text.size(); ++start) {
    if (!PieceAt(pieces[0], text, start)) continue;
    size_t at = start + pieces[0].chars.size();
    for (size_t p = 1; p < pieces.size(); ++p) {
      while (at + pieces[p].chars.size() <= text.size() && !PieceAt(pieces[p], text, at)) ++at;
      if (at + pieces[p].chars.size() > text.size()) return std::u16string_view::npos;
      at += pieces[p].chars.size();
    }
    return start;
  }
  return std::u16string_view::npos;
}

// SEARCH(find; within; [start]): without regard to case, with the wildcards
// "?" and "*" and "~" before one of them for the character itself.
std::unique_ptr<Matrix> SearchFile(FormulaFunction& call) {
  std::u16string find, within;
  double start;
  if (const Value* e = ArgFileText(call, 0, find)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 1, within)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 2, 1, start)) return SingleValue(e);
  if (start < 1 || start > static_cast<double>(within.size()) + 1) return ErrorResult(kErrorValue);
  size_t at = WildcardSearch(find, within, static_cast<size_t>(start) - 1);
  if (at == std::u16string::npos) return ErrorResult(kErrorValue);
  return NumberResult(static_cast<double>(at + 1), kFormatGeneral);
}

// REPLACE(text; start; count; new): start below 1 or a negative count is #VALUE!.
std::unique_ptr<Matrix> ReplaceFile(FormulaFunction& call) {
  std::u16string text, replacement;
  double start, count;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 1, 0, start)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 2, 0, count)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 3, replacement)) return SingleValue(e);
  if (start < 1 || count < 0) return ErrorResult(kErrorValue);
  size_t at = static_cast<size_t>(std::min<double>(start - 1, text.size()));
  size_t n = static_cast<size_t>(std::min<double>(count, text.size() - at));
  text.replace(at, n, replacement);
  if (text.size() > kMaxTextLength) return ErrorResult(kErrorValue);
  return TextResult(text);
}

// --- CLEAN, UNICHAR, UNICODE

// CLEAN drops the control characters 0 to 31.
std::unique_ptr<Matrix> Clean(FormulaFunction& call) {
  std::u16string text, out;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  for (char16_t c : text) {
    if (c >= 32) out += c;
  }
  return TextResult(out);
}

// UNICHAR(code): 0 and codes past U+10FFFF are #VALUE!, the surrogate halves #N/A.
std::unique_ptr<Matrix> UniChar(FormulaFunction& call) {
  double code;
  if (const Value* e = ArgFileNumber(call, 0, code)) return SingleValue(e);
  code = std::trunc(code);
  if (!(code >= 1 && code <= 0x10FFFF)) return ErrorResult(kErrorValue);
  char32_t c = static_cast<char32_t>(code);
  if (c >= 0xD800 && c <= 0xDFFF) return ErrorResult(kErrorNA);
  std::u16string out;
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
  return TextResult(out);
}

// UNICODE(text): the code point of the first character; an empty text is #VALUE!.
std::unique_ptr<Matrix> UniCode(FormulaFunction& call) {
  std::u16string text;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (text.empty()) return ErrorResult(kErrorValue);
  double code = text[0];
  if (IsHighSurrogate(text[0]) && text.size() > 1 && IsLowSurrogate(text[1])) {
    code = 0x10000 + ((text[0] - 0xD800) << 10) + (text[1] - 0xDC00);
  }
  return NumberResult(code, kFormatGeneral);
}

// --- NUMBERVALUE, FIXED, DOLLAR

// NUMBERVALUE(text; [decimal]; [group]): blanks anywhere are dropped, group
// separators before the decimal separator are ignored, each trailing "%"
// divides by 100.
std::unique_ptr<Matrix> NumberValue(FormulaFunction& call) {
  std::u16string text, decimal = u".", group = u",";
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (!Omitted(call, 1)) {
    if (const Value* e = ArgFileText(call, 1, decimal)) return SingleValue(e);
    if (decimal.empty()) return ErrorResult(kErrorValue);
  }
  if (!Omitted(call, 2)) {
    if (const Value* e = ArgFileText(call, 2, group)) return SingleValue(e);
    if (group.empty()) return ErrorResult(kErrorValue);
  }
  char16_t point = decimal[0], separator = group[0];
  if (point == separator) return ErrorResult(kErrorValue);
  std::u16string s;
  for (char16_t c : text) {
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s += c;
  }
  if (s.empty()) return NumberResult(0, kFormatGeneral);
  int percents = 0;
  while (!s.empty() && s.back() == u'%') {
    s.pop_back();
    ++percents;
  }
  std::string plain;
  bool seenPoint = false;
  for (char16_t c : s) {
    if (c == point) {
      if (seenPoint) return ErrorResult(kErrorValue);
      seenPoint = true;
      plain += '.';
    } else if (c == separator) {
      if (seenPoint) return ErrorResult(kErrorValue);
    } else if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E') {
      plain += static_cast<char>(c);
    } else {
      return ErrorResult(kErrorValue);
    }
  }
  double x;
  if (!ReadNumberText(AsciiToUtf16(plain), x)) return ErrorResult(kErrorValue);
  for (int i = 0; i < percents; ++i) x /= 100;
  return NumberResult(x, kFormatGeneral);
}

// The digits of |x| rounded half away from zero to `decimals` places (below 0
// rounds left of the point), from its 15 significant digits: whole part and
// fraction.
void RoundedDigits(double x, int decimals, std::string& whole, std::string& fraction) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
  std::string mantissa;
  for (const char* p = buffer; *p && *p != 'e'; ++p) {
    if (*p != '.') mantissa += *p;
  }
  int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  // digits[k] has the place value 10^(exponent - k).
  int keep = exponent + 1 + decimals;  // the digits kept
  std::string digits = mantissa;
  if (keep < 0) {
    digits = "0";
    exponent = -decimals;
  } else if (keep < static_cast<int>(digits.size())) {
    bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      int k = keep - 1;
      while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
      if (k < 0) {
        digits.insert(digits.begin(), '1');
        ++exponent;
      } else {
        ++digits[static_cast<size_t>(k)];
      }
    }
    if (digits.empty()) {
      digits = "0";
      exponent = -decimals;
    }
  }
  // Place the digits around the point.
  whole.clear();
  fraction.clear();
  for (int place = std::max(exponent, 0); place >= 0; --place) {
    int k = exponent - place;
    whole += k >= 0 && k < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(k)] : '0';
  }
  for (int place = -1; place >= -decimals; --place) {
    int k = exponent - place;
    fraction += k >= 0 && k < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(k)] : '0';
  }
  size_t nonZero = whole.find_first_not_of('0');
  whole = nonZero == std::string::npos ? "0" : whole.substr(nonZero);
}

std::string WithThousands(const std::string& whole) {
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return out;
}

// The number and decimals of FIXED and DOLLAR; more than 127 decimals is #VALUE!.
const Value* NumberAndDecimals(FormulaFunction& call, double& x, double& decimals, bool& negative, std::string& text,
                               bool thousands) {
  if (const Value* e = ArgFileNumber(call, 0, x)) return e;
  if (const Value* e = ArgWhole(call, 1, 2, decimals)) return e;
  if (decimals > 127) return NewError(kErrorValue);
  if (!std::isfinite(x) || std::isnan(decimals)) return NewError(kErrorNum);
  int places = static_cast<int>(std::max(decimals, -400.0));
  std::string whole, fraction;
  RoundedDigits(x, places, whole, fraction);
  negative = x < 0 && (whole != "0" || fraction.find_first_not_of('0') != std::string::npos);
  text = thousands ? WithThousands(whole) : whole;
  if (!fraction.empty()) text += "." + fraction;
  return nullptr;
}

// FIXED(number; [decimals]; [no commas]).
std::unique_ptr<Matrix> FixedFile(FormulaFunction& call) {
  bool noCommas;
  if (const Value* e = ArgFlag(call, 2, false, noCommas)) return SingleValue(e);
  double x, decimals;
  bool negative;
  std::string text;
  if (const Value* e = NumberAndDecimals(call, x, decimals, negative, text, !noCommas)) return SingleValue(e);
  return TextResult(AsciiToUtf16((negative ? "-" : "") + text));
}

// DOLLAR(number; [decimals]): the currency form $#,##0.00 with a negative
// amount in parentheses.
std::unique_ptr<Matrix> Dollar(FormulaFunction& call) {
  double x, decimals;
  bool negative;
  std::string text;
  if (const Value* e = NumberAndDecimals(call, x, decimals, negative, text, true)) return SingleValue(e);
  return TextResult(AsciiToUtf16(negative ? "($" + text + ")" : "$" + text));
}

// --- VALUETOTEXT, ARRAYTOTEXT

// A value written as text: in the strict form a text is quoted.
std::u16string ValueText(const Value* v, bool strict) {
  if (IsErrorValue(v)) return std::u16string(v->Text());
  if (v->Kind() == ValueKind::Empty) return u"";
  std::u16string text;
  FileText(v, text);
  if (!strict || (v->Kind() != ValueKind::Text && v->Kind() != ValueKind::Hyperlink)) return text;
  std::u16string quoted = u"\"";
  for (char16_t c : text) {
    quoted += c;
    if (c == u'"') quoted += c;
  }
  return quoted + u"\"";
}

const Value* FormatArgument(FormulaFunction& call, size_t i, bool& strict) {
  double format;
  if (const Value* e = ArgWhole(call, i, 0, format)) return e;
  if (format != 0 && format != 1) return NewError(kErrorValue);
  strict = format == 1;
  return nullptr;
}

std::unique_ptr<Matrix> ValueToText(FormulaFunction& call) {
  bool strict;
  if (const Value* e = FormatArgument(call, 1, strict)) return SingleValue(e);
  return TextResult(ValueText(ArgValue(call, 0), strict));
}

// ARRAYTOTEXT(array; [format]): row by row; concise with ", " between the
// values, strict as an array constant {1,2;"a",TRUE}.
std::unique_ptr<Matrix> ArrayToText(FormulaFunction& call) {
  bool strict;
  if (const Value* e = FormatArgument(call, 1, strict)) return SingleValue(e);
  Grid g = GridOf(call.Argument(0));
  std::u16string out = strict ? u"{" : u"";
  for (int32_t r = 0; r < g.rows; ++r) {
    for (int32_t c = 0; c < g.columns; ++c) {
      if (r > 0 || c > 0) out += strict ? (c == 0 ? u";" : u",") : u", ";
      out += ValueText(g.At(c, r), strict);
      if (out.size() > kMaxTextLength) return ErrorResult(kErrorValue);
    }
  }
  if (strict) out += u"}";
  return TextResult(out);
}

// --- TEXTJOIN, TEXTBEFORE, TEXTAFTER, TEXTSPLIT

// The texts of an argument row by row; null, or the first error met.
const Value* TextsOf(FormulaNode* node, std::vector<std::u16string>& out) {
  Grid g = GridOf(node);
  for (int32_t r = 0; r < g.rows; ++r) {
    for (int32_t c = 0; c < g.columns; ++c) {
      std::u16string text;
      if (const Value* e = FileText(g.At(c, r), text)) return e;
      out.push_back(std::move(text));
    }
  }
  return nullptr;
}

// TEXTJOIN(delimiter; ignore empty; text...): the delimiters, when several,
// are taken in turn.
std::unique_ptr<Matrix> TextJoin(FormulaFunction& call) {
  std::vector<std::u16string> delimiters, texts;
  if (const Value* e = TextsOf(call.Argument(0), delimiters)) return SingleValue(e);
  bool ignoreEmpty;
  if (const Value* e = ArgFlag(call, 1, false, ignoreEmpty)) return SingleValue(e);
  for (size_t i = 2; i < call.ArgumentCount(); ++i) {
    if (const Value* e = TextsOf(call.Argument(i), texts)) return SingleValue(e);
  }
  std::u16string out;
  size_t joined = 0;
  for (const std::u16string& t : texts) {
    if (ignoreEmpty && t.empty()) continue;
    if (joined > 0 && !delimiters.empty()) out += delimiters[(joined - 1) % delimiters.size()];
    out += t;
    ++joined;
    if (out.size() > kMaxTextLength) return ErrorResult(kErrorValue);
  }
  return TextResult(out);
}

// The delimiters an argument lists; an empty list when it is absent.
const Value* DelimitersOf(FormulaFunction& call, size_t i, std::vector<std::u16string>& out) {
  if (Omitted(call, i)) return nullptr;
  return TextsOf(call.Argument(i), out);
}

bool MatchesAt(std::u16string_view text, std::u16string_view find, size_t at, bool ignoreCase) {
  if (at + find.size() > text.size()) return false;
  for (size_t k = 0; k < find.size(); ++k) {
    if (ignoreCase ? !SameLetter(text[at + k], find[k]) : text[at + k] != find[k]) return false;
  }
  return true;
}

// Finds delimiters from the left. Where each delimiter next occurs is kept,
// so a text cut into many pieces is read once per delimiter, not once per piece.
class DelimiterScanner {
 public:
  DelimiterScanner(std::u16string_view text, const std::vector<std::u16string>& delimiters, bool ignoreCase)
      : text_(text),
        delimiters_(delimiters),
        ignoreCase_(ignoreCase),
        next_(delimiters.size(), 0),
        known_(delimiters.size()) {}

  // The first delimiter at or after `from`: its position and length (the
  // longest of those starting there); false when none.
  bool Next(size_t from, size_t& at, size_t& length) {
    bool found = false;
    for (size_t i = 0; i < delimiters_.size(); ++i) {
      if (!known_[i] || (next_[i] != std::u16string_view::npos && next_[i] < from)) {
        next_[i] = FindFrom(text_, delimiters_[i], from, ignoreCase_);
        known_[i] = true;
      }
      size_t p = next_[i];
      if (p == std::u16string_view::npos) continue;
      if (!found || p < at || (p == at && delimiters_[i].size() > length)) {
        at = p;
        length = delimiters_[i].size();
        found = true;
      }
    }
    return found;
  }

 private:
  std::u16string_view text_;
  const std::vector<std::u16string>& delimiters_;
  bool ignoreCase_;
  std::vector<size_t> next_;
  std::vector<bool> known_;
};

// The last delimiter that ends at or before `end`.
bool PreviousDelimiter(std::u16string_view text, const std::vector<std::u16string>& delimiters, size_t end,
                       bool ignoreCase, size_t& at, size_t& length) {
  bool found = false;
  for (const std::u16string& d : delimiters) {
    if (d.size() > end) continue;
    for (size_t p = end - d.size() + 1; p-- > 0;) {
      if (found && p < at) break;
      if (MatchesAt(text, d, p, ignoreCase)) {
        if (!found || p > at || (p == at && d.size() > length)) {
          at = p;
          length = d.size();
          found = true;
        }
        break;
      }
    }
  }
  return found;
}

// TEXTBEFORE and TEXTAFTER(text; delimiter; [instance]; [match mode];
// [match end]; [if not found]).
std::unique_ptr<Matrix> TextAround(FormulaFunction& call, bool before) {
  std::u16string text;
  std::vector<std::u16string> delimiters;
  double instance, mode, end;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = DelimitersOf(call, 1, delimiters)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 2, 1, instance)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 3, 0, mode)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 4, 0, end)) return SingleValue(e);
  if ((mode != 0 && mode != 1) || (end != 0 && end != 1)) return ErrorResult(kErrorValue);
  if (delimiters.empty()) return ErrorResult(kErrorValue);
  if (instance == 0 || std::fabs(instance) > static_cast<double>(std::max<size_t>(text.size(), 1)))
    return ErrorResult(kErrorValue);
  if (text.empty()) return TextResult(u"");
  bool ignoreCase = mode == 1;
  size_t at = 0, length = 0;
  bool found = true;
  if (instance > 0) {
    DelimiterScanner scanner(text, delimiters, ignoreCase);
    size_t from = 0;
    for (double k = 0; k < instance; ++k) {
      if (!scanner.Next(from, at, length)) {
        found = end == 1 && k == instance - 1;
        at = text.size();
        length = 0;
        break;
      }
      from = at + std::max<size_t>(length, 1);
      if (from > text.size() && k + 1 < instance) {
        found = false;
        break;
      }
    }
  } else {
    size_t upTo = text.size();
    for (double k = 0; k < -instance; ++k) {
      if (!PreviousDelimiter(text, delimiters, upTo, ignoreCase, at, length)) {
        found = end == 1 && k == -instance - 1;
        at = 0;
        length = 0;
        break;
      }
      if (at == 0 && k + 1 < -instance) {
        found = false;
        break;
      }
      upTo = length == 0 ? at - 1 : at;
    }
  }
  if (!found) {
    if (!Omitted(call, 5)) return SingleValue(ArgValue(call, 5));
    return ErrorResult(kErrorNA);
  }
  std::u16string_view t = text;
  return TextResult(before ? t.substr(0, at) : t.substr(at + length));
}

std::unique_ptr<Matrix> TextBefore(FormulaFunction& call) { return TextAround(call, true); }
std::unique_ptr<Matrix> TextAfter(FormulaFunction& call) { return TextAround(call, false); }

// The pieces of a text between delimiters; no delimiter keeps it whole.
std::vector<std::u16string> SplitText(std::u16string_view text, const std::vector<std::u16string>& delimiters,
                                      bool ignoreCase, bool ignoreEmpty) {
  std::vector<std::u16string> pieces;
  std::vector<std::u16string> usable;
  for (const auto& d : delimiters) {
    if (!d.empty()) usable.push_back(d);
  }
  DelimiterScanner scanner(text, usable, ignoreCase);
  size_t from = 0, at, length;
  while (!usable.empty() && scanner.Next(from, at, length)) {
    if (!ignoreEmpty || at > from) pieces.emplace_back(text.substr(from, at - from));
    from = at + length;
  }
  if (!ignoreEmpty || from < text.size()) pieces.emplace_back(text.substr(from));
  return pieces;
}

// TEXTSPLIT(text; column delimiter; [row delimiter]; [ignore empty];
// [match mode]; [pad with]): rows shorter than the longest are padded,
// with #N/A unless told otherwise.
std::unique_ptr<Matrix> TextSplit(FormulaFunction& call) {
  std::u16string text;
  std::vector<std::u16string> columnDelimiters, rowDelimiters;
  bool ignoreEmpty;
  double mode;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = DelimitersOf(call, 1, columnDelimiters)) return SingleValue(e);
  if (const Value* e = DelimitersOf(call, 2, rowDelimiters)) return SingleValue(e);
  if (const Value* e = ArgFlag(call, 3, false, ignoreEmpty)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 4, 0, mode)) return SingleValue(e);
  if (mode != 0 && mode != 1) return ErrorResult(kErrorValue);
  auto allEmpty = [](const std::vector<std::u16string>& list) {
    return std::all_of(list.begin(), list.end(), [](const std::u16string& d) { return d.empty(); });
  };
  if (allEmpty(columnDelimiters) && allEmpty(rowDelimiters)) return ErrorResult(kErrorValue);
  bool ignoreCase = mode == 1;
  std::vector<std::vector<std::u16string>> rows;
  size_t width = 0;
  for (const std::u16string& line : SplitText(text, rowDelimiters, ignoreCase, ignoreEmpty)) {
    rows.push_back(SplitText(line, columnDelimiters, ignoreCase, ignoreEmpty));
    width = std::max(width, rows.back().size());
  }
  if (rows.empty() || width == 0) return ErrorResult(kErrorCalc);
  if (static_cast<int64_t>(width) * static_cast<int64_t>(rows.size()) > kMaxMatrixValues) return ErrorResult(kErrorValue);
  const Value* pad = Omitted(call, 5) ? NewError(kErrorNA) : ArgValue(call, 5);
  if (rows.size() == 1 && width == 1) return TextResult(rows[0][0]);
  auto out = std::make_unique<ArrayMatrix>(static_cast<int32_t>(width), static_cast<int32_t>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < width; ++c) {
      out->SetAt(static_cast<int32_t>(c), static_cast<int32_t>(r), c < rows[r].size() ? TextValue(rows[r][c]) : pad);
    }
  }
  return out;
}

const FunctionDefinition kFunctions[] = {
    {u"TEXTJOIN", u"TEXTVERKETTEN", "eel", TextJoin},
    {u"TEXTBEFORE", u"TEXTVOR", "eeoooo", TextBefore},
    {u"TEXTAFTER", u"TEXTNACH", "eeoooo", TextAfter},
    {u"TEXTSPLIT", u"TEXTTEILEN", "eeoooo", TextSplit},
    {u"SEARCH", u"SUCHEN", "eeo", SearchFile},
    {u"REPLACE", u"ERSETZEN", "eeee", ReplaceFile},
    // The byte forms count characters, as programs do for languages of one byte a character.
    {u"SEARCHB", u"SUCHENB", "eeo", SearchFile},
    {u"LEFTB", u"LINKSB", "eo", LeftFile},
    {u"RIGHTB", u"RECHTSB", "eo", RightFile},
    {u"MIDB", u"TEILB", "eee", MidFile},
    {u"LENB", u"LÄNGEB", "e", LenFile},
    {u"REPLACEB", u"ERSETZENB", "eeee", ReplaceFile},
    {u"FINDB", u"FINDENB", "eeo", FindB},
    {u"CLEAN", u"SÄUBERN", "e", Clean},
    {u"UNICHAR", u"UNIZEICHEN", "e", UniChar},
    {u"UNICODE", u"UNICODE", "e", UniCode},
    {u"NUMBERVALUE", u"ZAHLENWERT", "eoo", NumberValue},
    {u"DOLLAR", u"EUR", "eo", Dollar},
    {u"T", u"T", "e", TFile},
    {u"VALUETOTEXT", u"WERTZUTEXT", "eo", ValueToText},
    {u"ARRAYTOTEXT", u"MATRIXZUTEXT", "eo", ArrayToText},
};

const FileFunctionDefinition kMeanings[] = {
    {u"LEFT", "eo", LeftFile},
    {u"RIGHT", "eo", RightFile},
    {u"MID", "eee", MidFile},
    {u"LEN", "e", LenFile},
    {u"REPT", "ee", ReptFile},
    {u"EXACT", "ee", ExactFile},
    {u"FIXED", "eoo", FixedFile},
};

}  // namespace

std::span<const FunctionDefinition> FileTextLibrary() { return kFunctions; }
std::span<const FileFunctionDefinition> FileTextLibraryMeanings() { return kMeanings; }

}  // namespace quadrell
