#include "formula/FileValues.h"

#include <cmath>
#include <cstdio>

#include "formula/EvaluatingCell.h"
#include "formula/Formula.h"
#include "formula/FormulaBinaryOperation.h"
#include "formula/FormulaConstant.h"
#include "formula/TextCase.h"
#include "formula/functions/FileMeaningSupport.h"
#include "model/Cell.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Date.h"
#include "value/NumberFormat.h"
#include "value/NumberText.h"
#include "value/ValueFormat.h"

namespace quadrell {

namespace {

bool IsTimeOnlyFormat(FormatId id) {
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return true;
  if (id < kFirstCustomFormat) return false;
  const ValueFormat* format = FindValueFormat(id);
  return format && format->IsTimeOnly();
}

// Up to 15 significant digits, an exponent (1E+20, 1E-05) only for very large
// and very small magnitudes, as files turn a number into text.
std::u16string NumberText15(double x) {
  if (x == 0) return u"0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15G", x);
  std::string s = buffer;
  size_t e = s.find('E');
  std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
  std::string exponent = e == std::string::npos ? "" : s.substr(e);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  std::u16string out;
  for (char c : mantissa + exponent) out += static_cast<char16_t>(c);
  return out;
}

const Value* NumberOrError(double r, FormatId format) {
  if (!std::isfinite(r)) return NewError(u"#NUM!");
  return NewNumber(r, format);
}

}  // namespace

size_t FileErrorLiteralLength(std::u16string_view text) {
  for (std::u16string_view code : kFileErrors) {
    if (text.size() < code.size()) continue;
    bool same = true;
    for (size_t i = 0; i < code.size() && same; ++i) same = UpperCaseOf(text[i]) == code[i];
    if (same) return code.size();
  }
  return 0;
}

const Value* FileErrorLiteral(std::u16string_view token) {
  size_t n = FileErrorLiteralLength(token);
  if (n == 0 || n != token.size()) return nullptr;
  std::u16string upper = UpperCase(token);
  // A lost reference is Quadrell's reference error, which every reader passes on.
  if (upper == u"#REF!") return NewError(u"Ref");
  return NewError(upper);
}

int FileErrorNumber(const Value* v) {
  if (!v || v->Kind() != ValueKind::Error) return 0;
  std::u16string_view t = v->Text();
  if (t == u"Ref") return 4;
  if (t == u"Div by zero") return 2;
  if (t == u"Text Too Long") return 3;
  static constexpr int kNumbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 14};
  for (size_t i = 0; i < std::size(kFileErrors); ++i) {
    if (t == kFileErrors[i]) return kNumbers[i];
  }
  // Quadrell's other errors (a formula that did not parse, a cycle, a matrix
  // that does not fit) have no code of their own: the value error.
  return 3;
}

bool IsCalendarDate(const Value* v) {
  return v->Kind() == ValueKind::DateTime && !IsTimeOnlyFormat(v->Format());
}

bool FormulaUsesDate1904() {
  const Cell* cell = EvaluatingCell::Current();
  const Sheet* sheet = cell ? cell->GetSheet() : nullptr;
  return sheet && sheet->GetWorkbook() && sheet->GetWorkbook()->UsesDate1904();
}

double FormulaNumberOf(const Value* v) {
  if (!IsCalendarDate(v)) return v->Number();
  const Cell* cell = EvaluatingCell::Current();
  const Formula* formula = cell ? cell->GetFormula() : nullptr;
  if (!formula || !formula->HasFileMeaning()) return v->Number();
  return FileSerialFromSerial(v->Number(), FormulaUsesDate1904());
}

std::u16string FileText(const Value* v) {
  if (v->IsBoolean()) return v->Number() != 0 ? u"TRUE" : u"FALSE";
  if (v->IsNumeric()) {
    double x = v->Number();
    if (IsCalendarDate(v)) x = FileSerialFromSerial(x, FormulaUsesDate1904());
    return NumberText15(x);
  }
  return std::u16string(v->Text());
}

bool FileNumber(const Value* v, double& out) {
  if (v->IsNumeric()) {
    out = v->Number();
    if (IsCalendarDate(v)) out = FileSerialFromSerial(out, FormulaUsesDate1904());
    return true;
  }
  if (v->Kind() == ValueKind::Empty) {
    out = 0;
    return true;
  }
  if (v->Kind() != ValueKind::Text || v->Text().empty()) return false;
  const Value* parsed = ParseInput(v->Text());
  if (!parsed->IsNumeric() || parsed->IsBoolean()) {
    // Dates and times as files write them: 2024-01-15, 15-Mar-2024, 6:30 PM.
    fn::DateTimeText d;
    if (!fn::ReadDateTimeText(v->Text(), d)) return false;
    out = (d.hasDate ? FileSerialFromSerial(d.date, FormulaUsesDate1904()) : 0) + d.time;
    return true;
  }
  // A text holding a date stands for the date's serial.
  out = parsed->Number();
  if (IsCalendarDate(parsed)) out = FileSerialFromSerial(out, FormulaUsesDate1904());
  return true;
}

const Value* FileBinary(char16_t op, const Value* a, const Value* b) {
  if (a->Kind() == ValueKind::Error) return a;
  if (b->Kind() == ValueKind::Error) return b;
  if (IsComparison(op)) {
    // Dates compare as their serials with plain numbers.
    double x = 0, y = 0;
    const Value* left = a;
    const Value* right = b;
    if (IsCalendarDate(a) && FileNumber(a, x)) left = NewNumber(x);
    if (IsCalendarDate(b) && FileNumber(b, y)) right = NewNumber(y);
    int c = CompareValues(left, right);
    switch (op) {
      case u'=': return BooleanValue(c == 0);
      case u'<': return BooleanValue(c < 0);
      case u'>': return BooleanValue(c > 0);
      case kLessEqual: return BooleanValue(c <= 0);
      case kGreaterEqual: return BooleanValue(c >= 0);
      default: return BooleanValue(c != 0);
    }
  }
  if (op == u'&') {
    std::u16string text = FileText(a);
    text += FileText(b);
    if (text.size() > 32767) return NewError(u"#VALUE!");
    return NewText(text);
  }
  double x, y;
  if (!FileNumber(a, x) || !FileNumber(b, y)) return NewError(u"#VALUE!");
  double r = 0;
  switch (op) {
    case u'+': r = x + y; break;
    case u'-': r = x - y; break;
    case u'*': r = x * y; break;
    case u'/':
      if (y == 0) return NewError(u"#DIV/0!");
      r = x / y;
      break;
    case u'^':
      if (x == 0 && y < 0) return NewError(u"#DIV/0!");
      if (x == 0 && y == 0) return NewError(u"#NUM!");
      r = std::pow(x, y);
      break;
    default: return NewError(u"#VALUE!");
  }
  // The result shows as its left operand (a date plus days is a date); a
  // number plus a date is a date too.
  const Value* shape = a;
  if (!IsCalendarDate(a) && IsCalendarDate(b) && op == u'+') shape = b;
  if (a->IsBoolean() && !b->IsBoolean()) shape = b;
  FormatId format = shape->IsBoolean() ? kFormatGeneral : shape->Format();
  if (IsCalendarDate(shape) && std::isfinite(r)) {
    // The days between two dates, and a serial before the first day, are plain numbers.
    bool date1904 = FormulaUsesDate1904();
    if ((op == u'-' && IsCalendarDate(b)) || r < (date1904 ? 0 : 1)) return NumberOrError(r, kFormatGeneral);
    r = SerialFromFileSerial(r, date1904);
  }
  return NumberOrError(r, format);
}

const Value* FileUnary(char16_t op, const Value* v) {
  if (v->Kind() == ValueKind::Error) return v;
  double x;
  if (!FileNumber(v, x)) return NewError(u"#VALUE!");
  if (op == u'%') return NumberOrError(x * 0.01, kFormatPercent);
  FormatId format = v->IsBoolean() || IsCalendarDate(v) ? kFormatGeneral : v->Format();
  return NumberOrError(-x, format);
}

const Value* FileResult(const Value* v) {
  // A cell showing an empty cell or an argument left empty shows 0.
  if (!v || v->Kind() == ValueKind::Empty) return NewNumber(0);
  if (v && v->IsNumeric() && !std::isfinite(v->Number())) return NewError(u"#NUM!");
  // A sum that took a boolean's format is a number all the same.
  if (v && v->IsBoolean() && v->Number() != 0 && v->Number() != 1) return NewNumber(v->Number());
  return v;
}

}  // namespace quadrell
