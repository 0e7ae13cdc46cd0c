// Date functions as spreadsheet files define them: texts of dates and times
// read as those programs read them, months added to the day's own month with
// leap years, and the two day-count methods of DAYS360.
#include <algorithm>
#include <cmath>

#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "value/Date.h"

namespace quadrell {
namespace {

using namespace fn;

constexpr FormatId kDate = 58;

const Value* DayArgument(FormulaFunction& call, size_t i, DateRecord& out) {
  double x;
  if (const Value* e = ArgFileNumber(call, i, x)) return e;
  if (x < 0 || x > 2958465) return NewError(kErrorNum);
  out = SplitDateTime(std::floor(x));
  if (!HasCalendarDate(out)) return NewError(kErrorNum);
  return nullptr;
}

// EDATE(start; months): the same day that many months on, or the month's last day.
std::unique_ptr<Matrix> EDateFile(FormulaFunction& call) {
  DateRecord d;
  double months;
  if (const Value* e = DayArgument(call, 0, d)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 1, months)) return SingleValue(e);
  months = std::trunc(months);
  if (std::fabs(months) > 120000) return ErrorResult(kErrorNum);
  int64_t index = d.year * int64_t{12} + (d.month - 1) + static_cast<int64_t>(months);
  int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  int64_t month = index - year * 12 + 1;
  if (year < 1900 || year > 9999) return ErrorResult(kErrorNum);
  int64_t day = std::min<int64_t>(d.day, DaysInMonth(static_cast<int>(month), static_cast<int>(year)));
  return NumberResult(static_cast<double>(DateSerial(year, month, day)), kDate);
}

// DATEVALUE takes a text only; its time of day is dropped.
std::unique_ptr<Matrix> DateValueFile(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  DateTimeText d;
  if (v->Kind() != ValueKind::Text || !ReadDateTimeText(v->Text(), d) || !d.hasDate) return ErrorResult(kErrorValue);
  return NumberResult(d.date, kDate);
}

// TIMEVALUE: the time of day of a text, as a fraction of a day; a date alone is 0.
std::unique_ptr<Matrix> TimeValueFile(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  DateTimeText d;
  if (v->Kind() != ValueKind::Text || !ReadDateTimeText(v->Text(), d)) return ErrorResult(kErrorValue);
  return NumberResult(d.time - std::floor(d.time), kFormatGeneral);
}

bool LastOfFebruary(const DateRecord& d) { return d.month == 2 && d.day == DaysInMonth(2, d.year); }

// DAYS360(start; end; [european]): twelve months of thirty days.
std::unique_ptr<Matrix> Days360File(FormulaFunction& call) {
  DateRecord a, b;
  if (const Value* e = DayArgument(call, 0, a)) return SingleValue(e);
  if (const Value* e = DayArgument(call, 1, b)) return SingleValue(e);
  double european = 0;
  if (call.Argument(2)) {
    if (const Value* e = ArgFileNumber(call, 2, european)) return SingleValue(e);
  }
  int64_t d1 = a.day, d2 = b.day, m2 = b.month;
  if (european != 0) {
    d1 = std::min<int64_t>(d1, 30);
    d2 = std::min<int64_t>(d2, 30);
  } else {
    // The method of American banks: the end of February and the 31st count as the 30th.
    if (LastOfFebruary(a) || d1 == 31) d1 = 30;
    if (d2 == 31) d2 = d1 < 30 ? 31 : 30;
  }
  return NumberResult(static_cast<double>((b.year - a.year) * 360 + (m2 - a.month) * 30 + (d2 - d1)), kFormatGeneral);
}

const FileFunctionDefinition kMeanings[] = {
    {u"EDATE", "ee", EDateFile},
    {u"DATEVALUE", "e", DateValueFile},
    {u"TIMEVALUE", "e", TimeValueFile},
    {u"DAYS360", "eeo", Days360File},
};

}  // namespace

std::span<const FileFunctionDefinition> FileDateMeanings() { return kMeanings; }

}  // namespace quadrell
