// Functions of spreadsheet files about values: the error tests and IFNA,
// texts that stay texts, character codes of the Windows-1252 code page, and
// dates whose plain numbers are the file's serials (1900 or 1904 system).
#include <cmath>

#include "formula/FileValues.h"
#include "formula/TextCase.h"
#include "formula/functions/FileDateSerials.h"
#include "formula/functions/Functions.h"
#include "formula/functions/SpreadsheetSupport.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Date.h"
#include "value/NumberFormat.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using namespace fn;

bool UsesDate1904(const FormulaFunction& call) {
  const Sheet* sheet = call.GetSheet();
  return sheet && sheet->GetWorkbook() && sheet->GetWorkbook()->UsesDate1904();
}

// IFNA(value; value if #N/A): only the first value is evaluated unless it is #N/A.
std::unique_ptr<Matrix> IfNa(FormulaFunction& call) {
  std::unique_ptr<Matrix> a = call.Argument(0)->Evaluate();
  const Value* v = a->GetAt(0, 0);
  if (v && FileErrorNumber(v) == 7) return call.Argument(1)->Evaluate();
  return a;
}

std::unique_ptr<Matrix> IsErr(FormulaFunction& call) {
  int code = FileErrorNumber(ArgValue(call, 0));
  return BooleanResult(code != 0 && code != 7);
}

std::unique_ptr<Matrix> ErrorType(FormulaFunction& call) {
  int code = FileErrorNumber(ArgValue(call, 0));
  if (code == 0) return ErrorResult(kErrorNA);
  return NumberResult(code, kFormatGeneral);
}

// The text an argument stands for; an error is passed on instead.
const Value* TextArgument(FormulaFunction& call, size_t i, std::u16string& text) {
  const Value* v = ArgValue(call, i);
  if (v->Kind() == ValueKind::Error) return v;
  text = FileText(v);
  return nullptr;
}

// The number an argument stands for; an error (a text without a number: #VALUE!) instead.
const Value* NumberArgument(FormulaFunction& call, size_t i, double& x) {
  const Value* v = ArgValue(call, i);
  if (v->Kind() == ValueKind::Error) return v;
  if (!FileNumber(v, x)) return NewError(kErrorValue);
  return nullptr;
}

std::unique_ptr<Matrix> UpperFile(FormulaFunction& call) {
  std::u16string text;
  if (const Value* error = TextArgument(call, 0, text)) return SingleValue(error);
  return TextResult(UpperCase(text));
}

std::unique_ptr<Matrix> LowerFile(FormulaFunction& call) {
  std::u16string text;
  if (const Value* error = TextArgument(call, 0, text)) return SingleValue(error);
  return TextResult(LowerCase(text));
}

// CHAR(n) for 1 to 255 in the Windows-1252 code page.
std::unique_ptr<Matrix> CharFile(FormulaFunction& call) {
  double x;
  if (const Value* error = NumberArgument(call, 0, x)) return SingleValue(error);
  x = std::trunc(x);
  if (!(x >= 1 && x <= 255)) return ErrorResult(kErrorValue);
  char16_t c = Windows1252Character(static_cast<unsigned char>(x));
  return TextResult(std::u16string_view(&c, 1));
}

// CODE(text): the Windows-1252 code of the first character; "?" (63) for a
// character the code page lacks.
std::unique_ptr<Matrix> CodeFile(FormulaFunction& call) {
  std::u16string text;
  if (const Value* error = TextArgument(call, 0, text)) return SingleValue(error);
  if (text.empty()) return ErrorResult(kErrorValue);
  char16_t c = text[0];
  if (c < 128 || (c >= 160 && c < 256)) return NumberResult(c, kFormatGeneral);
  for (int code = 128; code < 160; ++code) {
    if (Windows1252Character(static_cast<unsigned char>(code)) == c) return NumberResult(code, kFormatGeneral);
  }
  return NumberResult(63, kFormatGeneral);
}

// A date argument: a date value as it is, a plain number as the file's serial
// (its whole days). Day 60 of the 1900 system, 29 February 1900, never was:
// it is kept apart as `leapDay`.
struct DateArgument {
  const Value* error = nullptr;
  DateRecord date;
  bool leapDay = false;
  bool dayZero = false;  // serial 0 of the 1900 system: 0 January 1900
};

DateArgument ReadDate(FormulaFunction& call, size_t i) {
  DateArgument out;
  const Value* v = ArgValue(call, i);
  if (v->Kind() == ValueKind::Error) {
    out.error = v;
    return out;
  }
  double serial;
  if (IsCalendarDate(v)) {
    serial = std::floor(v->Number());
  } else {
    double x;
    if (!FileNumber(v, x)) {
      out.error = NewError(kErrorValue);
      return out;
    }
    x = std::floor(x);
    if (x < 0 || x > 2958465) {
      out.error = NewError(kErrorNum);
      return out;
    }
    bool date1904 = UsesDate1904(call);
    out.leapDay = !date1904 && x == 60;
    out.dayZero = !date1904 && x == 0;
    serial = SerialFromFileSerial(x, date1904);
  }
  out.date = SplitDateTime(serial);
  if (!HasCalendarDate(out.date)) out.error = NewError(kErrorNum);
  return out;
}

std::unique_ptr<Matrix> YearFile(FormulaFunction& call) {
  DateArgument d = ReadDate(call, 0);
  if (d.error) return SingleValue(d.error);
  return NumberResult(d.leapDay || d.dayZero ? 1900 : d.date.year, kFormatGeneral);
}

std::unique_ptr<Matrix> MonthFile(FormulaFunction& call) {
  DateArgument d = ReadDate(call, 0);
  if (d.error) return SingleValue(d.error);
  return NumberResult(d.leapDay ? 2 : d.dayZero ? 1 : d.date.month, kFormatGeneral);
}

std::unique_ptr<Matrix> DayFile(FormulaFunction& call) {
  DateArgument d = ReadDate(call, 0);
  if (d.error) return SingleValue(d.error);
  return NumberResult(d.leapDay ? 29 : d.dayZero ? 0 : d.date.day, kFormatGeneral);
}

// WEEKDAY(date; [type]): type 1 Sunday 1 ... Saturday 7, 2 Monday 1 ... Sunday
// 7, 3 Monday 0 ... Sunday 6, 11 to 17 the week starting Monday to Sunday at 1.
std::unique_ptr<Matrix> WeekdayFile(FormulaFunction& call) {
  DateArgument d = ReadDate(call, 0);
  if (d.error) return SingleValue(d.error);
  double type = 1;
  if (call.Argument(1)) {
    if (const Value* error = NumberArgument(call, 1, type)) return SingleValue(error);
    type = std::trunc(type);
  }
  // 0 Monday ... 6 Sunday. The days before 1 March 1900 count as the file
  // counts them, with its 29 February.
  int64_t serial = DateSerial(d.date.year, d.date.month, d.date.day);
  int64_t monday = ((serial % 7) + 7) % 7;
  if (d.leapDay) monday = 2;
  else if (d.dayZero) monday = 5;
  else if (serial < 59 && !UsesDate1904(call)) monday = (monday + 6) % 7;
  int64_t result;
  if (type == 1) {
    result = (monday + 1) % 7 + 1;
  } else if (type == 2) {
    result = monday + 1;
  } else if (type == 3) {
    result = monday;
  } else if (type >= 11 && type <= 17) {
    int64_t start = static_cast<int64_t>(type) - 11;  // 0 Monday
    result = (monday - start + 7) % 7 + 1;
  } else {
    return ErrorResult(kErrorNum);
  }
  return NumberResult(static_cast<double>(result), kFormatGeneral);
}

// DATE(year; month; day): years 0 to 1899 count from 1900; months and days
// beyond their range carry over; before the system's first day is #NUM!.
std::unique_ptr<Matrix> DateFile(FormulaFunction& call) {
  double part[3];
  for (size_t i = 0; i < 3; ++i) {
    if (const Value* error = NumberArgument(call, i, part[i])) return SingleValue(error);
    part[i] = std::trunc(part[i]);
  }
  double year = part[0];
  if (year >= 0 && year < 1900) year += 1900;
  if (year < 0 || year >= 10000 || std::fabs(part[1]) > 1e6 || std::fabs(part[2]) > 1e8)
    return ErrorResult(kErrorNum);
  // In the 1900 system the days run through its 29 February 1900 (day 60).
  DaySystem system = DaySystemOf(call);
  return DayResult(DayOfCalendar(static_cast<int64_t>(year), static_cast<int64_t>(part[1]),
                                 static_cast<int64_t>(part[2]), system),
                   system);
}

// TIME(hour; minute; second): the time of day, wrapping past 24 hours.
std::unique_ptr<Matrix> TimeFile(FormulaFunction& call) {
  double part[3];
  for (size_t i = 0; i < 3; ++i) {
    if (const Value* error = NumberArgument(call, i, part[i])) return SingleValue(error);
    part[i] = std::trunc(part[i]);
  }
  double seconds = part[0] * 3600 + part[1] * 60 + part[2];
  if (seconds < 0 || !std::isfinite(seconds)) return ErrorResult(kErrorNum);
  return NumberResult(std::fmod(seconds, 86400) / 86400, kFormatTimeSeconds);
}

const FunctionDefinition kFunctions[] = {
    {u"IFNA", u"WENNNV", "ee", IfNa},
    {u"ISERR", u"ISTFEHL", "e", IsErr},
    {u"ERROR.TYPE", u"FEHLER.TYP", "e", ErrorType},
    {u"UPPER.X", u"GROSS.X", "e", UpperFile},
    {u"LOWER.X", u"KLEIN.X", "e", LowerFile},
    {u"CHAR.X", u"ZEICHEN.X", "e", CharFile},
    {u"CODE.X", u"CODE.X", "e", CodeFile},
    {u"YEAR.X", u"JAHR.X", "e", YearFile},
    {u"MONTH.X", u"MONAT.X", "e", MonthFile},
    {u"DAY.X", u"TAG.X", "e", DayFile},
    {u"WEEKDAY.X", u"WOCHENTAG.X", "eo", WeekdayFile},
    {u"DATE.X", u"DATUM.X", "eee", DateFile},
    {u"TIME.X", u"ZEIT.X", "eee", TimeFile},
};

}  // namespace

std::span<const FunctionDefinition> FileValueFunctions() { return kFunctions; }

}  // namespace quadrell
