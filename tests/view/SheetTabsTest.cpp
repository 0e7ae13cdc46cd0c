// The sheet tab strip of a real sheet window, driven with the mouse and the
// keyboard on the offscreen platform.
#include <QColorDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "SheetViewTestSupport.h"
#include "context/ApplicationContext.h"
#include "shell/popups/PopupMenu.h"
#include "view/SheetsGadget.h"

namespace quadrell::test {
namespace {

// Tests get the window's tab strip, its canvas and up to three sheets, plus helpers that click,
// type and read pixels at tab positions the strip itself reports, so no test depends on fixed tab
// widths.
class SheetTabsTest : public SheetWindowTest {
 protected:
  void SetUp() override {
    SheetWindowTest::SetUp();
    // The strip is cast to SheetsGadget without a check; the assertion catches only a null strip.
    tabs = static_cast<SheetsGadget*>(container->GetSheetTabs());
    ASSERT_NE(tabs, nullptr);
    tabCanvas = CanvasOf(tabs->GetCanvas());
    ASSERT_NE(tabCanvas, nullptr);
    first = workbook().GetSheet(0);
    // Naming the first sheet lets tests provoke case-blind clashes such as typing "one".
    first->SetName(u"One");
  }

  Workbook& workbook() const { return container->GetWorkbook(); }
  // Three sheets "One", "Two", "Three", the first active.
  void ThreeSheets() {
    second = workbook().AddSheet(u"Two");
    third = workbook().AddSheet(u"Three");
  }
  // An absent tab fails the current test but still yields -1, so callers need no branch.
  int Left(const Sheet* s) const {
    std::optional<int> left = tabs->TabLeft(s);
    EXPECT_TRUE(left.has_value());
    return left.value_or(-1);
  }
  int Middle(const Sheet* s) const { return Left(s) + tabs->TabWidth(s) / 2; }
  void ClickTab(int x) { QTest::mouseClick(tabCanvas, Qt::LeftButton, {}, QPoint(x, 10)); }
  // The double click goes to the window handle, so the point is mapped from the strip's canvas
  // into window coordinates.
  void DoubleClickTab(int x) {
    QTest::mouseDClick(tabCanvas->window()->windowHandle(), Qt::LeftButton, {},
                       tabCanvas->mapTo(tabCanvas->window(), QPoint(x, 10)));
  }
  void RightClickTab(int x) { QTest::mouseClick(tabCanvas, Qt::RightButton, {}, QPoint(x, 10)); }
  void TypeInTabs(const char* text) { QTest::keyClicks(tabCanvas, text); }
  void TabKey(Qt::Key key) { QTest::keyClick(tabCanvas, key); }
  // A dialog or popup that closed hands the activation back, as a window manager does.
  void Reactivate() {
    QWidget* window = tabCanvas->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // Starts an in-place rename and types after the current name, so Rename(second, "X") leaves
  // "TwoX"; the rename and the strip's focus are asserted first because earlier keys would not
  // reach it.
  void Rename(const Sheet* s, const char* typed) {
    Reactivate();
    DoubleClickTab(Middle(s));
    ASSERT_EQ(tabs->GetRenaming(), s);
    ASSERT_TRUE(WaitFor([&] { return tabs->GetCanvas().HasFocus(); }));
    TypeInTabs(typed);
  }
  // The picture control's widget, clicked as a user clicks it.
  void ClickControl(ImageControl& control) {
    Rect r = control.ScreenRect();
    // The label is matched by its screen position and width against the control's rectangle and
    // clicked at its centre; no match fails the test instead of clicking nothing.
    for (QLabel* label : tabCanvas->window()->findChildren<QLabel*>()) {
      if (label->mapToGlobal(QPoint(0, 0)) == QPoint(r.x, r.y) && label->width() == r.width) {
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(r.width / 2, r.height / 2));
        return;
      }
    }
    ADD_FAILURE() << "no widget for the control";
  }
  // Every view shows the workbook's active sheet.
  void ExpectViewsShowActive() {
    for (const auto& v : container->GetViews()) EXPECT_EQ(v->GetSheet(), workbook().GetActiveSheet());
  }
  Colour TabPixel(int x, int y) const {
    // Reads the painted backing store, so checks see what was drawn rather than stored state.
    QRgb p = tabCanvas->Backing().pixel(x, y);
    return RgbColour(qRed(p), qGreen(p), qBlue(p));
  }

  SheetsGadget* tabs = nullptr;
  qt::CanvasWidget* tabCanvas = nullptr;
  Sheet* first = nullptr;
  // second and third stay null until ThreeSheets runs.
  Sheet* second = nullptr;
  Sheet* third = nullptr;
};

// Answers the next modal dialog as a user would.
void Answer(std::function<void(QWidget*)> answer) {
  // The zero timer fires only when the event loop runs again, that is, inside the modal dialog's
  // own loop, so Answer must be called before the call that opens the dialog; the wait then polls
  // until the dialog is the active modal widget.
  QTimer::singleShot(0, [answer = std::move(answer)] {
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    answer(QApplication::activeModalWidget());
  });
}

TEST_F(SheetTabsTest, AClickOnATabShowsItsSheetAndTheBoundaryPixelSelectsNeither) {
  ThreeSheets();
  ClickTab(Middle(second));
  EXPECT_EQ(workbook().GetActiveSheet(), second);
  EXPECT_EQ(view->GetSheet(), second);
  // The active tab is filled, the others are not; typing still goes to the grid.
  EXPECT_EQ(TabPixel(Left(second) + 1, 5), 0xEEEEEEu);
  EXPECT_EQ(TabPixel(Left(first) + 1, 5), 0xFFFFFFu);
  EXPECT_TRUE(view->GetCanvas().HasFocus());

  // Left(third) and Left(second) are pixels where two tabs meet, the third x lies just past the
  // last tab and the last in empty strip: no click changes the active sheet.
  for (int x : {Left(third), Left(second), Left(third) + tabs->TabWidth(third), tabs->GetCanvas().Bounds().width - 2}) {
    ClickTab(x);
    EXPECT_EQ(workbook().GetActiveSheet(), second) << "click at " << x;
  }
  // One pixel right of the boundary belongs to the third tab.
  ClickTab(Left(third) + 1);
  EXPECT_EQ(view->GetSheet(), third);
}

TEST_F(SheetTabsTest, ATabClickEndsTheCellBeingTypedBeforeTheSheetChanges) {
  ThreeSheets();
  ClickCell(2, 1);
  Type("kept");
  ASSERT_TRUE(view->IsEditing());
  // The typed text is stored in B2 of the first sheet before the view switches, not lost or
  // written to the third sheet.
  ClickTab(Middle(third));
  EXPECT_EQ(first->GetCellText(2, 1), u"kept");
  EXPECT_EQ(view->GetSheet(), third);
}

TEST_F(SheetTabsTest, ADoubleClickRenamesInPlaceAsOneUndoStep) {
  ThreeSheets();
  size_t undo = app->UndoCount();
  // The rename starts as TwoX; Backspace removes the X, and Y then makes TwoY.
  Rename(second, "X");
  TabKey(Qt::Key_Backspace);
  TypeInTabs("Y");
  EXPECT_EQ(tabs->GetRenameText(), u"TwoY");
  TabKey(Qt::Key_Return);
  EXPECT_EQ(second->GetName(), u"TwoY");
  EXPECT_EQ(tabs->GetRenaming(), nullptr);
  // After Return the grid takes the focus back, which may happen after the key returns, hence the
  // wait.
  EXPECT_TRUE(WaitFor([&] { return view->GetCanvas().HasFocus(); }));
  ASSERT_EQ(app->UndoCount(), undo + 1);
  app->Undo();
  EXPECT_EQ(second->GetName(), u"Two");
  app->Redo();
  EXPECT_EQ(second->GetName(), u"TwoY");

  // Composed text (a dead key, an input method) arrives as its characters; control characters never do.
  Rename(third, "");
  QInputMethodEvent composed;
  // The commit string holds three characters; the middle one is a control character and is
  // dropped, as the expected text shows.
  composed.setCommitString(QString::fromUtf16(u"\u00E9\u0085\u00DF"));
  QCoreApplication::sendEvent(tabCanvas, &composed);
  EXPECT_EQ(tabs->GetRenameText(), u"Three\u00E9\u00DF");
  TabKey(Qt::Key_Return);
  EXPECT_EQ(third->GetName(), u"Three\u00E9\u00DF");
}

TEST_F(SheetTabsTest, EscapeAndLeavingTheStripDropTheTypedName) {
  ThreeSheets();
  size_t undo = app->UndoCount();
  Rename(second, "Z");
  // Escape ends the rename without changing the name.
  TabKey(Qt::Key_Escape);
  EXPECT_EQ(tabs->GetRenaming(), nullptr);
  EXPECT_EQ(second->GetName(), u"Two");

  Rename(second, "Z");
  ClickCell(3, 3);
  view->GetCanvas().Focus();
  // The rename ends when the strip loses focus, so the test polls; the typed Z is discarded, and
  // neither way adds an undo step.
  ASSERT_TRUE(WaitFor([&] { return tabs->GetRenaming() == nullptr; }));
  EXPECT_EQ(second->GetName(), u"Two");
  EXPECT_EQ(app->UndoCount(), undo);
}

TEST(SheetNameTest, ANameIsShortFreeOfReservedCharactersAndUniqueWhateverTheCase) {
  Workbook workbook(u"book", nullptr);
  Sheet* one = workbook.GetSheet(0);
  one->SetName(u"Umsatz");
  Sheet* two = workbook.AddSheet(u"Kosten");
  struct Case {
    std::u16string name;
    std::string_view problem;
  };
  // Checked for the second sheet, Kosten, with Umsatz taken by the first: at most 31 characters,
  // none of [ ] : * ? / \, and no clash in any case except with the sheet's own name.
  const Case cases[] = {
      {u"", "sheetName:empty"},
      {std::u16string(32, u'a'), "sheetName:tooLong"},
      {std::u16string(31, u'a'), ""},
      // 31 characters of which one is outside the basic plane: still fits.
      {std::u16string(30, u'a') + u"\U0001F600", ""},
      {u"Q1[a]", "sheetName:characters"},
      {u"a:b", "sheetName:characters"},
      {u"a*", "sheetName:characters"},
      {u"wer?", "sheetName:characters"},
      {u"1/2", "sheetName:characters"},
      {u"C:\\temp", "sheetName:characters"},
      {u"umsatz", "sheetName:taken"},
      {u"UMSATZ", "sheetName:taken"},
      {u"\u00C4nderung", ""},
      {u"KOSTEN", ""},  // its own name in other capitals
      {u"Umsatz 2", ""},
  };
  for (const Case& c : cases) {
    // An empty problem string means the name is accepted.
    EXPECT_EQ(SheetNameProblem(workbook, two, c.name), c.problem) << std::string(c.name.begin(), c.name.end());
  }
}

TEST_F(SheetTabsTest, AnInvalidNameIsExplainedAndTheOldNameStays) {
  ThreeSheets();
  size_t undo = app->UndoCount();
  struct Case {
    const char* typed;
    int backspaces;
    const char* key;
  };
  // Each case types after Two: three backspaces leave an empty name, "/2" gives Two/2, an emptied
  // name plus "one" clashes with One, and thirty more letters give 33 characters.
  const Case cases[] = {
      {"", 3, "sheetName:empty"},
      {"/2", 0, "sheetName:characters"},
      {"", 3, nullptr},  // typed "one" below: taken by the first sheet
      {"abcdefghijklmnopqrstuvwxyz1234", 0, "sheetName:tooLong"},
  };
  for (const Case& c : cases) {
    Rename(second, c.typed);
    for (int i = 0; i < c.backspaces; ++i) TabKey(Qt::Key_Backspace);
    if (!c.key) TypeInTabs("one");
    // The name is read before Return because the message embeds it.
    std::u16string typed = tabs->GetRenameText();
    QString shown;
    // Registered before Return, which opens the message box modally; the answer records its text
    // and accepts it.
    Answer([&](QWidget* d) {
      auto* box = qobject_cast<QMessageBox*>(d);
      ASSERT_NE(box, nullptr);
      shown = box->text();
      box->accept();
    });
    TabKey(Qt::Key_Return);
    // A null key marks the case that types "one", whose problem is the taken name.
    std::string_view key = c.key ? c.key : "sheetName:taken";
    EXPECT_EQ(shown.toStdU16String(), TextWithArgument(key, typed)) << key;
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(second->GetName(), u"Two");
    EXPECT_EQ(tabs->GetRenaming(), nullptr);
  }
  // None of the rejected names added an undo step.
  EXPECT_EQ(app->UndoCount(), undo);
}

TEST_F(SheetTabsTest, TheArrowsScrollTheTabsWithoutPassingEitherEnd) {
  int canvasWidth = tabs->GetCanvas().Bounds().width;
  while (tabs->GetTabsWidth() < canvasWidth + 160) workbook().AddSheet(u"A rather long sheet name");
  // end is minus the width by which the tabs overflow the canvas, at least 160 pixels by the loop
  // above.
  int64_t end = -(tabs->GetTabsWidth() - canvasWidth);
  EXPECT_EQ(tabs->GetScrollOffset(), 0);
  ClickControl(tabs->GetScrollRightButton());
  // Each arrow click scrolls 50 pixels; the first two stay short of end because the overflow is at
  // least 160.
  EXPECT_EQ(tabs->GetScrollOffset(), -50);
  ClickControl(tabs->GetScrollRightButton());
  EXPECT_EQ(tabs->GetScrollOffset(), -100);
  for (int i = 0; i < 5; ++i) ClickControl(tabs->GetScrollRightButton());
  // Further clicks stop at end rather than passing it.
  EXPECT_EQ(tabs->GetScrollOffset(), end);
  // Clicks follow the scrolled tabs.
  Sheet* last = workbook().GetSheet(workbook().GetSheetCount() - 1);
  // At the end, the last tab's right edge meets the canvas edge, so a click 5 pixels inside that
  // edge hits the last tab.
  EXPECT_EQ(Left(last) + tabs->TabWidth(last), canvasWidth);
  ClickTab(canvasWidth - 5);
  EXPECT_EQ(view->GetSheet(), last);
  // The offset stops at 0 however many more clicks follow.
  for (int i = 0; i < 10; ++i) ClickControl(tabs->GetScrollLeftButton());
  EXPECT_EQ(tabs->GetScrollOffset(), 0);

  // The next and previous sheet come into sight; there is none past either end.
  ClickTab(Middle(first));
  while (workbook().GetActiveSheet() != last) tabs->SelectNextSheet();
  // Asking for the next sheet at the last one keeps it and leaves the strip at end.
  tabs->SelectNextSheet();
  EXPECT_EQ(view->GetSheet(), last);
  EXPECT_EQ(tabs->GetScrollOffset(), end);
  while (workbook().GetActiveSheet() != first) tabs->SelectPreviousSheet();
  tabs->SelectPreviousSheet();
  EXPECT_EQ(view->GetSheet(), first);
  EXPECT_EQ(tabs->GetScrollOffset(), 0);

  // A new sheet's tab ends at the right edge; fewer tabs never leave a gap there.
  ClickControl(tabs->GetAddButton());
  Sheet* added = workbook().GetActiveSheet();
  // The new tab, now last, is scrolled into view flush with the right edge.
  EXPECT_EQ(Left(added) + tabs->TabWidth(added), canvasWidth);
  app->Undo();
  // After the undo removes it, the offset shrinks to the new overflow, so the last remaining tab
  // still ends at the edge.
  EXPECT_EQ(tabs->GetScrollOffset(), -(tabs->GetTabsWidth() - canvasWidth));
}

TEST_F(SheetTabsTest, AddingASheetIsUndoneAndRedoneWithTheSameSheet) {
  // Splitting shows more than one view, so every check covers each view following the active
  // sheet.
  container->SetSplit(true);
  size_t undo = app->UndoCount();
  ClickControl(tabs->GetAddButton());
  ASSERT_EQ(workbook().GetSheetCount(), 2);
  Sheet* added = workbook().GetSheet(1);
  // The default name is the localized sheet text plus the next number: 2 for the second sheet.
  EXPECT_EQ(added->GetName(), Text("sheet") + u"2");
  EXPECT_EQ(workbook().GetActiveSheet(), added);
  ExpectViewsShowActive();
  EXPECT_EQ(app->UndoCount(), undo + 1);
  // Content on the new sheet must survive the undo and redo, which shows that the same sheet
  // object is put back.
  added->GetCellDirect(1, 0)->SetInput(u"on the new sheet");

  app->Undo();
  EXPECT_EQ(workbook().GetSheetCount(), 1);
  EXPECT_EQ(workbook().GetActiveSheet(), first);
  ExpectViewsShowActive();
  app->Redo();
  ASSERT_EQ(workbook().GetSheetCount(), 2);
  EXPECT_EQ(workbook().GetSheet(1), added);
  EXPECT_EQ(workbook().GetActiveSheet(), added);
  EXPECT_EQ(added->GetCellText(1, 0), u"on the new sheet");
  ExpectViewsShowActive();
  // The next new sheet does not repeat a name.
  ClickControl(tabs->GetAddButton());
  EXPECT_EQ(workbook().GetSheet(2)->GetName(), Text("sheet") + u"3");
}

TEST_F(SheetTabsTest, TheTabMenuDeletesASheetAndUndoPutsTheSameOneBack) {
  ThreeSheets();
  container->SetSplit(true);
  ClickTab(Middle(second));
  second->GetCellDirect(2, 2)->SetInput(u"kept");
  size_t undo = app->UndoCount();

  RightClickTab(Middle(second));
  PopupMenu* menu = OpenPopupMenu();
  ASSERT_NE(menu, nullptr);
  // Rename, colour and delete, in that order.
  ASSERT_EQ(menu->Entries().size(), 3u);
  EXPECT_EQ(menu->Entries()[0].text, Text("popup:sheet:rename"));
  EXPECT_EQ(menu->Entries()[1].text, Text("popup:sheet:colour"));
  EXPECT_EQ(menu->Entries()[2].text, Text("popup:sheet:delete"));
  qt::CanvasWidget* menuCanvas = CanvasOf(menu->GetCanvas());
  ASSERT_NE(menuCanvas, nullptr);
  // The sheet holds data: the question comes, and yes deletes it.
  AnswerInTurn({Box(QMessageBox::Yes)});
  // Menu rows are kRowHeight tall, so y = 2 * kRowHeight + 10 falls in the third entry, delete.
  QTest::mouseClick(menuCanvas, Qt::LeftButton, {}, QPoint(10, 2 * PopupMenu::kRowHeight + 10));
  Settle();

  EXPECT_EQ(workbook().GetSheetCount(), 2);
  EXPECT_EQ(workbook().IndexOfSheet(second), -1);
  // With the second sheet gone, the first becomes active and every view switches to it.
  EXPECT_EQ(workbook().GetActiveSheet(), first);
  ExpectViewsShowActive();
  EXPECT_EQ(app->UndoCount(), undo + 1);

  app->Undo();
  // Undo puts the same sheet back at index 1 with its cell and makes it active again.
  ASSERT_EQ(workbook().GetSheet(1), second);
  EXPECT_EQ(second->GetCellText(2, 2), u"kept");
  EXPECT_EQ(workbook().GetActiveSheet(), second);
  ExpectViewsShowActive();
  app->Redo();
  EXPECT_EQ(workbook().IndexOfSheet(second), -1);
  ExpectViewsShowActive();

  // A sheet being renamed that an undo takes away is no longer renamed.
  app->Undo();
  // The rename is left open while redo deletes the sheet; the strip must drop it rather than keep
  // a deleted sheet.
  Rename(second, "Q");
  app->Redo();
  EXPECT_EQ(tabs->GetRenaming(), nullptr);
}

// A sheet with data goes only when the user agrees; the formulas of other
// sheets that read it show the reference error at once, and so does what
// reads them, until an undo brings the sheet back. An empty sheet goes
// without a question.
TEST_F(SheetTabsTest, DeletingASheetWithDataAsksAndItsReadersShowTheError) {
  ThreeSheets();
  second->GetCellDirect(1, 0)->SetInput(u"5");
  second->GetCellDirect(2, 0)->SetInput(u"7");
  Cell* product = first->GetCellDirect(1, 0);
  Cell* sum = first->GetCellDirect(2, 0);
  Cell* reader = first->GetCellDirect(3, 0);
  // Two!A1 is 5 and Two!A2 is 7: product 10, sum 12, reader 10 + 1 = 11.
  product->SetInput(u"=Two!A1*2");
  sum->SetInput(u"=SUM(Two!A1:A2)");
  reader->SetInput(u"=A1+1");
  size_t undo = app->UndoCount();
  QString asked;
  // Answering No keeps the sheet: no step is added and every value stays.
  AnswerInTurn({Box(QMessageBox::No, &asked)});
  tabs->DeleteSheet(second);
  EXPECT_EQ(asked.toStdU16String(), TextWithArgument("sheet:deleteWithData", u"Two"));
  EXPECT_EQ(workbook().IndexOfSheet(second), 1);
  EXPECT_EQ(app->UndoCount(), undo);
  EXPECT_EQ(reader->GetText(), u"11");

  AnswerInTurn({Box(QMessageBox::Yes)});
  // With Yes, the references to Two become #REF!, and reader, which reads product, shows the error
  // too.
  tabs->DeleteSheet(second);
  EXPECT_EQ(workbook().IndexOfSheet(second), -1);
  EXPECT_EQ(app->UndoCount(), undo + 1);
  EXPECT_EQ(product->GetInput(), u"=#REF!*2");
  EXPECT_EQ(sum->GetInput(), u"=SUM(#REF!)");
  for (Cell* c : {product, sum, reader}) EXPECT_EQ(c->GetText(), u"Ref");

  app->Undo();
  EXPECT_EQ(workbook().GetSheet(1), second);
  EXPECT_EQ(product->GetInput(), u"=Two!A1*2");
  EXPECT_EQ(product->GetText(), u"10");
  EXPECT_EQ(sum->GetText(), u"12");
  EXPECT_EQ(reader->GetText(), u"11");
  // After the undo the links work again: Two!A1 = 6 gives product 12 and reader 13.
  second->GetCellDirect(1, 0)->SetInput(u"6");
  EXPECT_EQ(reader->GetText(), u"13");

  // Only formatting to lose: no question. A box that opened anyway is counted and closed.
  bool boxOpened = false;
  // The timer looks for a message box every 10 ms and presses Yes, so an unexpected question
  // cannot block the test; boxOpened records that one appeared.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxOpened = true;
      box->button(QMessageBox::Yes)->click();
    }
  });
  guard.start(10);
  // The third sheet gets only a fill colour, no data.
  StyleRecord filled = third->GetCellDirect(4, 4)->CopyStyle();
  filled.fillColor = 0x00FFFF;
  third->GetCellDirect(4, 4)->SetStyle(filled);
  tabs->DeleteSheet(third);
  guard.stop();
  EXPECT_FALSE(boxOpened);
  EXPECT_EQ(workbook().IndexOfSheet(third), -1);
}

TEST_F(SheetTabsTest, TheTabMenuRenamesInPlace) {
  ThreeSheets();
  RightClickTab(Middle(third));
  PopupMenu* menu = OpenPopupMenu();
  ASSERT_NE(menu, nullptr);
  // A click at y = 10 lies in the menu's first row: rename.
  QTest::mouseClick(CanvasOf(menu->GetCanvas()), Qt::LeftButton, {}, QPoint(10, 10));
  Settle();
  // The closed popup took the activation; typing reaches the strip only once the window is active
  // again.
  Reactivate();
  EXPECT_EQ(tabs->GetRenaming(), third);
  TypeInTabs("!");
  TabKey(Qt::Key_Return);
  EXPECT_EQ(third->GetName(), u"Three!");
}

TEST_F(SheetTabsTest, TheTabsFollowAnotherWorkbookInTheWindow) {
  // The workbook is built here, handed to the window, and reached afterwards through raw.
  auto opened = std::make_unique<Workbook>(u"opened.xlsx", app);
  opened->GetSheet(0)->SetName(u"Data");
  Sheet* chart = opened->AddSheet(u"Chart");
  Workbook* raw = opened.get();
  container->SetWorkbook(std::move(opened));
  ClickTab(Middle(chart));
  EXPECT_EQ(raw->GetActiveSheet(), chart);
  EXPECT_EQ(view->GetSheet(), chart);
  // Its changes reach the strip.
  Sheet* more = raw->AddSheet(u"More");
  ClickTab(Middle(more));
  EXPECT_EQ(view->GetSheet(), more);
  ClickControl(tabs->GetAddButton());
  // The add button works on the new workbook: Data, Chart, More and the added sheet make 4.
  EXPECT_EQ(raw->GetSheetCount(), 4);
}

TEST_F(SheetTabsTest, TheOnlySheetIsNotDeleted) {
  size_t undo = app->UndoCount();
  // Deleting the only sheet is refused: it stays, stays active and adds no step.
  tabs->DeleteSheet(first);
  EXPECT_EQ(workbook().GetSheetCount(), 1);
  EXPECT_EQ(workbook().GetActiveSheet(), first);
  EXPECT_EQ(view->GetSheet(), first);
  EXPECT_EQ(app->UndoCount(), undo);
}

TEST_F(SheetTabsTest, TheTabColourIsOneUndoStepAndACancelledDialogChangesNothing) {
  ThreeSheets();
  size_t undo = app->UndoCount();
  // The dialog is rejected: the colour stays white and no step is recorded.
  Answer([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
  tabs->ChooseTabColour(second);
  EXPECT_EQ(second->GetTabColor(), kWhite);
  EXPECT_EQ(app->UndoCount(), undo);

  Answer([](QWidget* d) {
    auto* colours = qobject_cast<QColorDialog*>(d);
    ASSERT_NE(colours, nullptr);
    colours->setCurrentColor(QColor(255, 0, 0));
    colours->accept();
  });
  tabs->ChooseTabColour(second);
  // QColor(255, 0, 0) is stored as 0x0000FF, so red sits in the low byte of Colour.
  EXPECT_EQ(second->GetTabColor(), 0x0000FFu);
  // The pixel at 3, 17 inside the tab shows the stored colour, and after the undo white again.
  EXPECT_EQ(TabPixel(Left(second) + 3, 17), 0x0000FFu);
  ASSERT_EQ(app->UndoCount(), undo + 1);
  app->Undo();
  EXPECT_EQ(second->GetTabColor(), kWhite);
  EXPECT_EQ(TabPixel(Left(second) + 3, 17), kWhite);
  app->Redo();
  EXPECT_EQ(second->GetTabColor(), 0x0000FFu);
}

}  // namespace
}  // namespace quadrell::test
