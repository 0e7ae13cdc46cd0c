#include "model/Table.h"

#include <algorithm>
#include <utility>

#include "formula/TextCase.h"
#include "model/Workbook.h"
#include "value/Unicode.h"

namespace quadrell {

namespace {

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseOf(a[i]) != UpperCaseOf(b[i])) return false;
  }
  return true;
}

}  // namespace

Table::Table(Sheet* sheet, std::u16string_view name, int32_t firstRow, int32_t firstColumn, int32_t lastRow,
             int32_t lastColumn)
    : sheet_(sheet),
      name_(name),
      fileName_(name),
      firstRow_(std::min(firstRow, lastRow)),
      firstColumn_(std::min(firstColumn, lastColumn)),
      lastRow_(std::max(firstRow, lastRow)),
      lastColumn_(std::max(firstColumn, lastColumn)) {
  for (int32_t c = firstColumn_; c <= lastColumn_; ++c) {
    TableColumn column;
    column.name = u"Column" + AsciiToUtf16(std::to_string(c - firstColumn_ + 1));
    column.id = static_cast<uint32_t>(c - firstColumn_ + 1);
    columns_.push_back(std::move(column));
  }
  if (sheet_) sheet_->AddWatcher(this);
}

Table::~Table() {
  if (sheet_) sheet_->RemoveWatcher(this);
}

void Table::SetHeaderRows(int32_t rows) { headerRows_ = std::clamp(rows, 0, 1); }

void Table::SetTotalsRows(int32_t rows) { totalsRows_ = std::clamp(rows, 0, 1); }

bool Table::SetColumns(std::vector<TableColumn> columns) {
  if (static_cast<int64_t>(columns.size()) != static_cast<int64_t>(lastColumn_) - firstColumn_ + 1) return false;
  columns_ = std::move(columns);
  return true;
}

int32_t Table::ColumnNamed(std::u16string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (SameName(columns_[i].name, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

Table* Table::Find(const Workbook* workbook, std::u16string_view name) {
  if (!workbook) return nullptr;
  for (int32_t i = 0; i < workbook->GetSheetCount(); ++i) {
    Sheet* sheet = workbook->GetSheet(i);
    for (int32_t k = 0; k < sheet->GetTableCount(); ++k) {
      Table* table = sheet->GetTable(k);
      if (SameName(table->GetName(), name)) return table;
    }
  }
  return nullptr;
}

Table* Table::At(const Sheet* sheet, int32_t row, int32_t column) {
  if (!sheet) return nullptr;
  for (int32_t k = 0; k < sheet->GetTableCount(); ++k) {
    Table* t = sheet->GetTable(k);
    if (row >= t->firstRow_ && row <= t->lastRow_ && column >= t->firstColumn_ && column <= t->lastColumn_) return t;
  }
  return nullptr;
}

void Table::LinesChanged(bool rows, int32_t at, int32_t delta) {
  int32_t& first = rows ? firstRow_ : firstColumn_;
  int32_t& last = rows ? lastRow_ : lastColumn_;
  if (last < first || at > last) return;
  ++blockEpoch_;
  if (delta > 0) {
    if (at <= first) {
      // Inserted before the table: it moves.
      ++first;
      ++last;
      return;
    }
    ++last;
    if (!rows) {
      // A column inserted inside the table is a new column of it, named as
      // other programs name one.
      std::u16string name;
      for (int n = static_cast<int>(columns_.size()) + 1;; ++n) {
        name = u"Column" + AsciiToUtf16(std::to_string(n));
        if (ColumnNamed(name) < 0) break;
      }
      uint32_t id = 1;
      for (const TableColumn& c : columns_) id = std::max(id, c.id + 1);
      TableColumn column;
      column.name = name;
      column.id = id;
      size_t place = static_cast<size_t>(std::clamp<int64_t>(at - first, 0, static_cast<int64_t>(columns_.size())));
      columns_.insert(columns_.begin() + static_cast<ptrdiff_t>(place), std::move(column));
    }
    return;
  }
  if (at < first) {
    --first;
    --last;
    return;
  }
  if (rows) {
    if (at == first && headerRows_ > 0) headerRows_ = 0;
    else if (at == last && totalsRows_ > 0) totalsRows_ = 0;
  } else {
    size_t place = static_cast<size_t>(at - first);
    if (place < columns_.size()) columns_.erase(columns_.begin() + static_cast<ptrdiff_t>(place));
  }
  --last;
}

std::function<void()> Table::Remember() {
  return [this, firstRow = firstRow_, firstColumn = firstColumn_, lastRow = lastRow_, lastColumn = lastColumn_,
          header = headerRows_, totals = totalsRows_, columns = columns_] {
    firstRow_ = firstRow;
    firstColumn_ = firstColumn;
    lastRow_ = lastRow;
    lastColumn_ = lastColumn;
    headerRows_ = header;
    totalsRows_ = totals;
    columns_ = columns;
    ++blockEpoch_;
  };
}

}  // namespace quadrell
