/*
 * Converts between dates and day serials counted from 1 January 1900 (serial 0), splits serials
 * into DateRecord fields and steps a DateRecord by days. DaysFromCivil and CivilFromDays do
 * proleptic Gregorian arithmetic in 400-year eras, with each year counted from March so the leap
 * day falls at its end; the public functions offset by kDays1900. The file-serial pair maps
 * between this count and the one stored in files, in both the 1900 and 1904 systems.
 */
#include "value/Date.h"

#include <cmath>

namespace quadrell {
namespace {

constexpr int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int64_t kDaysPer400Years = 146097;

// Rounds toward negative infinity: FloorDiv(-1, 12) is -1 where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days from 1 January 1970 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months of the previous year.
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  // Days since 1 March of the shifted year: 1 March gives 0, 1 April gives 31.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * kDaysPer400Years + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = FloorDiv(z, kDaysPer400Years);
  int64_t doe = z - era * kDaysPer400Years;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Subtracted everywhere so that DateSerial(1900, 1, 1) is 0.
const int64_t kDays1900 = DaysFromCivil(1900, 1, 1);

}  // namespace

int64_t DateSerial(int64_t year, int64_t month, int64_t day) {
  // Months outside 1..12 carry into the year: month 13 of 1900 is January 1901, month 0 is
  // December of the year before.
  int64_t carry = FloorDiv(month - 1, 12);
  year += carry;
  month -= carry * 12;
  // Days are added to the first of the month, so day 32 of January lands on 1 February and day 0
  // on the last day of the month before.
  return DaysFromCivil(year, month, 1) + day - 1 - kDays1900;
}

// The fraction of a day: 12:00:00 gives 0.5.
double TimeSerial(double hour, double minute, double second) { return (hour * 3600 + minute * 60 + second) / 86400; }

int DaysInMonth(int month, int year) {
  // Month 0 means December of the previous year, which AddDays uses when it asks for the month
  // before January.
  if (month == 0) {
    month = 12;
    year -= 1;
  }
  if (month < 1 || month > 12) return 31;
  // 2000 gives 29 days, 1900 gives 28.
  if (month == 2) return (year % 4 == 0 && !(year % 100 == 0 && year % 400 != 0)) ? 29 : 28;
  return kDaysPerMonth[month - 1];
}

// The day is checked against 1..31 whatever the month.
bool IsValidDate(const DateRecord& r) { return r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31; }

bool IsValidTime(const DateRecord& r) {
  return r.hour >= 0 && r.hour <= 23 && r.minute >= 0 && r.minute <= 59 && r.second >= 0 && r.second <= 59;
}

void NextMonth(DateRecord& r) {
  if (r.month >= 12) {
    r.month = 1;
    r.year = static_cast<int16_t>(r.year + 1);
  } else {
    r.month = static_cast<int16_t>(r.month + 1);
  }
}

void PreviousMonth(DateRecord& r) {
  if (r.month <= 1) {
    r.month = 12;
    r.year = static_cast<int16_t>(r.year - 1);
  } else {
    r.month = static_cast<int16_t>(r.month - 1);
  }
}

DateRecord AddDays(const DateRecord& record, double days) {
  DateRecord r = record;
  // A non-finite or huge day count gives an empty record.
  if (!std::isfinite(days) || std::fabs(days) > 1e12) return DateRecord{};
  // Fractions round down, so -0.5 steps one day back.
  int64_t d = static_cast<int64_t>(std::floor(days));
  // Every 4800 month steps cover exactly 400 calendar years, whatever the day
  // number, so whole cycles can be taken at once.
  int64_t cycles = d / kDaysPer400Years;
  int64_t year = r.year + cycles * 400;
  d -= cycles * kDaysPer400Years;
  if (year < INT16_MIN || year > INT16_MAX) return DateRecord{};
  r.year = static_cast<int16_t>(year);
  while (d > 0) {
    int n = DaysInMonth(r.month, r.year);
    // The day moves within the month and wraps once: 30 January plus 5 gives 35, which becomes 4
    // February.
    if (d < n) {
      r.day = static_cast<int16_t>(r.day + d);
      if (r.day > n) {
        r.day = static_cast<int16_t>(r.day - n);
        NextMonth(r);
      }
      d = 0;
    } else {
      NextMonth(r);
      d -= n;
    }
  }
  while (d < 0) {
    // Steps back by the previous month's length: 2 March minus 3 in a common year gives day -1,
    // which becomes 27 February.
    int n = DaysInMonth(r.month - 1, r.year);
    if (-n < d) {
      r.day = static_cast<int16_t>(r.day + d);
      if (r.day < 1) {
        r.day = static_cast<int16_t>(r.day + n);
        PreviousMonth(r);
      }
      d = 0;
    } else {
      PreviousMonth(r);
      d += n;
    }
  }
  return r;
}

DateRecord SplitDateTime(double x) {
  // Values that are not finite or lie beyond a billion days give an empty record.
  if (!std::isfinite(x) || std::fabs(x) > 1e9) return DateRecord{};
  double whole = std::floor(x);
  // The time of day to the nearest second; a day's last half second carries
  // into the next day, so 23:59:59.6 is midnight and not 23:59:60.
  int64_t seconds = std::llround((x - whole) * 86400);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += 1;
  }
  int64_t y, m, d;
  // A negative serial lands before 1900: -0.25 is 31 December 1899 at 18:00.
  CivilFromDays(kDays1900 + static_cast<int64_t>(whole), y, m, d);
  if (y < INT16_MIN || y > INT16_MAX) return DateRecord{};
  DateRecord r;
  r.year = static_cast<int16_t>(y);
  r.month = static_cast<int16_t>(m);
  r.day = static_cast<int16_t>(d);
  r.hour = static_cast<int16_t>(seconds / 3600);
  r.minute = static_cast<int16_t>(seconds / 60 % 60);
  r.second = static_cast<int16_t>(seconds % 60);
  return r;
}

// 1 January 1904 is day 1460 of the count from 1 January 1900.
constexpr double kDays1904 = 1460;

// Serial 61 from a 1900-system file becomes 59 and 10 becomes 9; values below 1 are times of day
// and pass unchanged.
double SerialFromFileSerial(double fileSerial, bool date1904) {
  if (!std::isfinite(fileSerial)) return fileSerial;
  if (date1904) return fileSerial + kDays1904;
  if (fileSerial < 1) return fileSerial;
  return fileSerial >= 61 ? fileSerial - 2 : fileSerial - 1;
}

// Reverses the mapping above for serials from 0 up: 59 is written as 61 and 9 as 10.
double FileSerialFromSerial(double serial, bool date1904) {
  if (!std::isfinite(serial)) return serial;
  if (date1904) return serial - kDays1904;
  if (serial < 0) return serial;
  return serial >= 59 ? serial + 2 : serial + 1;
}

}  // namespace quadrell
