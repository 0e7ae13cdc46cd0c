#pragma once
// Reading arguments as spreadsheet files mean them: an error in an argument is
// the result, a text stands for a number only when it holds one, a boolean is
// 1 or 0 and shows as TRUE or FALSE.
#include <string>
#include <vector>

#include "formula/EvaluatingCell.h"
#include "formula/functions/SpreadsheetSupport.h"

namespace quadrell::fn {

// The number of a value; null when it is one, else the error to give
// (the value's own error, or #VALUE! for a text that holds no number).
const Value* FileNumber(const Value* v, double& out);
// The same for an argument; an absent argument is 0.
const Value* ArgFileNumber(FormulaFunction& call, size_t i, double& out);
// The text of a value as files show it: numbers in up to 15 significant
// digits, booleans TRUE and FALSE. Null when it is one, else the value's error.
const Value* FileText(const Value* v, std::u16string& out);
const Value* ArgFileText(FormulaFunction& call, size_t i, std::u16string& out);
// The number as files write it into a text.
std::u16string FileNumberText(double x);

// The conditions of AND, OR and XOR as files read them: references give
// their numbers and booleans (texts and empty cells are skipped), a typed text
// must read TRUE or FALSE (else #VALUE!). The first error met, else null.
const Value* FileConditions(FormulaFunction& call, std::vector<bool>& conditions);

// A date, a time or both written as files' programs read them in English:
// 2024-01-15, 1/15/2024, 15-Jan-2024, January 15, 2024; 18:30, 6:30:15 PM.
struct DateTimeText {
  bool hasDate = false;
  bool hasTime = false;
  double date = 0;  // the day's serial
  double time = 0;  // hours, minutes and seconds as a fraction of a day (may pass 1)
};
bool ReadDateTimeText(std::u16string_view text, DateTimeText& out);
// A number as a text may write it: signs, "$", thousands separators, a
// percent sign, an exponent, a negative in parentheses.
bool ReadNumberText(std::u16string_view text, double& out);

}  // namespace quadrell::fn
