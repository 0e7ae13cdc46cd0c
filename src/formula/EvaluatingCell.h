#pragma once
// The cell whose formula is being computed on this thread, for the functions
// that read their own position (ROW() and COLUMN() without argument). A
// formula computed outside a cell has none.
namespace quadrell {

class Cell;

class EvaluatingCell {
 public:
  explicit EvaluatingCell(Cell* cell);
  ~EvaluatingCell();
  EvaluatingCell(const EvaluatingCell&) = delete;
  EvaluatingCell& operator=(const EvaluatingCell&) = delete;
  // Null outside a cell's computation.
  static Cell* Current();

 private:
  Cell* previous_;
};

}  // namespace quadrell
