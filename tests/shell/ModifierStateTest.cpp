// Shift held down on the grid while a dialog or popup opens, and released
// inside it: the grid never sees the release. The next plain click and typed
// letter must go where a plain click puts them, not stretch a block from the
// anchor and type into its first cell.
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

#include "../view/SheetViewTestSupport.h"
#include "shell/commands/Commands.h"
#include "shell/dialogs/ChartDialogs.h"
#include "shell/dialogs/FindWindow.h"
#include "shell/dialogs/SettingsWindow.h"
#include "shell/popups/BorderGadget.h"
#include "shell/popups/ColorGadget.h"
#include "shell/popups/FilterGadget.h"
#include "shell/popups/PopupMenu.h"
#include "shell/popups/StartMenu.h"
#include "shell/toolbar/ToolbarGadget.h"

namespace quadrell {
namespace {

using test::CanvasWidgetOf;
using test::Settle;
using test::WaitFor;

// A modal dialog's answer: it takes the Shift release, then goes away unanswered.
std::function<void(QWidget*)> ReleaseShiftAndCancel() {
  return [](QWidget* dialog) {
    QTest::keyRelease(dialog, Qt::Key_Shift);
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      box->button(QMessageBox::Cancel)->click();
    } else {
      qobject_cast<QDialog*>(dialog)->reject();
    }
  };
}

class ModifierStateTest : public test::SheetWindowTest {
 protected:
  // The window has the keyboard again, as a window manager gives it back after a dialog.
  void Reactivate() {
    app->GetWindow().Activate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(test::WidgetOf(app->GetWindow())));
    view = container->GetActiveView();
    canvas = test::CanvasOf(view->GetCanvas());
    view->GetCanvas().Focus();
    ASSERT_TRUE(WaitFor([&] { return view->GetCanvas().HasFocus(); }));
  }
  // The Shift release goes to a widget of the dialog or popup, never to the grid.
  void ReleaseShiftIn(QWidget* target) {
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target, canvas);
    QTest::keyRelease(target, Qt::Key_Shift);
  }
  void ReleaseShiftIn(CanvasControl& control) { ReleaseShiftIn(CanvasWidgetOf(control)); }
  // A modal dialog opened by a shortcut pressed with the keys held (never released on the grid).
  void ShortcutToDialog(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    test::Answer(ReleaseShiftAndCancel());
    QTest::keyPress(canvas, key, modifiers);
    Settle();
  }
};

TEST_F(ModifierStateTest, AShiftReleasedInADialogOrPopupDoesNotStickToTheGrid) {
  struct Case {
    const char* name;
    std::function<void()> openReleaseAndClose;
  };
  const Case cases[] = {
      {"save dialog (Ctrl+Shift+S)", [&] { ShortcutToDialog(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }},
      {"open dialog", [&] { ShortcutToDialog(Qt::Key_O, Qt::ControlModifier); }},
      {"message box",
       [&] {
         container->GetWorkbook().SetModified(true);  // opening asks about the changes first
         ShortcutToDialog(Qt::Key_O, Qt::ControlModifier);
         container->GetWorkbook().SetModified(false);
       }},
      {"find window",
       [&] {
         QTest::keyPress(canvas, Qt::Key_F, Qt::ControlModifier);
         auto* find = dynamic_cast<FindWindow*>(app->GetFindDialog());
         ASSERT_NE(find, nullptr);
         ReleaseShiftIn(qt::WidgetOf(find->SearchField()));
         app->FindDialogClosed();
       }},
      {"settings",
       [&] {
         OpenSettingsWindow();
         ASSERT_NE(SettingsWindow::Current(), nullptr);
         ReleaseShiftIn(test::WidgetOf(SettingsWindow::Current()->GetWindow()));
         SettingsWindow::Current()->Cancel();
       }},
      {"chart dialog",
       [&] {
         DiagramCreateWindow* chart = OpenChartCreation(*app);
         ASSERT_NE(chart, nullptr);
         ReleaseShiftIn(test::WidgetOf(chart->GetWindow()));
         chart->Close();
       }},
      {"colour picker",
       [&] {
         RunToolbarCommand(*app, kItemFill);
         ASSERT_NE(ColorGadget::OpenPicker(), nullptr);
         ReleaseShiftIn(*ColorGadget::OpenPicker()->GetCanvas());
         QTest::keyClick(CanvasWidgetOf(*ColorGadget::OpenPicker()->GetCanvas()), Qt::Key_Escape);
       }},
      {"border panel",
       [&] {
         auto* box = static_cast<ToolbarGadget*>(container->GetToolbar())->GetBorderBox();
         ASSERT_TRUE(WaitFor([&] {
           QTest::mouseClick(CanvasWidgetOf(box->GetCanvas()), Qt::LeftButton, {}, QPoint(30, 10));
           return box->IsOpen();
         }, 3000));
         ReleaseShiftIn(*box->GetPopupCanvas());
         box->ClosePopup();
       }},
      {"filter dropdown",
       [&] {
         Select(0, 1, 0, 3);
         RunToolbarCommand(*app, kItemToggleFilter);
         ASSERT_NE(sheet()->GetFilter(), nullptr);
         ASSERT_NE(FilterGadget::Open(*view, 0, Point{100, 100}), nullptr);
         ReleaseShiftIn(*FilterGadget::OpenDropdown()->GetCanvas());
         FilterGadget::OpenDropdown()->Cancel();
         RunToolbarCommand(*app, kItemToggleFilter);
       }},
      {"start menu",
       [&] {
         RunToolbarCommand(*app, kItemStart);
         ASSERT_NE(app->GetStartMenu(), nullptr);
         ReleaseShiftIn(app->GetStartMenu()->GetCanvas());
         app->StartMenuSlot().reset();
       }},
      {"popup menu",
       [&] {
         Rect header = view->CellBox(1, 2);
         QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(header.x + header.width / 2, 8));
         ASSERT_NE(OpenPopupMenu(), nullptr);
         ReleaseShiftIn(OpenPopupMenu()->GetCanvas());
         QTest::keyClick(CanvasWidgetOf(OpenPopupMenu()->GetCanvas()), Qt::Key_Escape);
       }},
      {"pivot toolbox",
       [&] {
         Select(0, 1, 0, 3);
         ASSERT_TRUE(RunToolbarCommand(*app, kItemPivot));
         QWidget* toolbox = QApplication::focusWidget();
         ReleaseShiftIn(toolbox && toolbox != canvas ? toolbox : test::WidgetOf(app->GetWindow()));
       }},
  };
  CellAt(1, 0)->SetInput(u"keep");
  CellAt(2, 0)->SetInput(u"1");
  CellAt(3, 0)->SetInput(u"2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reactivate();
    ClickCell(1, 0);  // the anchor a stuck Shift would stretch from
    QTest::keyPress(canvas, Qt::Key_Shift);
    c.openReleaseAndClose();
    Settle();
    Reactivate();
    const std::u16string first = Input(1, 0);  // of the sheet shown now
    ClickCell(6, 4);
    const AreaRange* selection = view->GetSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetFirstColumn(), 4);
    EXPECT_EQ(selection->GetFirstRow(), 6);
    EXPECT_EQ(selection->GetLastRow(), 6);
    Type("x");
    Key(Qt::Key_Return);
    EXPECT_EQ(Input(6, 4), u"x");
    EXPECT_EQ(Input(1, 0), first);
    CellAt(6, 4)->SetInput(u"");
    // Whatever was missed, the next case starts without Shift.
    QTest::keyRelease(canvas, Qt::Key_Shift);
  }
}

}  // namespace
}  // namespace quadrell
