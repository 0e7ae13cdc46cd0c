// Functions of positions and arrays as spreadsheet files define them: ROW and
// COLUMN count from 1 and read the formula's own cell without argument; SORT
// and UNIQUE work on whole rows (or columns) with their optional arguments.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "formula/FormulaBinaryOperation.h"
#include "formula/FormulaReference.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "formula/TextCase.h"
#include "model/Cell.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using namespace fn;

// The top-left position of the first reference of a node.
class FirstPosition final : public ReferenceVisitor {
 public:
  void OnCell(Cell* cell) override {
    if (found || !cell) return;
    Take(cell->GetRowIndex(), cell->GetColumnIndex());
  }
  void OnRange(FormulaRange& range) override {
    int32_t r1, c1, r2, c2;
    if (!found && range.Bounds(r1, c1, r2, c2)) Take(r1, c1);
  }
  bool found = false;
  int32_t row = 0, column = 0;

 private:
  void Take(int32_t r, int32_t c) {
    found = true;
    row = r;
    column = c;
  }
};

std::unique_ptr<Matrix> Position(FormulaFunction& call, bool ofRow) {
  int32_t row, column;
  if (FormulaNode* argument = call.Argument(0)) {
    // A range of several rows (columns) gives the number of each.
    ReferenceArea area;
    if (argument->Kind() != FormulaNodeKind::Value && AreaOf(argument, area)) {
      int32_t first = ofRow ? area.firstRow : area.firstColumn + 1;
      int32_t count = ofRow ? area.lastRow - area.firstRow + 1 : area.lastColumn - area.firstColumn + 1;
      if (count == 1) return NumberResult(first, kFormatGeneral);
      auto numbers = std::make_unique<ArrayMatrix>(ofRow ? 1 : count, ofRow ? count : 1);
      for (int32_t i = 0; i < count; ++i) numbers->SetAt(ofRow ? 0 : i, ofRow ? i : 0, NewNumber(first + i));
      return numbers;
    }
    FirstPosition first;
    argument->VisitReferences(first);
    if (!first.found) return ErrorResult(kErrorValue);
    row = first.row;
    column = first.column;
  } else {
    Cell* own = EvaluatingCell::Current();
    if (!own) return ErrorResult(kErrorValue);
    row = own->GetRowIndex();
    column = own->GetColumnIndex();
  }
  return NumberResult(ofRow ? row : column + 1, kFormatGeneral);
}

std::unique_ptr<Matrix> RowFile(FormulaFunction& call) { return Position(call, true); }
std::unique_ptr<Matrix> ColumnFile(FormulaFunction& call) { return Position(call, false); }

// The optional whole-number argument i, or its default.
const Value* Option(FormulaFunction& call, size_t i, double fallback, double& out) {
  out = fallback;
  if (!call.Argument(i) || ArgValue(call, i)->Kind() == ValueKind::Empty) return nullptr;
  if (const Value* e = ArgFileNumber(call, i, out)) return e;
  out = std::trunc(out);
  return nullptr;
}

// Sorting order across kinds: numbers, texts (without regard to case),
// booleans, errors; empty values after all of them.
int KindRank(const Value* v) {
  if (v->Kind() == ValueKind::Empty) return 4;
  if (IsErrorValue(v)) return 3;
  if (v->IsBoolean()) return 2;
  if (v->IsNumeric()) return 0;
  return 1;
}

int Compare(const Value* a, const Value* b) {
  int ra = KindRank(a), rb = KindRank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0 || ra == 2) return a->Number() < b->Number() ? -1 : a->Number() > b->Number() ? 1 : 0;
  if (ra == 1) {
    std::u16string x = LowerCase(a->Text()), y = LowerCase(b->Text());
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return 0;
}

// A row (or, by column, a column) of the grid.
std::vector<const Value*> Line(const Grid& g, int32_t i, bool byColumn) {
  std::vector<const Value*> line;
  int32_t n = byColumn ? g.rows : g.columns;
  for (int32_t k = 0; k < n; ++k) line.push_back(byColumn ? g.At(i, k) : g.At(k, i));
  return line;
}

std::unique_ptr<Matrix> FromLines(const std::vector<std::vector<const Value*>>& lines, bool byColumn) {
  if (lines.empty()) return ErrorResult(u"#CALC!");
  int32_t count = static_cast<int32_t>(lines.size());
  int32_t length = static_cast<int32_t>(lines[0].size());
  auto result = byColumn ? std::make_unique<ArrayMatrix>(count, length) : std::make_unique<ArrayMatrix>(length, count);
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t k = 0; k < length; ++k) {
      if (byColumn) {
        result->SetAt(i, k, lines[i][k]);
      } else {
        result->SetAt(k, i, lines[i][k]);
      }
    }
  }
  return result;
}

// SORT(array; [index]; [order]; [by column]): a stable sort of the rows by
// the index-th value, ascending (1) or descending (-1).
std::unique_ptr<Matrix> SortFile(FormulaFunction& call) {
  Grid g, indexes, orders;
  {
    // Its arguments are arrays: SORT(A1:A9*2) and SORT(A1:C9,{1,3},{1,-1}).
    ArrayEvaluationScope arrays;
    g = GridOf(call.Argument(0));
    if (call.Argument(1) && ArgValue(call, 1)->Kind() != ValueKind::Empty) indexes = GridOf(call.Argument(1));
    if (call.Argument(2) && ArgValue(call, 2)->Kind() != ValueKind::Empty) orders = GridOf(call.Argument(2));
  }
  if (g.Size() == 0) return ErrorResult(kErrorValue);
  double byColumnNumber;
  if (const Value* e = Option(call, 3, 0, byColumnNumber)) return SingleValue(e);
  bool byColumn = byColumnNumber != 0;
  int32_t count = byColumn ? g.columns : g.rows;
  int32_t length = byColumn ? g.rows : g.columns;
  // Several keys sort by the first, then the next; one order may serve them all.
  std::vector<size_t> keys;
  std::vector<double> directions;
  for (const Value* v : indexes.values) {
    double index;
    if (const Value* e = FileNumber(v, index)) return SingleValue(e);
    index = std::trunc(index);
    if (index < 1 || index > length) return ErrorResult(kErrorValue);
    keys.push_back(static_cast<size_t>(index) - 1);
  }
  if (keys.empty()) keys.push_back(0);
  for (const Value* v : orders.values) {
    double order;
    if (const Value* e = FileNumber(v, order)) return SingleValue(e);
    order = std::trunc(order);
    if (order != 1 && order != -1) return ErrorResult(kErrorValue);
    directions.push_back(order);
  }
  if (directions.empty()) directions.push_back(1);
  if (directions.size() != 1 && directions.size() != keys.size()) return ErrorResult(kErrorValue);
  std::vector<std::vector<const Value*>> lines;
  for (int32_t i = 0; i < count; ++i) lines.push_back(Line(g, i, byColumn));
  std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      const Value* x = a[keys[k]];
      const Value* y = b[keys[k]];
      double order = directions[directions.size() == 1 ? 0 : k];
      // Empty values stay last whichever the order.
      bool xe = x->Kind() == ValueKind::Empty, ye = y->Kind() == ValueKind::Empty;
      if (xe || ye) {
        if (xe != ye) return ye;
        continue;
      }
      int c = Compare(x, y);
      if (c != 0) return order > 0 ? c < 0 : c > 0;
    }
    return false;
  });
  return FromLines(lines, byColumn);
}

// A key equal for lines UNIQUE counts as one: kinds apart, texts without
// regard to case; every error is distinct.
std::u16string LineKey(const std::vector<const Value*>& line, size_t position) {
  std::u16string key;
  for (const Value* v : line) {
    int rank = KindRank(v);
    key += static_cast<char16_t>(u'0' + rank);
    if (rank == 0 || rank == 2) {
      key += FileNumberText(v->Number());
    } else if (rank == 1) {
      key += LowerCase(v->Text());
    } else if (rank == 3) {
      key += AsciiToUtf16(std::to_string(position));
    }
    key += u'\x1F';
  }
  return key;
}

// UNIQUE(array; [by column]; [exactly once]): the distinct rows (texts
// without regard to case) in order of first appearance, or those that appear once.
std::unique_ptr<Matrix> UniqueFile(FormulaFunction& call) {
  Grid g = GridOf(call.Argument(0));
  if (g.Size() == 0) return ErrorResult(kErrorValue);
  double byColumnNumber, onceNumber;
  if (const Value* e = Option(call, 1, 0, byColumnNumber)) return SingleValue(e);
  if (const Value* e = Option(call, 2, 0, onceNumber)) return SingleValue(e);
  bool byColumn = byColumnNumber != 0;
  int32_t count = byColumn ? g.columns : g.rows;
  std::vector<std::vector<const Value*>> distinct;
  std::vector<int> seen;
  std::unordered_map<std::u16string, size_t> places;
  for (int32_t i = 0; i < count; ++i) {
    std::vector<const Value*> line = Line(g, i, byColumn);
    auto [at, added] = places.emplace(LineKey(line, static_cast<size_t>(i)), distinct.size());
    if (added) {
      distinct.push_back(std::move(line));
      seen.push_back(0);
    }
    ++seen[at->second];
  }
  if (onceNumber != 0) {
    std::vector<std::vector<const Value*>> once;
    for (size_t k = 0; k < distinct.size(); ++k) {
      if (seen[k] == 1) once.push_back(distinct[k]);
    }
    distinct.swap(once);
  }
  return FromLines(distinct, byColumn);
}

const FileFunctionDefinition kMeanings[] = {
    {u"ROW", "o", RowFile},
    {u"COLUMN", "o", ColumnFile},
    {u"SORT", "eooo", SortFile},
    {u"UNIQUE", "eoo", UniqueFile},
};

}  // namespace

std::span<const FileFunctionDefinition> FileArrayMeanings() { return kMeanings; }

}  // namespace quadrell
