#include "formula/TableReference.h"

#include <utility>
#include <vector>

#include "formula/FormulaRange.h"
#include "formula/FormulaValue.h"
#include "formula/TextCase.h"
#include "model/Cell.h"
#include "model/Sheet.h"
#include "model/Table.h"

namespace quadrell {

namespace {

thread_local int32_t tCompilingRow = 0;
thread_local int32_t tCompilingColumn = -1;

// The part of a table as a node of the usual kinds, so that every function
// reads it as it reads A1:B3 (or B7 for one cell of this row); only the text
// and the moved copies are the table reference's.
class TableRange final : public FormulaRange {
 public:
  TableRange(Sheet* sheet, Cell* first, Cell* second, bool absoluteRows, std::shared_ptr<const TableReference> reference)
      : FormulaRange(sheet, first, second, absoluteRows, true, absoluteRows, true), reference_(std::move(reference)) {}
  std::unique_ptr<FormulaNode> CopyShifted(int32_t, int32_t rowOffset) const override {
    return reference_->Moved(rowOffset);
  }
  void AppendText(std::u16string& out, std::u16string_view) const override { reference_->AppendText(out); }

 private:
  std::shared_ptr<const TableReference> reference_;
};

class TableCell final : public FormulaValue {
 public:
  TableCell(Cell* cell, std::shared_ptr<const TableReference> reference)
      : FormulaValue(cell, false, true), reference_(std::move(reference)) {}
  std::unique_ptr<FormulaNode> CopyShifted(int32_t, int32_t rowOffset) const override {
    return reference_->Moved(rowOffset);
  }
  void AppendText(std::u16string& out, std::u16string_view) const override { reference_->AppendText(out); }

 private:
  std::shared_ptr<const TableReference> reference_;
};

bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseOf(a[i]) != UpperCaseOf(b[i])) return false;
  }
  return true;
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// A column name as written, its escapes read.
std::u16string Unescaped(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\'' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

void AppendEscaped(std::u16string& out, std::u16string_view name) {
  for (char16_t c : name) {
    if (c == u'[' || c == u']' || c == u'#' || c == u'\'') out += u'\'';
    out += c;
  }
}

// "#This Row" and the others, without regard to case; 0 for none.
uint8_t ItemNamed(std::u16string_view text) {
  static const std::pair<std::u16string_view, uint8_t> kItems[] = {
      {u"#All", TableReference::kAll},         {u"#Data", TableReference::kData},
      {u"#Headers", TableReference::kHeaders}, {u"#Totals", TableReference::kTotals},
      {u"#This Row", TableReference::kThisRow}};
  for (const auto& [name, item] : kItems) {
    if (SameText(text, name)) return item;
  }
  return 0;
}

// The top-level pieces of a bracket's inside, split at ",".
std::vector<std::u16string_view> Pieces(std::u16string_view inner) {
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == u'[') {
      i = TableReference::BracketEnd(inner, i) - 1;
    } else if (inner[i] == u',' || inner[i] == u';') {
      pieces.push_back(Trimmed(inner.substr(start, i - start)));
      start = i + 1;
    }
  }
  pieces.push_back(Trimmed(inner.substr(start)));
  return pieces;
}

// "[A]" or "[A]:[B]" into the names; false when it is neither.
bool ReadColumns(std::u16string_view text, std::u16string& first, std::u16string& last) {
  if (text.empty() || text[0] != u'[') return false;
  size_t end = TableReference::BracketEnd(text, 0);
  if (end > text.size() || text[end - 1] != u']') return false;
  first = Unescaped(text.substr(1, end - 2));
  std::u16string_view rest = Trimmed(text.substr(end));
  if (rest.empty()) {
    last = first;
    return !first.empty();
  }
  if (rest[0] != u':') return false;
  rest = Trimmed(rest.substr(1));
  if (rest.empty() || rest[0] != u'[' || TableReference::BracketEnd(rest, 0) != rest.size()) return false;
  last = Unescaped(rest.substr(1, rest.size() - 2));
  return !first.empty() && !last.empty();
}

}  // namespace

CompilingAt::CompilingAt(int32_t row, int32_t column) : row_(tCompilingRow), column_(tCompilingColumn) {
  tCompilingRow = row;
  tCompilingColumn = column;
}

CompilingAt::~CompilingAt() {
  tCompilingRow = row_;
  tCompilingColumn = column_;
}

size_t TableReference::BracketEnd(std::u16string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\'') {
      ++i;
    } else if (c == u'[') {
      ++depth;
    } else if (c == u']' && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

std::unique_ptr<FormulaNode> TableReference::Parse(std::u16string_view token, Sheet* sheet) {
  size_t open = token.find(u'[');
  if (!sheet || open == std::u16string_view::npos || BracketEnd(token, open) != token.size() || token.back() != u']')
    return nullptr;
  TableReference r;
  r.row_ = tCompilingRow;
  std::u16string_view name = token.substr(0, open);
  r.named_ = !name.empty();
  r.table_ = r.named_ ? Table::Find(sheet->GetWorkbook(), name) : Table::At(sheet, tCompilingRow, tCompilingColumn);
  if (!r.table_ || !r.table_->GetSheet()) return nullptr;
  std::u16string_view inner = token.substr(open + 1, token.size() - open - 2);
  std::u16string_view trimmed = Trimmed(inner);
  if (!trimmed.empty() && trimmed[0] == u'@') {
    r.atForm_ = true;
    r.items_ = kThisRow;
    std::u16string_view rest = Trimmed(trimmed.substr(1));
    if (!rest.empty() && rest[0] == u'[') {
      r.bracketed_ = true;
      if (!ReadColumns(rest, r.firstColumn_, r.lastColumn_)) return nullptr;
    } else if (!rest.empty()) {
      r.firstColumn_ = r.lastColumn_ = Unescaped(rest);
    }
  } else if (!trimmed.empty() && trimmed[0] == u'[') {
    r.bracketed_ = true;
    bool columns = false;
    for (std::u16string_view piece : Pieces(trimmed)) {
      if (columns) return nullptr;  // columns come last
      uint8_t item = piece.size() > 2 && piece[1] == u'#' && piece.back() == u']' ? ItemNamed(piece.substr(1, piece.size() - 2)) : 0;
      if (item) {
        if (r.items_ & item) return nullptr;
        r.items_ |= item;
      } else if (ReadColumns(piece, r.firstColumn_, r.lastColumn_)) {
        columns = true;
      } else {
        return nullptr;
      }
    }
  } else if (!trimmed.empty() && trimmed[0] == u'#') {
    r.items_ = ItemNamed(trimmed);
    if (!r.items_) return nullptr;
  } else if (!inner.empty()) {
    r.firstColumn_ = r.lastColumn_ = Unescaped(inner);
  }
  // Only neighbouring parts combine: headers with data, data with totals.
  uint8_t items = r.items_;
  if ((items & kThisRow) && items != kThisRow) return nullptr;
  if ((items & kAll) && items != kAll) return nullptr;
  if ((items & kHeaders) && (items & kTotals) && !(items & kData)) return nullptr;
  if (!r.firstColumn_.empty() &&
      (r.table_->ColumnNamed(r.firstColumn_) < 0 || r.table_->ColumnNamed(r.lastColumn_) < 0))
    return nullptr;
  return r.Build(r.row_);
}

std::unique_ptr<FormulaNode> TableReference::ParseBare(std::u16string_view name, Sheet* sheet) {
  if (!sheet || name.empty()) return nullptr;
  TableReference r;
  r.row_ = tCompilingRow;
  r.table_ = Table::Find(sheet->GetWorkbook(), name);
  if (!r.table_ || !r.table_->GetSheet()) return nullptr;
  r.bare_ = true;
  return r.Build(r.row_);
}

std::unique_ptr<FormulaNode> TableReference::Moved(int32_t rowOffset) const {
  return Build(items_ & kThisRow ? row_ + rowOffset : row_);
}

std::unique_ptr<FormulaNode> TableReference::Build(int32_t row) const {
  auto reference = std::make_shared<TableReference>(*this);
  reference->row_ = row;
  const Table& t = *table_;
  Sheet* sheet = t.GetSheet();
  int32_t c1 = t.FirstColumn(), c2 = t.LastColumn();
  bool ok = sheet != nullptr;
  if (ok && !firstColumn_.empty()) {
    int32_t a = t.ColumnNamed(firstColumn_), b = t.ColumnNamed(lastColumn_);
    ok = a >= 0 && b >= 0;
    c1 = t.FirstColumn() + std::min(a, b);
    c2 = t.FirstColumn() + std::max(a, b);
  }
  int32_t r1 = t.DataFirstRow(), r2 = t.DataLastRow();
  bool headers = items_ & kHeaders, totals = items_ & kTotals, data = (items_ & kData) || items_ == 0;
  if (items_ & kAll) {
    r1 = t.FirstRow();
    r2 = t.LastRow();
  } else if (items_ & kThisRow) {
    r1 = r2 = row;
  } else {
    if (headers && t.HeaderRows() == 0 && !data) ok = false;
    if (totals && t.TotalsRows() == 0 && !data) ok = false;
    r1 = headers ? t.FirstRow() : data ? t.DataFirstRow() : t.LastRow();
    r2 = totals ? t.LastRow() : data ? t.DataLastRow() : t.FirstRow();
  }
  ok = ok && r1 <= r2 && c1 <= c2 && r1 >= 1 && c1 >= 0;
  bool thisRow = items_ & kThisRow;
  // This row of the table only: elsewhere the reference names no cell.
  if (ok && thisRow) ok = row >= t.DataFirstRow() && row <= t.DataLastRow();
  if (thisRow && c1 == c2) return std::make_unique<TableCell>(ok ? sheet->GetCellDirect(r1, c1) : nullptr, reference);
  return std::make_unique<TableRange>(sheet, ok ? sheet->GetCellDirect(r1, c1) : nullptr,
                                      ok ? sheet->GetCellDirect(r2, c2) : nullptr, !thisRow, reference);
}

void TableReference::AppendText(std::u16string& out) const {
  if (named_) out += table_->GetName();
  if (bare_) return;
  auto columns = [&] {
    out += u'[';
    AppendEscaped(out, firstColumn_);
    out += u']';
    if (firstColumn_ != lastColumn_) {
      out += u":[";
      AppendEscaped(out, lastColumn_);
      out += u']';
    }
  };
  out += u'[';
  if (atForm_) {
    out += u'@';
    if (bracketed_) {
      columns();
    } else {
      AppendEscaped(out, firstColumn_);
    }
  } else if (!bracketed_) {
    static const std::pair<uint8_t, std::u16string_view> kNames[] = {
        {kAll, u"#All"}, {kHeaders, u"#Headers"}, {kData, u"#Data"}, {kTotals, u"#Totals"}, {kThisRow, u"#This Row"}};
    for (const auto& [item, text] : kNames) {
      if (items_ == item) out += text;
    }
    if (!items_) AppendEscaped(out, firstColumn_);
  } else {
    static const std::pair<uint8_t, std::u16string_view> kNames[] = {{kAll, u"[#All]"},
                                                                    {kHeaders, u"[#Headers]"},
                                                                    {kData, u"[#Data]"},
                                                                    {kTotals, u"[#Totals]"},
                                                                    {kThisRow, u"[#This Row]"}};
    bool any = false;
    for (const auto& [item, text] : kNames) {
      if (!(items_ & item)) continue;
      if (any) out += u',';
      out += text;
      any = true;
    }
    if (!firstColumn_.empty()) {
      if (any) out += u',';
      columns();
    }
  }
  out += u']';
}

}  // namespace quadrell
