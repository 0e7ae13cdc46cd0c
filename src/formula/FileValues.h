#pragma once
// Values as the formulas of spreadsheet files compute them: the text and the
// number an operand stands for, the operators with the files' rules for
// errors, texts and booleans, and the results files can hold (no infinity,
// no NaN). Dates inside Quadrell count from 1 January 1900 as day 0; a file
// formula sees them as the file's serials, so plain numbers and dates mix as
// they do in the file.
#include <string>
#include <string_view>

#include "value/Value.h"

namespace quadrell {

// The error values of files.
constexpr std::u16string_view kFileErrors[] = {u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!", u"#NAME?",
                                               u"#NUM!",  u"#N/A",    u"#GETTING_DATA", u"#SPILL!", u"#CALC!"};

// The error value a file literal names ("#n/a" too), or null.
const Value* FileErrorLiteral(std::u16string_view token);
// The length of the error literal at the start of the text (case ignored), 0 when none.
size_t FileErrorLiteralLength(std::u16string_view text);
// 1 #NULL!, 2 #DIV/0!, 3 #VALUE!, 4 #REF!, 5 #NAME?, 6 #NUM!, 7 #N/A, 8
// #GETTING_DATA, 9 #SPILL!, 14 #CALC!; Quadrell's own errors by their file
// meaning; 0 for a value that is no error.
int FileErrorNumber(const Value* v);

// A date value (not a time of day or a duration): its number is a serial counted from day 0.
bool IsCalendarDate(const Value* v);

// Whether the formula being computed counts dates from 1904: its workbook's
// date system (the 1900 system outside a cell).
bool FormulaUsesDate1904();
// The number a numeric value stands for in the formula being computed: in a
// formula of a file a date is the file's serial, in Quadrell's own its day number.
double FormulaNumberOf(const Value* v);

// The text an operand stands for: TRUE/FALSE, numbers to 15 significant
// digits, a date as its serial. Errors give their code.
std::u16string FileText(const Value* v);
// The number an operand stands for: booleans 1/0, the empty value 0, a text
// only when it holds a number, a date its file serial. False otherwise.
bool FileNumber(const Value* v, double& out);

// The operators + - * / ^ & and the comparisons, and the unary - and %, of a
// file formula. The first error of the operands is the result.
const Value* FileBinary(char16_t op, const Value* a, const Value* b);
const Value* FileUnary(char16_t op, const Value* v);

// A result as a file holds it: a number that is not finite is #NUM!, a
// boolean format on a number other than 1 or 0 is dropped, nothing is 0.
const Value* FileResult(const Value* v);

}  // namespace quadrell
