#pragma once
// Day numbers of date functions. A file's formula counts days as the file
// does: the 1900 system (1 January 1900 is day 1, and day 60 is the
// 29 February 1900 that never was) or the 1904 system (1 January 1904 is day
// 0). A formula of Quadrell's own counts from 1 January 1900 as day 0. Date
// functions work on whole day numbers of the formula's system and hand back
// date values, which hold Quadrell's own day numbers.
#include <cstdint>
#include <memory>

#include "formula/functions/SpreadsheetSupport.h"

namespace quadrell::fn {

enum class DaySystem : uint8_t { kFile1900, kFile1904, kOwn };

// The system of the call: the workbook's for a file meaning, else Quadrell's own.
DaySystem DaySystemOf(const FormulaFunction& call);

// The last day a date may fall on: 31 December 9999 in the system.
int64_t LastDay(DaySystem system);

// A calendar day; day 0 of January 1900 is day 0 of the 1900 system.
struct CalendarDay {
  int64_t year = 0, month = 0, day = 0;
};

CalendarDay CalendarOfDay(int64_t day, DaySystem system);
// The day number of a calendar day: months and days past their range carry
// over (day 0 is the last day of the month before).
int64_t DayOfCalendar(int64_t year, int64_t month, int64_t day, DaySystem system);
// February 1900 has 29 days in the 1900 system.
int MonthLength(int64_t year, int64_t month, DaySystem system);
// 0 Sunday ... 6 Saturday; in the 1900 system the days before 1 March 1900
// count back through its 29 February, as files count them.
int WeekdayOfDay(int64_t day, DaySystem system);

// The number a date function reads from a value: a date as its day number in
// the system (with the time as the fraction), a number as it is, a text
// holding a date, a time or a number. Null when it is one, else the error
// (the value's own, or #VALUE!).
const Value* DayNumberOf(const Value* v, DaySystem system, double& out);
// An argument as a whole day number within the system's dates (#NUM! outside).
const Value* DayArgument(FormulaFunction& call, size_t i, DaySystem system, int64_t& out);

// A day number of the system as a date value.
std::unique_ptr<Matrix> DayResult(int64_t day, DaySystem system);

}  // namespace quadrell::fn
