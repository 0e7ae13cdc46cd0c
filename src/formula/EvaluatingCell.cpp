#include "formula/EvaluatingCell.h"

namespace quadrell {

namespace {
thread_local Cell* gEvaluating = nullptr;
}  // namespace

EvaluatingCell::EvaluatingCell(Cell* cell) : previous_(gEvaluating) { gEvaluating = cell; }
EvaluatingCell::~EvaluatingCell() { gEvaluating = previous_; }
Cell* EvaluatingCell::Current() { return gEvaluating; }

}  // namespace quadrell
