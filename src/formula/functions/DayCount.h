#pragma once
// Days as the securities functions of spreadsheet files count them: dates as
// the file's serials (1900 system with its 29 February 1900, or the 1904
// system), the five day-count bases, fractions of years and coupon dates.
#include "formula/functions/FinancialSupport.h"

namespace quadrell::fn {

// A whole day: its serial in the workbook's system and its calendar date.
struct FileDay {
  double serial = 0;
  int year = 0, month = 0, day = 0;
};

class FileCalendar {
 public:
  explicit FileCalendar(const FormulaFunction& call);
  // The day of a whole serial; false before the first day or after 9999.
  bool DayOf(double serial, FileDay& out) const;
  // The day of a date whose day is kept within its month (the 31st of April is the 30th).
  FileDay FromDate(int year, int month, int day) const;
  // A date argument: a date, a plain serial (its whole days) or a text holding either.
  const Value* ArgDay(FormulaFunction& call, size_t i, FileDay& out) const;

 private:
  bool date1904_;
};

// 0 US (NASD) 30/360, 1 actual/actual, 2 actual/360, 3 actual/365, 4 European 30/360.
const Value* ArgBasis(FormulaFunction& call, size_t i, int& basis);
// Coupons a year: 1, 2 or 4.
const Value* ArgFrequency(FormulaFunction& call, size_t i, int& frequency);

bool IsLastOfMonth(const FileDay& d);
// Days from a to b in months of 30 days: the US rule (the 31st, and the last
// of February as the start, count as the 30th; the end's last of February
// too when the start is one; the end's 31st only when the start is on the
// 30th or later) or the European one (every 31st is the 30th).
double Days360(const FileDay& a, const FileDay& b, bool european);
// Days from a to b as a basis counts them.
double BasisDays(const FileDay& a, const FileDay& b, int basis);
// The fraction of a year from a to b (either order) as YEARFRAC gives it.
double YearFraction(FileDay a, FileDay b, int basis);

// The coupons of a security, stepping back from maturity by 12 / frequency
// months (on the last of each month when maturity is a month's last day):
// the coupon date on or before settlement, the next one, and how many fall
// after settlement up to maturity. Settlement must be before maturity.
struct Coupons {
  FileDay previous, next;
  int count = 0;
};
Coupons CouponsAround(const FileCalendar& calendar, const FileDay& settlement, const FileDay& maturity, int frequency);
// The coupon `k` periods before (positive) or after (negative) `anchor` on its schedule.
FileDay CouponStep(const FileCalendar& calendar, const FileDay& anchor, int frequency, int k);
// Days of the coupon period from `previous` to `next` as the basis counts them.
double CouponPeriodDays(const FileDay& previous, const FileDay& next, int frequency, int basis);

}  // namespace quadrell::fn
