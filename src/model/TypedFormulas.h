#pragma once
// Typed formulas take their meaning from the setting that says whether they
// compute as other spreadsheet programs compute them; when it changes, every
// typed formula of a workbook is read again. Formulas read from files keep
// their file meaning.
namespace quadrell {

class Workbook;

// Reads every typed formula of the workbook again under the current setting
// and recomputes it; returns the number of formulas read again.
int RecompileTypedFormulas(Workbook& workbook);

}  // namespace quadrell
