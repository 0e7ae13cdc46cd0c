// Every destructive action of the grid is one step of Ctrl+Z and Ctrl+Y.
#include <gtest/gtest.h>

#include "SheetViewTestSupport.h"
#include "model/Action.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/Row.h"
#include "object/Comment.h"
#include "object/SheetAnchor.h"
#include "shell/popups/PopupMenu.h"
#include "value/Unicode.h"
#include "value/Value.h"

namespace quadrell {
namespace {

class GridUndoTest : public test::SheetWindowTest {
 protected:
  // Undo and redo go through the Z and Y shortcuts rather than app->Undo, so the grid's own key
  // handling is part of every check.
  void Undo() { Shortcut(Qt::Key_Z); }
  void Redo() { Shortcut(Qt::Key_Y); }
  // Opens the header menu at the point and chooses an entry with the keys.
  void ChooseFromMenu(QPoint at, int entry) {
    QTest::mouseClick(canvas, Qt::RightButton, {}, at);
    PopupMenu* menu = OpenPopupMenu();
    ASSERT_NE(menu, nullptr);
    // Keys sent before the menu's canvas has focus would not reach it, so the wait comes before
    // the first Down.
    ASSERT_TRUE(test::WaitFor([&] { return menu->GetCanvas().HasFocus(); }));
    auto* menuCanvas = test::CanvasOf(menu->GetCanvas());
    // Nothing is highlighted when the menu opens, so entry k needs k + 1 Down presses: for entry 1
    // (Delete row) the loop presses Down twice and Highlighted() must then be 1.
    for (int k = 0; k <= entry; ++k) QTest::keyClick(menuCanvas, Qt::Key_Down);
    EXPECT_EQ(menu->Highlighted(), entry);
    QTest::keyClick(menuCanvas, Qt::Key_Return);
    test::Settle();
    // Return both runs the entry and closes the menu; a menu still open would mean the choice was
    // not taken.
    EXPECT_EQ(OpenPopupMenu(), nullptr);
  }
  // x = 10 lies in the row header left of column 0, and y is 5 pixels below the row's top whatever
  // its height; ColumnHeader likewise uses y = 8 in the column header band and takes the column's
  // left edge from row 1.
  QPoint RowHeader(int32_t row) const { return QPoint(10, view->CellBox(row, 0).y + 5); }
  QPoint ColumnHeader(int32_t column) const { return QPoint(view->CellBox(1, column).x + 10, 8); }
  // Reads the computed value, not the input, so formula results can be compared; the cell must
  // already hold a value.
  double Number(int32_t row, int32_t column) const { return CellAt(row, column)->GetValue()->Number(); }
};

TEST_F(GridUndoTest, DeleteEmptiesTheSelectionAsOneStepThatComesBackWithFormulasAndFormats) {
  CellAt(1, 0)->SetInput(u"1");
  CellAt(1, 1)->SetInput(u"text");
  CellAt(2, 0)->SetInput(u"=A1+1");
  CellAt(2, 1)->SetValue(NewNumber(1200.5, 4));  // shown with thousands, from a file
  // D1 sums A1:B2: 1, the text adding nothing, 2 and 1200.5 give 1203.5, which every undo below
  // must bring back.
  CellAt(1, 3)->SetInput(u"=SUM(A1:B2)");
  CellAt(5, 5)->SetInput(u"outside");
  CellAt(3, 0)->SetInput(u"before");
  view->Redraw(true);
  ASSERT_EQ(Shown(2, 1), u"1.200,50");
  size_t steps = app->UndoCount();
  // Arguments run column, row, column, row: A1:B2, exactly the four cells D1 reads; D1 itself and
  // F5 stay outside.
  Select(0, 1, 1, 2);
  Key(Qt::Key_Delete);
  // Four cells emptied by one key press count as a single step.
  EXPECT_EQ(app->UndoCount(), steps + 1);
  for (auto [r, c] : {std::pair{1, 0}, {1, 1}, {2, 0}, {2, 1}}) EXPECT_EQ(Input(r, c), u"") << r << "," << c;
  // D1 recalculates at once: every cell it sums is empty, so 0.
  EXPECT_EQ(Number(1, 3), 0);
  EXPECT_EQ(Input(5, 5), u"outside");
  Undo();
  EXPECT_EQ(Input(1, 0), u"1");
  EXPECT_EQ(Input(1, 1), u"text");
  EXPECT_EQ(Input(2, 0), u"=A1+1");
  EXPECT_EQ(Number(2, 0), 2);
  EXPECT_EQ(Shown(2, 1), u"1.200,50");
  EXPECT_EQ(Number(1, 3), 1203.5);
  // The step before the delete is still there to undo.
  EXPECT_EQ(app->UndoCount(), steps);
  Redo();
  EXPECT_EQ(Input(2, 0), u"");
  EXPECT_EQ(Number(1, 3), 0);

  // Ctrl+A, Delete on a whole sheet creates nothing and comes back in one step.
  Undo();
  // A whole-sheet delete must not create cells down to the last row: the sheet's extent stays as
  // it was.
  int32_t maxRow = sheet()->GetMaxRow();
  Shortcut(Qt::Key_A);
  Key(Qt::Key_Delete);
  EXPECT_EQ(sheet()->GetMaxRow(), maxRow);
  EXPECT_EQ(Input(5, 5), u"");
  EXPECT_EQ(Input(3, 0), u"");
  // One undo restores every cell, including ones far from the first selection, and D1's total with
  // them.
  Undo();
  EXPECT_EQ(Input(5, 5), u"outside");
  EXPECT_EQ(Input(3, 0), u"before");
  EXPECT_EQ(Number(1, 3), 1203.5);
}

TEST_F(GridUndoTest, UndoingAPastedCutPutsTheSourceBackAlsoWhenTheyOverlap) {
  struct Case {
    int32_t targetRow, targetColumn;
  };
  // A1:A2 is cut and pasted once beside itself (C1:C2) and once one row down (A2:A3), where target
  // and source share A2.
  for (Case k : {Case{1, 2}, Case{2, 0}}) {
    // Failures are labelled 12 or 20 after the case's row and column.
    SCOPED_TRACE(k.targetRow * 10 + k.targetColumn);
    CellAt(1, 0)->SetInput(u"1");
    CellAt(2, 0)->SetInput(u"2");
    view->Redraw(true);
    Select(0, 1, 0, 2);
    Shortcut(Qt::Key_X);
    test::Settle();
    ClickCell(k.targetRow, k.targetColumn);
    Shortcut(Qt::Key_V);
    EXPECT_EQ(Input(k.targetRow, k.targetColumn), u"1");
    EXPECT_EQ(Input(k.targetRow + 1, k.targetColumn), u"2");
    // The source is checked only in the case where it lies outside the target.
    if (k.targetColumn != 0) {
      EXPECT_EQ(Input(1, 0), u"");
    }
    Undo();
    EXPECT_EQ(Input(1, 0), u"1");
    EXPECT_EQ(Input(2, 0), u"2");
    if (k.targetColumn != 0) {
      EXPECT_EQ(Input(1, k.targetColumn), u"");
    }
    // In the overlapping case the paste wrote into A3; the undo must leave it empty again.
    EXPECT_EQ(Input(3, 0), u"");
    Redo();
    EXPECT_EQ(Input(k.targetRow, k.targetColumn), u"1");
    EXPECT_EQ(Input(k.targetRow + 1, k.targetColumn), u"2");
    if (k.targetColumn != 0) {
      EXPECT_EQ(Input(2, 0), u"");
    }
    // Each case ends at the starting state, so the next one's inputs and cut begin from the same
    // sheet.
    Undo();
  }
}

TEST_F(GridUndoTest, DeletingARowFromItsMenuComesBackWithCellsHeightStyleAndFormulas) {
  CellAt(1, 0)->SetInput(u"1");
  CellAt(2, 0)->SetInput(u"2");
  CellAt(3, 0)->SetInput(u"3");
  CellAt(5, 2)->SetInput(u"=A2*10");
  CellAt(6, 2)->SetInput(u"=SUM(A1:A3)");
  sheet()->GetRow(2)->SetHeight(30, true);
  StyleRecord red = CellAt(2, 0)->CopyStyle();
  red.fillColor = 0x0000FF;
  CellAt(2, 0)->SetStyle(red);
  view->Redraw(true);
  ChooseFromMenu(RowHeader(2), 1);  // Delete row
  // Rows below move up one: A2 now holds 3, and the sum from C6 sits in C5 with its range shrunk
  // to A1:A2, 1 + 3 = 4.
  EXPECT_EQ(Input(2, 0), u"3");
  EXPECT_EQ(Number(5, 2), 4);
  Undo();
  EXPECT_EQ(Input(2, 0), u"2");
  EXPECT_EQ(Input(3, 0), u"3");
  // The height returns with the row, C5's =A2*10 reads 2 again for 20, and C6 sums 1 + 2 + 3 = 6.
  EXPECT_EQ(sheet()->GetRowHeight(2), 30);
  EXPECT_EQ(CellAt(2, 0)->GetStyle()->fillColor, Colour{0x0000FF});
  EXPECT_EQ(Input(5, 2), u"=A2*10");
  EXPECT_EQ(Number(5, 2), 20);
  EXPECT_EQ(Number(6, 2), 6);
  Redo();
  EXPECT_EQ(Input(2, 0), u"3");
  EXPECT_EQ(Number(5, 2), 4);
  Undo();
  EXPECT_EQ(Number(5, 2), 20);

  // Adding a row above: undo takes it out, redo brings the same row back.
  ChooseFromMenu(RowHeader(2), 0);
  EXPECT_EQ(Input(3, 0), u"2");
  EXPECT_EQ(Input(6, 2), u"=A3*10");
  Undo();
  EXPECT_EQ(Input(2, 0), u"2");
  EXPECT_EQ(Number(5, 2), 20);
  Redo();
  EXPECT_EQ(Input(3, 0), u"2");
  // Typing into the added row, then both steps back and forth: the typing
  // lands in the very row that came back.
  ClickCell(2, 0);
  Type("new");
  Key(Qt::Key_Return);
  // The first undo takes back the typing, the second the inserted row; the redos replay them in
  // order, so "new" must land in the reinserted row 2 and not in the row that moved down.
  Undo();
  Undo();
  EXPECT_EQ(Input(2, 0), u"2");
  Redo();
  Redo();
  EXPECT_EQ(Input(2, 0), u"new");
  EXPECT_EQ(Input(3, 0), u"2");
}

// The header menu deletes every selected whole row (column) when the clicked
// one is among them, as one step, and ranges over them shrink as they would
// line by line; a click outside the selection deletes that line alone.
TEST_F(GridUndoTest, DeletingSelectedRowsOrColumnsIsOneStep) {
  for (int32_t r = 1; r <= 5; ++r) CellAt(r, 0)->SetInput(AsciiToUtf16(std::to_string(r)));
  Cell* sum = CellAt(1, 3);
  sum->SetInput(u"=SUM(A1:A5)");
  Cell* pair = CellAt(1, 5);
  pair->SetInput(u"=SUM(A1:C1)");
  view->Redraw(true);
  size_t steps = app->UndoCount();
  // Column -1 selects whole rows: rows 2 to 4.
  Select(-1, 2, -1, 4);
  // Row 3 lies inside the selection, so rows 2 to 4 go at once, and A1:A5 shrinks to A1:A2,
  // holding 1 and 5: 6.
  ChooseFromMenu(RowHeader(3), 1);  // Delete row
  EXPECT_EQ(app->UndoCount(), steps + 1);
  EXPECT_EQ(sum->GetInput(), u"=SUM(A1:A2)");
  EXPECT_EQ(sum->GetValue()->Number(), 6);
  Undo();
  EXPECT_EQ(sum->GetInput(), u"=SUM(A1:A5)");
  EXPECT_EQ(sum->GetValue()->Number(), 15);
  EXPECT_EQ(Input(3, 0), u"3");
  ChooseFromMenu(RowHeader(5), 1);  // outside the selection: row 5 alone
  EXPECT_EQ(sum->GetInput(), u"=SUM(A1:A4)");
  Undo();

  // Row -1 selects whole columns: A to C, which hold every cell of F1's range.
  Select(0, -1, 2, -1);
  ChooseFromMenu(ColumnHeader(1), 1);  // Delete column: A to C
  // The undos above brought the count back to steps, so this delete is again exactly one step.
  EXPECT_EQ(app->UndoCount(), steps + 1);
  EXPECT_EQ(pair->GetInput(), u"=SUM(#REF!)");
  EXPECT_EQ(pair->GetText(), u"Ref");
  // D1 reads column A too, so it shows the reference error as well.
  EXPECT_EQ(sum->GetText(), u"Ref");
  Undo();
  EXPECT_EQ(pair->GetInput(), u"=SUM(A1:C1)");
  // A1 holds 1 and B1 and C1 are empty, so the restored sum is 1.
  EXPECT_EQ(pair->GetValue()->Number(), 1);
}

TEST_F(GridUndoTest, ColumnsComeBackFromDeletingAndHidingAndRowsFromHiding) {
  CellAt(1, 0)->SetInput(u"5");
  CellAt(1, 1)->SetInput(u"7");
  CellAt(1, 2)->SetInput(u"=A1+B1");
  sheet()->GetColumn(1)->SetWidth(140);
  view->Redraw(true);
  // B is removed: C1 moves into B1, and its reference to B becomes #REF!.
  ChooseFromMenu(ColumnHeader(1), 1);  // Delete column
  EXPECT_EQ(Input(1, 1), u"=A1+#REF!");
  Undo();
  EXPECT_EQ(Input(1, 1), u"7");
  EXPECT_EQ(sheet()->GetColumnWidth(1), 140);
  EXPECT_EQ(Number(1, 2), 12);
  Redo();
  EXPECT_EQ(Input(1, 0), u"5");
  EXPECT_EQ(Input(1, 1), u"=A1+#REF!");
  Undo();
  EXPECT_EQ(Number(1, 2), 12);

  // Inserting left of A pushes A1's 5 into B1; the undo moves it back, and C1 is again 5 + 7 = 12.
  ChooseFromMenu(ColumnHeader(0), 0);  // Add column left
  EXPECT_EQ(Input(1, 1), u"5");
  Undo();
  EXPECT_EQ(Input(1, 0), u"5");
  EXPECT_EQ(Number(1, 2), 12);

  ChooseFromMenu(ColumnHeader(1), 2);  // Hide column
  // Hiding sets the width to 0; the undo restores the 140 set above, not a default width.
  EXPECT_EQ(sheet()->GetColumnWidth(1), 0);
  Undo();
  EXPECT_EQ(sheet()->GetColumnWidth(1), 140);
  Redo();
  EXPECT_EQ(sheet()->GetColumnWidth(1), 0);
  Undo();

  ChooseFromMenu(RowHeader(2), 2);  // Hide row
  EXPECT_EQ(sheet()->GetRowHeight(2), 0);
  Undo();
  EXPECT_EQ(sheet()->GetRowHeight(2), 18);
  Redo();
  EXPECT_EQ(sheet()->GetRowHeight(2), 0);
  // Showing it again from its marker is a step of its own.
  view->Redraw(true);
  // With row 2 at height 0, the top edge of row 3 is where it is hidden; x = 6 lies in the row
  // header.
  QPoint marker(6, view->CellBox(3, 0).y);
  MoveTo(marker);
  Click(marker);
  EXPECT_EQ(sheet()->GetRowHeight(2), 18);
  Undo();
  EXPECT_EQ(sheet()->GetRowHeight(2), 0);
}

TEST_F(GridUndoTest, ADeletedObjectComesBackWithItsContent) {
  // The cell is given a pointer to the record, so the record is static and outlives the test body;
  // its first value is replaced at once by one bound to B2.
  static CommentRecord record(u"ann", u"hi", nullptr);
  record = CommentRecord(u"ann", u"note", CellAt(2, 1));
  CellAt(2, 1)->SetComment(&record);
  ShowComment(sheet(), CellAt(2, 1));
  ASSERT_EQ(sheet()->ObjectCount(), 1);
  // ResetObjects and NextObject walk the sheet's objects; with one object, the first call yields
  // the comment's anchor.
  sheet()->ResetObjects(1);
  auto* anchor = dynamic_cast<ObjectAnchor*>(sheet()->NextObject());
  ASSERT_NE(anchor, nullptr);
  view->Redraw(true);
  view->SetSelectedObject(anchor);
  Key(Qt::Key_Delete);
  EXPECT_EQ(sheet()->ObjectCount(), 0);
  Undo();
  ASSERT_EQ(sheet()->ObjectCount(), 1);
  sheet()->ResetObjects(1);
  // Undo brings back the very anchor that was deleted, not a new one, and the cell's comment text
  // with it.
  EXPECT_EQ(sheet()->NextObject(), anchor);
  EXPECT_EQ(anchor->GetObject()->GetKind(), kObjectComment);
  EXPECT_EQ(CellAt(2, 1)->GetComment()->GetText(), u"note");
  Redo();
  EXPECT_EQ(sheet()->ObjectCount(), 0);
  Undo();
  EXPECT_EQ(sheet()->ObjectCount(), 1);
}

TEST_F(GridUndoTest, ABrushStrokeAndTheFormatPainterAreOneStepEach) {
  view->Redraw(true);
  size_t steps = app->UndoCount();
  // A drag across row 1 from column 0 to 3 is one stroke and so one undo step.
  view->StartBrush(true, 0x00FF00);
  Drag(Centre(1, 0), Centre(1, 3));
  EXPECT_EQ(app->UndoCount(), steps + 1);
  for (int32_t c = 0; c <= 3; ++c) EXPECT_EQ(CellAt(1, c)->GetStyle()->fillColor, Colour{0x00FF00}) << c;
  Undo();
  for (int32_t c = 0; c <= 3; ++c) EXPECT_EQ(CellAt(1, c)->GetStyle()->fillColor, kWhite) << c;
  Redo();
  EXPECT_EQ(CellAt(1, 2)->GetStyle()->fillColor, Colour{0x00FF00});
  // The stop button ends the brush.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() - 100, 40));
  ASSERT_EQ(view->GetMouseMode(), kMouseNone);

  // A1, filled by the stroke, is the painter's source; the drag covers A3:B4.
  ClickCell(1, 0);
  view->StartFormatPainter();
  Drag(Centre(3, 0), Centre(4, 1));
  EXPECT_EQ(CellAt(4, 1)->GetStyle()->fillColor, Colour{0x00FF00});
  Undo();
  EXPECT_EQ(CellAt(4, 1)->GetStyle()->fillColor, kWhite);
  // The whole painted range goes back in one undo, the first cell as well as the last.
  EXPECT_EQ(CellAt(3, 0)->GetStyle()->fillColor, kWhite);
  Redo();
  EXPECT_EQ(CellAt(3, 0)->GetStyle()->fillColor, Colour{0x00FF00});
}

TEST_F(GridUndoTest, AFilterSortIsTakenBack) {
  CellAt(1, 0)->SetInput(u"n");
  CellAt(2, 0)->SetInput(u"3");
  CellAt(3, 0)->SetInput(u"1");
  CellAt(4, 0)->SetInput(u"2");
  // Column 0, rows 1 to 4: the header n over the values 3, 1 and 2.
  AreaRange area(0, 1, 0, 4, sheet());
  sheet()->SetFilter(std::make_unique<Filter>(sheet(), area));
  // The action is run here and then handed to the app, so the undo reverses a sort that has
  // already happened.
  auto sort = std::make_unique<FilterSortAction>(sheet(), 0, 0);
  sort->Do();
  app->AddAction(std::move(sort));
  view->Redraw(true);
  // Ascending order below the header: 1, 2, 3.
  EXPECT_EQ(Shown(2, 0), u"1");
  EXPECT_EQ(Shown(4, 0), u"3");
  Undo();
  EXPECT_EQ(Shown(2, 0), u"3");
  EXPECT_EQ(Shown(3, 0), u"1");
  Redo();
  EXPECT_EQ(Shown(2, 0), u"1");
}

}  // namespace
}  // namespace quadrell
