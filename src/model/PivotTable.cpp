/*
 * Builds a cross table by mirroring the source block into a table named pivot in an in-memory
 * SQLite database. The table has a row number plus a text column (cNs) and a decimal column (cNd)
 * for each source column N. A build runs Compute, which empties and reloads the table, lays out
 * the distinct keys and adds the grouped sums. Write then clears this table's earlier cells that
 * the user left alone and writes the new ones, and it records them in written_. As a SheetWatcher,
 * it shifts the source bounds and fields when lines change. CreateTable must run again whenever
 * the column span changes.
 */
#include "model/PivotTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

#include "context/ApplicationContext.h"
#include "model/Cell.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/NumberText.h"
#include "value/Unicode.h"
#include "value/Value.h"

namespace quadrell {

namespace {

// One prepared statement, finalized when it goes out of scope. Any failure
// (a statement that does not prepare, a step that ends in an error) is kept,
// so that the build can stop and say so instead of showing half a result.
class Statement {
 public:
  // A null database or a failed prepare leaves statement_ null and marks the statement failed.
  // Finalizing a null statement does nothing in SQLite.
  Statement(sqlite3* database, const std::string& sql) {
    if (!database || sqlite3_prepare_v2(database, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr) !=
                          SQLITE_OK) {
      sqlite3_finalize(statement_);
      statement_ = nullptr;
      failed_ = true;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Failed() const { return failed_; }
  // True while a result row is there; false at the end or on a failure.
  bool Step() {
    if (!statement_ || failed_) return false;
    int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    // SQLITE_DONE is a clean end; any other result marks a failure, after which Step keeps
    // returning false.
    if (result != SQLITE_DONE) failed_ = true;
    return false;
  }
  // Rewinds for the next row while keeping the bindings, so the insert loop can rebind and step
  // again.
  void Reset() {
    if (statement_) sqlite3_reset(statement_);
  }
  // Parameters count from 0 here, as the loading loop numbers them.
  void BindInteger(int index, int64_t value) {
    // SQLite numbers parameters from 1, hence the + 1.
    if (statement_ && sqlite3_bind_int64(statement_, index + 1, value) != SQLITE_OK) failed_ = true;
  }
  void BindDouble(int index, double value) {
    if (statement_ && sqlite3_bind_double(statement_, index + 1, value) != SQLITE_OK) failed_ = true;
  }
  void BindText(int index, const std::string& text) {
    if (statement_ && sqlite3_bind_text(statement_, index + 1, text.data(), static_cast<int>(text.size()),
                                        SQLITE_TRANSIENT) != SQLITE_OK) {
      failed_ = true;
    }
  }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    int length = sqlite3_column_bytes(statement_, column);
    // Uses the byte count rather than a terminator. A NULL column gives an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)) : std::string();
  }
  int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  double Double(int column) const { return sqlite3_column_double(statement_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

// Example: "a;b&" becomes "a&2b&1". Each escaped part is then followed by ";", so a single value
// "x;y" cannot match the two values "x" and "y".
std::string EscapeKeyPartUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') {
      out += "&1";
    } else if (c == ';') {
      out += "&2";
    } else {
      out += c;
    }
  }
  return out;
}

// Lets callers join lists that may be empty: "" + "," + "c3s" gives ",c3s", which trims to "c3s".
std::string Trimmed(std::string text) {
  while (!text.empty() && text.front() == ',') text.erase(text.begin());
  while (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

// "c3s,c5s" for the fields 3 and 5.
std::string KeyList(const std::vector<int32_t>& fields) {
  std::string list;
  for (int32_t f : fields) {
    list += 'c';
    list += IntegerText(f);
    list += "s,";
  }
  // An empty field list gives "".
  return Trimmed(list);
}

}  // namespace

std::u16string EscapeKeyPart(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'&') {
      out += u"&1";
    } else if (c == u';') {
      out += u"&2";
    } else {
      out += c;
    }
  }
  return out;
}

// A last column or row of -1 is taken as reaching the sheet's maximum. The max calls keep every
// corner inside the sheet and each last bound at or after its first.
PivotTable::PivotTable(Sheet* sourceSheet, const Range& sourceRange) : sourceSheet_(sourceSheet) {
  int32_t firstColumn = std::max(sourceRange.GetFirstColumn(), 0);
  int32_t firstRow = std::max(sourceRange.GetFirstRow(), 1);
  int32_t lastColumn = sourceRange.GetLastColumn() == -1 ? sourceSheet->GetMaxColumn() : sourceRange.GetLastColumn();
  int32_t lastRow = sourceRange.GetLastRow() == -1 ? sourceSheet->GetMaxRow() : sourceRange.GetLastRow();
  SetSource(firstColumn, firstRow, std::max(lastColumn, firstColumn), std::max(lastRow, firstRow));
  sourceSheet_->AddWatcher(this);
  // On failure, database_ stays null, and every later Execute fails with "out of memory".
  if (sqlite3_open_v2(":memory:", &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(database_);
    database_ = nullptr;
    return;
  }
  CreateTable();
}

PivotTable::~PivotTable() {
  // SheetGone clears sourceSheet_, so a sheet that is already gone is not called.
  if (sourceSheet_) sourceSheet_->RemoveWatcher(this);
  sqlite3_close(database_);
}

void PivotTable::SetSource(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow) {
  sourceRange_ = std::make_unique<AreaRange>(firstColumn, firstRow, lastColumn, lastRow, sourceSheet_);
}

void PivotTable::CreateTable() {
  if (!database_) return;
  // Dropping first lets this run again after the column span changes.
  Execute("Drop table if exists pivot");
  std::string create = "Create table pivot (row int";
  for (int32_t c = sourceRange_->GetFirstColumn(); c <= sourceRange_->GetLastColumn(); ++c) {
    std::string number = IntegerText(c);
    // Example for columns 2 to 3: "Create table pivot (row int,c2s text ,c2d decimal,c3s text ,c3d
    // decimal)".
    create.append(",c").append(number).append("s text ,c").append(number).append("d decimal");
  }
  create += ")";
  Execute(create);
}

bool PivotTable::IsSourceLost() const {
  if (sourceLost_ || !sourceSheet_) return true;
  Workbook* workbook = sourceSheet_->GetWorkbook();
  // With no workbook, the sheet does not count as lost.
  return workbook && workbook->IndexOfSheet(sourceSheet_) < 0;
}

void PivotTable::LinesChanged(bool rows, int32_t at, int32_t delta) {
  if (IsSourceLost()) return;
  int32_t firstColumn = sourceRange_->GetFirstColumn(), firstRow = sourceRange_->GetFirstRow();
  int32_t lastColumn = sourceRange_->GetLastColumn(), lastRow = sourceRange_->GetLastRow();
  int32_t& first = rows ? firstRow : firstColumn;
  int32_t& last = rows ? lastRow : lastColumn;
  // The source is lost when the single line it spans is deleted.
  if (delta < 0 && first == at && last == at) {
    sourceLost_ = true;
    return;
  }
  // Example, rows 5 to 10: deleting one row at 3 gives 4 to 9, and deleting one at 5 gives 5 to 9.
  // Inserting one at 5 gives 6 to 11, because an insertion at the first line pushes the whole
  // block.
  if (first >= at + (delta < 0 ? 1 : 0)) first += delta;
  if (last >= at) last += delta;
  SetSource(firstColumn, firstRow, lastColumn, lastRow);
  // Row changes leave the fields and the table's columns as they were.
  if (rows) return;
  // Fields name sheet columns: they move with theirs, and a deleted one goes.
  for (std::vector<int32_t>* list : {&rowFields_, &columnFields_, &filterFields_, &valueFields_}) {
    // Example: with fields {2, 5}, deleting column 2 drops the 2 and moves the 5 to 4.
    if (delta < 0) std::erase(*list, at);
    for (int32_t& field : *list) {
      if (field >= at) field += delta;
    }
  }
  // The column span has changed, so the table's columns must match it again.
  CreateTable();
}

// Captures the bounds, the fields and the lost flag for undo. The returned function captures this,
// so it must not run after the table is destroyed. It recreates the database table only when the
// column span differs, since row bounds do not shape it.
std::function<void()> PivotTable::Remember() {
  int32_t firstColumn = sourceRange_->GetFirstColumn(), firstRow = sourceRange_->GetFirstRow();
  int32_t lastColumn = sourceRange_->GetLastColumn(), lastRow = sourceRange_->GetLastRow();
  return [this, firstColumn, firstRow, lastColumn, lastRow, fields = GetFields(), lost = sourceLost_] {
    bool columnsMoved = firstColumn != sourceRange_->GetFirstColumn() || lastColumn != sourceRange_->GetLastColumn();
    SetSource(firstColumn, firstRow, lastColumn, lastRow);
    SetFields(fields);
    sourceLost_ = lost;
    if (columnsMoved) CreateTable();
  };
}

void PivotTable::RemoveAt(std::vector<int32_t>& list, int32_t position) {
  if (position >= 0 && position < static_cast<int32_t>(list.size())) list.erase(list.begin() + position);
}

void PivotTable::SetFields(const Fields& fields) {
  rowFields_ = fields.rows;
  columnFields_ = fields.columns;
  filterFields_ = fields.filters;
  valueFields_ = fields.values;
}

// Keeps the database's message; always false, for returning.
bool PivotTable::Fail() {
  // When the database message is empty, error_ still gets a text, so a failure never leaves
  // GetError empty.
  error_ = database_ ? sqlite3_errmsg(database_) : "out of memory";
  if (error_.empty()) error_ = "database error";
  return false;
}

bool PivotTable::Execute(const std::string& statement) {
  if (!database_) return Fail();
  if (sqlite3_exec(database_, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return Fail();
  return true;
}

int32_t PivotTable::GetRowCount() const {
  // Rows for the column-field header plus at least one key row: one column field and 3 row keys
  // give 4 rows.
  return static_cast<int32_t>(columnFields_.size()) + std::max(rowKeyCount_, 1);
}

int32_t PivotTable::GetColumnCount() const {
  return static_cast<int32_t>(rowFields_.size()) + std::max(columnKeyCount_, 1);
}

bool PivotTable::Contains(int32_t row, int32_t column) const {
  // Rows count from 1 and columns from 0, matching the layout Compute produces.
  return row >= 1 && row <= GetRowCount() && column >= 0 && column < GetColumnCount();
}

Cell* PivotTable::GetCell(int32_t row, int32_t column) {
  return targetSheet_ ? targetSheet_->GetCellDirect(row, column) : nullptr;
}

// Clears written_ so that a rebuild does not clear cells at the old sheet's positions in the new
// sheet.
void PivotTable::SetTargetSheet(Sheet* sheet) {
  targetSheet_ = sheet;
  written_.clear();
  Build();
}

void PivotTable::GetSourceColumnNames(std::vector<std::u16string>& names) const {
  names.clear();
  if (IsSourceLost()) return;
  int32_t header = sourceRange_->GetFirstRow();
  for (int32_t c = sourceRange_->GetFirstColumn(); c <= sourceRange_->GetLastColumn(); ++c) {
    names.push_back(sourceRange_->GetCell(header, c)->GetText());
  }
}

namespace {

// Looks the cell up without creating a row or cell.
Cell* StoredCell(Sheet* sheet, int32_t row, int32_t column) {
  Row* r = sheet->FindRow(row);
  return r ? r->FindCell(column) : nullptr;
}

// The cell still holds what the table wrote there, and nothing the user typed.
bool StillWritten(Sheet* sheet, const PivotOutput::Entry& entry) {
  Cell* cell = StoredCell(sheet, entry.row, entry.column);
  // A formula counts as the user's, even one that gives the same value.
  return cell && !cell->HasFormula() && ValuesEqual(cell->GetValue(), entry.value);
}

}  // namespace

// Only what the last build wrote and nobody changed since is cleared: cells
// the user typed into the area stay.
void PivotTable::ClearPreviousOutput() {
  for (const PivotOutput::Entry& entry : written_) {
    if (StillWritten(targetSheet_, entry)) StoredCell(targetSheet_, entry.row, entry.column)->SetValue(EmptyValue());
  }
  written_.clear();
}

// Each record stores the text of every value and its number (0 for texts),
// through one prepared insert inside one transaction.
bool PivotTable::LoadRecords() {
  const int32_t firstColumn = sourceRange_->GetFirstColumn();
  const int32_t lastColumn = sourceRange_->GetLastColumn();
  std::string columns;
  std::string parameters;
  for (int32_t c = firstColumn; c <= lastColumn; ++c) {
    std::string number = IntegerText(c);
    columns.append(",c").append(number).append("s,c").append(number).append("d");
    parameters += ",?,?";
  }
  // One transaction holds all the inserts, which are committed together or rolled back together.
  if (!Execute("begin")) return false;
  bool ok = true;
  {
    Statement insert(database_, "Insert Into pivot (row" + columns + ") values (?" + parameters + ")");
    // Starts below the header row and stops at the first failed bind or step.
    for (int32_t r = sourceRange_->GetFirstRow() + 1; !insert.Failed() && r <= sourceRange_->GetLastRow(); ++r) {
      insert.Reset();
      insert.BindInteger(0, r);
      int parameter = 1;
      Row* row = sourceSheet_->FindRow(r);
      for (int32_t c = firstColumn; c <= lastColumn; ++c) {
        // Read as the user sees it (through a filter), without making cells
        // for the empty positions of a sparse source.
        const Value* value = EmptyValue();
        if (sourceSheet_->IsOverlayCell(r, c)) {
          value = sourceSheet_->GetCell(r, c)->GetValue();
        } else if (Cell* cell = row ? row->FindCell(c) : nullptr) {
          value = cell->GetValue();
        }
        insert.BindText(parameter++, Utf16ToUtf8(value->Text()));
        // Non-numeric values are stored with number 0, so they add nothing to a sum.
        insert.BindDouble(parameter++, value->IsNumeric() ? value->Number() : 0);
      }
      insert.Step();
    }
    if (insert.Failed()) ok = Fail();
  }
  if (!ok) {
    // The rollback's own result is ignored, so error_ keeps the message about the insert.
    sqlite3_exec(database_, "rollback", nullptr, nullptr, nullptr);
    return false;
  }
  return Execute("commit");
}

bool PivotTable::Build() {
  PivotOutput output;
  if (!Compute(output)) return false;
  Write(output);
  return true;
}

bool PivotTable::Compute(PivotOutput& output) {
  output = PivotOutput{};
  error_.clear();
  // Without a target sheet there is nothing to lay out: this is success with empty output.
  if (!targetSheet_) return true;
  if (IsSourceLost()) {
    error_ = Utf16ToUtf8(Text("pivot:sourceGone"));
    return false;
  }
  if (!Execute("delete from pivot ") || !LoadRecords()) return false;
  const int32_t rowFieldCount = static_cast<int32_t>(rowFields_.size());
  const int32_t columnFieldCount = static_cast<int32_t>(columnFields_.size());

  // Distinct keys of one side: counted, then listed in order, each mapped
  // from its joined key text to its row (or column).
  bool failed = false;
  // With no fields on a side, the single key "" maps to the first position and the count stays 0,
  // so a sum without keys on that side lands there. Row keys fill row at, column j. Column keys
  // fill row j + 1, column at. The distinct query orders by the same list it counts.
  auto keys = [&](const std::vector<int32_t>& fields, int32_t& count, int32_t first, bool down) {
    std::unordered_map<std::string, int32_t> positions;
    count = 0;
    if (fields.empty()) {
      positions[""] = first;
      return positions;
    }
    std::string list = KeyList(fields);
    Statement counting(database_, "select count(*) from (select distinct " + list + " from pivot)");
    if (counting.Step()) count = static_cast<int32_t>(std::clamp<int64_t>(counting.Integer(0), 0, INT32_MAX));
    Statement distinct(database_, "select distinct " + list + " from pivot order by " + list);
    for (int32_t at = first; distinct.Step(); ++at) {
      std::string key;
      for (int j = 0; j < static_cast<int>(fields.size()); ++j) {
        std::string text = distinct.Text(j);
        const Value* value = NewText(Utf8ToUtf16(text));
        if (down) output.cells.push_back({at, j, value});
        else output.cells.push_back({j + 1, at, value});
        key += EscapeKeyPartUtf8(text) + ";";
      }
      positions[key] = at;
    }
    if (counting.Failed() || distinct.Failed()) failed = true;
    return positions;
  };
  // Row keys start below the column-field header: with 2 column fields, rows 1 and 2 hold column
  // keys and row keys start at row 3.
  auto rowOf = keys(rowFields_, output.rowKeyCount, columnFieldCount + 1, true);
  if (failed) return Fail();
  // Column keys start just right of the row-key columns, at column rowFieldCount, since columns
  // count from 0.
  auto columnOf = keys(columnFields_, output.columnKeyCount, rowFieldCount, false);
  if (failed) return Fail();

  if (!valueFields_.empty()) {
    // Example: column field 4, row field 2 and value field 5 give "select sum(c5d),c4s,c2s from
    // pivot group by c4s,c2s order by c4s,c2s". With no fields at all, the single total goes to
    // row 1, column 0.
    std::string group = Trimmed(KeyList(columnFields_) + "," + KeyList(rowFields_));
    std::string selection = std::string("sum(c").append(IntegerText(valueFields_.front())).append("d),");
    std::string query = "select " + Trimmed(selection + group) + " from pivot";
    if (!group.empty()) query += " group by " + group + " order by " + group;
    Statement sums(database_, query);
    while (sums.Step()) {
      // Without grouping, sum over an empty table returns one NULL row.
      if (sums.IsNull(0)) continue;  // no records at all
      std::string columnKey;
      // Keys are rebuilt exactly as the keys lambda builds them, so the lookups find the same
      // positions.
      for (int i = 0; i < columnFieldCount; ++i) columnKey += EscapeKeyPartUtf8(sums.Text(1 + i)) + ";";
      std::string rowKey;
      for (int j = 0; j < rowFieldCount; ++j) rowKey += EscapeKeyPartUtf8(sums.Text(1 + columnFieldCount + j)) + ";";
      auto row = rowOf.find(rowKey);
      auto column = columnOf.find(columnKey);
      // A group with no laid-out position is skipped.
      if (row == rowOf.end() || column == columnOf.end()) continue;
      output.cells.push_back({row->second, column->second, NewNumber(sums.Double(0))});
    }
    if (sums.Failed()) return Fail();
  }
  return true;
}

std::vector<std::pair<int32_t, int32_t>> PivotTable::CellsInTheWay(const PivotOutput& output) const {
  std::vector<std::pair<int32_t, int32_t>> inTheWay;
  if (!targetSheet_) return inTheWay;
  // The positions the table fills now and still holds unchanged are its own.
  std::unordered_map<int64_t, const PivotOutput::Entry*> own;
  for (const PivotOutput::Entry& entry : written_) {
    // Packs the row into the high 32 bits and the column into the low 32 bits, giving one key per
    // position.
    own[(int64_t{entry.row} << 32) | static_cast<uint32_t>(entry.column)] = &entry;
  }
  for (const PivotOutput::Entry& entry : output.cells) {
    Cell* cell = StoredCell(targetSheet_, entry.row, entry.column);
    // Empty positions without a formula are not in the way.
    if (!cell || (!cell->HasFormula() && cell->GetValue()->Kind() == ValueKind::Empty)) continue;
    auto mine = own.find((int64_t{entry.row} << 32) | static_cast<uint32_t>(entry.column));
    if (mine != own.end() && StillWritten(targetSheet_, *mine->second)) continue;
    inTheWay.emplace_back(entry.row, entry.column);
  }
  return inTheWay;
}

void PivotTable::Write(const PivotOutput& output) {
  if (!targetSheet_) return;
  // Clearing first removes this table's old cells that the new output no longer covers.
  ClearPreviousOutput();
  for (const PivotOutput::Entry& entry : output.cells) {
    Cell* cell = targetSheet_->GetCellDirect(entry.row, entry.column);
    // A formula the user agreed to overwrite goes with its value.
    if (cell->HasFormula()) cell->SetValueAsInput(entry.value);
    else cell->SetValue(entry.value);
  }
  // Recorded for the next ClearPreviousOutput and CellsInTheWay.
  written_ = output.cells;
  rowKeyCount_ = output.rowKeyCount;
  columnKeyCount_ = output.columnKeyCount;
}

}  // namespace quadrell
