#pragma once
// Finding a key along one line of values (a column of VLOOKUP's table, the
// vector of MATCH) as other spreadsheets do: exactly (texts without case,
// with wildcards), or approximately in ascending (1) or descending (-1) order.
//
// Many formulas looking into one range share a LookupIndex kept with the
// sheet's table of the range's cells and dropped when a value in it changes:
// each lookup then costs a hash probe or a binary search, not a scan.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formula/CellBlock.h"
#include "model/RangeDependencies.h"
#include "value/Value.h"

namespace quadrell::fn {

// The first `count` values of the first column (vertical) or first row of a block.
struct LookupLine {
  const CellBlock* block = nullptr;
  bool vertical = true;
  int32_t count = 0;
  const Value* At(int32_t i) const { return vertical ? block->ValueAt(0, i) : block->ValueAt(i, 0); }
};

class LookupIndex final : public RangeDependencies::CellTable::Derived {
 public:
  explicit LookupIndex(const LookupLine& line);
  explicit LookupIndex(const std::vector<const Value*>& values);

  // Whether the index answers this key with this match type; the others
  // (wildcard texts, the empty value, hyperlinks, errors) take a scan.
  static bool Serves(const Value* key, int type);
  // The position of the key (0 on), or -1 when there is none; nothing when
  // the key is left to a scan.
  std::optional<int64_t> Find(const Value* key, int type) const;

 private:
  // Values of one kind in the order of the line, with the running largest and
  // smallest: an ordered lookup stops at the first value past the key, and the
  // running extreme finds that place by a binary search even when the values
  // are not in order.
  struct Ordered {
    std::vector<int64_t> positions;
    std::vector<uint32_t> largest;  // index into positions/values of the running largest
    std::vector<uint32_t> smallest;
  };
  template <typename Get>
  void Build(int64_t count, Get get);
  int64_t FindNumber(double key) const;
  // compare(i) compares the i-th value of the kind with the key.
  template <typename Compare>
  static int64_t FindOrdered(const Ordered& o, int type, Compare compare);

  // Exact matches.
  std::vector<std::pair<double, int64_t>> numbers_;  // distinct numbers, ascending, with their first position
  std::unordered_map<std::u16string, int64_t> texts_;  // lower-case text to its first position
  int64_t firstTrue_ = -1;
  int64_t firstFalse_ = -1;
  // Ordered matches: numbers (and dates), texts, booleans.
  Ordered numberOrder_, textOrder_, booleanOrder_;
  std::vector<double> numberValues_, booleanValues_;
  std::vector<std::u16string> textValues_;  // lower case
  // A hyperlink or a NaN stops an ordered number lookup where it stands: left to the scan.
  bool numbersUnordered_ = false;
};

// The position along the line by a scan, as the index would give it; -1 when none.
int64_t ScanPosition(const Value* key, const LookupLine& line, int type);
int64_t ScanPosition(const Value* key, const std::vector<const Value*>& values, int type);

// The position along the line: through the shared index of the block's
// table where there is one and the key allows it, else by a scan.
int64_t LinePosition(const Value* key, const LookupLine& line, int type);

// Rows and columns of the block up to the last used ones of its sheet:
// positions past them are empty, so whole columns cost only the filled part
// (short blocks are taken whole).
int32_t UsedRowsOf(const CellBlock& block);
int32_t UsedColumnsOf(const CellBlock& block);

}  // namespace quadrell::fn
