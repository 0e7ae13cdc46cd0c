/*
 * Draws and drives the strip of sheet tabs beside the grid: an add button, two scroll buttons and
 * a canvas on which each sheet of the container's workbook gets a tab. Paint measures every tab,
 * keeping the widths in tabWidths_ and their total in tabsWidth_. Hit testing, ScrollIntoView and
 * ClampScroll read those figures, so a tab can be found only after it has been painted.
 * scrollOffset_ is zero or negative and shifts all tabs left. The strip listens to the workbook's
 * sheet changes, edits a name in place while renaming_ is set, and runs its menu entries through
 * free functions that get the strip and the sheet as plain pointers.
 */
#include "view/SheetsGadget.h"

#include <algorithm>
#include <optional>

#include "context/ApplicationContext.h"
#include "formula/TextCase.h"
#include "model/Action.h"
#include "model/Font.h"
#include "model/Sheet.h"
#include "model/Style.h"
#include "model/Workbook.h"
#include "platform/Deferred.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "shell/Application.h"
#include "shell/popups/PopupMenu.h"
#include "value/Unicode.h"
#include "view/SheetContainer.h"
#include "view/SheetGadget.h"

namespace quadrell {

namespace {

constexpr Colour kTextColour = 0x444444;
constexpr Colour kLineColour = 0xEEEEEE;
constexpr Colour kActiveFill = 0xEEEEEE;
constexpr Colour kRenameFill = 0xFFEEEE;  // #EEEEFF
constexpr Colour kRenameLine = 0xEEAAAA;  // #AAAAEE
constexpr Colour kPictureGrey = 0x888888;
// Longest name in code points, as CodePoints counts them.
constexpr size_t kMaxNameLength = 31;
// Characters a sheet name may not contain.
constexpr std::u16string_view kForbidden = u"[]:*?/\\";

// The grey plus of the add button.
Bitmap PlusPicture() {
  // Two 2-pixel bars spanning 5 to 14, one across at rows 9 and 10 and one down at columns 9 and
  // 10, crossing in the middle.
  Bitmap image(SheetsGadget::kAddWidth, SheetsGadget::kHeight);
  for (int i = 5; i < 15; ++i) {
    for (int k = 9; k < 11; ++k) {
      image.SetPixel(i, k, kPictureGrey);
      image.SetPixel(k, i, kPictureGrey);
    }
  }
  return image;
}

// A grey triangle pointing left or right, centred on the button.
Bitmap TrianglePicture(bool right) {
  Bitmap image(SheetsGadget::kScrollWidth, SheetsGadget::kHeight);
  // Five columns of pixels, each 2 shorter than the one before: the first spans y 5 to 14, the
  // last 9 to 10. The tallest column is at x 5 for the right triangle and at x 9 for the left, so
  // the point faces the named side.
  for (int column = 0; column < 5; ++column) {
    int x = right ? 5 + column : 9 - column;
    for (int y = 10 - (5 - column); y < 10 + (5 - column); ++y) image.SetPixel(x, y, kPictureGrey);
  }
  return image;
}

const FontRecord* TabFont() { return GetFont(u"Arial", 10, kFontFlagHighQuality); }

// A character outside the basic plane is two units but one character.
size_t CodePoints(std::u16string_view text) {
  // Low surrogates, 0xDC00 to 0xDFFF, are the second halves of pairs and are not counted: one such
  // pair plus one plain letter counts 2, not 3.
  auto notTrailing = [](char16_t c) { return c < 0xDC00 || c > 0xDFFF; };
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), notTrailing));
}

// The menu passes the strip and the sheet, the sheet as an integer.
void RenameEntry(void* strip, intptr_t sheet) {
  static_cast<SheetsGadget*>(strip)->StartRename(reinterpret_cast<Sheet*>(sheet));
}
// Entries that open a dialog run once the menu's click is handled: the
// dialog's own event loop would otherwise free the menu under its handler.
void ColourEntry(void* strip, intptr_t sheet) {
  auto* tabs = static_cast<SheetsGadget*>(strip);
  RunSoon(tabs, [tabs, sheet] { tabs->ChooseTabColour(reinterpret_cast<Sheet*>(sheet)); });
}
void DeleteEntry(void* strip, intptr_t sheet) {
  auto* tabs = static_cast<SheetsGadget*>(strip);
  RunSoon(tabs, [tabs, sheet] { tabs->DeleteSheet(reinterpret_cast<Sheet*>(sheet)); });
}

}  // namespace

// Returns the text key of the first rule a name breaks, or an empty view when it is allowed. Names
// are compared in upper case, so they must differ in more than case. The sheet itself is skipped,
// so it may keep its own name in another case; sheet is nullptr for a name not yet given.
std::string_view SheetNameProblem(const Workbook& workbook, const Sheet* sheet, std::u16string_view name) {
  if (name.empty()) return "sheetName:empty";
  if (CodePoints(name) > kMaxNameLength) return "sheetName:tooLong";
  if (name.find_first_of(kForbidden) != std::u16string_view::npos) return "sheetName:characters";
  std::u16string upper = UpperCase(name);
  for (int32_t i = 0; i < workbook.GetSheetCount(); ++i) {
    const Sheet* other = workbook.GetSheet(i);
    if (other != sheet && UpperCase(other->GetName()) == upper) return "sheetName:taken";
  }
  return "";
}

// Tries numbers from one past the sheet count upward: with three sheets, the base plus 4, then 5,
// until one passes SheetNameProblem.
std::u16string NewSheetName(const Workbook& workbook) {
  const std::u16string& base = Text("sheet");
  for (int32_t n = workbook.GetSheetCount() + 1;; ++n) {
    std::u16string name = base + AsciiToUtf16(std::to_string(n));
    if (SheetNameProblem(workbook, nullptr, name).empty()) return name;
  }
}

// Made when the menu opens, so that it speaks the language chosen last.
std::vector<MenuEntry> SheetsGadget::TabMenu() {
  return {{Text("popup:sheet:rename"), &RenameEntry},
          {Text("popup:sheet:colour"), &ColourEntry},
          {Text("popup:sheet:delete"), &DeleteEntry}};
}

// The right scroll button's place here is provisional; SetBounds puts it at the strip's right end.
// The left button raises the offset toward 0 to bring earlier tabs back, and the right one lowers
// it.
SheetsGadget::SheetsGadget(Application& application, SheetGadget& view, SheetContainer& container, const Rect& bounds)
    : application_(application), view_(view), container_(container) {
  Window& window = application_.GetWindow();
  addButton_ = CreateImageControl(window, Rect{0, bounds.y, kAddWidth, kHeight}, PlusPicture(), [this] { AddSheet(); });
  scrollLeftButton_ = CreateImageControl(window, Rect{kAddWidth, bounds.y, kScrollWidth, kHeight},
                                         TrianglePicture(false), [this] { ScrollBy(kScrollStep); });
  canvas_ = CreateCanvasControl(window, Rect{kAddWidth + kScrollWidth, bounds.y, 1, kHeight}, *this);
  scrollRightButton_ = CreateImageControl(window, Rect{0, bounds.y, kScrollWidth, kHeight}, TrianglePicture(true),
                                          [this] { ScrollBy(-kScrollStep); });
  // Attach registers with the workbook before SetBounds paints for the first time.
  Attach();
  SetBounds(bounds);
}

SheetsGadget::~SheetsGadget() {
  // Tasks still waiting from RunSoon must not run on a freed strip.
  CancelSoon(this);
  // The container replaces its workbook only while the strip lives, so the
  // one registered with is the container's.
  if (workbook_ == &container_.GetWorkbook()) workbook_->RemoveSheetListener(this);
}

// Follows the container to its current workbook: registers there and drops the rename, widths and
// scroll kept for the old one. Nothing happens while the workbook is unchanged.
void SheetsGadget::Attach() {
  Workbook* current = &container_.GetWorkbook();
  if (workbook_ == current) return;
  // The previous workbook is gone with its listeners: nothing to remove there.
  workbook_ = current;
  workbook_->AddSheetListener(&SheetsGadget::SheetChanged, this);
  renaming_ = nullptr;
  renameText_.clear();
  tabWidths_.clear();
  scrollOffset_ = 0;
}

Workbook& SheetsGadget::GetWorkbook() const { return container_.GetWorkbook(); }

// Listener callback; the void pointer is the strip registered in Attach.
void SheetsGadget::SheetChanged(void* strip, Sheet*) {
  auto* self = static_cast<SheetsGadget*>(strip);
  // A sheet being renamed may just have been taken out (an undo, say).
  if (self->renaming_ && self->GetWorkbook().IndexOfSheet(self->renaming_) < 0) self->CancelRename();
  self->Repaint();
}

// ---------------------------------------------------------------- layout and painting

void SheetsGadget::SetBounds(const Rect& bounds) {
  // The strip is never narrower than its three buttons, and the canvas keeps at least one pixel.
  int width = std::max(bounds.width, kAddWidth + 2 * kScrollWidth);
  addButton_->SetBounds(Rect{0, bounds.y, kAddWidth, kHeight});
  scrollLeftButton_->SetBounds(Rect{kAddWidth, bounds.y, kScrollWidth, kHeight});
  canvasWidth_ = std::max(width - kAddWidth - 2 * kScrollWidth, 1);
  canvas_->SetBounds(Rect{kAddWidth + kScrollWidth, bounds.y, canvasWidth_, std::max(bounds.height, 1)});
  scrollRightButton_->SetBounds(Rect{bounds.x + width - kScrollWidth, bounds.y, kScrollWidth, kHeight});
  // The first Paint measures the tabs, the clamp needs that total for the new width, and the
  // second Paint shows the clamped offset.
  Paint();
  ClampScroll();
  Paint();
}

// Attach is checked first because the container may now hold another workbook.
void SheetsGadget::Repaint() {
  Attach();
  Paint();
  // Fewer or narrower tabs may leave a gap at the right.
  int64_t before = scrollOffset_;
  ClampScroll();
  if (scrollOffset_ != before) Paint();
}

// Lays the tabs out left to right from scrollOffset_, each as wide as its label plus 6. Every
// width is recorded for TabAt and TabLeft, and the total is left in tabsWidth_. The tab being
// renamed shows the rename text.
void SheetsGadget::Paint() {
  Workbook& workbook = GetWorkbook();
  Canvas& c = canvas_->Surface();
  int height = c.Height();
  c.ClearClip();
  c.FillBox(0, 0, c.Width(), height, kWhite);
  c.DrawLine(0, 0, c.Width(), 0, kLineColour);
  c.SetFont(*TabFont()->platformFont);
  c.SetTextColour(kTextColour);
  c.SetDrawMode(DrawMode::TransparentText);
  tabWidths_.clear();
  int64_t pos = scrollOffset_;
  Sheet* active = workbook.GetActiveSheet();
  for (int32_t i = 0; i < workbook.GetSheetCount(); ++i) {
    Sheet* sheet = workbook.GetSheet(i);
    const std::u16string& label = sheet == renaming_ ? renameText_ : sheet->GetName();
    int tw = c.TextWidth(label);
    tabWidths_[sheet] = tw + 6;
    // The position is clamped to plus or minus 2^30 so that a far-scrolled strip still fits the
    // int drawing calls.
    int x = static_cast<int>(std::clamp<int64_t>(pos, -(int64_t{1} << 30), int64_t{1} << 30));
    // The renamed tab is filled and framed in the rename colours, the active tab is only filled,
    // and the others are only framed.
    if (sheet == renaming_) {
      c.FillBox(x, 1, tw + 7, 19, kRenameFill);
      c.DrawLine(x, 1, x, 20, kRenameLine);
      c.DrawLine(x, 19, x + tw + 6, 19, kRenameLine);
      c.DrawLine(x + tw + 6, 1, x + tw + 6, 20, kRenameLine);
    } else if (sheet == active) {
      c.FillBox(x, 1, tw + 7, 19, kActiveFill);
    } else {
      c.DrawLine(x, 1, x, 20, kLineColour);
      c.DrawLine(x, 19, x + tw + 6, 19, kLineColour);
      c.DrawLine(x + tw + 6, 1, x + tw + 6, 20, kLineColour);
    }
    // A two-pixel band near the bottom shows the sheet's tab colour.
    c.FillBox(x + 1, 17, tw + 5, 2, sheet->GetTabColor());
    c.DrawText(x + 3, 2, label);
    pos += tw + 6;
  }
  tabsWidth_ = pos - scrollOffset_;
}

// Keeps the offset between -(tabsWidth_ - canvasWidth_) and 0: tabs 500 wide in a 300 canvas allow
// -200 to 0. When the tabs fit, the first bound is positive and the second check sets the offset
// to 0.
void SheetsGadget::ClampScroll() {
  if (scrollOffset_ < -(tabsWidth_ - canvasWidth_)) scrollOffset_ = -(tabsWidth_ - canvasWidth_);
  if (scrollOffset_ > 0) scrollOffset_ = 0;
}

void SheetsGadget::ScrollBy(int64_t delta) {
  scrollOffset_ += delta;
  ClampScroll();
  Paint();
}

// Scrolls just enough to show the whole tab, using the widths of the last Paint. Past the right
// edge its end is brought to the edge; past the left, its start is, which wins when the tab is
// wider than the canvas. Example: a tab at 400 to 460 in a 300 canvas at offset 0 gives offset
// -160.
void SheetsGadget::ScrollIntoView(const Sheet* sheet) {
  std::optional<int> left = TabLeft(sheet);
  if (!left) return;
  int64_t start = *left - scrollOffset_;
  int64_t end = start + TabWidth(sheet);
  if (end + scrollOffset_ > canvasWidth_) scrollOffset_ = canvasWidth_ - end;
  if (start + scrollOffset_ < 0) scrollOffset_ = -start;
  ClampScroll();
  Paint();
}

// The tab under a canvas x, from the widths of the last Paint. A pixel on the boundary of two tabs
// belongs to neither, and a sheet not yet measured ends the search with nullptr.
Sheet* SheetsGadget::TabAt(int x) const {
  Workbook& workbook = GetWorkbook();
  int64_t pos = scrollOffset_;
  for (int32_t i = 0; i < workbook.GetSheetCount(); ++i) {
    Sheet* sheet = workbook.GetSheet(i);
    auto found = tabWidths_.find(sheet);
    if (found == tabWidths_.end()) return nullptr;
    if (pos < x && x < pos + found->second) return sheet;
    pos += found->second;
  }
  return nullptr;
}

// The tab's left edge on the canvas, scroll included, or nothing when it is not measured.
std::optional<int> SheetsGadget::TabLeft(const Sheet* sheet) const {
  Workbook& workbook = GetWorkbook();
  int64_t pos = scrollOffset_;
  for (int32_t i = 0; i < workbook.GetSheetCount(); ++i) {
    const Sheet* s = workbook.GetSheet(i);
    auto found = tabWidths_.find(s);
    if (found == tabWidths_.end()) return std::nullopt;
    if (s == sheet) return static_cast<int>(pos);
    pos += found->second;
  }
  return std::nullopt;
}

int SheetsGadget::TabWidth(const Sheet* sheet) const {
  auto found = tabWidths_.find(sheet);
  return found == tabWidths_.end() ? 0 : found->second;
}

// ---------------------------------------------------------------- switching, adding, deleting

void SheetsGadget::ReturnFocusToView() {
  // Gives the keyboard back to the grid view.
  if (SheetGadget* active = container_.GetActiveView()) active->GetCanvas().Focus();
}

void SheetsGadget::Switch(Sheet* sheet) {
  Workbook& workbook = GetWorkbook();
  // A null sheet, or one not in the workbook, is ignored.
  if (!sheet || workbook.IndexOfSheet(sheet) < 0) return;
  // The list of names belongs to the sheet's editor and place.
  if (FunctionSuggestions* suggestions = GetFunctionSuggestions()) suggestions->CloseSuggestions();
  // A formula being entered where a reference may follow points into the sheet instead.
  if (container_.PointIntoSheet(sheet)) {
    ScrollIntoView(sheet);
    return;
  }
  // Otherwise edits are committed before the active sheet changes.
  container_.CommitPendingEdits();
  workbook.SetActiveSheet(sheet);
  if (view_.GetSheet() != sheet) view_.SetSheet(sheet);
  ScrollIntoView(sheet);
}

void SheetsGadget::SelectNextSheet() {
  Workbook& workbook = GetWorkbook();
  Switch(workbook.GetSheet(workbook.IndexOfSheet(workbook.GetActiveSheet()) + 1));
}

void SheetsGadget::SelectPreviousSheet() {
  Workbook& workbook = GetWorkbook();
  int32_t index = workbook.IndexOfSheet(workbook.GetActiveSheet());
  if (index > 0) Switch(workbook.GetSheet(index - 1));
}

// Before the sheet is added, any rename in progress is dropped and edits are committed; the new
// sheet is then recorded for undo and made active.
void SheetsGadget::AddSheet() {
  CancelRename();
  container_.CommitPendingEdits();
  Workbook& workbook = GetWorkbook();
  Sheet* sheet = workbook.AddSheet(NewSheetName(workbook));
  application_.AddAction(std::make_unique<AddSheetAction>(&workbook, sheet));
  workbook.SetActiveSheet(sheet);
  if (view_.GetSheet() != sheet) view_.SetSheet(sheet);
  // This Paint measures the new tab so that the offset can put the strip's right end at the canvas
  // edge.
  Paint();
  // The new tab at the right end comes into sight.
  scrollOffset_ = -(tabsWidth_ - canvasWidth_);
  ClampScroll();
  Paint();
}

void SheetsGadget::DeleteSheet(Sheet* sheet) {
  Workbook& workbook = GetWorkbook();
  int32_t position = workbook.IndexOfSheet(sheet);
  // The last remaining sheet is never removed.
  if (position < 0 || workbook.GetSheetCount() < 2) return;
  if (renaming_ == sheet) CancelRename();
  container_.CommitPendingEdits();
  // An empty sheet goes at once; one with data only when the user agrees.
  if (sheet->HoldsData() && !AskYesNo(&application_.GetWindow(), Text("popup:sheet:delete"),
                                      TextWithArgument("sheet:deleteWithData", sheet->GetName()))) {
    return;
  }
  // The box may have let other events run: the sheet may be gone already.
  position = workbook.IndexOfSheet(sheet);
  if (position < 0 || workbook.GetSheetCount() < 2) return;
  application_.AddAction(std::make_unique<RemoveSheetAction>(&workbook, sheet, position));
  workbook.RemoveSheet(sheet);
  // The view follows whichever sheet the workbook makes active after the removal.
  if (view_.GetSheet() != workbook.GetActiveSheet()) view_.SetSheet(workbook.GetActiveSheet());
  Repaint();
}

// Runs from the menu once its click is handled.
void SheetsGadget::ChooseTabColour(Sheet* sheet) {
  if (!sheet || GetWorkbook().IndexOfSheet(sheet) < 0) return;
  std::optional<Colour> chosen = ChooseColour(&application_.GetWindow(), sheet->GetTabColor());
  // The sheet may have gone while the dialog was open.
  if (!chosen || *chosen == sheet->GetTabColor() || GetWorkbook().IndexOfSheet(sheet) < 0) return;
  application_.AddAction(std::make_unique<TabColorAction>(sheet, *chosen));
  sheet->SetTabColor(*chosen);
  Paint();
}

// ---------------------------------------------------------------- renaming

void SheetsGadget::StartRename(Sheet* sheet) {
  // The canvas takes the focus so that typed characters and keys come to this strip; the rename
  // text starts as the current name.
  if (!sheet || GetWorkbook().IndexOfSheet(sheet) < 0) return;
  renaming_ = sheet;
  renameText_ = sheet->GetName();
  canvas_->Focus();
  Paint();
  ScrollIntoView(sheet);
}

// Ends renaming without changing the name.
void SheetsGadget::CancelRename() {
  if (!renaming_) return;
  renaming_ = nullptr;
  renameText_.clear();
  Paint();
}

// Applies the typed name if it differs and passes SheetNameProblem; otherwise a message names the
// problem and the old name stays.
void SheetsGadget::FinishRename() {
  if (!renaming_) return;
  // Renaming ends before any message, whose dialog takes the focus away.
  Sheet* sheet = renaming_;
  std::u16string name = std::move(renameText_);
  renaming_ = nullptr;
  renameText_.clear();
  Paint();
  ReturnFocusToView();
  // An unchanged name records nothing.
  if (name == sheet->GetName()) return;
  std::string_view problem = SheetNameProblem(GetWorkbook(), sheet, name);
  if (!problem.empty()) {
    ShowMessage(&application_.GetWindow(), Text("sheetName:title"), TextWithArgument(problem, name));
    return;
  }
  // Recorded for undo, then set; Repaint measures the renamed tab anew.
  application_.AddAction(std::make_unique<RenameSheetAction>(sheet, name));
  sheet->SetName(name);
  Repaint();
}

void SheetsGadget::OnCharacter(char16_t character) {
  // Control characters never become part of a name.
  if (!renaming_ || character < 0x20 || (character >= 0x7F && character < 0xA0)) return;
  renameText_.push_back(character);
  Paint();
}

void SheetsGadget::OnKeyDown(int key) {
  // On key down, so that holding Backspace keeps deleting.
  if (key != kKeyBackspace || !renaming_ || renameText_.empty()) return;
  renameText_.pop_back();
  // Half of a surrogate pair is no character.
  if (!renameText_.empty() && renameText_.back() >= 0xD800 && renameText_.back() <= 0xDBFF) renameText_.pop_back();
  Paint();
}

void SheetsGadget::OnKeyUp(int key) {
  if (!renaming_) return;
  // Escape drops the rename and hands the keys back to the grid; Return tries to apply it, and
  // FinishRename returns the focus itself.
  if (key == kKeyEscape) {
    CancelRename();
    ReturnFocusToView();
  } else if (key == kKeyReturn) {
    FinishRename();
  }
}

void SheetsGadget::OnFocusLost() {
  // Another window taking the keyboard for a while (a popup closing, another
  // program) hands the focus back later; only another control ends renaming.
  if (canvas_->IsInActiveWindow()) CancelRename();
}

// ---------------------------------------------------------------- mouse

void SheetsGadget::OnClick(int x, int) {
  Sheet* sheet = TabAt(x);
  // Clicking the tab being renamed keeps the rename going.
  if (!sheet || sheet == renaming_) return;
  bool wasRenaming = renaming_ != nullptr;
  CancelRename();
  Switch(sheet);
  // The focus was on the strip while renaming, so it goes back to the grid.
  if (wasRenaming) ReturnFocusToView();
}

void SheetsGadget::OnLeftDoubleClick(int x, int) {
  // A double click renames the tab under the pointer.
  if (Sheet* sheet = TabAt(x)) StartRename(sheet);
}

void SheetsGadget::OnRightClick(int x, int y) {
  Sheet* sheet = TabAt(x);
  if (!sheet) return;
  Rect screen = canvas_->ScreenRect();
  // The menu is built now and gets this strip and the sheet as an integer, which its entries turn
  // back into pointers.
  ShowPopupMenu(application_.GetWindow(), TabMenu(), this, reinterpret_cast<intptr_t>(sheet),
                Point{screen.x + x, screen.y + y});
}

}  // namespace quadrell
