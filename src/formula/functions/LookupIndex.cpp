#include "formula/functions/LookupIndex.h"

#include <algorithm>
#include <cmath>

#include "formula/FormulaBinaryOperation.h"
#include "formula/TextCase.h"
#include "formula/functions/SpreadsheetSupport.h"
#include "model/Sheet.h"

namespace quadrell::fn {

namespace {

// Lines shorter than this are scanned: an index would not pay for itself.
constexpr int64_t kIndexMinimum = 16;

bool HasWildcard(std::u16string_view text) {
  return text.find_first_of(u"*?~") != std::u16string_view::npos;
}

// Exact: the first value equal to the key (texts without case, with
// wildcards; a number never equals a text). Ascending (1): the last value not
// above the key before the first one above it, among values of the key's
// kind; descending (-1) alike with below. Blanks and errors are passed over.
template <typename Get>
int64_t Scan(const Value* key, int64_t count, Get get, int type) {
  bool text = key->Kind() == ValueKind::Text;
  if (type == 0) {
    for (int64_t i = 0; i < count; ++i) {
      const Value* v = get(i);
      if (text) {
        if (v->Kind() == ValueKind::Text && WildcardMatch(key->Text(), v->Text())) return i;
      } else if (v->Kind() != ValueKind::Empty && v->Kind() != ValueKind::Text && CompareValues(v, key) == 0) {
        return i;
      }
    }
    return -1;
  }
  int64_t found = -1;
  for (int64_t i = 0; i < count; ++i) {
    const Value* v = get(i);
    if (v->Kind() == ValueKind::Empty || IsErrorValue(v)) continue;
    bool sameKind = (v->Kind() == ValueKind::Text) == text && v->IsBoolean() == key->IsBoolean();
    if (!sameKind) continue;
    int c = CompareValues(v, key);
    if (type > 0 ? c <= 0 : c >= 0) {
      found = i;
    } else {
      break;
    }
  }
  return found;
}

}  // namespace

LookupIndex::LookupIndex(const LookupLine& line) {
  Build(line.count, [&](int64_t i) { return line.At(static_cast<int32_t>(i)); });
}

LookupIndex::LookupIndex(const std::vector<const Value*>& values) {
  Build(static_cast<int64_t>(values.size()), [&](int64_t i) { return values[static_cast<size_t>(i)]; });
}

template <typename Get>
void LookupIndex::Build(int64_t count, Get get) {
  auto push = [](Ordered& o, int64_t position, auto greater) {
    uint32_t at = static_cast<uint32_t>(o.positions.size());
    o.positions.push_back(position);
    o.largest.push_back(at == 0 || greater(at, o.largest.back()) ? at : o.largest.back());
    o.smallest.push_back(at == 0 || greater(o.smallest.back(), at) ? at : o.smallest.back());
  };
  for (int64_t i = 0; i < count; ++i) {
    const Value* v = get(i);
    switch (v->Kind()) {
      case ValueKind::Empty:
      case ValueKind::Error:
        continue;
      case ValueKind::Hyperlink:
        numbersUnordered_ = true;
        continue;
      case ValueKind::Text: {
        std::u16string folded = LowerCase(v->Text());
        texts_.emplace(folded, i);
        textValues_.push_back(std::move(folded));
        push(textOrder_, i, [&](uint32_t a, uint32_t b) { return textValues_[a] > textValues_[b]; });
        continue;
      }
      case ValueKind::Number:
      case ValueKind::DateTime:
        break;
    }
    double x = v->Number();
    if (v->IsBoolean()) {
      int64_t& first = x != 0 ? firstTrue_ : firstFalse_;
      if (first < 0) first = i;
      booleanValues_.push_back(x);
      push(booleanOrder_, i, [&](uint32_t a, uint32_t b) { return booleanValues_[a] > booleanValues_[b]; });
      continue;
    }
    if (std::isnan(x)) {
      numbersUnordered_ = true;
      continue;
    }
    numbers_.emplace_back(x, i);
    numberValues_.push_back(x);
    push(numberOrder_, i, [&](uint32_t a, uint32_t b) { return numberValues_[a] > numberValues_[b]; });
  }
  // Sorted by value, then position: the first of each distinct number is its first position.
  std::sort(numbers_.begin(), numbers_.end());
  numbers_.erase(std::unique(numbers_.begin(), numbers_.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 numbers_.end());
  numbers_.shrink_to_fit();
}

bool LookupIndex::Serves(const Value* key, int type) {
  switch (key->Kind()) {
    case ValueKind::Text:
      return type != 0 || !HasWildcard(key->Text());
    case ValueKind::Number:
    case ValueKind::DateTime:
      return std::isfinite(key->Number());
    default:
      return false;
  }
}

int64_t LookupIndex::FindNumber(double key) const {
  // Numbers equal to the key within the comparison's tolerance lie in a narrow window around it.
  double slack = std::fabs(key) * 4e-15;
  auto it = std::lower_bound(numbers_.begin(), numbers_.end(), key - slack,
                             [](const auto& entry, double x) { return entry.first < x; });
  int64_t best = -1;
  for (; it != numbers_.end() && it->first <= key + slack; ++it) {
    if (CompareNumberValues(it->first, key) == 0 && (best < 0 || it->second < best)) best = it->second;
  }
  return best;
}

template <typename Compare>
int64_t LookupIndex::FindOrdered(const Ordered& o, int type, Compare compare) {
  // The running extreme passes the key first where the first value passes it.
  const std::vector<uint32_t>& extreme = type > 0 ? o.largest : o.smallest;
  auto past = std::partition_point(extreme.begin(), extreme.end(), [&](uint32_t at) {
    int c = compare(at);
    return type > 0 ? c <= 0 : c >= 0;
  });
  size_t k = static_cast<size_t>(past - extreme.begin());
  return k == 0 ? -1 : o.positions[k - 1];
}

std::optional<int64_t> LookupIndex::Find(const Value* key, int type) const {
  if (!Serves(key, type)) return std::nullopt;
  if (key->Kind() == ValueKind::Text) {
    std::u16string folded = LowerCase(key->Text());
    if (type == 0) {
      auto found = texts_.find(folded);
      return found == texts_.end() ? -1 : found->second;
    }
    return FindOrdered(textOrder_, type, [&](uint32_t at) {
      int c = textValues_[at].compare(folded);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    });
  }
  double x = key->Number();
  if (key->IsBoolean()) {
    if (type == 0) return x != 0 ? firstTrue_ : firstFalse_;
    return FindOrdered(booleanOrder_, type, [&](uint32_t at) { return CompareNumberValues(booleanValues_[at], x); });
  }
  if (type == 0) return FindNumber(x);
  if (numbersUnordered_) return std::nullopt;
  return FindOrdered(numberOrder_, type, [&](uint32_t at) { return CompareNumberValues(numberValues_[at], x); });
}

int64_t ScanPosition(const Value* key, const LookupLine& line, int type) {
  return Scan(key, line.count, [&](int64_t i) { return line.At(static_cast<int32_t>(i)); }, type);
}

int64_t ScanPosition(const Value* key, const std::vector<const Value*>& values, int type) {
  return Scan(key, static_cast<int64_t>(values.size()), [&](int64_t i) { return values[static_cast<size_t>(i)]; },
              type);
}

int64_t LinePosition(const Value* key, const LookupLine& line, int type) {
  RangeDependencies::CellTable* table = line.block->Table();
  if (!table || line.count < kIndexMinimum || !LookupIndex::Serves(key, type)) return ScanPosition(key, line, type);
  std::unique_ptr<RangeDependencies::CellTable::Derived>& slot = line.vertical ? table->firstColumn : table->firstRow;
  if (!slot) {
    // The first read after a change scans; a second one finds the values settled and indexes them.
    if (++table->unchangedReads < 2) return ScanPosition(key, line, type);
    slot = std::make_unique<LookupIndex>(line);
  }
  std::optional<int64_t> at = static_cast<const LookupIndex*>(slot.get())->Find(key, type);
  return at ? *at : ScanPosition(key, line, type);
}

// Only blocks this long are cut to the used area: working the used area out
// anew may walk the whole sheet, which pays only against a scan this long.
constexpr int32_t kBoundedRows = 1 << 16;
constexpr int32_t kBoundedColumns = 1 << 10;

int32_t UsedRowsOf(const CellBlock& block) {
  if (block.Rows() < kBoundedRows) return block.Rows();
  int64_t used = static_cast<int64_t>(block.GetSheet()->GetUsedSize().row) - block.FirstRow() + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(used, 0, block.Rows()));
}

int32_t UsedColumnsOf(const CellBlock& block) {
  if (block.Columns() < kBoundedColumns) return block.Columns();
  int64_t used = static_cast<int64_t>(block.GetSheet()->GetUsedSize().column) - block.FirstColumn() + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(used, 0, block.Columns()));
}

}  // namespace quadrell::fn
