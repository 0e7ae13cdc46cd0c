// Every command that changes a workbook is one step that undo takes back
// exactly and redo makes again exactly. The commands come from the program's
// own lists (the toolbar's items, the entries of the F10 menu and of the cell,
// row, column, chart and sheet-tab menus, the window's shortcuts), so a new
// command is walked as soon as it is listed; those that change nothing are
// named below and must indeed change nothing. Each is done as a user does it
// on a workbook with something of everything, and the whole workbook is
// compared before, after, after undo and after redo.
#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../view/SheetViewTestSupport.h"
#include "TestSupport.h"
#include "WorkbookDump.h"
#include "context/ApplicationContext.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/PivotTable.h"
#include "model/collection/ArrayList.h"
#include "object/Comment.h"
#include "object/Image.h"
#include "object/LineChart.h"
#include "object/SheetAnchor.h"
#include "platform/qt/QtKeys.h"
#include "shell/commands/Commands.h"
#include "shell/dialogs/ChartDialogs.h"
#include "shell/dialogs/FindWindow.h"
#include "shell/popups/BorderGadget.h"
#include "shell/popups/ColorGadget.h"
#include "shell/popups/FilterGadget.h"
#include "shell/popups/PopupMenu.h"
#include "shell/toolbar/FontGadgets.h"
#include "shell/toolbar/ToolbarDropdown.h"
#include "shell/toolbar/ToolbarGadget.h"
#include "value/Unicode.h"
#include "view/FormulaInputGadget.h"
#include "view/SheetsGadget.h"

namespace quadrell {
namespace {

using test::CanvasWidgetOf;
using test::Settle;
using test::WaitFor;

// Answers every message box that opens while it lives with Yes (or Ok): for
// questions a command may or may not ask.
class YesToEveryQuestion {
 public:
  // Polls every 10 ms for the active modal widget. A box that a command opens runs its own event
  // loop, and this timer still fires inside that loop, so the box is answered while the command is
  // waiting on it.
  YesToEveryQuestion() {
    QObject::connect(&timer_, &QTimer::timeout, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Dialogs that are not message boxes, such as file, input or colour dialogs, are left to the
      // answers queued by a plan. A box that is not shown yet is tried again on the next tick.
      if (!box || !box->isVisible()) return;
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      // A box with only Ok is answered with Ok. A box with neither button stays open.
      if (!yes) yes = box->button(QMessageBox::Ok);
      if (yes) yes->click();
    });
    timer_.start(10);
  }

 private:
  // The timer is a member, so the polling ends when the object goes out of scope. In
  // EveryEntryOfTheGridAndTabMenus that is after each entry's walk.
  QTimer timer_;
};

// What a command needs besides its trigger: answers and steps before it, the
// rest of the gesture after it, and whether it changes the workbook at all.
struct Plan {
  // When false, Walk requires the workbook dump and the undo count to be unchanged, and it skips
  // undo and redo.
  bool changes = true;
  // Changes the fixture first (not part of the command).
  std::function<void()> setup = [] {};
  // Runs after the baseline dump and before the trigger, for example to queue answers for modal
  // dialogs or to copy cells for a paste. Unlike setup, its effects fall inside the measured
  // command.
  std::function<void()> before = [] {};
  // Runs once the trigger has returned, to finish a gesture the trigger only starts, such as
  // choosing in a picker, list or dialog.
  std::function<void()> after = [] {};
};

// Leaves changes true and before and after empty, so the command must still be one undoable
// change.
Plan WithSetup(std::function<void()> setup) {
  Plan plan;
  plan.setup = std::move(setup);
  return plan;
}

class UndoWalkTest : public test::SheetWindowTest {
 protected:
  // Deliberately empty, so that the base window is not built before the toolbar items are set.
  // Fresh calls the base SetUp itself.
  void SetUp() override {}  // every command gets a window of its own (Fresh)
  // Resets the toolbar items as well, because Fresh sets them just before building each window.
  void TearDown() override {
    CloseAll();
    GetContext().ResetToolbarItems();
  }

  void CloseAll() {
    while (!WindowMap().empty()) WindowMap().back()->Close();
    Settle();
  }

  // A new window with every toolbar item, wide enough to show the fixture.
  void Fresh() {
    // Cleared first, so any early return below, from a missing app, view or canvas or from a
    // failed assertion in BuildFixture, leaves it false and Walk skips the command.
    fresh = false;
    CloseAll();
    ArrayList<int64_t> items;
    // Collects every id that has a text key, so the new toolbar carries all items and ClickItem
    // finds a control for each.
    for (int id = 1; id <= kToolbarLastItem; ++id) {
      if (!ToolbarItemKey(id).empty()) items.Add(id);
    }
    // The full item list is in force only while the base SetUp builds the window. It is reset
    // straight after, and again in TearDown.
    GetContext().SetToolbarItems(items);
    test::SheetWindowTest::SetUp();
    GetContext().ResetToolbarItems();
    if (!app || !view || !canvas) return;
    test::WidgetOf(app->GetWindow())->resize(1100, 700);
    Settle();
    BuildFixture();
    view->Redraw(true);
    Settle();
    // Exactly three sheets (Data, Pivot, Notes) means BuildFixture ran to its end. The picture
    // ASSERT returns before any AddSheet, which would leave a count of 1.
    fresh = book().GetSheetCount() == 3;
  }

  Workbook& book() const { return container->GetWorkbook(); }
  ToolbarGadget& Bar() const { return *static_cast<ToolbarGadget*>(container->GetToolbar()); }
  SheetsGadget& Tabs() const { return *static_cast<SheetsGadget*>(container->GetSheetTabs()); }

  // Sheet "Data": a table with formulas, a date and a link from "files",
  // styles, sizes, a merge, a comment, a filter, a chart and a picture; sheet
  // "Pivot" with a pivot table over the table; sheet "Notes" with a tab colour.
  void BuildFixture() {
    // The new window's own sheet becomes "Data". CellAt takes (row, column) with column 0 as A, so
    // CellAt(2, 3) is D2.
    Sheet* data = sheet();
    data->SetName(u"Data");
    const char16_t* names[] = {u"Name", u"Ann", u"Bob", u"Cid", u"Dee"};
    const char16_t* regions[] = {u"Region", u"North", u"South", u"North", u"East"};
    for (int32_t r = 1; r <= 5; ++r) {
      CellAt(r, 0)->SetInput(names[r - 1]);
      CellAt(r, 1)->SetInput(regions[r - 1]);
      // Column C holds r * 10 - 10 below its header: 10, 20, 30 and 40 in C2:C5.
      CellAt(r, 2)->SetInput(r == 1 ? std::u16string(u"Amount") : AsciiToUtf16(std::to_string(r * 10 - 10)));
    }
    // D2 evaluates to 20 (C2 = 10, times 2), and D3 to 100 (10 + 20 + 30 + 40).
    CellAt(2, 3)->SetInput(u"=C2*2");
    CellAt(3, 3)->SetInput(u"=SUM(C2:C5)");
    CellAt(5, 3)->SetInput(u"=TRANSPOSE(C2:C3)");  // spills into E5
    CellAt(2, 4)->SetValue(NewNumber(45000, kFormatDate));
    CellAt(3, 4)->SetValue(NewHyperlink(u"site", u"https://example.org/"));
    // Each style change copies the cell's style record, edits the copy and writes it back, so
    // fields not touched keep their values.
    auto restyle = [&](int32_t row, int32_t column, const std::function<void(StyleRecord&)>& change) {
      StyleRecord style = CellAt(row, column)->CopyStyle();
      change(style);
      CellAt(row, column)->SetStyle(style);
    };
    // Keeps the face and size and adds the bold flag to the existing flags.
    restyle(2, 1, [](StyleRecord& s) { s.font = GetFont(s.font->face, s.font->size, s.font->flags | kFontFlagBold); });
    restyle(3, 1, [](StyleRecord& s) {
      s.verticalAlignment = kVerticalTop;
      s.horizontalAlignment = kHorizontalRight;
    });
    restyle(3, 2, [](StyleRecord& s) { s.fillColor = 0x00FFFF; });
    restyle(4, 1, [](StyleRecord& s) { s.textFlow = kTextFlowLineBreak; });
    restyle(4, 2, [](StyleRecord& s) { s.bottom = BorderLine{0x0000FF, kBorderMedium}; });
    // Row 4 gets a set height and column B a set width, so the dump has sizes to compare after row
    // and column commands.
    data->GetRow(4)->SetHeight(30, true);
    data->GetColumn(1)->SetWidth(120);
    // Column F is styled as a column, not cell by cell.
    StyleRecord columnStyle = data->GetColumn(5)->CopyStyle();
    columnStyle.fillColor = 0xDDEEFF;
    data->GetColumn(5)->SetStyle(columnStyle);
    // A7:B7 merged.
    CellAt(7, 0)->SetInput(u"merged");
    // AreaRange takes (column, row, column, row), so (0, 7, 1, 7) is A7:B7 and matches the cells
    // written above.
    data->SetSelection(std::make_unique<AreaRange>(0, 7, 1, 7, data));
    data->MergeCells(false);
    // A shown comment on A20.
    CellAt(20, 0)->SetInput(u"Eve");
    AddComment(data, CellAt(20, 0));
    CellAt(20, 0)->GetComment()->SetText(u"note");
    // A filter over H1:I5, sorted Z to A, one value filtered out.
    const char16_t* keys[] = {u"Key", u"b", u"d", u"a", u"c"};
    const char16_t* values[] = {u"Val", u"2", u"4", u"1", u"3"};
    for (int32_t r = 1; r <= 5; ++r) {
      CellAt(r, 7)->SetInput(keys[r - 1]);
      CellAt(r, 8)->SetInput(values[r - 1]);
    }
    // Covers H1:I5, column 7 being H. The sort and the value filter below both act on that column.
    data->SetFilter(std::make_unique<Filter>(data, AreaRange(7, 1, 8, 5, data)));
    data->GetFilter()->Sort(7, kSortIgnoreCase | kSortDescending);
    ColumnFilterSettings hideC;
    hideC.showAll = false;
    // Only "c" is unselected, so one data row of H1:I5 is hidden.
    hideC.selected = {{u"a", true}, {u"b", true}, {u"c", false}, {u"d", true}};
    data->GetFilter()->ApplyColumnFilter(hideC, 7);
    // A small chart over the table at A12, a picture at D9.
    auto chart = std::make_unique<LineChart>(data, ChartBlock{0, 1, 2, 5}, kChartLine);
    chart->SetSize(200, 120);
    // The chart is anchored to A12 with no offset and takes ownership of the LineChart.
    data->AddObject(std::make_unique<ObjectAnchor>(data, CellAt(12, 0), std::move(chart), 0, 0));
    // Returns null when the file cannot be loaded. The ASSERT then leaves BuildFixture before the
    // other sheets exist, and Fresh reports the fixture as incomplete.
    std::unique_ptr<Image> picture = LoadImageFile(PicturePath(), 400, 400);
    ASSERT_NE(picture, nullptr);
    // The picture is anchored to D9 with offsets 4 and 2.
    data->AddObject(std::make_unique<ObjectAnchor>(data, CellAt(9, 3), std::move(picture), 4, 2));
    // The pivot table on its own sheet.
    Sheet* pivotSheet = book().AddSheet(u"Pivot");
    // Source is A1:C5, with Region (index 1) as the row field and Amount (index 2) as the value
    // field.
    auto pivot = std::make_unique<PivotTable>(data, AreaRange(0, 1, 2, 5, data));
    pivot->AddRowField(1);
    pivot->AddValueField(2);
    pivotSheet->AddPivotTable(std::move(pivot));
    Sheet* notes = book().AddSheet(u"Notes");
    notes->GetCellDirect(1, 0)->SetInput(u"hello");
    notes->SetTabColor(0x0000FF);
    // Data is made active in both the workbook and the view, since AddSheet ran after the view was
    // first shown.
    book().SetActiveSheet(data);
    view->SetSheet(data);
    // Saving writes to a file of its own and asks nothing.
    book().SetName(Utf8ToUtf16(folder.File("Fixture.xlsx")));
    book().SetFileType(kFileTypeXlsx);
    // Clearing the undo lists and the modified flag keeps the fixture's construction out of the
    // undo history and out of what a save would report.
    app->ClearUndoLists();
    book().SetModified(false);
    // Most toolbar and menu commands act on this selection, which Walk does not reset between
    // setup and trigger.
    SelectBlock();
  }

  // B2:C4: bold, aligned, filled, wrapped and bordered cells, texts and numbers.
  void SelectBlock() { Select(1, 2, 2, 4); }

  // Writes a 24 × 16 PNG the first time it is asked for in this folder, and returns the same path
  // after that.
  std::string PicturePath() {
    std::string path = folder.File("picture.png");
    if (!std::filesystem::exists(path)) {
      QImage image(24, 16, QImage::Format_RGB32);
      image.fill(QColor(200, 30, 30));
      image.save(QString::fromStdString(path), "PNG");
    }
    return path;
  }

  // ---- the walk

  // Does the command on a fresh fixture and checks it: no change and no undo
  // step for those that change nothing; otherwise one step that undo takes
  // back and redo makes again, exactly, twice over.
  void Walk(const std::string& name, const Plan& plan, const std::function<void()>& trigger) {
    // Adds the command's name to every failure reported while this Walk runs, including those from
    // nested helpers.
    SCOPED_TRACE(name);
    Fresh();
    // An incomplete fixture has already produced failures in Fresh, so the command is skipped
    // rather than walked on a wrong workbook.
    if (!fresh) return;
    plan.setup();
    // Cleared after setup, so setup's own changes are part of the baseline and not an undo step
    // the command could be blamed for.
    app->ClearUndoLists();
    view->Redraw(true);
    Settle();
    std::vector<std::string> before = test::DumpWorkbook(book());
    // Read instead of assumed to be zero, so the comparison is relative to whatever the cleared
    // lists report.
    size_t steps = app->UndoCount();
    plan.before();
    trigger();
    Settle();
    plan.after();
    Settle();
    // The dump is taken only after the plan's after-steps and a settle, so gestures finished in a
    // dialog or popup are included.
    std::vector<std::string> after = test::DumpWorkbook(book());
    if (!plan.changes) {
      ExpectSame(before, after, name + " is listed as changing nothing, but");
      EXPECT_EQ(app->UndoCount(), steps) << name << " records a step for no change";
      return;
    }
    ++walked;
    // An ASSERT here leaves only this Walk. The calling loop continues with the next command.
    ASSERT_TRUE(before != after) << name << " changed nothing: give it something to do or list it as changing nothing";
    EXPECT_EQ(app->UndoCount(), steps + 1) << name << " is not one undo step";
    // Undo, redo and undo again: the first undo must restore before exactly, redo must reproduce
    // after, and the second undo must restore before once more. This catches redo records that
    // lose what a later undo needs.
    app->Undo();
    Settle();
    ExpectSame(before, test::DumpWorkbook(book()), "undo of " + name);
    app->Redo();
    Settle();
    ExpectSame(after, test::DumpWorkbook(book()), "redo of " + name);
    app->Undo();
    Settle();
    ExpectSame(before, test::DumpWorkbook(book()), "undo after redo of " + name);
  }

  // DumpDifference gives an empty string when the two dumps match. Otherwise its lines are marked
  // - for expected and + for found.
  static void ExpectSame(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                         const std::string& what) {
    std::string difference = test::DumpDifference(expected, actual);
    EXPECT_TRUE(difference.empty()) << what << " differs (- expected, + found):\n" << difference;
  }

  // ---- ways in

  QWidget* WidgetOfItem(int id) const {
    Control* control = Bar().GetControl(id);
    return control ? qt::WidgetOf(*control) : nullptr;
  }
  // The default point (8, 8) lies in the left part of a control, which is the applying half of a
  // split button.
  void ClickItem(int id, QPoint at = QPoint(8, 8)) {
    QWidget* widget = WidgetOfItem(id);
    ASSERT_NE(widget, nullptr) << "item " << id << " has no control on the toolbar";
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  }
  // Opens a dropdown's list (a click right after another closed it does not).
  void OpenBox(int id, DropdownGadget& box, QPoint at = QPoint(30, 8)) {
    // Clicks only while the list is closed and retries for up to 3000 ms. Clicking an open box
    // would close it again.
    ASSERT_TRUE(WaitFor(
        [&] {
          if (!box.IsOpen()) ClickItem(id, at);
          return box.IsOpen();
        },
        3000));
  }
  // The point is in the popup canvas's own coordinates.
  static void ClickPopup(DropdownGadget& box, QPoint at) {
    ASSERT_NE(box.GetPopupCanvas(), nullptr);
    QTest::mouseClick(CanvasWidgetOf(*box.GetPopupCanvas()), Qt::LeftButton, {}, at);
    Settle();
  }
  void ClickPicker(QPoint at) {
    // The picker appears only after the item's click has been processed, so it is polled for
    // rather than read at once.
    ASSERT_TRUE(WaitFor([] { return ColorGadget::OpenPicker() != nullptr; }));
    QTest::mouseClick(CanvasWidgetOf(*ColorGadget::OpenPicker()->GetCanvas()), Qt::LeftButton, {}, at);
    Settle();
  }

  // The entries of the menu that opens; it is closed again.
  std::vector<std::u16string> EntriesOf(const std::function<void()>& open) {
    open();
    PopupMenu* menu = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (menu = OpenPopupMenu()) != nullptr; }));
    std::vector<std::u16string> texts;
    if (!menu) return texts;
    for (const MenuEntry& e : menu->Entries()) texts.push_back(e.text);
    // Escape closes the menu, so the next open starts from a closed menu.
    QTest::keyClick(CanvasWidgetOf(menu->GetCanvas()), Qt::Key_Escape);
    Settle();
    return texts;
  }
  // Opens the menu and chooses its entry with the keys, as a user may.
  void Choose(const std::function<void()>& open, size_t entry) {
    open();
    PopupMenu* menu = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menu = OpenPopupMenu()) != nullptr; }));
    // Waits for focus, or the key clicks below would go to another widget.
    ASSERT_TRUE(WaitFor([&] { return menu->GetCanvas().HasFocus(); }));
    QWidget* list = CanvasWidgetOf(menu->GetCanvas());
    // Presses Down entry + 1 times before Return: entry 0 takes one press, entry 2 takes three.
    for (size_t k = 0; k <= entry; ++k) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    Settle();
  }

  void OpenCommandMenu() { QTest::keyClick(canvas, Qt::Key_F10); }
  // Right-clicks the row header at x = 10, five pixels below the top of row 4.
  void OpenRowMenu() { QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(10, view->CellBox(4, 0).y + 5)); }
  // Right-clicks column B's header at y = 8, ten pixels right of the column's left edge.
  void OpenColumnMenu() { QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(view->CellBox(1, 1).x + 10, 8)); }
  void OpenCellMenu() { QTest::mouseClick(canvas, Qt::RightButton, {}, Centre(3, 1)); }
  // Right-clicks 30 pixels inside the chart's top left corner.
  void OpenChartMenu() { QTest::mouseClick(canvas, Qt::RightButton, {}, ObjectPoint(kChart, 30, 30)); }
  void OpenTabMenu() {
    Sheet* data = book().GetSheet(0);
    // The point is the middle of the Data tab. TabLeft falls back to 0 when it gives no value.
    int x = Tabs().TabLeft(data).value_or(0) + Tabs().TabWidth(data) / 2;
    QTest::mouseClick(CanvasWidgetOf(Tabs().GetCanvas()), Qt::RightButton, {}, QPoint(x, 10));
  }

  // The data sheet's objects in drawing order.
  enum { kComment = 0, kChart = 1, kPicture = 2 };
  // A point on one of them, from its top left corner.
  ObjectAnchor* ObjectAt(int index) const {
    // Restarts the sheet's object iteration and steps index + 1 times. The dynamic_cast gives null
    // when the object reached is not an ObjectAnchor.
    sheet()->ResetObjects(1);
    SheetAnchor* a = nullptr;
    for (int k = 0; k <= index; ++k) a = sheet()->NextObject();
    return dynamic_cast<ObjectAnchor*>(a);
  }
  QPoint ObjectPoint(int index, int dx, int dy) const {
    ObjectAnchor* a = ObjectAt(index);
    EXPECT_NE(a, nullptr);
    if (!a) return {};
    // Converts anchor coordinates to canvas coordinates by adding the row header width plus one on
    // x and the first cell row's top on y.
    return QPoint(view->GetRowHeaderWidth() + 1 + view->AnchorToX(a->GetTopLeft()) + dx,
                  SheetGadget::kCellTop + view->AnchorToY(a->GetTopLeft()) + dy);
  }

  // Copies A2:A3 and selects B2 again, for the pastes.
  void CopySomething() {
    // Select takes (column, row, column, row), so this is A2:A3. Shortcut sends the key with
    // Control.
    Select(0, 2, 0, 3);
    Shortcut(Qt::Key_C);
    Settle();
    SelectBlock();
  }

  // ---- what the commands need

  // Answers for the modal dialogs a command opens, in turn.
  static std::function<void()> Answers(std::vector<std::function<void(QWidget*)>> answers) {
    // The vector is captured by copy, so the returned step still holds its answers when a plan
    // runs it later.
    return [answers] { test::AnswerInTurn(answers); };
  }
  static std::function<void(QWidget*)> CancelDialog() {
    // Rejecting leaves the command with a cancelled dialog. That is why Open and Save As are
    // listed as changing nothing.
    return [](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); };
  }
  static std::function<void(QWidget*)> TextAnswer(const char* text) {
    // Only the pointer is captured. The callers pass string literals, which live for the whole
    // program.
    return [text](QWidget* d) {
      auto* input = qobject_cast<QInputDialog*>(d);
      ASSERT_NE(input, nullptr);
      input->setTextValue(QString::fromUtf8(text));
      input->accept();
    };
  }
  std::function<void(QWidget*)> FileAnswer(const std::string& path) {
    return [path](QWidget* d) {
      auto* files = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(files, nullptr);
      // Selects the given path in the file dialog and accepts it, as if the user had chosen that
      // file.
      files->selectFile(QString::fromStdString(path));
      static_cast<QDialog*>(files)->accept();
    };
  }

  // The toolbar item's needs, also when it is reached through the F10 menu.
  Plan ItemPlan(int item) {
    Plan plan;
    switch (item) {
      case kItemStart:
      case kItemNew:
      case kItemSave:
      case kItemCut:
      case kItemCopy:
      // Walk clears the undo lists just before the trigger, so Undo and Redo have nothing to act
      // on.
      case kItemUndo:  // nothing to undo or redo yet
      case kItemRedo:
      case kItemFixView:
      case kItemSplit:
      case kItemSearch:
      case kItemFormulaView:
        // Save writes to the fixture's file without a dialog, yet is expected to leave the dump as
        // it was.
        plan.changes = false;
        break;
      case kItemOpen:
        plan.changes = false;
        plan.before = Answers({CancelDialog()});
        break;
      case kItemPaste:
        // Copies A2:A3 first, so the paste has clipboard content to put into the selected block.
        plan.before = [this] { CopySomething(); };
        break;
      case kItemFill:
      case kItemTextColour:
        plan.after = [this] { ClickPicker(QPoint(50, 140)); };  // "ok": red
        break;
      case kItemFontSize:
        plan.after = [this] {
          OpenBox(kItemFontSize, *Bar().GetFontSizeBox());
          // The click lands at y = 6 * 20 + 10 = 130, the middle of the seventh row in a list of
          // 20-pixel rows.
          ClickPopup(*Bar().GetFontSizeBox(), QPoint(20, 6 * 20 + 10));  // 16
        };
        break;
      case kItemFont:
        plan.after = [this] {
          EnumerateFonts();
          const std::vector<std::u16string>& faces = GetFontFaces();
          // Takes the first installed face other than Arial. When every face is Arial, the ASSERT
          // ends this plan step.
          auto other = std::find_if(faces.begin(), faces.end(), [](const std::u16string& f) { return f != u"Arial"; });
          ASSERT_NE(other, faces.end());
          int index = static_cast<int>(other - faces.begin());
          FontGadget& box = *Bar().GetFontBox();
          box.SetFontName(faces.front());
          OpenBox(kItemFont, box);
          // Rows are 30 pixels high below a 4-pixel margin, so index 0 is clicked at y = 19 and
          // index 2 at y = 79.
          ClickPopup(box, QPoint(40, 4 + 30 * index + 15));
        };
        break;
      case kItemImage:
        plan.before = [this] { test::AnswerInTurn({FileAnswer(PicturePath())}); };
        break;
      case kItemFormatPainter:
        // Drags from D2 to D3 with the painter active.
        plan.after = [this] { Drag(Centre(2, 3), Centre(3, 3)); };  // B2's bold onto D2:D3
        break;
      case kItemChart:
        plan.after = [] {
          QWidget* window = nullptr;
          // Waits for the visible top-level window whose title is the localized chart dialog
          // title, then double-clicks a preview in its first canvas.
          ASSERT_TRUE(WaitFor([&] { return (window = TopLevelTitled(Text("toolbar:diagram"))) != nullptr; }));
          auto* previews = window->findChild<qt::CanvasWidget*>();
          ASSERT_NE(previews, nullptr);
          QTest::mouseDClick(previews, Qt::LeftButton, {}, QPoint(120, 120));
        };
        break;
      case kItemLink:
        // The two input dialogs are answered in the order they open: first the address, then the
        // shown text.
        plan.before = Answers({TextAnswer("https://example.com/x"), TextAnswer("Example")});
        break;
      default:
        break;
    }
    return plan;
  }

  static QWidget* TopLevelTitled(const std::u16string& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Matches only visible windows with exactly this title, and returns the first one found.
      if (w->isVisible() && w->windowTitle() == QString::fromStdU16String(title)) return w;
    }
    return nullptr;
  }

  // The item whose text the F10 menu shows, or 0.
  static int ItemWithText(const std::u16string& text) {
    // Lets an F10 entry that matches a toolbar item's text reuse that item's plan. Return 0 means
    // the entry gets a default Plan.
    for (int id = 1; id <= kToolbarLastItem; ++id) {
      if (!ToolbarItemKey(id).empty() && Text(ToolbarItemKey(id)) == text) return id;
    }
    return 0;
  }

  // The popup menus' entries, by their text keys.
  Plan MenuPlan(const std::u16string& text) {
    Plan plan;
    // Compares the localized text of each key with the entry. Entries matching no key get a
    // default Plan, which must be one undoable change.
    auto is = [&](const char* key) { return Text(key) == text; };
    if (is("popup:cell:cut") || is("popup:cell:copy")) {
      plan.changes = false;
    } else if (is("popup:cell:paste")) {
      plan.before = [this] { CopySomething(); };
    } else if (is("popup:cell:hyperlink")) {
      plan.before = Answers({TextAnswer("https://example.com/x"), TextAnswer("Example")});
    } else if (is("popup:diagram:edit")) {
      plan.after = [] {
        QWidget* window = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (window = TopLevelTitled(Text("diagram:edit"))) != nullptr; }));
        // Takes the first line edit found in the chart dialog as the title field.
        auto* title = window->findChild<QLineEdit*>();
        ASSERT_NE(title, nullptr);
        title->setText(QStringLiteral("Sales"));
        QPushButton* ok = nullptr;
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
          // Finds the dialog's Ok by its localized text. If several buttons carry that text, the
          // last one found is used.
          if (b->text() == QString::fromStdU16String(Text("ok"))) ok = b;
        }
        ASSERT_NE(ok, nullptr);
        ok->click();
      };
    } else if (is("popup:sheet:rename")) {
      plan.after = [this] {
        // Typing starts only once the tab strip is renaming and has focus. Otherwise the keys
        // would go to the grid.
        ASSERT_TRUE(WaitFor([&] { return Tabs().GetRenaming() != nullptr && Tabs().GetCanvas().HasFocus(); }));
        QWidget* strip = CanvasWidgetOf(Tabs().GetCanvas());
        QTest::keyClicks(strip, "Sales");
        QTest::keyClick(strip, Qt::Key_Return);
      };
    } else if (is("popup:sheet:colour")) {
      // The colour dialog is answered with a colour set in code and accepted.
      plan.before = Answers({[](QWidget* d) {
        auto* colours = qobject_cast<QColorDialog*>(d);
        ASSERT_NE(colours, nullptr);
        colours->setCurrentColor(QColor(0, 160, 0));
        colours->accept();
      }});
    }
    return plan;
  }

  // The window's shortcuts, by the event they send.
  Plan ShortcutPlan(MenuEvent event) {
    Plan plan;
    switch (event) {
      case kEventReturn:
      case kEventTab:
      case kEventCopy:
      case kEventCut:
      case kEventFind:
      case kEventUndo:
      case kEventRedo:
      case kEventSelectAll:
      case kEventSave:
      case kEventNew:
      case kEventNextSheet:
      case kEventPreviousSheet:
        // Return and Tab only move the cursor, and Find, Select All and sheet switching change no
        // cell. Save and New also count as no change.
        plan.changes = false;
        break;
      case kEventCommandMenu:
        plan.changes = false;
        plan.after = [] {
          // F10 only opens the command menu. Escape closes it again when it is open, so that no
          // menu is left over.
          if (PopupMenu* menu = OpenPopupMenu()) QTest::keyClick(CanvasWidgetOf(menu->GetCanvas()), Qt::Key_Escape);
        };
        break;
      case kEventOpen:
      case kEventSaveAs:
        plan.changes = false;
        plan.before = Answers({CancelDialog()});
        break;
      case kEventPaste:
        plan.before = [this] { CopySomething(); };
        break;
      default:
        break;
    }
    return plan;
  }

  // Holds Fixture.xlsx for saves and picture.png for the picture commands.
  test::TempFolder folder;
  bool fresh = false;  // the last Fresh gave a window with the whole fixture
  // Counts only walks of commands that change the workbook and reached the undo checks.
  int walked = 0;
};

TEST_F(UndoWalkTest, EveryToolbarItem) {
  for (int id = 1; id <= kToolbarLastItem; ++id) {
    std::string key(ToolbarItemKey(id));
    if (key.empty()) continue;
    Plan plan = ItemPlan(id);
    // The boxes' lists are opened by their plans; the split buttons apply with their left half.
    bool box = id == kItemFontSize || id == kItemFont;
    Walk(key, plan, [&] {
      if (!box) ClickItem(id);
    });
  }
  // Fails if every item was skipped or listed as changing nothing.
  EXPECT_GT(walked, 0);
}

TEST_F(UndoWalkTest, EveryEntryOfTheCommandMenu) {
  // The window is built once just to read the menu's entries. Each Walk then builds its own window
  // and picks the entry by position k, so each fresh window must list the same entries in the same
  // order.
  Fresh();
  std::vector<std::u16string> entries = EntriesOf([&] { OpenCommandMenu(); });
  ASSERT_FALSE(entries.empty());
  for (size_t k = 0; k < entries.size(); ++k) {
    int item = ItemWithText(entries[k]);
    // The trigger captures k by reference, which is safe because Walk calls it before the loop
    // moves on.
    Walk("F10 " + Utf16ToUtf8(entries[k]), item ? ItemPlan(item) : Plan{},
         [&] { Choose([&] { OpenCommandMenu(); }, k); });
  }
}

TEST_F(UndoWalkTest, EveryEntryOfTheGridAndTabMenus) {
  struct Menu {
    const char* name;
    std::function<void()> open;
  } menus[] = {
      {"row", [this] { OpenRowMenu(); }},     {"column", [this] { OpenColumnMenu(); }},
      {"cell", [this] { OpenCellMenu(); }},   {"chart", [this] { OpenChartMenu(); }},
      {"sheet tab", [this] { OpenTabMenu(); }},
  };
  for (const Menu& menu : menus) {
    // One window per menu reads that menu's entries, in the fixture's starting state.
    Fresh();
    const std::function<void()>& open = menu.open;
    std::vector<std::u16string> entries = EntriesOf(open);
    EXPECT_FALSE(entries.empty()) << menu.name;
    for (size_t k = 0; k < entries.size(); ++k) {
      // Deleting a sheet may ask first.
      YesToEveryQuestion yes;
      Walk(std::string(menu.name) + " menu " + Utf16ToUtf8(entries[k]), MenuPlan(entries[k]),
           [&] { Choose(open, k); });
    }
  }
}

TEST_F(UndoWalkTest, EveryShortcutOfTheWindow) {
  for (const ShortcutKey& s : WindowShortcuts()) {
    // An unmapped key stops the whole test, since every later shortcut would be named and sent
    // wrongly.
    int key = qt::QtKeyOf(s.key);
    ASSERT_NE(key, 0) << "shortcut key " << s.key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (s.control) modifiers |= Qt::ControlModifier;
    if (s.shift) modifiers |= Qt::ShiftModifier;
    // The trace name is the key sequence's text, such as Ctrl plus a letter.
    std::string name = QKeySequence(key | modifiers).toString().toStdString();
    Walk(name, ShortcutPlan(s.event), [&] { QTest::keyClick(canvas, static_cast<Qt::Key>(key), modifiers); });
  }
}

}  // namespace
}  // namespace quadrell

namespace quadrell {
namespace {

// The grid's own gestures, the tab strip and the popups: what no table lists.
TEST_F(UndoWalkTest, EveryGestureOfTheGridTheTabsAndThePopups) {
  struct Gesture {
    const char* name;
    Plan plan;
    std::function<void()> run;
  };
  // Points are measured from an object's top left corner on the Data sheet.
  auto onData = [this](int index, int dx, int dy) { return ObjectPoint(index, dx, dy); };
  // Return commits the typed text, so each typing gesture is a finished edit.
  auto typeInto = [this](int32_t row, int32_t column, const char* text) {
    ClickCell(row, column);
    Type(text);
    Key(Qt::Key_Return);
  };
  // The object's width, used as an x offset to reach its right edge. It is 0 when there is no such
  // object.
  auto rightOf = [this](int index) {
    ObjectAnchor* a = ObjectAt(index);
    return a ? a->GetWidth() : 0;
  };
  std::vector<Gesture> gestures = {
      {"typing over a number", {}, [&] { typeInto(2, 2, "77"); }},
      {"typing over a date from a file", {}, [&] { typeInto(2, 4, "5"); }},
      {"typing over a link", {}, [&] { typeInto(3, 4, "plain"); }},
      {"typing over a formula", {}, [&] { typeInto(3, 3, "1"); }},
      {"typing a formula", {}, [&] { typeInto(6, 6, "=C2+C3"); }},
      {"typing over a spilled cell", {}, [&] { typeInto(5, 4, "9"); }},
      {"typing where the filter hides a row", {}, [&] { typeInto(5, 7, "e"); }},
      {"Delete on a spilled result", {}, [&] {
         // D5:E5 covers the TRANSPOSE formula and its spilled result.
         Select(3, 5, 4, 5);
         Key(Qt::Key_Delete);
       }},
      {"typing into the merged cell", {}, [&] { typeInto(7, 0, "joined"); }},
      {"F2 and more text", {}, [&] {
         ClickCell(3, 0);
         Key(Qt::Key_F2);
         Type("x");
         Key(Qt::Key_Tab);
       }},
      {"Backspace empties a cell", {}, [&] {
         ClickCell(2, 0);
         Key(Qt::Key_Backspace);
         Key(Qt::Key_Return);
       }},
      {"the formula bar", {}, [&] {
         ClickCell(4, 0);
         // The formula bar is reached through the container. The ASSERT ends only this gesture
         // when it is a different gadget.
         auto* bar = dynamic_cast<FormulaInputGadget*>(container->GetFormulaBar());
         ASSERT_NE(bar, nullptr);
         QWidget* barCanvas = test::CanvasOf(bar->GetCanvas());
         // Clicks five pixels from the bar's right end, so the typed "y" goes after A4's existing
         // text.
         QTest::mouseClick(barCanvas, Qt::LeftButton, {}, QPoint(barCanvas->width() - 5, 10));
         ASSERT_TRUE(WaitFor([&] { return bar->HasFocus(); }));
         QTest::keyClicks(barCanvas, "y");
         // The Return press can move focus out of the bar, so the release goes to whichever widget
         // has focus then.
         QTest::keyPress(barCanvas, Qt::Key_Return);
         QWidget* focus = QApplication::focusWidget();
         QTest::keyRelease(focus ? focus : barCanvas, Qt::Key_Return);
       }},
      {"cut and paste", {}, [&] {
         Select(0, 2, 0, 3);
         Shortcut(Qt::Key_X);
         Settle();
         ClickCell(3, 6);
         Shortcut(Qt::Key_V);
       }},
      {"pasting another program's text", {}, [&] {
         // Two lines of tab-separated text, one holding a formula, pasted at B3.
         QGuiApplication::clipboard()->setText(QStringLiteral("a\t=1+1\r\n3\r\n"));
         Settle();
         ClickCell(3, 1);
         Shortcut(Qt::Key_V);
       }},
      {"dragging the fill handle", {}, [&] {
         // Selects C2:C3, so the fill handle sits at the bottom right of C3, and drags it down to
         // C6.
         Select(2, 2, 2, 3);
         view->Refresh();
         Rect corner = view->CellBox(3, 2);
         QPoint handle(corner.Right(), corner.Bottom());
         MoveTo(handle);
         Drag(handle, Centre(6, 2));
       }},
      {"dragging a row's height", {}, [&] {
         int edge = view->CellBox(2, 0).Bottom();
         MoveTo(QPoint(10, edge + 1));
         // Starts one pixel below row 2's bottom edge and drags 20 pixels further down.
         Drag(QPoint(10, edge + 1), QPoint(10, edge + 21));
       }},
      {"dragging a row to nothing", {}, [&] {
         Rect r3 = view->CellBox(3, 0);
         MoveTo(QPoint(10, r3.Bottom()));
         // Drags row 3's bottom edge to 30 pixels above the row's top, past a height of zero.
         Drag(QPoint(10, r3.Bottom()), QPoint(10, r3.y - 30));
       }},
      {"dragging a column's width", {}, [&] {
         Rect b1 = view->CellBox(1, 1);
         MoveTo(QPoint(b1.Right(), 9));
         Drag(QPoint(b1.Right(), 9), QPoint(b1.Right() - 40, 9));
       }},
      {"unhiding a row from its marker",
       WithSetup([&] { sheet()->GetRow(6)->SetHidden(true); }),
       [&] {
         // Setup hides row 6, and the marker is two pixels into row 7, six pixels from the
         // header's left side.
         QPoint marker(6, view->CellBox(7, 0).y + 2);
         MoveTo(marker);
         Click(marker);
       }},
      {"a fill brush stroke", {}, [&] {
         ClickItem(kItemFill);
         ClickPicker(QPoint(50, 100));  // the brush
         Drag(Centre(6, 0), Centre(6, 2));
         // The click on the canvas at the far right ends the brush mode.
         QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() - 100, 40));  // stop
       }},
      {"moving a picture", {}, [&] {
         QPoint inside = onData(kPicture, 10, 8);
         // A first click selects the picture, so the drag moves it instead of starting a cell
         // selection.
         Click(inside);
         Drag(inside, inside + QPoint(98, 20));
       }},
      {"resizing a picture", {}, [&] {
         Click(onData(kPicture, 10, 8));
         // The corner point is the picture's width and height from its top left, which is its
         // bottom right corner.
         QPoint corner = onData(kPicture, rightOf(kPicture), ObjectAt(kPicture)->GetHeight());
         Drag(corner, corner + QPoint(20, 10));
       }},
      {"dragging a chart's plot", {}, [&] {
         QPoint plot = onData(kChart, 60, 60);
         Click(plot);
         Drag(plot, plot + QPoint(30, 20));
         // Clicking G8 ends the chart editing, so the change is committed before the dump.
         ClickCell(8, 6);
       }},
      {"typing a chart's title", {}, [&] {
         // Clicks eight pixels below the chart's top, halfway across its width.
         Click(onData(kChart, rightOf(kChart) / 2, 8));
         Type("!");
         ClickCell(8, 6);
       }},
      {"a double click on a column's edge", {}, [&] {
         Rect a1 = view->CellBox(1, 0);
         MoveTo(QPoint(a1.Right(), 9));
         DoubleClick(QPoint(a1.Right(), 9));
       }},
      {"Delete on a selected picture", {}, [&] {
         Click(onData(kPicture, 10, 8));
         Key(Qt::Key_Delete);
       }},
      {"the picture's remove icon", {}, [&] {
         Click(onData(kPicture, 10, 8));
         // The icon is looked for 25 pixels beyond the picture's right edge.
         Click(onData(kPicture, rightOf(kPicture) + 25, 60));
       }},
      {"typing into a comment", {}, [&] {
         Click(onData(kComment, 20, 60));
         Type("s!");
         ClickCell(8, 1);
       }},
      {"the comment's delete icon", {}, [&] { Click(onData(kComment, rightOf(kComment) - 30, 8)); }},
      {"dropping a picture", {}, [&] {
         Rect d6 = view->CellBox(6, 3);
         Rect screen = view->GetCanvas().ScreenRect();
         // Drops the file at a screen point five pixels inside D6, through the container as a file
         // drop would.
         container->FilesDropped({Utf8ToUtf16(PicturePath())}, Point{screen.x + d6.x + 5, screen.y + d6.y + 5});
       }},
      {"the tab strip's plus", {}, [&] {
         Rect r = Tabs().GetAddButton().ScreenRect();
         for (QLabel* label : canvas->window()->findChildren<QLabel*>()) {
           // Finds the label whose screen position is the plus button's top left and clicks its
           // middle.
           if (label->mapToGlobal(QPoint(0, 0)) == QPoint(r.x, r.y)) {
             QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(r.width / 2, r.height / 2));
           }
         }
       }},
      {"renaming a tab by a double click", {}, [&] {
         Sheet* notes = book().GetSheet(2);
         QWidget* strip = CanvasWidgetOf(Tabs().GetCanvas());
         QPoint at(Tabs().TabLeft(notes).value_or(0) + Tabs().TabWidth(notes) / 2, 10);
         // The double click is sent to the window handle at the strip point mapped into window
         // coordinates, so it reaches the strip as a real window event.
         QTest::mouseDClick(strip->window()->windowHandle(), Qt::LeftButton, {}, strip->mapTo(strip->window(), at));
         ASSERT_TRUE(WaitFor([&] { return Tabs().GetCanvas().HasFocus(); }));
         QTest::keyClicks(strip, "2");
         QTest::keyClick(strip, Qt::Key_Return);
       }},
      {"sorting A to Z in the filter dropdown", {}, [&] {
         Rect box = view->CellBox(1, 7);
         Click(QPoint(box.Right() - 8, box.y + 8));
         ASSERT_TRUE(WaitFor([] { return FilterGadget::OpenDropdown() != nullptr; }));
         QTest::mouseClick(CanvasWidgetOf(*FilterGadget::OpenDropdown()->GetCanvas()), Qt::LeftButton, {},
                           QPoint(50, 15));
       }},
      {"sorting Z to A in the filter dropdown", WithSetup([&] { sheet()->GetFilter()->Sort(7, kSortIgnoreCase); }),
       [&] {
         Rect box = view->CellBox(1, 7);
         Click(QPoint(box.Right() - 8, box.y + 8));
         ASSERT_TRUE(WaitFor([] { return FilterGadget::OpenDropdown() != nullptr; }));
         QTest::mouseClick(CanvasWidgetOf(*FilterGadget::OpenDropdown()->GetCanvas()), Qt::LeftButton, {},
                           QPoint(50, 35));
       }},
      {"filtering by values in the dropdown", {}, [&] {
         Rect box = view->CellBox(1, 8);
         Click(QPoint(box.Right() - 8, box.y + 8));
         ASSERT_TRUE(WaitFor([] { return FilterGadget::OpenDropdown() != nullptr; }));
         QWidget* list = CanvasWidgetOf(*FilterGadget::OpenDropdown()->GetCanvas());
         // Clicks the first value's box at x = 11, then the apply button at y = 335.
         QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(11, FilterGadget::kListTop + 10));  // the first value
         QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(50, 335));                         // apply
       }},
      {"deleting the row of the filter's header", {}, [&] {
         // The right click lands in row 1's header, the header row of the filter range.
         auto open = [&] { QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(10, view->CellBox(1, 0).y + 5)); };
         std::vector<std::u16string> entries = EntriesOf(open);
         auto found = std::find(entries.begin(), entries.end(), Text("popup:row:deleteLine"));
         ASSERT_NE(found, entries.end());
         Choose(open, static_cast<size_t>(found - entries.begin()));
       }},
      {"deleting the filter's only column", WithSetup([&] {
         sheet()->SetFilter(std::make_unique<Filter>(sheet(), AreaRange(8, 1, 8, 5, sheet())));
       }),
       [&] {
         auto open = [&] { QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(view->CellBox(1, 8).x + 10, 8)); };
         std::vector<std::u16string> entries = EntriesOf(open);
         auto found = std::find(entries.begin(), entries.end(), Text("popup:column:deleteColumn"));
         ASSERT_NE(found, entries.end());
         Choose(open, static_cast<size_t>(found - entries.begin()));
       }},
      {"a preset of the border panel", {}, [&] {
         BorderGadget& border = *Bar().GetBorderBox();
         OpenBox(kItemBorder, border);
         // The click is at x = 20 * 4 + 10 + 8 = 98 and y = 158.
         ClickPopup(border, QPoint(20 * 4 + 10 + 8, 158));  // the outer frame
       }},
      {"an entry of the text flow list", {}, [&] {
         ToolbarDropdown& flow = *Bar().GetTextFlowBox();
         OpenBox(kItemTextFlowMenu, flow);
         // The click is at y = 2 * 30 + 10 = 70, in the third 30-pixel row.
         ClickPopup(flow, QPoint(50, 2 * 30 + 10));  // line break
       }},
      {"replace all in the find dialog", {}, [&] {
         // Ctrl+F opens the find dialog. The replace box is clicked only when unchecked, since a
         // click would otherwise clear it.
         QTest::keyClick(canvas, Qt::Key_F, Qt::ControlModifier);
         auto* find = static_cast<FindWindow*>(app->GetFindDialog());
         ASSERT_NE(find, nullptr);
         auto* search = static_cast<QLineEdit*>(qt::WidgetOf(find->SearchField()));
         QTest::keyClicks(search, "North");
         auto* replaceBox = static_cast<QCheckBox*>(qt::WidgetOf(find->ReplaceBox()));
         if (!replaceBox->isChecked()) QTest::mouseClick(replaceBox, Qt::LeftButton, {}, QPoint(5, replaceBox->height() / 2));
         QTest::keyClicks(static_cast<QLineEdit*>(qt::WidgetOf(find->ReplaceField())), "Nord");
         QTest::mouseClick(qt::WidgetOf(find->ReplaceAllButton()), Qt::LeftButton);
       }},
  };
  // Each gesture gets its own fresh window and the full set of undo and redo checks.
  for (const Gesture& g : gestures) Walk(g.name, g.plan, g.run);
}

}  // namespace
}  // namespace quadrell
