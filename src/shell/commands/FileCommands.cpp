/*
 * Opens, saves and closes sheet windows, sending text-document windows and files to the
 * text-document commands at the start of most entry points. A load picks a reader from the file's
 * lower-cased extension, falling back to the dialog's pattern, and runs it through RunFileWork
 * with a PlainHost. Only a readable, uncancelled result replaces the window's workbook, then the
 * title, recent files, views and any partial-read message follow. A save recalculates volatile
 * cells, swaps in a PlainHost while the writer runs and restores the window as host afterwards.
 * ConfirmDiscard guards replacing or closing a modified workbook.
 */
#include "shell/commands/FileCommands.h"

#include <sys/stat.h>

#include <utility>

#include "context/ApplicationContext.h"
#include "loadsave/FileProgress.h"
#include "loadsave/LoadSaveCsvTsv.h"
#include "loadsave/LoadSaveXlsx.h"
#include "loadsave/SavePdf.h"
#include "model/PlainHost.h"
#include "model/Sheet.h"
#include "model/Util.h"
#include "model/Workbook.h"
#include "platform/Dialogs.h"
#include "shell/FileWork.h"
#include "shell/RecoveryCopies.h"
#include "shell/commands/DocumentCommands.h"
#include "shell/commands/CommandSupport.h"
#include "value/Unicode.h"

namespace quadrell {

namespace {

// SaveTo stores pattern + 1 as the workbook's file type, and Save maps file types back to these
// values, so this order is tied to that numbering; index 3 is PDF in the save filter but docx in
// the open filter.
enum Pattern : int { kPatternXlsx = 0, kPatternCsv = 1, kPatternTsv = 2, kPatternPdf = 3 };
// The open dialog's text-document pattern.
constexpr int kOpenPatternDocx = 3;

// The pattern an extension names, or -1.
int PatternOfExtension(std::u16string_view extension) {
  // The comparison is case-sensitive, so callers pass LowerExtension's result; "Data.XLSX" reaches
  // here as "xlsx".
  if (extension == u"xlsx") return kPatternXlsx;
  if (extension == u"csv") return kPatternCsv;
  if (extension == u"tsv") return kPatternTsv;
  if (extension == u"pdf") return kPatternPdf;
  return -1;
}

// Only existence as a regular file is checked, so directories and missing paths give false; read
// permission is not looked at.
bool IsReadableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A null application, as OpenFile passes when no window is left, shows the error without an owner
// window.
void ReportOpenError(const Application* application) {
  ShowError(application ? &application->GetWindow() : nullptr, Text("errorOpenFile"), Text("errorOpenFileMsg"));
}

void ReportSaveError(Application& application, const std::u16string& path, const std::string& reason) {
  std::u16string message = TextWithArgument("errorSaveFileMsg", FileNamePart(path));
  // The writer's reason goes on its own line, only when it gave one.
  if (!reason.empty()) message += u"\n" + Utf8ToUtf16(reason);
  ShowError(&application.GetWindow(), Text("errorSaveFile"), message);
}

// The window now shows the file: its title, the recent files.
void BecomeWindowFile(Application& application, const std::u16string& path) {
  application.GetWindow().SetTitle(WindowTitle(path));
  GetContext().AddRecentFile(path);
}

}  // namespace

// Returns null with a reason for a missing file, a cancelled load or a reader error; otherwise the
// workbook, named and marked unmodified.
std::unique_ptr<Workbook> LoadWorkbookFile(const std::u16string& path, int patternHint, Host* host,
                                           std::string* reason, std::u16string* damage, FileProgress* progress) {
  // Readers put a description of anything they could not keep here; non-empty means only part of
  // the file was read.
  std::u16string partial;
  std::string file = Utf16ToUtf8(path);
  // A missing path fails before any reader is chosen, with its own reason.
  if (!IsReadableFile(file)) {
    if (reason) *reason = "no such file";
    return nullptr;
  }
  int pattern = PatternOfExtension(LowerExtension(path));
  // A PDF cannot be read, so for it, as for an unknown extension, the hint decides: "report.pdf"
  // with hint 1 is read as CSV, and an unknown hint falls to the XLSX reader.
  if (pattern < 0 || pattern == kPatternPdf) pattern = patternHint;
  std::unique_ptr<Workbook> workbook;
  std::string error;
  int32_t type = kFileTypeXlsx;
  switch (pattern) {
    case kPatternCsv:
      workbook = LoadCsv(host, file, &error, &partial, progress);
      type = kFileTypeCsv;
      break;
    case kPatternTsv:
      workbook = LoadTsv(host, file, &error, &partial, progress);
      type = kFileTypeTsv;
      break;
    default:
      workbook = LoadXlsx(file, host, &partial, progress);
      // The XLSX reader signals failure only by returning null, so the reason text is supplied
      // here.
      if (!workbook) error = "not a readable XLSX workbook";
      break;
  }
  // Cancellation is checked first, so a cancelled load reports "cancelled" even when the reader
  // also returned a workbook or an error.
  if (progress && progress->Cancelled()) {
    if (reason) *reason = "cancelled";
    return nullptr;
  }
  // The CSV and TSV readers may return a workbook together with an error; both cases give null.
  if (!workbook || !error.empty()) {
    if (reason) *reason = error;
    return nullptr;
  }
  workbook->SetName(path);
  // A partial read gets kFileTypeNone, which makes Save go to SaveAs instead of overwriting the
  // damaged original.
  workbook->SetFileType(partial.empty() ? type : kFileTypeNone);
  workbook->SetModified(false);
  if (damage) *damage = partial;
  return workbook;
}

LoadedWorkbook LoadForWindow(Application& application, const std::u16string& path, int patternHint,
                             FileProgress* progress) {
  // Used only when the caller passes no progress.
  FileProgress own;
  FileProgress& watched = progress ? *progress : own;
  PlainHost host(application.FormulaLanguage());
  LoadedWorkbook loaded;
  // A false result from RunFileWork is taken as a cancelled load.
  loaded.cancelled = !RunFileWork(application, FileWorkKind::Load, path, watched, [&] {
    loaded.workbook = LoadWorkbookFile(path, patternHint, &host, nullptr, &loaded.damage, &watched);
  });
  // A load cancelled just as it ended is given up all the same.
  if (loaded.cancelled) loaded.workbook.reset();
  // The window becomes the host only now, after the load has run with the PlainHost.
  if (loaded.workbook) loaded.workbook->SetHost(&application);
  return loaded;
}

void ReportPartialRead(const Application* application, const std::u16string& damage) {
  if (damage.empty()) return;
  ShowMessage(application ? &application->GetWindow() : nullptr, Text("loadfile"), damage);
}

bool IsWorkbookFile(std::u16string_view path) {
  int pattern = PatternOfExtension(LowerExtension(path));
  // PDF (3) and unknown extensions (-1) fall outside 0..2, so they are not workbook files.
  return pattern >= kPatternXlsx && pattern <= kPatternTsv;
}

Application& NewWindow() { return Application::Create(kKindSheet); }

Application& NewTextDocument() { return Application::Create(kKindTextDocument); }

void OpenWithDialog(Application& application) {
  if (DocumentOf(application)) return OpenTextDocumentWithDialog(application);
  // A window with neither a text document nor sheets ignores the command.
  if (!SheetsOf(application)) return;
  // The unsaved-work question comes before the file dialog, so Cancel there stops the whole open.
  if (!ConfirmDiscard(application)) return;
  FileChoice choice = AskOpenFile(&application.GetWindow(), Text("loadfile"), kOpenFilter, kPatternXlsx);
  if (choice.path.empty()) return;
  // A text document opens in a window of its own, beside the workbook.
  if (IsTextDocumentFile(choice.path) || (choice.pattern == kOpenPatternDocx && !IsWorkbookFile(choice.path))) {
    OpenTextDocument(choice.path);
    return;
  }
  OpenIntoWindow(application, choice.path, choice.pattern);
}

bool OpenIntoWindow(Application& application, const std::u16string& path, int patternHint, FileProgress* progress) {
  // A text document opens into this window only when it is a text-document window; otherwise it
  // gets a new window.
  if (IsTextDocumentFile(path)) {
    if (DocumentOf(application)) return OpenTextDocumentInto(application, path);
    return OpenTextDocument(path) != nullptr;
  }
  SheetContainer* sheets = SheetsOf(application);
  if (!sheets) return false;
  LoadedWorkbook loaded = LoadForWindow(application, path, patternHint, progress);
  // Cancelled: the window keeps its workbook, and the user knows why.
  if (loaded.cancelled) return false;
  // Reached only for a failure that was not a cancel.
  if (!loaded.workbook) {
    ReportOpenError(&application);
    return false;
  }
  // The recovery copy is dropped only once a readable file is in hand, so a failed open keeps it.
  DropRecoveryCopy(application);
  sheets->SetWorkbook(std::move(loaded.workbook));
  BecomeWindowFile(application, path);
  application.RefreshViews(true);
  // The partial-read message comes after the window already shows the new workbook.
  ReportPartialRead(&application, loaded.damage);
  return true;
}

Application* OpenFile(const std::u16string& path) {
  if (IsTextDocumentFile(path)) return OpenTextDocument(path);
  Application& application = NewWindow();
  // An unknown extension is read as XLSX here, since the hint is kPatternXlsx.
  LoadedWorkbook loaded = LoadForWindow(application, path, kPatternXlsx);
  if (!loaded.workbook) {
    // A file that cannot be read (or whose load was cancelled) leaves no window behind.
    application.Close();
    // The error is owned by the last window in WindowMap, or none when no window remains; a
    // cancelled load shows nothing.
    if (!loaded.cancelled) ReportOpenError(WindowMap().empty() ? nullptr : WindowMap().back().get());
    return nullptr;
  }
  SheetsOf(application)->SetWorkbook(std::move(loaded.workbook));
  BecomeWindowFile(application, path);
  application.RefreshViews(true);
  ReportPartialRead(&application, loaded.damage);
  return &application;
}

bool SaveTo(Application& application, const std::u16string& path, int pattern, FileProgress* progress) {
  SheetContainer* sheets = SheetsOf(application);
  if (!sheets) return false;
  Workbook& workbook = sheets->GetWorkbook();
  // CSV, TSV and PDF write only the active sheet; XLSX writes the whole workbook.
  Sheet* active = workbook.GetActiveSheet();
  std::string file = Utf16ToUtf8(path);
  std::string reason;
  bool written = false;
  // Warns before writing that sheets other than the active one are left out.
  if ((pattern == kPatternCsv || pattern == kPatternTsv) && workbook.GetSheetCount() > 1) {
    ShowMessage(&application.GetWindow(), Text("savefile"), Text("saveActiveSheetOnly"));
  }
  FileProgress own;
  FileProgress& watched = progress ? *progress : own;
  // NOW, TODAY and RAND show the moment of saving, computed here with the
  // window's host before the file is written on another thread.
  workbook.GetVolatileCells().Recalculate();
  // While it is written on another thread the workbook has a host that touches no window.
  PlainHost quiet(application.FormulaLanguage());
  // The quiet host is set for the whole write and replaced by the window right after RunFileWork,
  // whatever the outcome.
  workbook.SetHost(&quiet);
  RunFileWork(application, FileWorkKind::Save, path, watched, [&] {
    switch (pattern) {
      case kPatternCsv:
        written = SaveCsv(*active, file, &reason, &watched);
        break;
      case kPatternTsv:
        written = SaveTsv(*active, file, &reason, &watched);
        break;
      case kPatternPdf:
        written = SavePdf(active, file, &reason);
        break;
      default:
        written = SaveXlsx(workbook, file, &reason, &watched);
        break;
    }
  });
  workbook.SetHost(&application);
  // Cancelled before the file was replaced: it is as it was, and the user knows why.
  if (!written && watched.Cancelled()) return false;
  // A PDF export, written or not, never renames the workbook, clears its modified flag or drops
  // the recovery copy.
  if (pattern == kPatternPdf) {
    if (!written) {
      std::u16string message = kPdfErrorMessage;
      if (!reason.empty()) message += u"\n" + Utf8ToUtf16(reason);
      ShowError(&application.GetWindow(), kPdfErrorTitle, message);
    }
    return written;
  }
  if (!written) {
    ReportSaveError(application, path, reason);
    return false;
  }
  workbook.SetName(path);
  // The type follows the pattern, so a later Save writes the same format again.
  workbook.SetFileType(pattern + 1);
  workbook.SetModified(false);
  DropRecoveryCopy(application);
  BecomeWindowFile(application, path);
  return true;
}

bool Save(Application& application) {
  if (DocumentOf(application)) return SaveTextDocument(application);
  SheetContainer* sheets = SheetsOf(application);
  if (!sheets) return false;
  // Edits still open in a cell are committed before anything is written.
  sheets->CommitPendingEdits();
  Workbook& workbook = sheets->GetWorkbook();
  switch (workbook.GetFileType()) {
    case kFileTypeXlsx:
      return SaveTo(application, workbook.GetName(), kPatternXlsx);
    case kFileTypeCsv:
      return SaveTo(application, workbook.GetName(), kPatternCsv);
    case kFileTypeTsv:
      return SaveTo(application, workbook.GetName(), kPatternTsv);
    // Workbooks with no type, including partial reads, are asked for a new file.
    default:
      return SaveAs(application);
  }
}

bool SaveAs(Application& application) {
  if (DocumentOf(application)) return SaveTextDocumentAs(application);
  SheetContainer* sheets = SheetsOf(application);
  if (!sheets) return false;
  sheets->CommitPendingEdits();
  FileChoice choice = AskSaveFile(&application.GetWindow(), Text("savefile"), kSaveFilter, kPatternXlsx);
  if (choice.path.empty()) return false;
  // A name typed with one of our extensions is written as that type, whatever
  // pattern the dialog shows; otherwise the pattern's extension is added.
  int pattern = PatternOfExtension(LowerExtension(choice.path));
  std::u16string path = choice.path;
  if (pattern < 0) {
    // A name with no recognised extension takes the dialog's pattern, or XLSX when that index is
    // out of range; "report.PDF" instead is written as PDF whatever pattern was shown.
    pattern = choice.pattern >= kPatternXlsx && choice.pattern <= kPatternPdf ? choice.pattern : kPatternXlsx;
    path = AddDefaultExtension(path, 1, pattern);
  }
  // The overwrite question comes only when the file already exists, and No abandons the save.
  if (IsReadableFile(Utf16ToUtf8(path)) &&
      !AskYesNo(&application.GetWindow(), Text("overridefiletitle"),
                TextWithArgument("overridefile", FileNamePart(path)))) {
    return false;
  }
  return SaveTo(application, path, pattern);
}

bool ConfirmDiscard(Application& application) {
  if (DocumentOf(application)) return ConfirmDiscardTextDocument(application);
  SheetContainer* sheets = SheetsOf(application);
  if (!sheets) return true;
  // Committed before IsModified is read, so a pending cell edit is included in the check.
  sheets->CommitPendingEdits();
  if (!sheets->GetWorkbook().IsModified()) return true;
  const Workbook& workbook = sheets->GetWorkbook();
  // A typeless workbook, including a partial read that still carries its path, is shown under the
  // generic name.
  std::u16string name = workbook.GetFileType() == kFileTypeNone ? Text("unknownName")
                                                                : std::u16string(FileNamePart(workbook.GetName()));
  switch (AskYesNoCancel(&application.GetWindow(), Text("saveChangesTitle"), TextWithArgument("saveChanges", name))) {
    case Answer::Yes:
      // Save may itself open the save dialog; cancelling it returns false, which stops the
      // caller's close or open.
      return Save(application);
    case Answer::No:
      return true;
    default:
      // Cancel, and any other answer, keeps the window and its workbook.
      return false;
  }
}

void RequestClose(Application& application) {
  if (!ConfirmDiscard(application)) return;
  // The recovery copy is dropped only after the question was answered Yes or No.
  DropRecoveryCopy(application);
  application.Close();
}

}  // namespace quadrell
