// Date functions as spreadsheet files define them: day numbers of the file's
// date system, texts of dates and times read as those programs read them,
// months added with leap years, the day-count methods of DAYS360, week
// numbers of every kind, and working days around weekends and holidays.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formula/TextCase.h"
#include "formula/functions/CellSource.h"
#include "formula/functions/FileDateSerials.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "value/Date.h"

namespace quadrell {
namespace {

using namespace fn;

// Month counts beyond any calendar are refused before they are added.
constexpr double kMaxMonths = 120000;
// Working days beyond any calendar: no date lies that far from another.
constexpr double kMaxWorkdays = 1e7;

// The whole number of an argument, truncated (an absent one is 0).
const Value* WholeArgument(FormulaFunction& call, size_t i, double& out) {
  if (const Value* e = ArgFileNumber(call, i, out)) return e;
  out = std::trunc(out);
  return nullptr;
}

// The date `months` months from `day`, on its day or the month's last; or the month's last day.
std::unique_ptr<Matrix> MonthsOn(FormulaFunction& call, bool endOfMonth) {
  DaySystem system = DaySystemOf(call);
  int64_t day;
  double months;
  if (const Value* e = DayArgument(call, 0, system, day)) return SingleValue(e);
  if (const Value* e = WholeArgument(call, 1, months)) return SingleValue(e);
  if (std::fabs(months) > kMaxMonths) return ErrorResult(kErrorNum);
  CalendarDay d = CalendarOfDay(day, system);
  int64_t index = d.year * 12 + (d.month - 1) + static_cast<int64_t>(months);
  int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  int64_t month = index - year * 12 + 1;
  if (year < 1900 || year > 9999) return ErrorResult(kErrorNum);
  int last = MonthLength(year, month, system);
  int64_t target = endOfMonth ? last : std::min<int64_t>(d.day, last);
  return DayResult(DayOfCalendar(year, month, target, system), system);
}

// EDATE(start; months): the same day that many months on, or that month's last day.
std::unique_ptr<Matrix> EDateFile(FormulaFunction& call) { return MonthsOn(call, false); }
// EOMONTH(start; months): the last day of the month that many months on.
std::unique_ptr<Matrix> EOMonthFile(FormulaFunction& call) { return MonthsOn(call, true); }

// DAYS(end; start): the whole days between them.
std::unique_ptr<Matrix> DaysFile(FormulaFunction& call) {
  DaySystem system = DaySystemOf(call);
  int64_t end, start;
  if (const Value* e = DayArgument(call, 0, system, end)) return SingleValue(e);
  if (const Value* e = DayArgument(call, 1, system, start)) return SingleValue(e);
  return NumberResult(static_cast<double>(end - start), kFormatGeneral);
}

// DAYS360(start; end; [european]): twelve months of thirty days.
std::unique_ptr<Matrix> Days360File(FormulaFunction& call) {
  DaySystem system = DaySystemOf(call);
  int64_t first, second;
  if (const Value* e = DayArgument(call, 0, system, first)) return SingleValue(e);
  if (const Value* e = DayArgument(call, 1, system, second)) return SingleValue(e);
  double european = 0;
  if (call.Argument(2)) {
    if (const Value* e = ArgFileNumber(call, 2, european)) return SingleValue(e);
  }
  CalendarDay a = CalendarOfDay(first, system), b = CalendarOfDay(second, system);
  int64_t d1 = a.day, d2 = b.day;
  if (european != 0) {
    d1 = std::min<int64_t>(d1, 30);
    d2 = std::min<int64_t>(d2, 30);
  } else {
    // The method of American banks: the end of February and the 31st count as
    // the 30th; an end on the 31st after a start before the 30th counts as the
    // 1st of the next month.
    bool lastOfFebruary = a.month == 2 && a.day == MonthLength(a.year, 2, system);
    if (lastOfFebruary || d1 == 31) d1 = 30;
    if (d2 == 31 && d1 >= 30) d2 = 30;
  }
  return NumberResult(static_cast<double>((b.year - a.year) * 360 + (b.month - a.month) * 30 + (d2 - d1)),
                      kFormatGeneral);
}

// DATEDIF(start; end; unit): whole years, months or days between two dates;
// "YM" months and "YD" days within the last year, "MD" days within the last
// month, counted back from the start's day in the month before the end's
// (negative where that day does not exist in that month, as files compute it).
std::unique_ptr<Matrix> DateDifFile(FormulaFunction& call) {
  DaySystem system = DaySystemOf(call);
  int64_t first, second;
  std::u16string unit;
  if (const Value* e = DayArgument(call, 0, system, first)) return SingleValue(e);
  if (const Value* e = DayArgument(call, 1, system, second)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 2, unit)) return SingleValue(e);
  if (second < first) return ErrorResult(kErrorNum);
  unit = UpperCase(unit);
  CalendarDay s = CalendarOfDay(first, system), e = CalendarOfDay(second, system);
  int64_t months = (e.year - s.year) * 12 + (e.month - s.month) - (e.day < s.day ? 1 : 0);
  int64_t r;
  if (unit == u"Y") {
    r = months / 12;
  } else if (unit == u"M") {
    r = months;
  } else if (unit == u"D") {
    r = second - first;
  } else if (unit == u"YM") {
    r = months % 12;
  } else if (unit == u"MD") {
    r = e.day >= s.day ? e.day - s.day : second - DayOfCalendar(e.year, e.month - 1, s.day, system);
  } else if (unit == u"YD") {
    int64_t anniversary = DayOfCalendar(e.year, s.month, s.day, system);
    if (anniversary > second) anniversary = DayOfCalendar(e.year - 1, s.month, s.day, system);
    r = second - anniversary;
  } else {
    return ErrorResult(kErrorNum);
  }
  return NumberResult(static_cast<double>(r), kFormatGeneral);
}

// The ISO week: weeks start on Monday, and week 1 holds the year's first Thursday.
int64_t IsoWeek(int64_t day, DaySystem system) {
  int64_t monday = (WeekdayOfDay(day, system) + 6) % 7;  // 0 Monday
  int64_t thursday = day - monday + 3;
  CalendarDay t = CalendarOfDay(thursday, system);
  if (thursday < 1 && system == DaySystem::kFile1900) t = {1899, 12, 0};  // the last days of 1899
  return (thursday - DayOfCalendar(t.year, 1, 1, system)) / 7 + 1;
}

// WEEKNUM(date; [type]): the week holding 1 January is week 1; weeks start on
// Sunday (1, 17), Monday (2, 11), Tuesday (12) ... Saturday (16); 21 is the ISO week.
std::unique_ptr<Matrix> WeekNumFile(FormulaFunction& call) {
  DaySystem system = DaySystemOf(call);
  int64_t day;
  if (const Value* e = DayArgument(call, 0, system, day)) return SingleValue(e);
  double type = 1;
  if (call.Argument(1) && ArgValue(call, 1)->Kind() != ValueKind::Empty) {
    if (const Value* e = WholeArgument(call, 1, type)) return SingleValue(e);
  }
  int start;  // 0 Sunday
  if (type == 1 || type == 17) {
    start = 0;
  } else if (type == 2 || type == 11) {
    start = 1;
  } else if (type >= 12 && type <= 16) {
    start = static_cast<int>(type) - 10;
  } else if (type == 21) {
    return NumberResult(static_cast<double>(IsoWeek(day, system)), kFormatGeneral);
  } else {
    return ErrorResult(kErrorNum);
  }
  int64_t january = DayOfCalendar(CalendarOfDay(day, system).year, 1, 1, system);
  int64_t offset = (WeekdayOfDay(january, system) - start + 7) % 7;
  return NumberResult(static_cast<double>((day - january + offset) / 7 + 1), kFormatGeneral);
}

std::unique_ptr<Matrix> IsoWeekNum(FormulaFunction& call) {
  DaySystem system = DaySystemOf(call);
  int64_t day;
  if (const Value* e = DayArgument(call, 0, system, day)) return SingleValue(e);
  return NumberResult(static_cast<double>(IsoWeek(day, system)), kFormatGeneral);
}

// --- Working days ---

// The days off of a week and the holidays of a call.
struct WorkWeek {
  bool off[7] = {};  // by weekday, 0 Sunday
  int workdays = 0;
  std::vector<int64_t> holidays;  // ascending, working days only
  DaySystem system = DaySystem::kOwn;

  void SaturdayAndSunday() {
    off[0] = off[6] = true;
    workdays = 5;
  }
  bool IsWorkday(int64_t day) const { return !off[WeekdayOfDay(day, system)]; }
  // The holidays from `from` to `to`, both included.
  int64_t HolidaysBetween(int64_t from, int64_t to) const {
    if (to < from) return 0;
    auto low = std::lower_bound(holidays.begin(), holidays.end(), from);
    auto high = std::upper_bound(holidays.begin(), holidays.end(), to);
    return high - low;
  }
  // Working days from `from` to `to`, both included, not counting holidays.
  int64_t WorkdaysBetween(int64_t from, int64_t to) const {
    if (to < from) return 0;
    int64_t span = to - from + 1;
    int64_t n = span / 7 * workdays;
    for (int64_t d = from + span / 7 * 7; d <= to; ++d) n += IsWorkday(d) ? 1 : 0;
    return n;
  }
  // The n-th working day after `from` (before it when n is negative), holidays aside.
  int64_t Step(int64_t from, int64_t n) const {
    int64_t sign = n > 0 ? 1 : -1;
    int64_t count = n * sign;
    int64_t weeks = (count - 1) / workdays;
    int64_t day = from + sign * 7 * weeks;
    count -= weeks * workdays;
    while (count > 0) {
      day += sign;
      if (IsWorkday(day)) --count;
    }
    return day;
  }
};

// The weekend argument: a number 1-7 (two days, Saturday and Sunday first),
// 11-17 (one day, Sunday first), or seven characters 0 and 1 from Monday on.
const Value* ReadWeekend(FormulaFunction& call, size_t i, WorkWeek& week) {
  const Value* v = call.Argument(i) ? ArgValue(call, i) : EmptyValue();
  if (IsErrorValue(v)) return v;
  if (v->Kind() == ValueKind::Empty) {
    week.SaturdayAndSunday();
    return nullptr;
  }
  if (v->Kind() == ValueKind::Text) {
    std::u16string_view mask = v->Text();
    if (mask.size() != 7) return NewError(kErrorValue);
    for (size_t k = 0; k < 7; ++k) {
      if (mask[k] != u'0' && mask[k] != u'1') return NewError(kErrorValue);
      week.off[(k + 1) % 7] = mask[k] == u'1';
    }
  } else if (v->IsNumeric()) {
    double n = v->Number();
    if (n >= 1 && n <= 7 && n == std::trunc(n)) {
      int monday = static_cast<int>(n) + 4;  // 0 Monday ... 6 Sunday
      week.off[(monday % 7 + 1) % 7] = true;
      week.off[((monday + 1) % 7 + 1) % 7] = true;
    } else if (n >= 11 && n <= 17 && n == std::trunc(n)) {
      week.off[static_cast<int>(n) - 11] = true;
    } else {
      return NewError(kErrorNum);
    }
  } else {
    return NewError(kErrorValue);
  }
  week.workdays = static_cast<int>(std::count(week.off, week.off + 7, false));
  return nullptr;
}

// The holidays argument: dates in a range, an array or one value; empty cells
// are skipped, an error is passed on, anything else is #VALUE!.
const Value* ReadHolidays(FormulaFunction& call, size_t i, WorkWeek& week) {
  FormulaNode* node = call.Argument(i);
  if (!node) return nullptr;
  CellSource source(node);
  const Value* problem = nullptr;
  source.ForEach(source.UsedColumns(), source.UsedRows(), [&](int32_t, int32_t, const Value* v) {
    if (problem || v->Kind() == ValueKind::Empty) return;
    if (IsErrorValue(v)) {
      problem = v;
      return;
    }
    double x;
    if (v->IsBoolean() || (v->Kind() != ValueKind::Text && !v->IsNumeric())) {
      problem = NewError(kErrorValue);
      return;
    }
    if (const Value* e = DayNumberOf(v, week.system, x)) {
      problem = e;
      return;
    }
    x = std::floor(x);
    if (!(x >= 0 && x <= static_cast<double>(LastDay(week.system)))) {
      problem = NewError(kErrorNum);
      return;
    }
    int64_t day = static_cast<int64_t>(x);
    if (week.IsWorkday(day)) week.holidays.push_back(day);
  });
  if (problem) return problem;
  std::sort(week.holidays.begin(), week.holidays.end());
  week.holidays.erase(std::unique(week.holidays.begin(), week.holidays.end()), week.holidays.end());
  return nullptr;
}

// WORKDAY(start; days; [holidays]) and WORKDAY.INTL(start; days; [weekend];
// [holidays]): the working day that many working days on (or back).
std::unique_ptr<Matrix> WorkdayWith(FormulaFunction& call, bool international) {
  WorkWeek week;
  week.system = DaySystemOf(call);
  int64_t start;
  double days;
  if (const Value* e = DayArgument(call, 0, week.system, start)) return SingleValue(e);
  if (const Value* e = WholeArgument(call, 1, days)) return SingleValue(e);
  if (international) {
    if (const Value* e = ReadWeekend(call, 2, week)) return SingleValue(e);
    if (week.workdays == 0) return ErrorResult(kErrorValue);
  } else {
    week.SaturdayAndSunday();
  }
  if (const Value* e = ReadHolidays(call, international ? 3 : 2, week)) return SingleValue(e);
  if (std::fabs(days) > kMaxWorkdays) return ErrorResult(kErrorNum);
  int64_t n = static_cast<int64_t>(days);
  if (n == 0) return DayResult(start, week.system);
  // Each round steps over the holidays the last one passed; the holidays are
  // finite, so the rounds end.
  int64_t from = start, day = week.Step(start, n);
  while (true) {
    int64_t skipped = n > 0 ? week.HolidaysBetween(from + 1, day) : week.HolidaysBetween(day, from - 1);
    if (skipped == 0) break;
    from = day;
    day = week.Step(day, n > 0 ? skipped : -skipped);
  }
  return DayResult(day, week.system);
}

std::unique_ptr<Matrix> WorkdayFile(FormulaFunction& call) { return WorkdayWith(call, false); }
std::unique_ptr<Matrix> WorkdayIntl(FormulaFunction& call) { return WorkdayWith(call, true); }

// NETWORKDAYS(start; end; [holidays]) and NETWORKDAYS.INTL(start; end;
// [weekend]; [holidays]): the working days from start to end, both included;
// negative when the end comes first.
std::unique_ptr<Matrix> NetworkdaysWith(FormulaFunction& call, bool international) {
  WorkWeek week;
  week.system = DaySystemOf(call);
  int64_t start, end;
  if (const Value* e = DayArgument(call, 0, week.system, start)) return SingleValue(e);
  if (const Value* e = DayArgument(call, 1, week.system, end)) return SingleValue(e);
  if (international) {
    if (const Value* e = ReadWeekend(call, 2, week)) return SingleValue(e);
  } else {
    week.SaturdayAndSunday();
  }
  if (const Value* e = ReadHolidays(call, international ? 3 : 2, week)) return SingleValue(e);
  int64_t from = std::min(start, end), to = std::max(start, end);
  int64_t n = week.WorkdaysBetween(from, to) - week.HolidaysBetween(from, to);
  return NumberResult(static_cast<double>(start <= end ? n : -n), kFormatGeneral);
}

std::unique_ptr<Matrix> NetworkdaysFile(FormulaFunction& call) { return NetworkdaysWith(call, false); }
std::unique_ptr<Matrix> NetworkdaysIntl(FormulaFunction& call) { return NetworkdaysWith(call, true); }

// --- Times of day ---

// The second of the day of a day number, rounded to the nearest second as
// files round it (23:59:59.6 is midnight).
const Value* SecondOfDay(FormulaFunction& call, int64_t& out) {
  DaySystem system = DaySystemOf(call);
  double x;
  if (const Value* e = DayNumberOf(ArgValue(call, 0), system, x)) return e;
  if (!(x >= 0 && x < static_cast<double>(LastDay(system) + 1))) return NewError(kErrorNum);
  double seconds = std::round((x - std::floor(x)) * 86400);
  out = static_cast<int64_t>(seconds) % 86400;
  return nullptr;
}

std::unique_ptr<Matrix> HourFile(FormulaFunction& call) {
  int64_t s;
  if (const Value* e = SecondOfDay(call, s)) return SingleValue(e);
  return NumberResult(static_cast<double>(s / 3600), kFormatGeneral);
}

std::unique_ptr<Matrix> MinuteFile(FormulaFunction& call) {
  int64_t s;
  if (const Value* e = SecondOfDay(call, s)) return SingleValue(e);
  return NumberResult(static_cast<double>(s / 60 % 60), kFormatGeneral);
}

std::unique_ptr<Matrix> SecondFile(FormulaFunction& call) {
  int64_t s;
  if (const Value* e = SecondOfDay(call, s)) return SingleValue(e);
  return NumberResult(static_cast<double>(s % 60), kFormatGeneral);
}

// DATEVALUE takes a text only; its time of day is dropped.
std::unique_ptr<Matrix> DateValueFile(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  DateTimeText d;
  if (v->Kind() != ValueKind::Text || !ReadDateTimeText(v->Text(), d) || !d.hasDate) return ErrorResult(kErrorValue);
  return NumberResult(d.date, kFormatDate);
}

// TIMEVALUE: the time of day of a text, as a fraction of a day; a date alone is 0.
std::unique_ptr<Matrix> TimeValueFile(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  DateTimeText d;
  if (v->Kind() != ValueKind::Text || !ReadDateTimeText(v->Text(), d)) return ErrorResult(kErrorValue);
  return NumberResult(d.time - std::floor(d.time), kFormatGeneral);
}

const FileFunctionDefinition kMeanings[] = {
    {u"EDATE", "ee", EDateFile},
    {u"EOMONTH", "ee", EOMonthFile},
    {u"DAYS", "ee", DaysFile},
    {u"DAYS360", "eeo", Days360File},
    {u"WEEKNUM", "eo", WeekNumFile},
    {u"WORKDAY", "eeo", WorkdayFile},
    {u"NETWORKDAYS", "eeo", NetworkdaysFile},
    {u"HOUR", "e", HourFile},
    {u"MINUTE", "e", MinuteFile},
    {u"SECOND", "e", SecondFile},
    {u"DATEVALUE", "e", DateValueFile},
    {u"TIMEVALUE", "e", TimeValueFile},
};

const FunctionDefinition kFunctions[] = {
    {u"DATEDIF", u"DATEDIF", "eee", DateDifFile},
    {u"ISOWEEKNUM", u"ISOKALENDERWOCHE", "e", IsoWeekNum},
    {u"WORKDAY.INTL", u"ARBEITSTAG.INTL", "eeoo", WorkdayIntl},
    {u"NETWORKDAYS.INTL", u"NETTOARBEITSTAGE.INTL", "eeoo", NetworkdaysIntl},
};

}  // namespace

std::span<const FileFunctionDefinition> FileDateMeanings() { return kMeanings; }
std::span<const FunctionDefinition> FileDateFunctions() { return kFunctions; }

}  // namespace quadrell
