#pragma once
// A table of a sheet (a list object of spreadsheet files): a named block with
// an optional header row, its data rows and an optional totals row, and a
// name for each of its columns. Formulas reach its parts by name
// (Sales[Amount], [@Units]). The block follows rows and columns inserted and
// deleted across it. What a file says of the table beyond what is kept here
// (its filter, sort state and extensions) stays in the part's own text and
// goes back to the file with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Sheet.h"

namespace quadrell {

class Workbook;

struct TableColumn {
  std::u16string name;
  uint32_t id = 0;  // the file's column id, kept for its filter entries
  std::u16string totalsFunction;  // "sum", "average", "custom" ...; empty for none
  std::u16string totalsLabel;
  std::u16string totalsFormula;       // for the custom totals function
  std::u16string calculatedFormula;  // the formula every data cell of the column holds
};

class Table final : public SheetWatcher {
 public:
  // The table watches the sheet for inserted and deleted rows and columns.
  Table(Sheet* sheet, std::u16string_view name, int32_t firstRow, int32_t firstColumn, int32_t lastRow,
        int32_t lastColumn);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  Sheet* GetSheet() const { return sheet_; }
  // The name formulas use (the file's display name).
  const std::u16string& GetName() const { return name_; }
  // The file's other name of the table, often the same.
  const std::u16string& GetFileName() const { return fileName_; }
  void SetFileName(std::u16string_view name) { fileName_ = name; }
  uint32_t GetId() const { return id_; }
  void SetId(uint32_t id) { id_ = id; }

  int32_t FirstRow() const { return firstRow_; }
  int32_t FirstColumn() const { return firstColumn_; }
  int32_t LastRow() const { return lastRow_; }
  int32_t LastColumn() const { return lastColumn_; }
  int32_t HeaderRows() const { return headerRows_; }
  int32_t TotalsRows() const { return totalsRows_; }
  // 0 or 1 each: a file may say more, but a table has one header and one totals row at most.
  void SetHeaderRows(int32_t rows);
  void SetTotalsRows(int32_t rows);
  // The rows between header and totals; first > last when there are none.
  int32_t DataFirstRow() const { return firstRow_ + headerRows_; }
  int32_t DataLastRow() const { return lastRow_ - totalsRows_; }

  // One entry per column of the block, named "Column1" ... until SetColumns.
  const std::vector<TableColumn>& Columns() const { return columns_; }
  // Taken as they are when there is one per column of the block, else ignored (false).
  bool SetColumns(std::vector<TableColumn> columns);
  // The 0-based place of the column named so (case does not matter), -1 when none.
  int32_t ColumnNamed(std::u16string_view name) const;

  // The table style and its stripes, as the file names them.
  const std::u16string& GetStyleName() const { return styleName_; }
  void SetStyleName(std::u16string_view name) { styleName_ = name; }

  // The part as the file had it, for what the table keeps beyond the above.
  const std::string& GetKeptPart() const { return keptPart_; }
  void SetKeptPart(std::string part) { keptPart_ = std::move(part); }

  // Tables are named within a workbook; case does not matter.
  static Table* Find(const Workbook* workbook, std::u16string_view name);
  // The table whose block holds the position, or null.
  static Table* At(const Sheet* sheet, int32_t row, int32_t column);
  // Changes with every change of any table's block, so that what was worked
  // out from a block may be known stale.
  static uint32_t BlockEpoch() { return blockEpoch_; }

  void CellValueChanged(int32_t, int32_t) override {}
  void LinesChanged(bool rows, int32_t at, int32_t delta) override;
  void ObjectTaken(SheetAnchor*) override {}
  void SheetGone() override { sheet_ = nullptr; }
  std::function<void()> Remember() override;

 private:
  static inline uint32_t blockEpoch_ = 1;

  Sheet* sheet_;
  std::u16string name_;
  std::u16string fileName_;
  uint32_t id_ = 0;
  int32_t firstRow_, firstColumn_, lastRow_, lastColumn_;
  int32_t headerRows_ = 1;
  int32_t totalsRows_ = 0;
  std::vector<TableColumn> columns_;
  std::u16string styleName_;
  std::string keptPart_;
};

}  // namespace quadrell
