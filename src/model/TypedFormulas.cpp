#include "model/TypedFormulas.h"

#include <vector>

#include "model/Cell.h"
#include "model/Sheet.h"
#include "model/Workbook.h"

namespace quadrell {

int RecompileTypedFormulas(Workbook& workbook) {
  int count = 0;
  for (int32_t s = 0; s < workbook.GetSheetCount(); ++s) {
    Sheet* sheet = workbook.GetSheet(s);
    if (!sheet) continue;
    // Collected first: typing a formula again changes what the sheet stores.
    std::vector<Cell*> typed;
    sheet->ForEachStoredCell(-1, -1, -1, -1, [&](Cell* cell) {
      const Formula* formula = cell->GetFormula();
      if (formula && formula->GetRoot() && formula->Origin() != FormulaOrigin::kFile && !cell->IsMatrixMember()) {
        typed.push_back(cell);
      }
    });
    for (Cell* cell : typed) {
      // A spill of an earlier one may have taken the cell over meanwhile.
      if (cell->IsMatrixMember() || !cell->GetFormula()) continue;
      cell->SetInput(cell->GetInput());
      ++count;
    }
  }
  return count;
}

}  // namespace quadrell
