#pragma once
// Reading the arguments of statistics as spreadsheet files mean them. A
// reference gives its numbers (and, for the A-functions, its booleans and
// texts); a value typed into the call counts whatever number it stands for.
// References are read only over their sheet's used part, so a whole column
// costs its filled cells.
#include <vector>

#include "formula/functions/SpreadsheetSupport.h"

namespace quadrell::fn {

// The values of an argument: the part that may hold values, and the whole
// shape; positions past the part read as empty.
struct ValueGrid {
  int32_t columns = 0, rows = 0;
  int32_t usedColumns = 0, usedRows = 0;
  std::vector<const Value*> values;  // the used part, column by column
  bool reference = false;            // a cell, a range or a function giving one
  bool typed = false;                // one value written or computed in the call, not an array

  const Value* At(int32_t column, int32_t row) const {
    if (column >= usedColumns || row >= usedRows) return EmptyValue();
    return values[static_cast<size_t>(column) * static_cast<size_t>(usedRows) + static_cast<size_t>(row)];
  }
  int64_t Count() const { return static_cast<int64_t>(columns) * rows; }
  // Positions in reading order (row by row, as the files' programs pair them).
  const Value* Nth(int64_t k) const {
    return At(static_cast<int32_t>(k % columns), static_cast<int32_t>(k / columns));
  }
};

// An absent argument (null or written as nothing) gives an empty grid.
ValueGrid ReadGrid(FormulaNode* node);
// True for an argument written as nothing: F(a,,b).
bool IsOmitted(FormulaNode* node);

// How a statistic takes the values of its arguments.
enum class Counting {
  kNumbers,  // references and arrays: numbers only
  kAll,      // the A-functions: booleans as 1 and 0, texts as 0 too
};

// The numbers of the arguments [first, end) (end past the last: all). A
// typed value counts when it is or holds a number (a text that holds none is
// #VALUE!); errors are returned, the first one met.
const Value* CollectFileNumbers(FormulaFunction& call, size_t first, size_t end, Counting counting,
                                std::vector<double>& out);
// The numbers of one array argument (references and arrays alike: numbers
// only; a single typed value counts as for CollectFileNumbers).
const Value* ArrayNumbers(FormulaNode* node, std::vector<double>& out);

// The number a value stands for in a file's formula: a date is the file's day serial.
double FileValueNumber(const Value* v);

// A number argument (absent: 0); dates as the file's day numbers. The error
// to give when it is none, else null.
const Value* ArgStatNumber(FormulaFunction& call, size_t i, double& out);

// Mean and sum of squared deviations, summed in two passes for accuracy.
double Mean(const std::vector<double>& xs);
double SquaredDeviations(const std::vector<double>& xs);

}  // namespace quadrell::fn
