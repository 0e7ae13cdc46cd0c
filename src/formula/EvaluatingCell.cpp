#include "formula/EvaluatingCell.h"

#include <algorithm>

namespace quadrell {

namespace {
thread_local EvaluatingCell* gEvaluating = nullptr;
// A formula reaching more areas than this (an OFFSET per position of a large
// array) is left to the volatile recalculation for the rest.
constexpr size_t kMaxReached = 64;
}  // namespace

EvaluatingCell::EvaluatingCell(Cell* cell) : cell_(cell), previous_(gEvaluating) { gEvaluating = this; }
EvaluatingCell::~EvaluatingCell() { gEvaluating = previous_; }
Cell* EvaluatingCell::Current() { return gEvaluating ? gEvaluating->cell_ : nullptr; }

void EvaluatingCell::NoteReached(const ReachedArea& area) {
  if (!gEvaluating || !area.sheet) return;
  std::vector<ReachedArea>& reached = gEvaluating->reached_;
  if (reached.size() >= kMaxReached || std::find(reached.begin(), reached.end(), area) != reached.end()) return;
  reached.push_back(area);
}

}  // namespace quadrell
