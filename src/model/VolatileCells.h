#pragma once
// The cells of a workbook whose formulas call a function whose value changes
// without any input changing (NOW, TODAY, RAND, RANDBETWEEN, OFFSET,
// INDIRECT, CELL). They compute again after every change, once the event that
// made it is done, and when the workbook is saved or exported.
#include <unordered_set>

namespace quadrell {

class Cell;
class Formula;

class VolatileCells {
 public:
  VolatileCells() = default;
  ~VolatileCells();
  VolatileCells(const VolatileCells&) = delete;
  VolatileCells& operator=(const VolatileCells&) = delete;

  void Add(Cell* cell) { cells_.insert(cell); }
  void Remove(Cell* cell) { cells_.erase(cell); }
  bool Empty() const { return cells_.empty(); }
  bool Holds(Cell* cell) const { return cells_.count(cell) != 0; }
  // Computes every volatile cell again, and the cells that read them.
  void Recalculate();
  // A value of the workbook changed: the volatile cells compute again once
  // the event being handled is done (a paste of many cells asks once).
  void NoteChange();

 private:
  std::unordered_set<Cell*> cells_;
  bool recalculating_ = false;
  bool queued_ = false;
};

// Whether the formula calls a volatile function.
bool CallsVolatileFunction(const Formula& formula);

}  // namespace quadrell
