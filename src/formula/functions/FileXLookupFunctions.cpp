// Lookups and references of the newer file functions: XLOOKUP and XMATCH
// with every match and search mode, FILTER, SORTBY, ADDRESS, AREAS,
// TRIMRANGE and GETPIVOTDATA.
#include <algorithm>
#include <cmath>
#include <optional>

#include "formula/CellBlock.h"
#include "formula/FormulaBinaryOperation.h"
#include "formula/FormulaReference.h"
#include "formula/FormulaValue.h"
#include "formula/TextCase.h"
#include "formula/functions/ArrayArguments.h"
#include "formula/functions/Functions.h"
#include "formula/functions/LookupIndex.h"
#include "model/PivotTable.h"
#include "model/Range.h"
#include "model/Sheet.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using namespace fn;

// The values of an argument where they are: a block of cells read in place
// (so a whole column costs its used part and lookups share the sheet's
// index), or the grid of a computed array.
struct Source {
  explicit Source(FormulaNode* node) {
    if (node && node->Kind() == FormulaNodeKind::Range && !static_cast<FormulaRange*>(node)->Problem()) {
      block.emplace(static_cast<FormulaRange*>(node)->Block());
      columns = block->Columns();
      rows = block->Rows();
      return;
    }
    grid = ArrayArgument(node);
    columns = grid.columns;
    rows = grid.rows;
  }
  const Value* At(int32_t column, int32_t row) const {
    return block ? block->ValueAt(column, row) : grid.At(column, row);
  }
  // The single error the argument is, when it is one (a broken range).
  const Value* Problem() const {
    if (block || grid.Size() != 1 || !IsErrorValue(grid.values[0])) return nullptr;
    return grid.values[0];
  }
  std::optional<CellBlock> block;
  Grid grid;
  int32_t columns = 0, rows = 0;
};

// Kinds in the order a binary search sees them: numbers, texts, booleans;
// empty values and errors match nothing ordered.
int OrderClass(const Value* v) {
  if (v->Kind() == ValueKind::Empty) return 4;
  if (IsErrorValue(v)) return 3;
  if (v->IsBoolean()) return 2;
  if (v->Kind() == ValueKind::Text || v->Kind() == ValueKind::Hyperlink) return 1;
  return 0;
}

// A value against the key of the same class: negative, zero or positive.
int CompareSameClass(const Value* v, const Value* key) {
  if (OrderClass(v) == 1) {
    std::u16string a = LowerCase(v->Text()), b = LowerCase(key->Text());
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  return CompareNumberValues(v->Number(), key->Number());
}

// A value against the key across classes, for the binary search.
int CompareOrdered(const Value* v, const Value* key) {
  int a = OrderClass(v), b = OrderClass(key);
  if (a != b) return a < b ? -1 : 1;
  return a >= 3 ? 0 : CompareSameClass(v, key);
}

bool ExactlyEqual(const Value* v, const Value* key, bool wildcards) {
  int kc = OrderClass(key);
  if (kc == 4) return v->Kind() == ValueKind::Empty;
  if (OrderClass(v) != kc || kc == 3) return false;
  if (kc == 1 && wildcards) return WildcardMatch(key->Text(), v->Text());
  return CompareSameClass(v, key) == 0;
}

// The position of the key along a line of `count` values, -1 when none.
// match: 0 exact, -1 exact or next smaller, 1 exact or next larger, 2
// wildcards; search: 1 first to last, -1 last to first, 2 and -2 binary over
// values in ascending or descending order.
template <typename Get>
int64_t FindPosition(const Value* key, int64_t count, Get get, int match, int search) {
  bool wildcards = match == 2 && key->Kind() == ValueKind::Text;
  if (search == 2 || search == -2) {
    int64_t lo = 0, hi = count - 1, below = -1, above = -1;
    while (lo <= hi) {
      int64_t mid = lo + (hi - lo) / 2;
      const Value* v = get(mid);
      int c = wildcards && OrderClass(v) == 1 && WildcardMatch(key->Text(), v->Text()) ? 0 : CompareOrdered(v, key);
      if (c == 0) return mid;
      if (c < 0) below = mid;
      if (c > 0) above = mid;
      // Descending values put the larger ones first.
      if ((c < 0) == (search == 2)) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    int64_t near = match == -1 ? below : (match == 1 ? above : -1);
    return near >= 0 && OrderClass(get(near)) == OrderClass(key) ? near : -1;
  }
  int64_t best = -1;
  for (int64_t k = 0; k < count; ++k) {
    int64_t i = search > 0 ? k : count - 1 - k;
    const Value* v = get(i);
    if (ExactlyEqual(v, key, wildcards)) return i;
    if (match != -1 && match != 1) continue;
    if (OrderClass(v) != OrderClass(key) || OrderClass(key) >= 3) continue;
    int c = CompareSameClass(v, key);
    if ((match == -1 && c < 0) || (match == 1 && c > 0)) {
      if (best < 0 || (match == -1 ? CompareSameClass(v, get(best)) > 0 : CompareSameClass(v, get(best)) < 0)) best = i;
    }
  }
  return best;
}

bool HasWildcard(std::u16string_view text) { return text.find_first_of(u"*?~") != std::u16string_view::npos; }

// The position of the key along the single row or column of the source.
int64_t LinePositionOf(const Value* key, const Source& line, bool vertical, int match, int search) {
  if (line.block) {
    int32_t count = vertical ? UsedRowsOf(*line.block) : UsedColumnsOf(*line.block);
    if (match == 0 && search == 1 && key->Kind() != ValueKind::Empty && !(key->Kind() == ValueKind::Text && HasWildcard(key->Text()))) {
      // The first exact match is what MATCH finds: the sheet's shared index serves it.
      return LinePosition(key, {&*line.block, vertical, count}, 0);
    }
    // Past the used area every value is empty: an empty key finds the first of them.
    int64_t at = FindPosition(
        key, count, [&](int64_t i) { return vertical ? line.At(0, static_cast<int32_t>(i)) : line.At(static_cast<int32_t>(i), 0); },
        match, search);
    int32_t full = vertical ? line.rows : line.columns;
    if (at < 0 && key->Kind() == ValueKind::Empty && count < full) at = search > 0 || search == 2 ? count : full - 1;
    return at;
  }
  int32_t count = vertical ? line.rows : line.columns;
  return FindPosition(
      key, count, [&](int64_t i) { return vertical ? line.At(0, static_cast<int32_t>(i)) : line.At(static_cast<int32_t>(i), 0); },
      match, search);
}

// The match and search modes of XLOOKUP and XMATCH; null, or the error to give.
const Value* Modes(FormulaFunction& call, size_t first, int& match, int& search) {
  double m, s;
  if (const Value* e = WholeOption(call, first, 0, m)) return e;
  if (const Value* e = WholeOption(call, first + 1, 1, s)) return e;
  if (m != 0 && m != -1 && m != 1 && m != 2) return NewError(kErrorValue);
  if (s != 1 && s != -1 && s != 2 && s != -2) return NewError(kErrorValue);
  match = static_cast<int>(m);
  search = static_cast<int>(s);
  return nullptr;
}

// The keys of the first argument: one, or an array of them giving an array of results.
Grid Keys(FormulaFunction& call) {
  FormulaNode* node = call.Argument(0);
  if (node->Kind() == FormulaNodeKind::Range && !InArrayEvaluation()) {
    Grid g;
    g.columns = g.rows = 1;
    g.values.push_back(ArgValue(call, 0));
    return g;
  }
  return ArrayArgument(node);
}

// XLOOKUP(key; lookup array; return array; [if not found]; [match mode]; [search mode]).
std::unique_ptr<Matrix> XLookup(FormulaFunction& call) {
  int match = 0, search = 1;
  if (const Value* e = Modes(call, 4, match, search)) return SingleValue(e);
  Source line(call.Argument(1));
  if (const Value* e = line.Problem()) return SingleValue(e);
  if (line.columns > 1 && line.rows > 1) return ErrorResult(kErrorValue);
  Source results(call.Argument(2));
  if (const Value* e = results.Problem()) return SingleValue(e);
  // A single cell to look in is read down a column.
  bool vertical = line.columns == 1 && (line.rows > 1 || results.rows == 1);
  if (vertical ? results.rows != line.rows : results.columns != line.columns) return ErrorResult(kErrorValue);
  Grid keys = Keys(call);
  if (keys.Size() == 0) return ErrorResult(kErrorValue);
  auto find = [&](const Value* key) -> int64_t {
    if (IsErrorValue(key)) return -2;
    return LinePositionOf(key, line, vertical, match, search);
  };
  if (keys.Size() == 1) {
    const Value* key = keys.values[0];
    int64_t at = find(key);
    if (at == -2) return SingleValue(key);
    if (at < 0) return Omitted(call, 3) ? ErrorResult(kErrorNA) : call.Argument(3)->Evaluate();
    int32_t a = static_cast<int32_t>(at);
    if (results.block) {
      // The found row (or column) of the return range, as a reference.
      const CellBlock& b = *results.block;
      int32_t row = vertical ? b.FirstRow() + a : b.FirstRow();
      int32_t column = vertical ? b.FirstColumn() : b.FirstColumn() + a;
      return AreaMatrix({b.GetSheet(), row, column, vertical ? row : b.FirstRow() + b.Rows() - 1,
                         vertical ? b.FirstColumn() + b.Columns() - 1 : column});
    }
    return BuildMatrix(vertical ? results.columns : 1, vertical ? 1 : results.rows,
                       [&](int32_t c, int32_t r) { return vertical ? results.At(c, a) : results.At(a, r); });
  }
  // Several keys: one result each, the first value of the found row or column.
  const Value* notFound = nullptr;
  return BuildMatrix(keys.columns, keys.rows, [&](int32_t c, int32_t r) -> const Value* {
    const Value* key = keys.At(c, r);
    int64_t at = find(key);
    if (at == -2) return key;
    if (at < 0) {
      if (!notFound) notFound = Omitted(call, 3) ? NewError(kErrorNA) : ArgValue(call, 3);
      return notFound;
    }
    int32_t a = static_cast<int32_t>(at);
    return vertical ? results.At(0, a) : results.At(a, 0);
  });
}

// XMATCH(key; lookup array; [match mode]; [search mode]): the position from 1.
std::unique_ptr<Matrix> XMatch(FormulaFunction& call) {
  int match = 0, search = 1;
  if (const Value* e = Modes(call, 2, match, search)) return SingleValue(e);
  Source line(call.Argument(1));
  if (const Value* e = line.Problem()) return SingleValue(e);
  if (line.columns > 1 && line.rows > 1) return ErrorResult(kErrorValue);
  bool vertical = line.columns == 1;
  Grid keys = Keys(call);
  if (keys.Size() == 0) return ErrorResult(kErrorValue);
  return BuildMatrix(keys.columns, keys.rows, [&](int32_t c, int32_t r) -> const Value* {
    const Value* key = keys.At(c, r);
    if (IsErrorValue(key)) return key;
    int64_t at = LinePositionOf(key, line, vertical, match, search);
    return at < 0 ? NewError(kErrorNA) : NewNumber(static_cast<double>(at + 1));
  });
}

// Whether a line of the include argument is kept: a number other than 0 or
// TRUE; an error is the result; a text is #VALUE!.
const Value* Included(const Value* v, bool& keep) {
  if (IsErrorValue(v)) return v;
  if (v->Kind() == ValueKind::Empty) {
    keep = false;
    return nullptr;
  }
  if (!v->IsNumeric()) return NewError(kErrorValue);
  keep = v->Number() != 0;
  return nullptr;
}

// FILTER(array; include; [if empty]): the rows (or, for an include row, the
// columns) whose include value holds; none kept is #CALC! unless if empty says otherwise.
std::unique_ptr<Matrix> Filter(FormulaFunction& call) {
  Grid values = ArrayArgument(call.Argument(0));
  Grid include = ArrayArgument(call.Argument(1));
  if (values.Size() == 0 || include.Size() == 0) return ErrorResult(kErrorValue);
  if (include.Size() == 1 && IsErrorValue(include.values[0])) return SingleValue(include.values[0]);
  bool byRows;
  if (include.columns == 1 && include.rows == values.rows) {
    byRows = true;
  } else if (include.rows == 1 && include.columns == values.columns) {
    byRows = false;
  } else {
    return ErrorResult(kErrorValue);
  }
  std::vector<int32_t> kept;
  int32_t count = byRows ? values.rows : values.columns;
  for (int32_t i = 0; i < count; ++i) {
    bool keep = false;
    if (const Value* e = Included(byRows ? include.At(0, i) : include.At(i, 0), keep)) return SingleValue(e);
    if (keep) kept.push_back(i);
  }
  if (kept.empty()) return Omitted(call, 2) ? ErrorResult(kErrorCalc) : call.Argument(2)->Evaluate();
  int32_t n = static_cast<int32_t>(kept.size());
  return BuildMatrix(byRows ? values.columns : n, byRows ? n : values.rows, [&](int32_t c, int32_t r) {
    return byRows ? values.At(c, kept[static_cast<size_t>(r)]) : values.At(kept[static_cast<size_t>(c)], r);
  });
}

// The order SORT and SORTBY give: numbers, texts without case, booleans,
// errors; empty values last whichever the direction.
int SortCompare(const Value* a, const Value* b) {
  int ca = OrderClass(a), cb = OrderClass(b);
  if (ca != cb) return ca < cb ? -1 : 1;
  return ca >= 3 ? 0 : CompareSameClass(a, b);
}

// SORTBY(array; by array; [order]; [by array; [order]] ...): the rows (or
// columns, for by arrays across) in the order of the by arrays, stable.
std::unique_ptr<Matrix> SortBy(FormulaFunction& call) {
  Grid values = ArrayArgument(call.Argument(0));
  if (values.Size() == 0) return ErrorResult(kErrorValue);
  struct Key {
    Grid grid;
    int order;
  };
  std::vector<Key> keys;
  std::optional<bool> byRows;
  for (size_t i = 1; i < call.ArgumentCount(); i += 2) {
    Grid g = ArrayArgument(call.Argument(i));
    if (g.Size() == 1 && IsErrorValue(g.values[0])) return SingleValue(g.values[0]);
    double order = 1;
    if (const Value* e = WholeOption(call, i + 1, 1, order)) return SingleValue(e);
    if (order != 1 && order != -1) return ErrorResult(kErrorValue);
    bool rows;
    if (g.columns == 1 && g.rows == values.rows) {
      rows = true;
    } else if (g.rows == 1 && g.columns == values.columns) {
      rows = false;
    } else {
      return ErrorResult(kErrorValue);
    }
    // One row: a row and a column of one value are both.
    if (values.rows == 1 && values.columns == 1) rows = true;
    if (byRows && *byRows != rows) return ErrorResult(kErrorValue);
    byRows = rows;
    keys.push_back({std::move(g), static_cast<int>(order)});
  }
  if (keys.empty()) return ErrorResult(kErrorValue);
  int32_t count = *byRows ? values.rows : values.columns;
  std::vector<int32_t> order(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
    for (const Key& k : keys) {
      const Value* a = *byRows ? k.grid.At(0, x) : k.grid.At(x, 0);
      const Value* b = *byRows ? k.grid.At(0, y) : k.grid.At(y, 0);
      bool ae = a->Kind() == ValueKind::Empty, be = b->Kind() == ValueKind::Empty;
      if (ae || be) {
        if (ae != be) return be;
        continue;
      }
      int c = SortCompare(a, b) * k.order;
      if (c != 0) return c < 0;
    }
    return false;
  });
  return BuildMatrix(values.columns, values.rows, [&](int32_t c, int32_t r) {
    return *byRows ? values.At(c, order[static_cast<size_t>(r)]) : values.At(order[static_cast<size_t>(c)], r);
  });
}

// A sheet name as a reference writes it: quoted unless letters, digits,
// underscores and dots that do not start with a digit.
void AppendQuotedSheet(std::u16string& out, std::u16string_view name) {
  bool plain = !name.empty() && !IsDigit(name[0]);
  for (char16_t c : name) {
    bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0xC0;
    if (!letter && !IsDigit(c) && c != u'_' && c != u'.') plain = false;
  }
  // "A1" or "xfd9" would read as a cell.
  size_t letters = 0;
  while (letters < name.size() && ((name[letters] >= u'A' && name[letters] <= u'Z') ||
                                   (name[letters] >= u'a' && name[letters] <= u'z'))) {
    ++letters;
  }
  bool digitsAfter = letters < name.size() && std::all_of(name.begin() + static_cast<ptrdiff_t>(letters), name.end(),
                                                          [](char16_t c) { return IsDigit(c); });
  if (letters >= 1 && letters <= 3 && digitsAfter) plain = false;
  if (plain) {
    out += name;
  } else {
    out += u'\'';
    for (char16_t c : name) {
      out += c;
      if (c == u'\'') out += c;
    }
    out += u'\'';
  }
  out += u'!';
}

// ADDRESS(row; column; [abs]; [A1 style]; [sheet]): 1 $A$1, 2 A$1, 3 $A1, 4 A1;
// in R1C1 style the relative parts are written in brackets.
std::unique_ptr<Matrix> Address(FormulaFunction& call) {
  double row, column, kind, style = 1;
  if (const Value* e = ArgFileNumber(call, 0, row)) return SingleValue(e);
  if (const Value* e = ArgFileNumber(call, 1, column)) return SingleValue(e);
  if (const Value* e = WholeOption(call, 2, 1, kind)) return SingleValue(e);
  if (!Omitted(call, 3)) {
    if (const Value* e = ArgFileNumber(call, 3, style)) return SingleValue(e);
  }
  row = std::trunc(row);
  column = std::trunc(column);
  if (kind < 1 || kind > 4) return ErrorResult(kErrorValue);
  bool a1 = style != 0;
  if (row < 1 || column < 1 || row > kMaxReferenceRow || column > kMaxReferenceColumn + 1) {
    return ErrorResult(kErrorValue);
  }
  std::u16string out;
  if (!Omitted(call, 4)) {
    std::u16string sheet;
    if (const Value* e = ArgFileText(call, 4, sheet)) return SingleValue(e);
    if (!sheet.empty()) AppendQuotedSheet(out, sheet);
  }
  bool absoluteRow = kind == 1 || kind == 2;
  bool absoluteColumn = kind == 1 || kind == 3;
  int32_t r = static_cast<int32_t>(row), c = static_cast<int32_t>(column);
  if (a1) {
    AppendReference(out, c - 1, r, absoluteColumn, absoluteRow);
  } else {
    std::u16string rs = AsciiToUtf16(std::to_string(r)), cs = AsciiToUtf16(std::to_string(c));
    out += absoluteRow ? u"R" + rs : u"R[" + rs + u"]";
    out += absoluteColumn ? u"C" + cs : u"C[" + cs + u"]";
  }
  return TextResult(out);
}

// AREAS(reference): the number of areas a union holds, 1 for one area.
std::unique_ptr<Matrix> Areas(FormulaFunction& call) {
  FormulaNode* node = call.Argument(0);
  while (node && node->Kind() == FormulaNodeKind::Reference &&
         static_cast<FormulaReference*>(node)->GetOperator() == FormulaReference::Op::kName) {
    node = static_cast<FormulaReference*>(node)->Operand(0);
  }
  if (node && node->Kind() == FormulaNodeKind::Reference &&
      static_cast<FormulaReference*>(node)->GetOperator() == FormulaReference::Op::kUnion) {
    return NumberResult(static_cast<double>(static_cast<FormulaReference*>(node)->OperandCount()), kFormatGeneral);
  }
  ReferenceArea area;
  const Value* problem = nullptr;
  if (!AreaOf(node, area, &problem)) return SingleValue(problem ? problem : NewError(kErrorValue));
  return NumberResult(1, kFormatGeneral);
}

// TRIMRANGE(range; [rows]; [columns]): the range without its empty outer
// rows and columns (0 none, 1 leading, 2 trailing, 3 both), as a reference.
std::unique_ptr<Matrix> TrimRange(FormulaFunction& call) {
  ReferenceArea area;
  const Value* problem = nullptr;
  if (!AreaOf(call.Argument(0), area, &problem)) return SingleValue(problem ? problem : NewError(kErrorValue));
  double rowMode, columnMode;
  if (const Value* e = WholeOption(call, 1, 3, rowMode)) return SingleValue(e);
  if (const Value* e = WholeOption(call, 2, 3, columnMode)) return SingleValue(e);
  if (rowMode < 0 || rowMode > 3 || columnMode < 0 || columnMode > 3) return ErrorResult(kErrorValue);
  // Only the used area can hold values: what lies past it is trimmed without reading.
  UsedSize used = area.sheet->GetUsedSize();
  int32_t lastRow = std::min(area.lastRow, std::max(used.row, area.firstRow));
  int32_t lastColumn = std::min(area.lastColumn, std::max(used.column, area.firstColumn));
  CellBlock block(area.sheet, area.firstRow, area.firstColumn, lastRow, lastColumn);
  int32_t top = -1, bottom = -1, left = -1, right = -1;
  for (int32_t c = 0; c < block.Columns(); ++c) {
    for (int32_t r = 0; r < block.Rows(); ++r) {
      if (block.ValueAt(c, r)->Kind() == ValueKind::Empty) continue;
      if (top < 0 || r < top) top = r;
      bottom = std::max(bottom, r);
      if (left < 0) left = c;
      right = c;
    }
  }
  if (top < 0) return ErrorResult(kErrorRef);
  ReferenceArea trimmed = area;
  if (rowMode == 1 || rowMode == 3) trimmed.firstRow = area.firstRow + top;
  if (rowMode == 2 || rowMode == 3) trimmed.lastRow = area.firstRow + bottom;
  if (columnMode == 1 || columnMode == 3) trimmed.firstColumn = area.firstColumn + left;
  if (columnMode == 2 || columnMode == 3) trimmed.lastColumn = area.firstColumn + right;
  return AreaMatrix(trimmed);
}

// GETPIVOTDATA(value field; cell of a pivot table; [field; item] ...): the
// sum of the value field over the source rows whose fields hold the items.
// Only the pivot tables built in Quadrell are known; anything else is #REF!.
std::unique_ptr<Matrix> GetPivotData(FormulaFunction& call) {
  ReferenceArea place;
  if (!AreaOf(call.Argument(1), place) || !place.sheet) return ErrorResult(kErrorRef);
  PivotTable* table = nullptr;
  for (int32_t i = 0; i < place.sheet->GetPivotTableCount() && !table; ++i) {
    PivotTable* t = place.sheet->GetPivotTable(i);
    if (t && t->Contains(place.firstRow, place.firstColumn)) table = t;
  }
  if (!table || table->IsSourceLost() || !table->GetSourceSheet()) return ErrorResult(kErrorRef);
  std::vector<std::u16string> names;
  table->GetSourceColumnNames(names);
  const AreaRange& source = table->GetSourceRange();
  int32_t firstColumn = source.GetFirstColumn(), firstRow = source.GetFirstRow();
  auto fieldColumn = [&](std::u16string_view name) -> int32_t {
    std::u16string wanted = LowerCase(name);
    for (size_t i = 0; i < names.size(); ++i) {
      if (LowerCase(names[i]) == wanted) return firstColumn + static_cast<int32_t>(i);
    }
    return -1;
  };
  std::u16string dataName;
  if (const Value* e = ArgFileText(call, 0, dataName)) return SingleValue(e);
  std::vector<int32_t> values;
  table->GetValueFields(values);
  int32_t dataColumn = fieldColumn(dataName);
  // "Sum of Amount" names the field Amount.
  if (dataColumn < 0 && LowerCase(dataName).starts_with(u"sum of ")) dataColumn = fieldColumn(dataName.substr(7));
  if (values.empty() || dataColumn != values[0]) return ErrorResult(kErrorRef);
  std::vector<std::pair<int32_t, std::u16string>> conditions;
  for (size_t i = 2; i + 1 < call.ArgumentCount(); i += 2) {
    std::u16string field, item;
    if (const Value* e = ArgFileText(call, i, field)) return SingleValue(e);
    if (const Value* e = ArgFileText(call, i + 1, item)) return SingleValue(e);
    int32_t column = fieldColumn(field);
    if (column < 0) return ErrorResult(kErrorRef);
    conditions.emplace_back(column, LowerCase(item));
  }
  Sheet* sheet = table->GetSourceSheet();
  CellBlock block(sheet, firstRow + 1, firstColumn, std::max(firstRow + 1, source.GetLastRow()), source.GetLastColumn());
  double total = 0;
  bool any = false;
  for (int32_t r = 0; r + firstRow + 1 <= source.GetLastRow(); ++r) {
    bool keep = true;
    for (const auto& [column, item] : conditions) {
      std::u16string text;
      FileText(block.ValueAt(column - firstColumn, r), text);
      if (LowerCase(text) != item) keep = false;
    }
    if (!keep) continue;
    any = true;
    const Value* v = block.ValueAt(dataColumn - firstColumn, r);
    if (v->IsNumeric() && !v->IsBoolean()) total += v->Number();
  }
  if (!any) return ErrorResult(kErrorRef);
  return NumberResult(total, kFormatGeneral);
}

// HYPERLINK(link; [friendly name]): the cell shows the friendly name (a
// number stays a number), or the link itself.
std::unique_ptr<Matrix> HyperlinkFile(FormulaFunction& call) {
  std::u16string link;
  if (const Value* e = ArgFileText(call, 0, link)) return SingleValue(e);
  if (link.size() > kMaxTextLength) return ErrorResult(kErrorValue);
  if (Omitted(call, 1)) return SingleValue(NewHyperlink(link, link));
  const Value* shown = ArgValue(call, 1);
  if (IsErrorValue(shown) || shown->IsNumeric()) return SingleValue(shown);
  std::u16string text(shown->Text());
  if (text.size() > kMaxTextLength) return ErrorResult(kErrorValue);
  return SingleValue(NewHyperlink(text, link));
}

const FileFunctionDefinition kXLookupMeanings[] = {
    {u"HYPERLINK", "eo", HyperlinkFile},
};

const FunctionDefinition kXLookup[] = {
    {u"XLOOKUP", u"XVERWEIS", "eeeooo", XLookup},
    {u"XMATCH", u"XVERGLEICH", "eeoo", XMatch},
    {u"FILTER", u"FILTER", "eeo", Filter},
    {u"SORTBY", u"SORTIERENNACH", "eel", SortBy},
    {u"ADDRESS", u"ADRESSE", "eeooo", Address},
    {u"AREAS", u"BEREICHE", "e", Areas},
    {u"TRIMRANGE", u"TRIMRANGE", "eoo", TrimRange},
    {u"GETPIVOTDATA", u"PIVOTDATENZUORDNEN", "eel", GetPivotData},
};

}  // namespace

std::span<const FunctionDefinition> FileXLookupFunctions() { return kXLookup; }
std::span<const FileFunctionDefinition> FileXLookupMeanings() { return kXLookupMeanings; }

}  // namespace quadrell
