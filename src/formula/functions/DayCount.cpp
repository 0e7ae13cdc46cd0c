#include "formula/functions/DayCount.h"

#include <algorithm>
#include <cmath>

#include "formula/FileValues.h"
#include "value/Date.h"

namespace quadrell::fn {

namespace {

constexpr double kLastSerial = 2958465;  // 31 December 9999 in the 1900 system

// 1900 too: the 1900 system counts a 29 February 1900 (the 1904 system has no days before 1904).
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 || year == 1900; }

int MonthDays(int year, int month) { return DaysInMonth(month, year); }

bool LastOfFebruary(const FileDay& d) { return d.month == 2 && d.day == MonthDays(d.year, 2); }

// Whether the day before b's date one year on is still within a year of a.
bool WithinAYear(const FileDay& a, const FileDay& b) {
  if (a.year == b.year) return true;
  return b.year == a.year + 1 && (a.month > b.month || (a.month == b.month && a.day >= b.day));
}

// The 29th of February lies between a and b: in a's year from a on, or in b's year up to b.
bool LeapDayBetween(const FileDay& a, const FileDay& b) {
  if (IsLeap(a.year) && (a.month < 3) && (b.year > a.year || b.month >= 3)) return true;
  if (b.year != a.year && IsLeap(b.year) && (b.month >= 3 || (b.month == 2 && b.day == 29))) return true;
  return b.month == 2 && b.day == 29;
}

// Days from a to b in 30-day months with the rules YEARFRAC applies to the US basis.
double YearFracDays360(const FileDay& a, const FileDay& b) {
  int d1 = a.day, d2 = b.day;
  if (d1 == 31 && d2 == 31) {
    d1 = d2 = 30;
  } else if (d1 == 31) {
    d1 = 30;
  } else if (d1 == 30 && d2 == 31) {
    d2 = 30;
  } else if (LastOfFebruary(a) && LastOfFebruary(b)) {
    d1 = d2 = 30;
  } else if (LastOfFebruary(a)) {
    d1 = 30;
  }
  return (b.year - a.year) * 360.0 + (b.month - a.month) * 30.0 + (d2 - d1);
}

}  // namespace

FileCalendar::FileCalendar(const FormulaFunction& call) : date1904_(CallUsesDate1904(call)) {}

bool FileCalendar::DayOf(double serial, FileDay& out) const {
  serial = std::floor(serial);
  if (!(serial >= 0) || serial > (date1904_ ? kLastSerial - 1462 : kLastSerial)) return false;
  out.serial = serial;
  if (!date1904_ && serial == 60) {
    out.year = 1900, out.month = 2, out.day = 29;  // the day the 1900 system keeps
    return true;
  }
  DateRecord r = SplitDateTime(SerialFromFileSerial(serial, date1904_));
  if (!HasCalendarDate(r)) return false;
  out.year = r.year, out.month = r.month, out.day = r.day;
  return true;
}

FileDay FileCalendar::FromDate(int year, int month, int day) const {
  FileDay out;
  out.year = year, out.month = month, out.day = std::min(day, MonthDays(year, month));
  out.serial = FileSerialFromSerial(static_cast<double>(DateSerial(year, month, out.day)), date1904_);
  return out;
}

const Value* FileCalendar::ArgDay(FormulaFunction& call, size_t i, FileDay& out) const {
  const Value* v = ArgValue(call, i);
  if (IsErrorValue(v)) return v;
  double serial;
  if (v->IsNumeric() && IsCalendarDate(v)) {
    serial = FileSerialFromSerial(v->Number(), date1904_);
  } else if (v->Kind() == ValueKind::Text) {
    DateTimeText text;
    if (ReadDateTimeText(v->Text(), text) && text.hasDate) {
      serial = FileSerialFromSerial(text.date, date1904_);
    } else if (const Value* e = fn::FileNumber(v, serial)) {
      return e;
    }
  } else if (const Value* e = fn::FileNumber(v, serial)) {
    return e;
  }
  if (!DayOf(serial, out)) return NewError(kErrorNum);
  return nullptr;
}

const Value* ArgBasis(FormulaFunction& call, size_t i, int& basis) {
  double x;
  if (const Value* e = ArgOptionalNumber(call, i, 0, x)) return e;
  x = std::trunc(x);
  if (x < 0 || x > 4) return NewError(kErrorNum);
  basis = static_cast<int>(x);
  return nullptr;
}

const Value* ArgFrequency(FormulaFunction& call, size_t i, int& frequency) {
  double x;
  if (const Value* e = ArgFileNumber(call, i, x)) return e;
  x = std::trunc(x);
  if (x != 1 && x != 2 && x != 4) return NewError(kErrorNum);
  frequency = static_cast<int>(x);
  return nullptr;
}

bool IsLastOfMonth(const FileDay& d) { return d.day == MonthDays(d.year, d.month); }

double Days360(const FileDay& a, const FileDay& b, bool european) {
  int d1 = a.day, d2 = b.day;
  if (european) {
    d1 = std::min(d1, 30);
    d2 = std::min(d2, 30);
  } else {
    if (LastOfFebruary(a) && LastOfFebruary(b)) d2 = 30;
    if (d1 == 31 || LastOfFebruary(a)) d1 = 30;
    if (d2 == 31 && d1 >= 30) d2 = 30;
  }
  return (b.year - a.year) * 360.0 + (b.month - a.month) * 30.0 + (d2 - d1);
}

double BasisDays(const FileDay& a, const FileDay& b, int basis) {
  if (basis == 0) return Days360(a, b, false);
  if (basis == 4) return Days360(a, b, true);
  return b.serial - a.serial;
}

double YearFraction(FileDay a, FileDay b, int basis) {
  if (a.serial > b.serial) std::swap(a, b);
  switch (basis) {
    case 0:
      return YearFracDays360(a, b) / 360;
    case 4:
      return Days360(a, b, true) / 360;
    case 2:
      return (b.serial - a.serial) / 360;
    case 3:
      return (b.serial - a.serial) / 365;
    default:
      break;
  }
  double days = b.serial - a.serial;
  if (WithinAYear(a, b)) {
    bool leap = a.year == b.year ? IsLeap(a.year) : LeapDayBetween(a, b);
    return days / (leap ? 366 : 365);
  }
  // Over more than a year: the mean length of the years it touches.
  double total = 0;
  for (int y = a.year; y <= b.year; ++y) total += IsLeap(y) ? 366 : 365;
  return days / (total / (b.year - a.year + 1));
}

FileDay CouponStep(const FileCalendar& calendar, const FileDay& anchor, int frequency, int k) {
  int step = 12 / frequency;
  int index = anchor.year * 12 + (anchor.month - 1) - k * step;
  int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  int month = index - year * 12 + 1;
  int day = IsLastOfMonth(anchor) ? MonthDays(year, month) : anchor.day;
  return calendar.FromDate(year, month, day);
}

Coupons CouponsAround(const FileCalendar& calendar, const FileDay& settlement, const FileDay& maturity, int frequency) {
  int step = 12 / frequency;
  int months = (maturity.year - settlement.year) * 12 + (maturity.month - settlement.month);
  int k = std::max(1, months / step - 1);
  // The first step back that lands on or before settlement.
  while (k > 1 && CouponStep(calendar, maturity, frequency, k - 1).serial <= settlement.serial) --k;
  FileDay previous = CouponStep(calendar, maturity, frequency, k);
  while (previous.serial > settlement.serial) previous = CouponStep(calendar, maturity, frequency, ++k);
  Coupons out;
  out.previous = previous;
  out.next = CouponStep(calendar, maturity, frequency, k - 1);
  out.count = k;
  return out;
}

double CouponPeriodDays(const FileDay& previous, const FileDay& next, int frequency, int basis) {
  if (basis == 1) return next.serial - previous.serial;
  if (basis == 3) return 365.0 / frequency;
  return 360.0 / frequency;
}

}  // namespace quadrell::fn
