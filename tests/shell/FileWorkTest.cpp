// Loading and saving a workbook off the interface thread, on a real sheet
// window: the progress panel shows, input meanwhile reaches no workbook,
// cancelling keeps what was there, and the close box cancels a load and waits
// for a save. The worker is held in the middle of its work through the
// progress object, so the tests do not depend on how fast it runs.
#include <QMessageBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "../view/SheetViewTestSupport.h"
#include "TestSupport.h"
#include "loadsave/FileProgress.h"
#include "loadsave/LoadSaveCsvTsv.h"
#include "loadsave/LoadSaveXlsx.h"
#include "model/PlainHost.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "shell/commands/FileCommands.h"
#include "value/Unicode.h"
#include "view/FormulaInputGadget.h"

namespace quadrell {
namespace {

using test::WaitFor;

constexpr int32_t kRows = 3000;
constexpr int32_t kColumns = 6;

std::string CellText(int32_t row, int32_t column) {
  return column == 0 ? std::to_string(row) : "r" + std::to_string(row) + "c" + std::to_string(column);
}

// Rows of kColumns fields: numbers in column A, texts beside them.
void WriteCsv(const std::string& path, int32_t rows) {
  std::ofstream out(path, std::ios::binary);
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 0; c < kColumns; ++c) out << (c ? ";" : "") << CellText(r, c);
    out << "\r\n";
  }
}

void WriteBigCsv(const std::string& path) { WriteCsv(path, kRows); }

void WriteBigXlsx(const std::string& path) {
  PlainHost host;
  Workbook book(u"big", &host);
  ReadCsv(*book.GetActiveSheet(), [] {
    std::string text;
    for (int32_t r = 1; r <= kRows; ++r) {
      for (int32_t c = 0; c < kColumns; ++c) text += (c ? ";" : "") + CellText(r, c);
      text += "\n";
    }
    return text;
  }());
  ASSERT_TRUE(SaveXlsx(book, path));
}

// Every cell of the sheet holds what the generated file holds, and nothing else is there.
void ExpectTheFileAsWritten(Sheet& sheet, int32_t rows = kRows) {
  int mismatches = 0;
  for (int32_t r = 1; r <= std::max(rows + 2, 30); ++r) {
    for (int32_t c = 0; c <= kColumns; ++c) {
      std::u16string expected = r <= rows && c < kColumns ? Utf8ToUtf16(CellText(r, c)) : u"";
      Row* row = sheet.FindRow(r);
      std::u16string input = row ? row->GetCellInput(c) : u"";
      if (input != expected && ++mismatches <= 5) ADD_FAILURE() << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

class FileWorkTest : public test::SheetWindowTest {
 protected:
  void TearDown() override {
    timer_.reset();
    test::SheetWindowTest::TearDown();
  }
  // Runs `step` every 20 ms, also while the window waits for work.
  void Meanwhile(std::function<void()> step) {
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), std::move(step));
    timer_->start(20);
  }
  QProgressBar* ShownBar() const {
    for (auto* bar : test::WidgetOf(app->GetWindow())->findChildren<QProgressBar*>()) {
      if (bar->isVisible()) return bar;
    }
    return nullptr;
  }
  QString PanelText() const {
    QProgressBar* bar = ShownBar();
    auto* label = bar ? bar->parentWidget()->findChild<QLabel*>() : nullptr;
    return label ? label->text() : QString();
  }
  void ClickCancel() {
    QProgressBar* bar = ShownBar();
    ASSERT_NE(bar, nullptr);
    auto* button = bar->parentWidget()->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // What a user does to the window while it works: typing into the grid and
  // the formula bar, editing keys and shortcuts, clicks, a double click, the wheel.
  void Fiddle() {
    Type("zz");
    Key(Qt::Key_Return);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Backspace);
    Shortcut(Qt::Key_V);
    Shortcut(Qt::Key_Z);
    Shortcut(Qt::Key_X);
    Click(clickAt_);
    DoubleClick(clickAt_);
    Type("y");
    QTest::keyClicks(test::CanvasOf(static_cast<FormulaInputGadget*>(container->GetFormulaBar())->GetCanvas()), "q");
    QWheelEvent wheel(QPointF(clickAt_), QPointF(canvas->mapToGlobal(clickAt_)), {}, QPoint(0, -120), Qt::NoButton,
                      {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
  }
  // Input that waits in the queue while the interface thread is busy, as typing
  // and clicks wait while a window is frozen.
  void QueueInput() {
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_Z, Qt::Key_Return, Qt::Key_Delete}) {
      QString text = key == Qt::Key_Z ? QStringLiteral("z") : QString();
      QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
      QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
    QPointF at(clickAt_), global(canvas->mapToGlobal(clickAt_));
    QCoreApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y")));
  }
  // Holds the worker once it has begun, fiddles, and lets it go once the panel shows.
  void FiddleUntilThePanelShows(FileProgress& progress) {
    progress.Hold();
    Meanwhile([this, &progress] {
      if (!progress.IsWaiting()) return;
      Fiddle();
      if (!ShownBar()) return;
      panelText_ = PanelText();
      timer_->stop();
      progress.Release();
    });
  }
  test::TempFolder folder;
  std::unique_ptr<QTimer> timer_;
  QString panelText_;
  QPoint clickAt_;
};

TEST_F(FileWorkTest, InputWhileAWorkbookLoadsReachesNoCellAndThePanelShowsTheRows) {
  struct Case {
    const char* name;
    void (*write)(const std::string&);
    int pattern;
  } cases[] = {{"big.csv", WriteBigCsv, 1}, {"big.xlsx", WriteBigXlsx, 0}};
  SetClipboardText(u"pasted");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder.File(c.name);
    c.write(path);
    clickAt_ = Centre(18, 5);  // F18, where typed text once landed
    FileProgress progress;
    FiddleUntilThePanelShows(progress);
    ASSERT_TRUE(OpenIntoWindow(*app, Utf8ToUtf16(path), c.pattern, &progress));
    EXPECT_TRUE(panelText_.contains(QString::fromStdString(c.name))) << panelText_.toStdString();
    EXPECT_TRUE(panelText_.contains(QStringLiteral("rows so far"))) << panelText_.toStdString();
    test::Settle();
    ExpectTheFileAsWritten(*sheet());
    EXPECT_FALSE(container->GetWorkbook().IsModified());
    EXPECT_EQ(app->UndoCount(), 0u);
    EXPECT_EQ(ShownBar(), nullptr);
    // The window takes input again.
    Click(clickAt_);
    Type("after");
    Key(Qt::Key_Return);
    EXPECT_EQ(Input(18, 5), u"after");
  }
  // A small file is simply waited for; what was typed meanwhile is dropped,
  // not applied to the sheet that then appears.
  std::string small = folder.File("small.csv");
  WriteCsv(small, 40);
  QueueInput();
  ASSERT_TRUE(OpenIntoWindow(*app, Utf8ToUtf16(small), 1));
  test::Settle();
  ExpectTheFileAsWritten(*sheet(), 40);
  EXPECT_FALSE(container->GetWorkbook().IsModified());
}

TEST_F(FileWorkTest, CancellingALoadKeepsTheWindowsWorkbookAndSaysNothing) {
  std::string path = folder.File("big.csv");
  WriteBigCsv(path);
  Type("mine");
  Key(Qt::Key_Return);
  const std::u16string title = app->GetWindow().Title();
  FileProgress progress;
  progress.Hold();
  Meanwhile([&] {
    if (progress.IsWaiting() && ShownBar()) ClickCancel();
    // A message box here would be a failure reported as one: it must not come.
    if (QWidget* box = QApplication::activeModalWidget()) {
      ADD_FAILURE() << "a dialog opened";
      box->close();
    }
  });
  EXPECT_FALSE(OpenIntoWindow(*app, Utf8ToUtf16(path), 1, &progress));
  EXPECT_TRUE(progress.Cancelled());
  EXPECT_EQ(Input(1, 0), u"mine");
  EXPECT_EQ(Input(3000, 0), u"");
  EXPECT_TRUE(container->GetWorkbook().IsModified());
  EXPECT_EQ(app->GetWindow().Title(), title);
  EXPECT_EQ(app->UndoCount(), 1u);
}

TEST_F(FileWorkTest, TheCloseBoxCancelsALoadAndThenAsksAboutTheUnsavedWork) {
  std::string path = folder.File("big.xlsx");
  WriteBigXlsx(path);
  Type("mine");
  Key(Qt::Key_Return);
  FileProgress progress;
  progress.Hold();
  bool closed = false;
  Meanwhile([&] {
    if (!progress.IsWaiting() || closed) return;
    closed = true;
    test::WidgetOf(app->GetWindow())->close();
  });
  EXPECT_FALSE(OpenIntoWindow(*app, Utf8ToUtf16(path), 0, &progress));
  EXPECT_TRUE(progress.Cancelled());
  EXPECT_EQ(Input(1, 0), u"mine");
  QString asked;
  test::Answer(test::Box(QMessageBox::No, &asked));
  EXPECT_TRUE(WaitFor([] { return WindowMap().empty(); }, 5000));
  EXPECT_TRUE(asked.contains(QStringLiteral("Save changes"))) << asked.toStdString();
  timer_.reset();
  SetUp();  // the fixture's window for the tear-down
}

class FileWorkSaveTest : public FileWorkTest {
 protected:
  void SetUp() override {
    FileWorkTest::SetUp();
    std::string source = folder.File("source.csv");
    WriteBigCsv(source);
    ASSERT_TRUE(OpenIntoWindow(*app, Utf8ToUtf16(source), 1));
    clickAt_ = Centre(18, 5);
  }
};

TEST_F(FileWorkSaveTest, InputWhileSavingChangesNeitherTheFileNorTheWorkbook) {
  const size_t undo = app->UndoCount();
  for (int pattern : {0, 1}) {
    SCOPED_TRACE(pattern);
    std::string path = folder.File(pattern == 0 ? "saved.xlsx" : "saved.csv");
    FileProgress progress;
    FiddleUntilThePanelShows(progress);
    ASSERT_TRUE(SaveTo(*app, Utf8ToUtf16(path), pattern, &progress));
    EXPECT_TRUE(panelText_.contains(QStringLiteral("Saving"))) << panelText_.toStdString();
    test::Settle();
    ExpectTheFileAsWritten(*sheet());
    EXPECT_FALSE(container->GetWorkbook().IsModified());
    EXPECT_EQ(app->UndoCount(), undo);
    PlainHost host;
    std::unique_ptr<Workbook> written =
        pattern == 0 ? LoadXlsx(path, &host) : LoadCsv(&host, path);
    ASSERT_NE(written, nullptr);
    ExpectTheFileAsWritten(*written->GetActiveSheet());
  }
}

TEST_F(FileWorkSaveTest, ACancelledSaveLeavesTheOldFileAndTheClosedBoxWaitsForASave) {
  std::string path = folder.File("kept.xlsx");
  ASSERT_TRUE(WriteFileAtomically(path, "the old file"));
  Type("changed");
  Key(Qt::Key_Return);
  FileProgress progress;
  progress.Hold();
  Meanwhile([&] {
    if (progress.IsWaiting() && ShownBar()) ClickCancel();
  });
  EXPECT_FALSE(SaveTo(*app, Utf8ToUtf16(path), 0, &progress));
  EXPECT_EQ(ReadWholeFile(path), std::optional<std::string>("the old file"));
  EXPECT_EQ(ListFiles(folder.Path()).size(), 2u);  // the source and the old file: no temporary one left
  EXPECT_TRUE(container->GetWorkbook().IsModified());

  // Closing while a save runs: the save ends, then the window closes without asking.
  FileProgress second;
  second.Hold();
  bool closed = false;
  Meanwhile([&] {
    if (!second.IsWaiting() || closed) return;
    closed = true;
    test::WidgetOf(app->GetWindow())->close();
    second.Release();
  });
  EXPECT_TRUE(SaveTo(*app, Utf8ToUtf16(path), 0, &second));
  EXPECT_FALSE(second.Cancelled());
  EXPECT_TRUE(WaitFor([] { return WindowMap().empty(); }, 5000));
  PlainHost host;
  std::unique_ptr<Workbook> written = LoadXlsx(path, &host);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->GetActiveSheet()->FindRow(1)->GetCellInput(0), u"changed");
  timer_.reset();
  test::SheetWindowTest::SetUp();
}

}  // namespace
}  // namespace quadrell
