#pragma once
// The cell whose formula is being computed on this thread, for the functions
// that read their own position (ROW() and COLUMN() without argument). A
// formula computed outside a cell has none.
//
// Functions whose result is a reference worked out while computing (OFFSET,
// INDIRECT) note the area they reached here, so that the cell can follow the
// values there as it follows the references written in its formula.
#include <cstdint>
#include <vector>

namespace quadrell {

class Cell;
class Sheet;

struct ReachedArea {
  Sheet* sheet = nullptr;
  int32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
  bool operator==(const ReachedArea&) const = default;
};

class EvaluatingCell {
 public:
  explicit EvaluatingCell(Cell* cell);
  ~EvaluatingCell();
  EvaluatingCell(const EvaluatingCell&) = delete;
  EvaluatingCell& operator=(const EvaluatingCell&) = delete;
  // Null outside a cell's computation.
  static Cell* Current();
  // Notes an area the current computation read through a computed reference.
  static void NoteReached(const ReachedArea& area);
  // The areas noted while this computation ran, each once.
  const std::vector<ReachedArea>& Reached() const { return reached_; }

 private:
  Cell* cell_;
  EvaluatingCell* previous_;
  std::vector<ReachedArea> reached_;
};

}  // namespace quadrell
