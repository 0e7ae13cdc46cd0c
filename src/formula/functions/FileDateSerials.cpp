#include "formula/functions/FileDateSerials.h"

#include <cmath>

#include "formula/FileValues.h"
#include "formula/functions/FileMeaningSupport.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Date.h"

namespace quadrell::fn {

namespace {

// Quadrell's day number of 1 January 1904.
constexpr int64_t kOwn1904 = 1460;
// Quadrell's day number of 31 December 9999.
constexpr int64_t kOwnLast = 2958463;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

DaySystem DaySystemOf(const FormulaFunction& call) {
  if (!call.HasFileMeaning()) return DaySystem::kOwn;
  const Sheet* sheet = call.GetSheet();
  bool date1904 = sheet && sheet->GetWorkbook() && sheet->GetWorkbook()->UsesDate1904();
  return date1904 ? DaySystem::kFile1904 : DaySystem::kFile1900;
}

int64_t LastDay(DaySystem system) {
  switch (system) {
    case DaySystem::kFile1900: return kOwnLast + 2;
    case DaySystem::kFile1904: return kOwnLast - kOwn1904;
    default: return kOwnLast;
  }
}

CalendarDay CalendarOfDay(int64_t day, DaySystem system) {
  int64_t own = day;
  if (system == DaySystem::kFile1904) {
    own = day + kOwn1904;
  } else if (system == DaySystem::kFile1900) {
    if (day == 0) return {1900, 1, 0};
    if (day == 60) return {1900, 2, 29};
    own = day > 60 ? day - 2 : day - 1;
  }
  DateRecord r = SplitDateTime(static_cast<double>(own));
  return {r.year, r.month, r.day};
}

int64_t DayOfCalendar(int64_t year, int64_t month, int64_t day, DaySystem system) {
  int64_t y = year + FloorDiv(month - 1, 12);
  int64_t m = month - 1 - 12 * FloorDiv(month - 1, 12) + 1;
  // The first of the month, then the days from it: in the 1900 system the
  // days of early 1900 run through 29 February.
  int64_t first = DateSerial(y, m, 1);
  if (system == DaySystem::kFile1904) {
    first -= kOwn1904;
  } else if (system == DaySystem::kFile1900) {
    first += y < 1900 || (y == 1900 && m <= 2) ? 1 : 2;
  }
  return first + day - 1;
}

int MonthLength(int64_t year, int64_t month, DaySystem system) {
  if (system == DaySystem::kFile1900 && year == 1900 && month == 2) return 29;
  return DaysInMonth(static_cast<int>(month), static_cast<int>(year));
}

int WeekdayOfDay(int64_t day, DaySystem system) {
  int64_t shift = system == DaySystem::kFile1900 ? 6 : system == DaySystem::kFile1904 ? 5 : 1;
  return static_cast<int>(((day + shift) % 7 + 7) % 7);
}

const Value* DayNumberOf(const Value* v, DaySystem system, double& out) {
  if (IsErrorValue(v)) return v;
  auto fromOwn = [&](double own) {
    if (system == DaySystem::kOwn) return own;
    return FileSerialFromSerial(own, system == DaySystem::kFile1904);
  };
  if (IsCalendarDate(v)) {
    out = fromOwn(v->Number());
    return nullptr;
  }
  if (v->IsNumeric()) {
    out = v->Number();
    return nullptr;
  }
  if (v->Kind() == ValueKind::Empty) {
    out = 0;
    return nullptr;
  }
  if (v->Kind() != ValueKind::Text) return NewError(kErrorValue);
  DateTimeText d;
  if (ReadDateTimeText(v->Text(), d)) {
    out = (d.hasDate ? fromOwn(d.date) : 0) + d.time;
    return nullptr;
  }
  if (ReadNumberText(v->Text(), out)) return nullptr;
  return NewError(kErrorValue);
}

const Value* DayArgument(FormulaFunction& call, size_t i, DaySystem system, int64_t& out) {
  double x;
  if (const Value* e = DayNumberOf(ArgValue(call, i), system, x)) return e;
  x = std::floor(x);
  if (!(x >= 0 && x <= static_cast<double>(LastDay(system)))) return NewError(kErrorNum);
  out = static_cast<int64_t>(x);
  return nullptr;
}

std::unique_ptr<Matrix> DayResult(int64_t day, DaySystem system) {
  if (day < 0 || day > LastDay(system)) return ErrorResult(kErrorNum);
  // Day 0 and 29 February 1900 have no date of Quadrell's: they stay numbers.
  if (system == DaySystem::kFile1900 && (day == 0 || day == 60)) return NumberResult(static_cast<double>(day), kFormatGeneral);
  double own = static_cast<double>(day);
  if (system != DaySystem::kOwn) own = SerialFromFileSerial(own, system == DaySystem::kFile1904);
  return NumberResult(own, kFormatDate);
}

}  // namespace quadrell::fn
