// Functions whose result is a reference other functions read like a range:
// OFFSET and the file meaning of INDIRECT.
#include <algorithm>
#include <cmath>

#include "formula/CellBlock.h"
#include "formula/EvaluatingCell.h"
#include "formula/FormulaConstant.h"
#include "formula/FormulaReference.h"
#include "formula/FormulaValue.h"
#include "formula/TextCase.h"
#include "formula/functions/Functions.h"
#include "formula/functions/SpreadsheetSupport.h"
#include "model/Cell.h"
#include "model/DefinedNames.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using namespace fn;

// A whole number read from an argument; false with the error to give.
bool WholeNumber(FormulaFunction& call, size_t i, double& out, const Value*& error) {
  const Value* v = ArgValue(call, i);
  if (IsErrorValue(v)) {
    error = v;
    return false;
  }
  if (!NumberFromValue(v, out)) {
    error = NewError(kErrorValue);
    return false;
  }
  out = std::trunc(out);
  return true;
}

bool OnGrid(int64_t firstRow, int64_t firstColumn, int64_t lastRow, int64_t lastColumn) {
  return firstRow >= 1 && lastRow <= kMaxReferenceRow && firstColumn >= 0 && lastColumn <= kMaxReferenceColumn &&
         firstRow <= lastRow && firstColumn <= lastColumn;
}

// The area as the result, noted with the computing cell so that a change
// there recalculates it.
std::unique_ptr<Matrix> ReachedMatrix(const ReferenceArea& area) {
  EvaluatingCell::NoteReached({area.sheet, area.firstRow, area.firstColumn, area.lastRow, area.lastColumn});
  return AreaMatrix(area);
}

// OFFSET(reference; rows; columns; [height]; [width]): the area moved by the
// offsets, of the reference's size unless height and width say otherwise; a
// negative height or width reaches up or left from the moved corner.
std::unique_ptr<Matrix> Offset(FormulaFunction& call) {
  ReferenceArea base;
  const Value* problem = nullptr;
  if (!AreaOf(call.Argument(0), base, &problem)) return SingleValue(problem ? problem : NewError(kErrorValue));
  double rows = 0, columns = 0;
  const Value* error = nullptr;
  if (!WholeNumber(call, 1, rows, error) || !WholeNumber(call, 2, columns, error)) return SingleValue(error);
  double height = static_cast<double>(base.lastRow) - base.firstRow + 1;
  double width = static_cast<double>(base.lastColumn) - base.firstColumn + 1;
  // Left empty, the height and width are the reference's own.
  for (size_t i : {size_t{3}, size_t{4}}) {
    if (call.Argument(i) && !IsOmittedArgument(call.Argument(i)) && !WholeNumber(call, i, i == 3 ? height : width, error))
      return SingleValue(error);
  }
  if (height == 0 || width == 0) return ErrorResult(kErrorRef);
  if (std::fabs(rows) > 2e9 || std::fabs(columns) > 2e9 || std::fabs(height) > 2e9 || std::fabs(width) > 2e9) {
    return ErrorResult(kErrorRef);
  }
  int64_t top = base.firstRow + static_cast<int64_t>(rows);
  int64_t left = base.firstColumn + static_cast<int64_t>(columns);
  int64_t bottom = top + static_cast<int64_t>(height) + (height > 0 ? -1 : 1);
  int64_t right = left + static_cast<int64_t>(width) + (width > 0 ? -1 : 1);
  if (bottom < top) std::swap(top, bottom);
  if (right < left) std::swap(left, right);
  if (!OnGrid(top, left, bottom, right)) return ErrorResult(kErrorRef);
  ReferenceArea area{base.sheet, static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(bottom),
                     static_cast<int32_t>(right)};
  return ReachedMatrix(area);
}

// "R1C1", "R[-1]C", "RC[2]", "R2": one end of an R1C1 reference. Relative
// parts count from the cell computing the formula; without one they fail.
bool ReadR1C1End(std::u16string_view t, int64_t& row, int64_t& column, bool& wholeRow, bool& wholeColumn) {
  row = column = -1;
  Cell* own = EvaluatingCell::Current();
  size_t i = 0;
  // A number, a bracketed offset from the own position, or nothing (the own position).
  auto part = [&](int64_t base, int64_t& out) {
    if (i < t.size() && t[i] == u'[') {
      ++i;
      bool negative = i < t.size() && t[i] == u'-';
      if (negative || (i < t.size() && t[i] == u'+')) ++i;
      size_t start = i;
      int64_t n = 0;
      while (i < t.size() && IsDigit(t[i]) && i - start < 8) n = n * 10 + (t[i++] - u'0');
      if (i == start || i >= t.size() || t[i] != u']' || !own) return false;
      ++i;
      out = base + (negative ? -n : n);
      return true;
    }
    size_t start = i;
    int64_t n = 0;
    while (i < t.size() && IsDigit(t[i]) && i - start < 8) n = n * 10 + (t[i++] - u'0');
    if (i == start) {
      if (!own) return false;
      out = base;
      return true;
    }
    out = n;
    return true;
  };
  if (i < t.size() && (t[i] == u'R' || t[i] == u'r')) {
    ++i;
    if (!part(own ? own->GetRowIndex() : 0, row)) return false;
  }
  if (i < t.size() && (t[i] == u'C' || t[i] == u'c')) {
    ++i;
    // Columns count from 1 in the text, from 0 here.
    if (!part(own ? own->GetColumnIndex() + 1 : 0, column)) return false;
  }
  if (i != t.size() || (row < 0 && column < 0)) return false;
  wholeRow = column < 0;
  wholeColumn = row < 0;
  if (column >= 0) --column;
  return true;
}

bool ReadA1End(std::u16string_view t, int64_t& row, int64_t& column, bool& wholeRow, bool& wholeColumn) {
  ReferenceParts parts;
  std::u16string plain;
  for (char16_t c : t) {
    if (c != u'$') plain += c;
  }
  wholeRow = wholeColumn = false;
  if (!plain.empty() && std::all_of(plain.begin(), plain.end(), [](char16_t c) { return IsDigit(c); })) {
    if (plain.size() > 8) return false;
    row = 0;
    for (char16_t c : plain) row = row * 10 + (c - u'0');
    column = -1;
    wholeRow = true;
    return true;
  }
  std::u16string upper = UpperCase(plain);
  if (!upper.empty() && std::all_of(upper.begin(), upper.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; })) {
    if (upper.size() > 3) return false;
    column = -1;
    for (char16_t c : upper) column = (column + 1) * 26 + (c - u'A');
    row = -1;
    wholeColumn = true;
    return true;
  }
  if (!ReadReference(plain, parts) || !parts.OnGrid()) return false;
  std::u16string again;
  AppendReference(again, parts.column, parts.row, false, false);
  if (again != upper) return false;
  row = parts.row;
  column = parts.column;
  return true;
}

// The area a reference text names on the sheet (or on the sheet it names):
// A1, $A$1:B2, A:C, 2:5, 'My Data'!A1, R1C1 forms, and defined names.
bool AreaOfText(std::u16string_view text, bool a1, Sheet* sheet, ReferenceArea& area, int nesting = 0) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  if (text.empty() || !sheet) return false;
  Sheet* target = sheet;
  bool namesSheet = false;
  size_t bang = text.rfind(u'!');
  if (bang != std::u16string_view::npos) {
    std::u16string_view sheetPart = text.substr(0, bang);
    std::u16string name;
    if (sheetPart.size() >= 2 && sheetPart.front() == u'\'' && sheetPart.back() == u'\'') {
      for (size_t i = 1; i + 1 < sheetPart.size(); ++i) {
        name += sheetPart[i];
        if (sheetPart[i] == u'\'') ++i;
      }
    } else {
      name.assign(sheetPart);
    }
    target = FindSheetNamed(sheet, name);
    if (!target) return false;
    namesSheet = true;
    text = text.substr(bang + 1);
  }
  size_t colon = text.find(u':');
  std::u16string_view first = text.substr(0, colon);
  std::u16string_view second = colon == std::u16string_view::npos ? first : text.substr(colon + 1);
  int64_t r1, c1, r2, c2;
  bool wholeRow1, wholeColumn1, wholeRow2, wholeColumn2;
  auto read = a1 ? ReadA1End : ReadR1C1End;
  if (!read(first, r1, c1, wholeRow1, wholeColumn1) || !read(second, r2, c2, wholeRow2, wholeColumn2)) {
    // A defined name whose definition is a reference.
    Workbook* book = sheet->GetWorkbook();
    if (colon != std::u16string_view::npos || !book || nesting > 4) return false;
    const DefinedNames::Name* name =
        namesSheet ? book->GetDefinedNames().FindInScope(text, target) : book->GetDefinedNames().Find(text, sheet);
    if (!name) return false;
    std::u16string definition = DefinedNames::CurrentText(*name);
    return AreaOfText(definition, true, name->scope ? name->scope : sheet, area, nesting + 1);
  }
  // A whole line on one end needs one on the other; a single line alone is no reference in A1 style.
  if (wholeRow1 != wholeRow2 || wholeColumn1 != wholeColumn2) return false;
  if (a1 && colon == std::u16string_view::npos && (wholeRow1 || wholeColumn1)) return false;
  UsedSize used = target->GetUsedSize();
  if (wholeRow1) {
    c1 = 0;
    c2 = std::max(used.column, 0);
  }
  if (wholeColumn1) {
    r1 = 1;
    r2 = std::max(used.row, 1);
  }
  if (r2 < r1) std::swap(r1, r2);
  if (c2 < c1) std::swap(c1, c2);
  if (!OnGrid(r1, c1, r2, c2)) return false;
  area = ReferenceArea{target, static_cast<int32_t>(r1), static_cast<int32_t>(c1), static_cast<int32_t>(r2),
                       static_cast<int32_t>(c2)};
  return true;
}

// INDIRECT(text; [A1 style]): the reference the text names, #REF! when it names none.
std::unique_ptr<Matrix> IndirectFile(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  bool a1 = true;
  if (call.Argument(1)) {
    const Value* style = ArgValue(call, 1);
    if (IsErrorValue(style)) return SingleValue(style);
    a1 = NumberOf(style) != 0 || style->Kind() == ValueKind::Empty;
  }
  ReferenceArea area;
  if (!AreaOfText(v->Text(), a1, call.GetSheet(), area)) return ErrorResult(kErrorRef);
  return ReachedMatrix(area);
}

const FunctionDefinition kReference[] = {
    {u"OFFSET", u"BEREICH.VERSCHIEBEN", "eeeoo", Offset},
    {u"INDIRECT.X", u"INDIREKT.X", "eo", IndirectFile},
};

}  // namespace

std::span<const FunctionDefinition> ReferenceFunctions() { return kReference; }

}  // namespace quadrell
