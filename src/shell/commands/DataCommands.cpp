/*
 * Sheet-window commands for deleting cell contents, switching the auto filter and creating or
 * rebuilding pivot tables. DataRegion grows a single selected cell into the block of filled cells
 * around it, and the filter and pivot commands use it. Each change is applied first and then
 * handed to the window's undo list with AddAction, after which the views are refreshed.
 */
#include "shell/commands/DataCommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/Action.h"
#include "model/Cell.h"
#include "model/Filter.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Util.h"
#include "model/Workbook.h"
#include "context/ApplicationContext.h"
#include "model/PivotTable.h"
#include "platform/Dialogs.h"
#include "shell/Application.h"
#include "shell/commands/CommandSupport.h"
#include "shell/toolboxes/PivotToolbox.h"
#include "value/Unicode.h"
#include "view/SheetContainer.h"
#include "view/SheetGadget.h"
#include "view/SheetWindowParts.h"
#include "view/SheetsGadget.h"

namespace quadrell {

namespace {

// Rows count from 1 and columns from 0, so the row limit is the row count while the column limit
// is one less than the column count.
constexpr int32_t kLastRow = kSheetRows;
constexpr int64_t kMaxPivotColumns = 900;
constexpr int32_t kLastColumn = kSheetColumns - 1;

// A missing row or cell, or a cell with an empty value, counts as not filled.
bool Filled(const Sheet& sheet, int32_t row, int32_t column) {
  Row* r = sheet.FindRow(row);
  Cell* cell = r ? r->FindCell(column) : nullptr;
  return cell && cell->GetValue()->Kind() != ValueKind::Empty;
}

// Any filled cell in the row between the columns (clamped to the sheet).
bool RowHasData(const Sheet& sheet, int32_t row, int32_t firstColumn, int32_t lastColumn) {
  Row* r = sheet.FindRow(row);
  if (!r) return false;
  // The range also stops at the row's last column, so stored cells beyond it are never looked up.
  lastColumn = std::min({lastColumn, kLastColumn, r->GetLastColumn()});
  for (int32_t c = std::max(firstColumn, 0); c <= lastColumn; ++c) {
    if (Filled(sheet, row, c)) return true;
  }
  return false;
}

bool ColumnHasData(const Sheet& sheet, int32_t column, int32_t firstRow, int32_t lastRow) {
  // Rows past the sheet's highest used row are never scanned.
  lastRow = std::min({lastRow, kLastRow, sheet.GetMaxRow()});
  for (int32_t r = std::max(firstRow, 1); r <= lastRow; ++r) {
    if (Filled(sheet, r, column)) return true;
  }
  return false;
}

}  // namespace

DataBlock DataRegion(const Sheet& sheet, int32_t row, int32_t column) {
  // Fields are in the order first column, first row, last column, last row.
  DataBlock b{column, row, column, row};
  // Growth only ever enables more growth, so growing rows until they stop and
  // then columns, over and over, ends at the same block as growing side by
  // side, without re-reading every column after each new row.
  bool grown = true;
  // The loop ends after a pass that grows nothing, and bounds only grow up to the sheet limits, so
  // it always ends.
  while (grown) {
    grown = false;
    // Each test spans one column beyond each side, so diagonal neighbours join. Starting at column
    // 1, row 3 with data at column 2, row 4: row 4 is filled in columns 0..2, so lastRow becomes
    // 4; column 2 is filled in rows 2..5, so lastColumn becomes 2.
    while (b.firstRow > 1 && RowHasData(sheet, b.firstRow - 1, b.firstColumn - 1, b.lastColumn + 1)) {
      --b.firstRow;
      grown = true;
    }
    while (b.lastRow < kLastRow && RowHasData(sheet, b.lastRow + 1, b.firstColumn - 1, b.lastColumn + 1)) {
      ++b.lastRow;
      grown = true;
    }
    while (b.firstColumn > 0 && ColumnHasData(sheet, b.firstColumn - 1, b.firstRow - 1, b.lastRow + 1)) {
      --b.firstColumn;
      grown = true;
    }
    while (b.lastColumn < kLastColumn && ColumnHasData(sheet, b.lastColumn + 1, b.firstRow - 1, b.lastRow + 1)) {
      ++b.lastColumn;
      grown = true;
    }
  }
  return b;
}

void DeleteContents(Application& application) {
  SheetContainer* sheets = SheetsOf(application);
  // A selected object is deleted instead of cells, and then nothing else happens.
  if (!sheets || sheets->DeleteSelectedObject()) return;
  Sheet* sheet = sheets->GetWorkbook().GetActiveSheet();
  const Range* selection = sheet ? sheet->GetSelection() : nullptr;
  if (selection) {
    std::vector<Cell*> filled;
    // Only cells with input, a formula or a value are collected, so the undo record holds just the
    // cells that change.
    sheet->ForEachStoredCell(selection->GetFirstColumn(), selection->GetFirstRow(), selection->GetLastColumn(),
                             selection->GetLastRow(), [&](Cell* cell) {
                               if (!cell->IsInputEmpty() || cell->HasFormula() ||
                                   cell->GetValue()->Kind() != ValueKind::Empty) {
                                 filled.push_back(cell);
                               }
                             });
    // With nothing filled no undo entry is made, but the formula bar is still cleared and the
    // views refreshed.
    if (!filled.empty()) {
      auto clear = std::make_unique<ClearCellsAction>(filled);
      clear->Redo();
      auto group = std::make_unique<GroupAction>();
      group->AddAction(std::move(clear));
      application.AddAction(std::move(group));
    }
  }
  sheets->ClearFormulaBar();
  application.RefreshViews(true);
}

void ToggleFilter(Application& application) {
  SheetGadget* view = ActiveViewOf(application);
  if (!view || !view->GetSheet() || !view->GetSelection()) return;
  Sheet& sheet = *view->GetSheet();
  // An existing filter is removed whatever the selection is.
  if (sheet.GetFilter()) {
    // Taken off with its order and column settings kept for an undo.
    auto action = std::make_unique<FilterToggleAction>(&sheet, nullptr);
    action->Do();
    application.AddAction(std::move(action));
    application.RefreshViews(true);
    return;
  }
  const AreaRange& selection = *view->GetSelection();
  // A selection with a negative first column or row makes no filter.
  if (selection.GetFirstColumn() < 0 || selection.GetFirstRow() < 0) return;
  DataBlock block{selection.GetFirstColumn(), selection.GetFirstRow(), selection.GetLastColumn(),
                  selection.GetLastRow()};
  // A single cell grows into its data region; a larger selection is used exactly.
  if (block.firstColumn == block.lastColumn && block.firstRow == block.lastRow) {
    block = DataRegion(sheet, block.firstRow, block.firstColumn);
  }
  AreaRange range(block.firstColumn, block.firstRow, block.lastColumn, block.lastRow, &sheet);
  auto action = std::make_unique<FilterToggleAction>(&sheet, std::make_unique<Filter>(&sheet, range));
  action->Do();
  application.AddAction(std::move(action));
  application.RefreshViews(true);
}

namespace {

// "Pivot", or "Pivot2", "Pivot3"... when a sheet has that name: a file's
// sheet names are unique, and a second table must not make a workbook that
// cannot be saved as one.
std::u16string PivotSheetName(const Workbook& workbook) {
  std::u16string name = u"Pivot";
  // Tries "Pivot", then "Pivot2", "Pivot3", and so on: with "Pivot" and "Pivot2" taken, the result
  // is "Pivot3".
  for (int n = 2; !SheetNameProblem(workbook, nullptr, name).empty(); ++n) {
    name = u"Pivot" + AsciiToUtf16(std::to_string(n));
  }
  return name;
}

void ShowPivotFailure(Application& application, const PivotTable& pivot) {
  ShowError(&application.GetWindow(), Text("toolbar:pivot"),
            TextWithArgument("pivot:failed", Utf8ToUtf16(pivot.GetError())));
}

}  // namespace

bool RebuildPivotTable(Application& application, PivotTable& pivot) {
  PivotOutput output;
  // A failed computation writes nothing and shows the table's error.
  if (!pivot.Compute(output)) {
    ShowPivotFailure(application, pivot);
    return false;
  }
  std::vector<std::pair<int32_t, int32_t>> inTheWay = pivot.CellsInTheWay(output);
  // Output that covers no occupied cells is written without an undo entry.
  if (inTheWay.empty()) {
    pivot.Write(output);
    return true;
  }
  // If the user declines, nothing is written and the result is false.
  if (!AskYesNo(&application.GetWindow(), Text("toolbar:pivot"),
                TextWithArgument("pivot:overwrite", Utf8ToUtf16(std::to_string(inTheWay.size()))))) {
    return false;
  }
  // The user's cells come back with an undo; the table's own output is
  // derived and follows the next build.
  Sheet* sheet = pivot.GetTargetSheet();
  std::vector<std::unique_ptr<CellValueAction>> actions;
  actions.reserve(inTheWay.size());
  // Each action is made from its cell before Write and finished after it, which is why the two
  // loops sit on either side of the write.
  for (auto [row, column] : inTheWay) actions.push_back(std::make_unique<CellValueAction>(sheet->GetCellDirect(row, column)));
  pivot.Write(output);
  auto group = std::make_unique<GroupAction>();
  for (auto& action : actions) {
    action->Finish();
    group->AddAction(std::move(action));
  }
  application.AddAction(std::move(group));
  return true;
}

void NewPivotTable(Application& application) {
  SheetGadget* view = ActiveViewOf(application);
  SheetContainer* sheets = SheetsOf(application);
  if (!view || !sheets || !view->GetSheet() || !view->GetSelection()) return;
  const AreaRange* s = view->GetSelection();
  // Any negative bound makes no table.
  if (s->GetFirstColumn() < 0 || s->GetFirstRow() < 0 || s->GetLastColumn() < 0 || s->GetLastRow() < 0) return;
  Sheet* source = view->GetSheet();
  DataBlock block{s->GetFirstColumn(), s->GetFirstRow(), s->GetLastColumn(), s->GetLastRow()};
  if (s->GetCellCount() == 1) block = DataRegion(*source, s->GetFirstRow(), s->GetFirstColumn());
  // Each source column takes two columns of the database table, which has a limit.
  if (static_cast<int64_t>(block.lastColumn) - block.firstColumn + 1 > kMaxPivotColumns) {
    ShowError(&application.GetWindow(), Text("toolbar:pivot"), TextWithArgument("pivot:tooWide", u"900"));
    return;
  }
  Workbook* workbook = &sheets->GetWorkbook();
  AreaRange range(block.firstColumn, block.firstRow, block.lastColumn, block.lastRow, source);
  auto pivot = std::make_unique<PivotTable>(source, range);
  // Errors found when the table is built are reported before any sheet is added, leaving the
  // workbook unchanged.
  if (!pivot->GetError().empty()) {
    ShowPivotFailure(application, *pivot);
    return;
  }
  Sheet* target = workbook->AddSheet(PivotSheetName(*workbook));
  PivotTable* added = target->AddPivotTable(std::move(pivot));
  if (!added->GetError().empty()) {
    // No sheet that looks like an (empty) result.
    ShowPivotFailure(application, *added);
    // The sheet added for the failed table is removed again, and no undo entry is made.
    workbook->RemoveSheet(target);
    application.RefreshViews(true);
    return;
  }
  // The new sheet with its pivot table is one step of the undo list.
  application.AddAction(std::make_unique<AddSheetAction>(workbook, target));
  // After recording, the new sheet becomes active and shown, and a toolbox for the table is
  // docked; the sheet owns the table that the toolbox points to.
  workbook->SetActiveSheet(target);
  view->SetSheet(target);
  application.AddToolbox(std::make_unique<PivotToolbox>(added, application));
  if (SheetTabs* tabs = sheets->GetSheetTabs()) tabs->Repaint();
  application.RefreshViews(true);
}

}  // namespace quadrell
