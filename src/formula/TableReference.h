#pragma once
// References to the parts of a table by name: Sales[Amount], Sales[#Totals],
// Sales[[#This Row],[Units]], [@Units] inside the table, Sales[[A]:[C]].
// A reference is read into a range node over the cells the part covers now,
// and keeps how it was written, so that it is written back the same way.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quadrell {

class FormulaNode;
class Sheet;
class Table;

// The position of the cell whose formula is being compiled: a reference to
// "this row" of a table, and one without a table name, need it.
class CompilingAt {
 public:
  CompilingAt(int32_t row, int32_t column);
  ~CompilingAt();
  CompilingAt(const CompilingAt&) = delete;
  CompilingAt& operator=(const CompilingAt&) = delete;

 private:
  int32_t row_, column_;
};

class TableReference {
 public:
  enum Item : uint8_t { kAll = 1, kData = 2, kHeaders = 4, kTotals = 8, kThisRow = 16 };

  // The node for a token such as TABLE1[Sales] or [@[Unit Price]] read in a
  // formula of the sheet: a range over the part's cells, or one that reads
  // as the reference error when the part is missing (no totals row, a row
  // outside the table). Null when the token is no table reference or names
  // a table or column that does not exist.
  static std::unique_ptr<FormulaNode> Parse(std::u16string_view token, Sheet* sheet);
  // A table's name alone stands for its data rows (SUM(Sales)); null when no
  // table has the name.
  static std::unique_ptr<FormulaNode> ParseBare(std::u16string_view name, Sheet* sheet);
  // Where the bracket at `open` closes (one past the "]"), counting nested
  // brackets and skipping characters escaped with "'"; the text's end when it
  // does not close.
  static size_t BracketEnd(std::u16string_view text, size_t open);

  // The same reference for a formula moved by the row offset: "this row" moves with it.
  std::unique_ptr<FormulaNode> Moved(int32_t rowOffset) const;
  void AppendText(std::u16string& out) const;

 private:
  // The range node over the part's cells for the formula in the row.
  std::unique_ptr<FormulaNode> Build(int32_t row) const;

  Table* table_ = nullptr;
  bool named_ = true;      // the table's name was written
  bool atForm_ = false;    // written with "@" for this row
  bool bracketed_ = false; // a single column written in its own brackets
  bool bare_ = false;      // the table's name alone
  uint8_t items_ = 0;      // none written means the data rows
  std::u16string firstColumn_, lastColumn_;  // as written; empty for every column
  int32_t row_ = 0;        // the formula's row, for this row
};

}  // namespace quadrell
