// Lookups, information about values, and text functions as other
// spreadsheets define them: MATCH, LOOKUP, CHOOSE, the IS functions, TEXT,
// and the file meanings of VLOOKUP, HLOOKUP and INDEX.
#include <algorithm>
#include <cmath>
#include <optional>

#include "formula/FileValues.h"
#include "formula/FormulaBinaryOperation.h"
#include "formula/TextCase.h"
#include "formula/functions/Functions.h"
#include "formula/functions/LookupIndex.h"
#include "formula/functions/SpreadsheetSupport.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Date.h"
#include "value/NumberFormat.h"
#include "value/ValueFormat.h"

namespace quadrell {
namespace {

using namespace fn;

bool IsBlankValue(const Value* v) { return v->Kind() == ValueKind::Empty; }

// A range argument that reads as a block of cells, or null (a computed value,
// a single cell, a broken or oversized range: those are read as a grid).
FormulaRange* BlockArgument(FormulaNode* node) {
  if (!node || node->Kind() != FormulaNodeKind::Range) return nullptr;
  auto* range = static_cast<FormulaRange*>(node);
  return range->Problem() ? nullptr : range;
}

// A number argument; an error in it is the call's result. Absent, it is `absent`.
bool NumberArgument(FormulaFunction& call, size_t i, double absent, double& out, const Value*& error) {
  if (!call.Argument(i)) {
    out = absent;
    return true;
  }
  const Value* v = ArgValue(call, i);
  if (IsErrorValue(v)) {
    error = v;
    return false;
  }
  out = NumberOf(v);
  return true;
}

std::unique_ptr<Matrix> Match(FormulaFunction& call) {
  const Value* key = ArgValue(call, 0);
  if (IsErrorValue(key)) return SingleValue(key);
  double t = 1;
  const Value* error = nullptr;
  if (!NumberArgument(call, 2, 1, t, error)) return SingleValue(error);
  int type = t > 0 ? 1 : (t < 0 ? -1 : 0);
  int64_t at;
  if (FormulaRange* range = BlockArgument(call.Argument(1))) {
    CellBlock block = range->Block();
    if (block.Columns() > 1 && block.Rows() > 1) return ErrorResult(kErrorNA);
    bool vertical = block.Columns() == 1;
    at = LinePosition(key, {&block, vertical, vertical ? UsedRowsOf(block) : UsedColumnsOf(block)}, type);
  } else {
    Grid g = GridOf(call.Argument(1));
    if (g.columns > 1 && g.rows > 1) return ErrorResult(kErrorNA);
    at = ScanPosition(key, g.values, type);
  }
  if (at < 0) return ErrorResult(kErrorNA);
  return NumberResult(static_cast<double>(at + 1), kFormatGeneral);
}

// VLOOKUP and HLOOKUP of files: an approximate match unless the fourth
// argument is FALSE or 0; no match gives #N/A.
std::unique_ptr<Matrix> TableLookup(FormulaFunction& call, bool vertical) {
  const Value* key = ArgValue(call, 0);
  if (IsErrorValue(key)) return SingleValue(key);
  double index = 0, match = 1;
  const Value* error = nullptr;
  if (!NumberArgument(call, 2, 0, index, error) || !NumberArgument(call, 3, 1, match, error)) {
    return SingleValue(error);
  }
  index = std::trunc(index);
  int type = match != 0 ? 1 : 0;
  if (FormulaRange* range = BlockArgument(call.Argument(1))) {
    CellBlock block = range->Block();
    int64_t extent = vertical ? block.Columns() : block.Rows();
    if (index < 1) return ErrorResult(kErrorValue);
    if (index > static_cast<double>(extent)) return ErrorResult(kErrorRef);
    int64_t at = LinePosition(key, {&block, vertical, vertical ? UsedRowsOf(block) : UsedColumnsOf(block)}, type);
    if (at < 0) return ErrorResult(kErrorNA);
    int32_t k = static_cast<int32_t>(index) - 1;
    int32_t a = static_cast<int32_t>(at);
    return SingleValue(vertical ? block.ValueAt(k, a) : block.ValueAt(a, k));
  }
  Grid g = GridOf(call.Argument(1));
  int64_t extent = vertical ? g.columns : g.rows;
  if (index < 1) return ErrorResult(kErrorValue);
  if (index > static_cast<double>(extent)) return ErrorResult(kErrorRef);
  std::vector<const Value*> keys;
  int32_t count = vertical ? g.rows : g.columns;
  for (int32_t i = 0; i < count; ++i) keys.push_back(vertical ? g.At(0, i) : g.At(i, 0));
  int64_t at = ScanPosition(key, keys, type);
  if (at < 0) return ErrorResult(kErrorNA);
  int32_t k = static_cast<int32_t>(index) - 1;
  int32_t a = static_cast<int32_t>(at);
  return SingleValue(vertical ? g.At(k, a) : g.At(a, k));
}

std::unique_ptr<Matrix> VLookupFile(FormulaFunction& call) { return TableLookup(call, true); }
std::unique_ptr<Matrix> HLookupFile(FormulaFunction& call) { return TableLookup(call, false); }

// INDEX of files: positions count from 1 and are cut to whole numbers; a
// vector takes a single position along it; outside the range is #REF!; an
// error given as a position (a MATCH that found nothing) is the result.
std::unique_ptr<Matrix> IndexFile(FormulaFunction& call) {
  double row = 0, column = 0;
  const Value* error = nullptr;
  if (!NumberArgument(call, 1, 0, row, error) || !NumberArgument(call, 2, 0, column, error)) {
    return SingleValue(error);
  }
  row = std::trunc(row);
  column = std::trunc(column);
  FormulaRange* range = BlockArgument(call.Argument(0));
  std::optional<CellBlock> block;
  Grid g;
  if (range) {
    block.emplace(range->Block());
  } else {
    g = GridOf(call.Argument(0));
  }
  int32_t rows = block ? block->Rows() : g.rows;
  int32_t columns = block ? block->Columns() : g.columns;
  if (!call.Argument(2) && rows == 1 && columns > 1) std::swap(row, column);
  if (row == 0 && rows == 1) row = 1;
  if (column == 0 && columns == 1) column = 1;
  if (row < 1 || column < 1) return ErrorResult(kErrorValue);
  if (row > rows || column > columns) return ErrorResult(kErrorRef);
  int32_t c = static_cast<int32_t>(column) - 1, r = static_cast<int32_t>(row) - 1;
  return SingleValue(block ? block->ValueAt(c, r) : g.At(c, r));
}

// LOOKUP(key; vector; [result vector]): approximate, ascending.
std::unique_ptr<Matrix> Lookup(FormulaFunction& call) {
  const Value* key = ArgValue(call, 0);
  if (IsErrorValue(key)) return SingleValue(key);
  int64_t at = -1;
  const Value* result = nullptr;
  if (FormulaRange* range = BlockArgument(call.Argument(1))) {
    CellBlock block = range->Block();
    // A table: the first row or column, whichever is longer, and the last one.
    bool table = block.Columns() > 1 && block.Rows() > 1;
    bool byRow = table ? block.Columns() > block.Rows() : block.Rows() == 1 && block.Columns() > 1;
    at = LinePosition(key, {&block, !byRow, byRow ? UsedColumnsOf(block) : UsedRowsOf(block)}, 1);
    if (at >= 0 && !call.Argument(2)) {
      int32_t a = static_cast<int32_t>(at);
      if (!table) return SingleValue(byRow ? block.ValueAt(a, 0) : block.ValueAt(0, a));
      return SingleValue(byRow ? block.ValueAt(a, block.Rows() - 1) : block.ValueAt(block.Columns() - 1, a));
    }
  } else {
    Grid g = GridOf(call.Argument(1));
    std::vector<const Value*> keys;
    std::vector<const Value*> results;
    if (g.columns > 1 && g.rows > 1) {
      bool byRow = g.columns > g.rows;
      int32_t n = byRow ? g.columns : g.rows;
      for (int32_t i = 0; i < n; ++i) {
        keys.push_back(byRow ? g.At(i, 0) : g.At(0, i));
        results.push_back(byRow ? g.At(i, g.rows - 1) : g.At(g.columns - 1, i));
      }
    } else {
      keys = g.values;
      results = g.values;
    }
    at = ScanPosition(key, keys, 1);
    if (at >= 0 && !call.Argument(2)) result = results[static_cast<size_t>(at)];
  }
  if (at < 0) return ErrorResult(kErrorNA);
  if (result) return SingleValue(result);
  // The result vector read column by column at the position.
  if (FormulaRange* range = BlockArgument(call.Argument(2))) {
    CellBlock block = range->Block();
    if (at >= block.Count()) return ErrorResult(kErrorNA);
    return SingleValue(block.ValueAt(static_cast<int32_t>(at / block.Rows()), static_cast<int32_t>(at % block.Rows())));
  }
  Grid results = GridOf(call.Argument(2));
  if (at >= static_cast<int64_t>(results.Size())) return ErrorResult(kErrorNA);
  return SingleValue(results.values[static_cast<size_t>(at)]);
}

// CHOOSE evaluates only the chosen value.
std::unique_ptr<Matrix> Choose(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  double i = std::trunc(NumberOf(v));
  if (i < 1 || i >= static_cast<double>(call.ArgumentCount())) return ErrorResult(kErrorValue);
  return call.Argument(static_cast<size_t>(i))->Evaluate();
}

std::unique_ptr<Matrix> IsBlank(FormulaFunction& call) { return BooleanResult(IsBlankValue(ArgValue(call, 0))); }
std::unique_ptr<Matrix> IsNumber(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  return BooleanResult(v->IsNumeric() && !v->IsBoolean());
}
std::unique_ptr<Matrix> IsText(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  return BooleanResult(v->Kind() == ValueKind::Text || v->Kind() == ValueKind::Hyperlink);
}
std::unique_ptr<Matrix> IsError(FormulaFunction& call) { return BooleanResult(IsErrorValue(ArgValue(call, 0))); }
std::unique_ptr<Matrix> IsNA(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  return BooleanResult(IsErrorValue(v) && v->Text() == kErrorNA);
}
std::unique_ptr<Matrix> NotAvailable(FormulaFunction&) { return ErrorResult(kErrorNA); }

// TEXT(value; format code): the number rendered with the code, with "." as
// decimal point as files written in English expect.
std::unique_ptr<Matrix> TextOf(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  std::u16string code(ArgText(call, 1));
  ValueFormat format(code);
  double x;
  // Booleans and texts that hold no number are shown as they are, or in the text section.
  if (v->IsBoolean()) return TextResult(FileText(v));
  if (!NumberFromValue(v, x)) return TextResult(format.RenderTextAsFile(v->Text()));
  // A file's formula reads every date as the file's serial; Quadrell's own
  // reads a date as its day number and a plain number as the file's serial.
  if (format.HasDatePart() && !format.IsTimeOnly() && (call.HasFileMeaning() || !IsCalendarDate(v))) {
    const Sheet* sheet = call.GetSheet();
    x = SerialFromFileSerial(x, sheet && sheet->GetWorkbook() && sheet->GetWorkbook()->UsesDate1904());
  }
  return TextResult(format.RenderNumberAsFile(x));
}

const FunctionDefinition kFileLookup[] = {
    {u"MATCH", u"VERGLEICH", "eeo", Match},
    {u"CHOOSE", u"WAHL", "el", Choose},
    {u"LOOKUP", u"VERWEIS", "eeo", Lookup},
    {u"ISBLANK", u"ISTLEER", "e", IsBlank},
    {u"ISNUMBER", u"ISTZAHL", "e", IsNumber},
    {u"ISTEXT", u"ISTTEXT", "e", IsText},
    {u"ISERROR", u"ISTFEHLER", "e", IsError},
    {u"ISNA", u"ISTNV", "e", IsNA},
    {u"NA", u"NV", "", NotAvailable},
    {u"TEXT", u"TEXT", "ee", TextOf},
    {u"VLOOKUP.X", u"SVERWEIS.X", "ereo", VLookupFile},
    {u"HLOOKUP.X", u"WVERWEIS.X", "ereo", HLookupFile},
    {u"INDEX.X", u"INDEX.X", "reo", IndexFile},
};

}  // namespace

std::span<const FunctionDefinition> FileLookupFunctions() { return kFileLookup; }

}  // namespace quadrell
