/*
 * Keeps a recovery copy of each window's modified workbook, written by a child process, and offers
 * unclaimed copies again at start. Keepers, keyed by window, holds each copy's path, its writer
 * process and a tick count. RecoveryTick calls KeepRecoveryCopy on every kTicksBetweenCopies-th
 * tick, and the copy's path is fixed at its first write. A session file named after the process id
 * lists this process's copy names, so other running instances leave those copies alone.
 * OrphanedRecoveryCopies collects copies that no running session claims, and OfferRecoveryCopies
 * reopens them as unsaved windows that keep their copy paths.
 */
#include "shell/RecoveryCopies.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "context/ApplicationContext.h"
#include "loadsave/LoadSaveXlsx.h"
#include "model/Workbook.h"
#include "platform/ChildProcess.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "shell/Application.h"
#include "shell/commands/CommandSupport.h"
#include "shell/commands/FileCommands.h"
#include "value/Unicode.h"
#include "view/SheetContainer.h"

namespace quadrell {

namespace {

constexpr int kTicksBetweenCopies = 400;  // 400 ticks of 750 ms: five minutes
constexpr const char* kSessionPrefix = "session-";

struct Keeper {
  std::string path;  // the copy's full path, "" before the first
  int child = -1;    // the process writing it
  int ticks = 0;
};

std::map<const Application*, Keeper>& Keepers() {
  // The map is allocated once and never freed, so it lives until the process ends.
  static auto* keepers = new std::map<const Application*, Keeper>();
  return *keepers;
}

std::string SessionFile(int pid) { return GetContext().Folder() + kSessionPrefix + std::to_string(pid); }

// "yyyymmddhhmmss-HEX.xlsx", as the crash handler names its copies too.
bool IsRecoveryCopyName(const std::string& name) {
  // The smallest valid name is 14 digits, '-', one hex digit and ".xlsx", which is 21 characters.
  if (name.size() < 21 || name.compare(name.size() - 5, 5, ".xlsx") != 0 || name[14] != '-') return false;
  for (size_t i = 0; i < 14; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  // Checks indices 15 up to size-6, the hex part between the '-' and ".xlsx".
  for (size_t i = 15; i + 5 < name.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return name.size() > 20;
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lists this program's copies in its session file (written before a copy exists).
void WriteSessionFile() {
  std::string list;
  for (const auto& [application, keeper] : Keepers()) {
    if (!keeper.path.empty()) list += NameOf(keeper.path) + "\n";
  }
  std::string file = SessionFile(CurrentProcessId());
  // A process with no copies leaves no session file, so other instances find nothing of it to
  // read.
  if (list.empty()) {
    RemoveFile(file);
  } else {
    MakeFolders(GetContext().Folder());
    WriteFileAtomically(file, list);
  }
}

void StopWriting(Keeper& keeper) {
  // Only a child that is still running is stopped; -1 marks that there is no writer.
  if (keeper.child > 0 && !ChildProcessEnded(keeper.child)) StopChildProcess(keeper.child);
  keeper.child = -1;
}

// A killed writer may leave its temporary file beside the copy.
void RemoveCopyAndLeftovers(const std::string& path) {
  RemoveFile(path);
  std::string folder = GetContext().Folder();
  // For a copy "X.xlsx", leftovers are names starting "X.xlsx.tmp-".
  std::string prefix = NameOf(path) + ".tmp-";
  for (const std::string& name : ListFiles(folder)) {
    if (name.compare(0, prefix.size(), prefix) == 0) RemoveFile(folder + name);
  }
}

}  // namespace

void RecoveryTick(Application& application) {
  // operator[] creates a keeper on a window's first tick.
  Keeper& keeper = Keepers()[&application];
  if (++keeper.ticks < kTicksBetweenCopies) return;
  keeper.ticks = 0;
  KeepRecoveryCopy(application);
}

bool KeepRecoveryCopy(Application& application) {
  SheetContainer* sheets = SheetsOf(application);
  // Non-sheet windows and unmodified workbooks get no copy, but their tick count has already been
  // reset.
  if (!sheets || !sheets->GetWorkbook().IsModified()) return false;
  Keeper& keeper = Keepers()[&application];
  // The previous copy is still being written: the next tick tries again.
  if (keeper.child > 0 && !ChildProcessEnded(keeper.child)) return false;
  keeper.child = -1;
  // The path is chosen once; later copies overwrite the same file.
  if (keeper.path.empty()) {
    keeper.path = RecoveryCopyPath();
    WriteSessionFile();
  }
  MakeFolders(GetContext().Folder());
  Workbook* workbook = &sheets->GetWorkbook();
  std::string path = keeper.path;
  // The path is captured by value so the child does not read the keeper, which may change or be
  // erased meanwhile.
  keeper.child = RunInChildProcess([workbook, path] { return SaveXlsx(*workbook, path); });
  // A child id of zero or less counts as a write that did not start.
  return keeper.child > 0;
}

void FinishRecoveryCopy(Application& application) {
  auto found = Keepers().find(&application);
  if (found == Keepers().end() || found->second.child <= 0) return;
  // Blocks until the writer ends, so the copy on disk is complete afterwards.
  WaitForChildProcess(found->second.child);
  found->second.child = -1;
}

std::string RecoveryCopyOf(const Application& application) {
  auto found = Keepers().find(&application);
  return found == Keepers().end() ? std::string() : found->second.path;
}

void DropRecoveryCopy(Application& application) {
  auto found = Keepers().find(&application);
  if (found == Keepers().end()) return;
  StopWriting(found->second);
  if (!found->second.path.empty()) RemoveCopyAndLeftovers(found->second.path);
  Keepers().erase(found);
  // Rewriting the list stops the removed copy's name from being claimed.
  WriteSessionFile();
}

// Copies still on disk are then listed in no session file, and a later OrphanedRecoveryCopies
// counts them as orphans.
void EndRecoverySession() { RemoveFile(SessionFile(CurrentProcessId())); }

std::vector<std::string> OrphanedRecoveryCopies() {
  const std::string folder = GetContext().Folder();
  std::vector<std::string> files = ListFiles(folder);
  std::set<std::string> claimed;
  for (const std::string& name : files) {
    if (name.compare(0, std::char_traits<char>::length(kSessionPrefix), kSessionPrefix) != 0) continue;
    int pid = std::atoi(name.c_str() + std::char_traits<char>::length(kSessionPrefix));
    // Session files of ended processes are deleted and their copies are left unclaimed. This
    // process's own file is skipped because Keepers supplies its names below.
    if (pid == CurrentProcessId() || !ProcessIsRunning(pid)) {
      if (pid != CurrentProcessId()) RemoveFile(folder + name);  // its program is gone
      continue;
    }
    if (std::optional<std::string> list = ReadWholeFile(folder + name)) {
      size_t start = 0;
      // Splits on newlines: "a\nb\n" yields "a", then "b", then start reaches the size and the
      // loop stops.
      while (start < list->size()) {
        size_t end = list->find('\n', start);
        if (end == std::string::npos) end = list->size();
        claimed.insert(list->substr(start, end - start));
        start = end + 1;
      }
    }
  }
  for (const auto& [application, keeper] : Keepers()) {
    if (!keeper.path.empty()) claimed.insert(NameOf(keeper.path));
  }
  std::vector<std::string> orphans;
  for (const std::string& name : files) {
    if (IsRecoveryCopyName(name) && !claimed.count(name)) orphans.push_back(folder + name);
  }
  // Orphans are opened in name order, that is by their leading digits.
  std::sort(orphans.begin(), orphans.end());
  return orphans;
}

int OfferRecoveryCopies() {
  std::vector<std::string> orphans = OrphanedRecoveryCopies();
  if (orphans.empty()) return 0;
  const Window* owner = WindowMap().empty() ? nullptr : &WindowMap().front()->GetWindow();
  if (!AskYesNo(owner, Text("recoveryTitle"), TextWithArgument("recoveryFound", Utf8ToUtf16(std::to_string(orphans.size()))),
                /*yesIsDefault=*/true)) {
    // Declining deletes every orphan, so none is offered again.
    for (const std::string& path : orphans) RemoveFile(path);
    return 0;
  }
  int opened = 0;
  for (const std::string& path : orphans) {
    Application& application = Application::Create(kKindSheet);
    LoadedWorkbook loaded = LoadForWindow(application, Utf8ToUtf16(path), 0);
    std::unique_ptr<Workbook> workbook = std::move(loaded.workbook);
    if (!workbook) {
      application.Close();
      // A load the user cancelled closes its window without an error message.
      if (!loaded.cancelled) ShowError(owner, Text("errorOpenFile"), Text("errorOpenFileMsg"));
      continue;
    }
    // Recovered work is unsaved work: it keeps its copy until saved or given up.
    workbook->SetName(Text("unknownName"));
    workbook->SetFileType(kFileTypeNone);
    workbook->SetModified(true);
    static_cast<SheetContainer&>(application.GetContainer()).SetWorkbook(std::move(workbook));
    // The window adopts the orphan's file, so later copies overwrite it and its session file
    // claims it.
    Keepers()[&application].path = path;
    WriteSessionFile();
    application.RefreshViews(true);
    ++opened;
  }
  return opened;
}

}  // namespace quadrell
