// Functions that reshape arrays: choosing, taking and dropping rows and
// columns, padding, stacking, flattening and wrapping. Each result is sized
// and checked before it is built.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formula/FormulaReference.h"
#include "model/Range.h"
#include "formula/functions/ArrayArguments.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;

const Value* NotAvailableValue() { return NewError(kErrorNA); }

// The error a single-error argument is (a broken range, an error literal).
const Value* ErrorOf(const Grid& g) {
  return g.Size() == 1 && IsErrorValue(g.values[0]) ? g.values[0] : nullptr;
}

// CHOOSECOLS(array; number; ...) and CHOOSEROWS: the lines by number from 1,
// negative from the end, in the order given (each number may be an array).
std::unique_ptr<Matrix> ChooseLines(FormulaFunction& call, bool columns) {
  Grid g = ArrayArgument(call.Argument(0));
  if (const Value* e = ErrorOf(g)) return SingleValue(e);
  int32_t extent = columns ? g.columns : g.rows;
  std::vector<int32_t> chosen;
  for (size_t i = 1; i < call.ArgumentCount(); ++i) {
    Grid numbers = ArrayArgument(call.Argument(i));
    for (const Value* v : numbers.values) {
      double x;
      if (const Value* e = FileNumber(v, x)) return SingleValue(e);
      x = std::trunc(x);
      if (x == 0 || std::fabs(x) > extent) return ErrorResult(kErrorValue);
      chosen.push_back(x > 0 ? static_cast<int32_t>(x) - 1 : extent + static_cast<int32_t>(x));
      if (static_cast<int64_t>(chosen.size()) * (columns ? g.rows : g.columns) > kMaxMatrixValues) {
        return ErrorResult(kErrorNum);
      }
    }
  }
  if (chosen.empty()) return ErrorResult(kErrorValue);
  int32_t n = static_cast<int32_t>(chosen.size());
  return BuildMatrix(columns ? n : g.columns, columns ? g.rows : n, [&](int32_t c, int32_t r) {
    return columns ? g.At(chosen[static_cast<size_t>(c)], r) : g.At(c, chosen[static_cast<size_t>(r)]);
  });
}

std::unique_ptr<Matrix> ChooseCols(FormulaFunction& call) { return ChooseLines(call, true); }
std::unique_ptr<Matrix> ChooseRows(FormulaFunction& call) { return ChooseLines(call, false); }

// The part of one side TAKE keeps (or DROP leaves): first index and count.
struct Span {
  int32_t first = 0, count = 0;
};

Span Taken(int32_t extent, double n) {
  if (n >= 0) return {0, static_cast<int32_t>(std::min<double>(n, extent))};
  int32_t count = static_cast<int32_t>(std::min<double>(-n, extent));
  return {extent - count, count};
}

Span Dropped(int32_t extent, double n) {
  if (n >= 0) {
    int32_t skip = static_cast<int32_t>(std::min<double>(n, extent));
    return {skip, extent - skip};
  }
  int32_t skip = static_cast<int32_t>(std::min<double>(-n, extent));
  return {0, extent - skip};
}

// TAKE(array; rows; [columns]) and DROP: from the start for a positive
// count, from the end for a negative one; nothing left is #CALC!.
std::unique_ptr<Matrix> TakeOrDrop(FormulaFunction& call, bool take) {
  Grid g = ArrayArgument(call.Argument(0));
  if (const Value* e = ErrorOf(g)) return SingleValue(e);
  double rows, columns;
  if (const Value* e = WholeOption(call, 1, take ? g.rows : 0, rows)) return SingleValue(e);
  if (const Value* e = WholeOption(call, 2, take ? g.columns : 0, columns)) return SingleValue(e);
  if (Omitted(call, 1) && Omitted(call, 2)) return ErrorResult(kErrorValue);
  Span r = take ? Taken(g.rows, rows) : Dropped(g.rows, rows);
  Span c = take ? Taken(g.columns, columns) : Dropped(g.columns, columns);
  if (r.count <= 0 || c.count <= 0) return ErrorResult(kErrorCalc);
  return BuildMatrix(c.count, r.count, [&](int32_t x, int32_t y) { return g.At(c.first + x, r.first + y); });
}

std::unique_ptr<Matrix> Take(FormulaFunction& call) { return TakeOrDrop(call, true); }
std::unique_ptr<Matrix> Drop(FormulaFunction& call) { return TakeOrDrop(call, false); }

// The padding value of an argument, #N/A when left out.
const Value* Padding(FormulaFunction& call, size_t i) {
  return Omitted(call, i) ? NotAvailableValue() : ArgValue(call, i);
}

// EXPAND(array; rows; [columns]; [pad with]): the array grown to the size,
// the new positions padded; a size below the array's is #VALUE!.
std::unique_ptr<Matrix> Expand(FormulaFunction& call) {
  Grid g = ArrayArgument(call.Argument(0));
  if (const Value* e = ErrorOf(g)) return SingleValue(e);
  double rows, columns;
  if (const Value* e = WholeOption(call, 1, g.rows, rows)) return SingleValue(e);
  if (const Value* e = WholeOption(call, 2, g.columns, columns)) return SingleValue(e);
  if (rows < g.rows || columns < g.columns) return ErrorResult(kErrorValue);
  if (!FitsMatrix(static_cast<int64_t>(std::min(columns, 1e12)), static_cast<int64_t>(std::min(rows, 1e12)))) {
    return ErrorResult(kErrorNum);
  }
  const Value* pad = Padding(call, 3);
  return BuildMatrix(static_cast<int32_t>(columns), static_cast<int32_t>(rows), [&](int32_t c, int32_t r) {
    return c < g.columns && r < g.rows ? g.At(c, r) : pad;
  });
}

// HSTACK(array; ...) and VSTACK: the arrays side by side (one under the
// other), the shorter ones padded with #N/A.
std::unique_ptr<Matrix> Stack(FormulaFunction& call, bool across) {
  std::vector<Grid> parts;
  int64_t along = 0, width = 0;
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    parts.push_back(ArrayArgument(call.Argument(i)));
    const Grid& g = parts.back();
    along += across ? g.columns : g.rows;
    width = std::max<int64_t>(width, across ? g.rows : g.columns);
    if (!FitsMatrix(std::max<int64_t>(along, 1), std::max<int64_t>(width, 1))) return ErrorResult(kErrorNum);
  }
  if (along == 0 || width == 0) return ErrorResult(kErrorValue);
  // Where each part starts along the stacking direction.
  std::vector<int32_t> starts;
  int32_t at = 0;
  for (const Grid& g : parts) {
    starts.push_back(at);
    at += across ? g.columns : g.rows;
  }
  auto valueAt = [&](int32_t position, int32_t offset) -> const Value* {
    size_t k = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin()) - 1;
    // Skip parts of no extent that start at the same place.
    while (k + 1 < starts.size() && starts[k + 1] == position) ++k;
    const Grid& g = parts[k];
    int32_t inner = position - starts[k];
    if (across) return offset < g.rows ? g.At(inner, offset) : NotAvailableValue();
    return offset < g.columns ? g.At(offset, inner) : NotAvailableValue();
  };
  int32_t a = static_cast<int32_t>(along), w = static_cast<int32_t>(width);
  return BuildMatrix(across ? a : w, across ? w : a,
                     [&](int32_t c, int32_t r) { return across ? valueAt(c, r) : valueAt(r, c); });
}

std::unique_ptr<Matrix> HStack(FormulaFunction& call) { return Stack(call, true); }
std::unique_ptr<Matrix> VStack(FormulaFunction& call) { return Stack(call, false); }

// TOCOL(array; [ignore]; [by column]) and TOROW: every value in one line,
// row by row unless by column; ignore 1 skips blanks, 2 errors, 3 both.
std::unique_ptr<Matrix> ToLine(FormulaFunction& call, bool column) {
  Grid g = ArrayArgument(call.Argument(0));
  double ignore, byColumn;
  if (const Value* e = WholeOption(call, 1, 0, ignore)) return SingleValue(e);
  if (!Omitted(call, 2)) {
    if (const Value* e = ArgFileNumber(call, 2, byColumn)) return SingleValue(e);
  } else {
    byColumn = 0;
  }
  if (ignore < 0 || ignore > 3) return ErrorResult(kErrorValue);
  bool skipBlanks = ignore == 1 || ignore == 3;
  bool skipErrors = ignore == 2 || ignore == 3;
  std::vector<const Value*> kept;
  auto take = [&](const Value* v) {
    if (skipBlanks && v->Kind() == ValueKind::Empty) return;
    if (skipErrors && IsErrorValue(v)) return;
    kept.push_back(v);
  };
  if (byColumn != 0) {
    for (const Value* v : g.values) take(v);
  } else {
    for (int32_t r = 0; r < g.rows; ++r) {
      for (int32_t c = 0; c < g.columns; ++c) take(g.At(c, r));
    }
  }
  if (kept.empty()) return ErrorResult(kErrorCalc);
  int32_t n = static_cast<int32_t>(kept.size());
  return BuildMatrix(column ? 1 : n, column ? n : 1,
                     [&](int32_t c, int32_t r) { return kept[static_cast<size_t>(column ? r : c)]; });
}

std::unique_ptr<Matrix> ToCol(FormulaFunction& call) { return ToLine(call, true); }
std::unique_ptr<Matrix> ToRow(FormulaFunction& call) { return ToLine(call, false); }

// WRAPROWS(vector; count; [pad with]) and WRAPCOLS: the values of a row or
// column in rows (columns) of count values, the last one padded.
std::unique_ptr<Matrix> Wrap(FormulaFunction& call, bool rows) {
  Grid g = ArrayArgument(call.Argument(0));
  if (const Value* e = ErrorOf(g)) return SingleValue(e);
  if (g.columns > 1 && g.rows > 1) return ErrorResult(kErrorValue);
  double count;
  if (const Value* e = ArgFileNumber(call, 1, count)) return SingleValue(e);
  count = std::trunc(count);
  if (count < 1) return ErrorResult(kErrorNum);
  int64_t n = static_cast<int64_t>(g.Size());
  int64_t wrap = static_cast<int64_t>(std::min<double>(count, 1e12));
  int64_t lines = (n + wrap - 1) / wrap;
  if (!FitsMatrix(std::min<int64_t>(wrap, kMaxMatrixValues + 1), lines)) return ErrorResult(kErrorNum);
  const Value* pad = Padding(call, 2);
  // The values in order: a row's left to right, a column's top to bottom (the grid's own order).
  auto valueAt = [&](int64_t k) { return k < n ? g.values[static_cast<size_t>(k)] : pad; };
  int32_t w = static_cast<int32_t>(wrap), l = static_cast<int32_t>(lines);
  return BuildMatrix(rows ? w : l, rows ? l : w, [&](int32_t c, int32_t r) {
    return rows ? valueAt(static_cast<int64_t>(r) * wrap + c) : valueAt(static_cast<int64_t>(c) * wrap + r);
  });
}

std::unique_ptr<Matrix> WrapRows(FormulaFunction& call) { return Wrap(call, true); }
std::unique_ptr<Matrix> WrapCols(FormulaFunction& call) { return Wrap(call, false); }

// ROWS(array) and COLUMNS: the size of a reference, or of any array.
std::unique_ptr<Matrix> Extent(FormulaFunction& call, bool rows) {
  FormulaNode* node = call.Argument(0);
  ReferenceArea area;
  const Value* problem = nullptr;
  if (node->Kind() == FormulaNodeKind::Range || node->Kind() == FormulaNodeKind::Value ||
      node->Kind() == FormulaNodeKind::Reference) {
    if (AreaOf(node, area, &problem)) {
      // Whole columns (rows) are read up to the used area but span the sheet.
      if (node->Kind() == FormulaNodeKind::Range && static_cast<FormulaRange*>(node)->IsLines()) {
        const Range* lines = static_cast<FormulaRange*>(node)->GetRange();
        area.firstRow = lines->GetFirstRow();
        area.lastRow = lines->GetLastRow();
        area.firstColumn = lines->GetFirstColumn();
        area.lastColumn = lines->GetLastColumn();
      }
      return NumberResult(rows ? area.lastRow - area.firstRow + 1 : area.lastColumn - area.firstColumn + 1,
                          kFormatGeneral);
    }
    if (problem && problem->Text() != kErrorValue) return SingleValue(problem);
    // Several areas have no one size.
    if (node->Kind() == FormulaNodeKind::Reference &&
        static_cast<FormulaReference*>(node)->GetOperator() == FormulaReference::Op::kUnion) {
      return ErrorResult(kErrorRef);
    }
  }
  std::unique_ptr<Matrix> m;
  {
    ArrayEvaluationScope arrays;
    m = node->Evaluate();
  }
  return NumberResult(rows ? m->Rows() : m->Columns(), kFormatGeneral);
}

std::unique_ptr<Matrix> RowsFile(FormulaFunction& call) { return Extent(call, true); }
std::unique_ptr<Matrix> ColumnsFile(FormulaFunction& call) { return Extent(call, false); }

const FileFunctionDefinition kShapeMeanings[] = {
    {u"ROWS", "e", RowsFile},
    {u"COLUMNS", "e", ColumnsFile},
};

const FunctionDefinition kShapes[] = {
    {u"CHOOSECOLS", u"WAHLSPALTEN", "el", ChooseCols},
    {u"CHOOSEROWS", u"WAHLZEILEN", "el", ChooseRows},
    {u"TAKE", u"ÜBERNEHMEN", "eoo", Take},
    {u"DROP", u"WEGLASSEN", "eoo", Drop},
    {u"EXPAND", u"ERWEITERN", "eooo", Expand},
    {u"HSTACK", u"HSTAPELN", "l", HStack},
    {u"VSTACK", u"VSTAPELN", "l", VStack},
    {u"TOCOL", u"ZUSPALTE", "eoo", ToCol},
    {u"TOROW", u"ZUZEILE", "eoo", ToRow},
    {u"WRAPCOLS", u"SPALTENUMBRUCH", "eeo", WrapCols},
    {u"WRAPROWS", u"ZEILENUMBRUCH", "eeo", WrapRows},
};

}  // namespace

std::span<const FunctionDefinition> FileArrayShapeFunctions() { return kShapes; }
std::span<const FileFunctionDefinition> FileArrayShapeMeanings() { return kShapeMeanings; }

}  // namespace quadrell
