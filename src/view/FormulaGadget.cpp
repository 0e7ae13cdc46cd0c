/*
 * Offers the function names that match the word being typed in a formula, as a popup list under
 * the editor. MatchFunctions ranks the registry's entries, and ShowSuggestions opens the popup and
 * its canvas when none is open. ShowSuggestions then stores the matches and the application whose
 * language names them, and paints. Highlight and the next and previous selectors move one
 * highlighted row, where -1 means none. ChosenSuggestion hands back the highlighted name and
 * closes the list. CloseSuggestions drops the popup, canvas, application and matches together, so
 * IsSuggesting is false afterwards.
 */
#include "view/FormulaGadget.h"

#include <algorithm>

#include "formula/FileFunctionNames.h"
#include "formula/FunctionRegistry.h"
#include "formula/TextCase.h"
#include "model/Font.h"
#include "platform/FontBackend.h"
#include "shell/Application.h"

namespace quadrell {

namespace {

constexpr Colour kHighlight = 0xDDDDDD;

}  // namespace

// Names that start with the prefix come first, then names that contain it after their first
// character, each group in registry order. The taken flags keep internal entries out and stop an
// entry from appearing twice. With prefix "su", "SUM" is a first-group match and a name with "SU"
// past its first letter joins the second group. An empty prefix gives an empty list.
std::vector<const FunctionEntry*> MatchFunctions(std::u16string_view prefix, std::u16string_view language) {
  std::vector<const FunctionEntry*> matches;
  if (prefix.empty()) return matches;
  // Names are compared with the prefix in capitals, so lower-case typing still finds names written
  // in capitals.
  std::u16string wanted = UpperCase(prefix);
  const std::vector<FunctionEntry>& entries = FunctionRegistry::Get().Entries();
  std::vector<bool> taken(entries.size(), false);
  // Entries that only carry translated file calls are nobody's to type.
  for (size_t i = 0; i < entries.size(); ++i) taken[i] = IsInternalEntry(entries[i]);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!taken[i] && entries[i].Name(language).starts_with(wanted)) {
      matches.push_back(&entries[i]);
      taken[i] = true;
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::u16string& name = entries[i].Name(language);
    if (!taken[i] && name.size() > 1 && name.find(wanted, 1) != std::u16string::npos) matches.push_back(&entries[i]);
  }
  return matches;
}

// The canvas lives inside the popup window, so it is released before the popup.
FormulaGadget::~FormulaGadget() {
  canvas_.reset();
  popup_.reset();
}

void FormulaGadget::ShowSuggestions(std::u16string_view prefix, int screenX, int screenY, Application& application) {
  if (prefix.empty()) {
    CloseSuggestions();
    return;
  }
  std::u16string language = application.GetLanguage();
  std::vector<const FunctionEntry*> matches = MatchFunctions(prefix, language);
  if (matches.empty()) {
    CloseSuggestions();
    return;
  }
  // A list open beside another window's editor moves to this one.
  if (IsSuggesting() && application_ != &application) CloseSuggestions();
  // A new popup is made only when none is open; an open list keeps its place and is only
  // repainted.
  if (!IsSuggesting()) {
    canvas_.reset();
    // The popup has a fixed size of kWidth by kHeight, at the screen point the caller gives.
    popup_ = CreatePopupWindow(application.GetWindow(), Rect{screenX, screenY, kWidth, kHeight}, *this, false);
    canvas_ = CreateCanvasControl(*popup_, Rect{0, 0, kWidth, kHeight}, *this);
    popup_->Show();
  }
  // Kept so that rows and the chosen name use this application's language.
  application_ = &application;
  // A fresh list has no row highlighted, so Return or Tab inserts nothing until the user moves
  // into it.
  highlighted_ = -1;
  matches_ = std::move(matches);
  Paint();
}

// A popup that exists but reports itself closed counts as not suggesting.
bool FormulaGadget::IsSuggesting() const { return popup_ && popup_->IsOpen(); }

// Callable with nothing open: each step then finds nothing to release.
void FormulaGadget::CloseSuggestions() {
  canvas_.reset();
  if (popup_) popup_->Close();
  popup_.reset();
  application_ = nullptr;
  highlighted_ = -1;
  matches_.clear();
}

void FormulaGadget::Highlight(int row) {
  // Kept within the list here, where it is chosen, not only where it is painted.
  highlighted_ = std::clamp(row, -1, static_cast<int>(matches_.size()) - 1);
  Paint();
}

// From -1, Down highlights the first row; on the last row it stays there.
void FormulaGadget::SelectNextSuggestion() {
  if (IsSuggesting()) Highlight(highlighted_ + 1);
}

// Up from the first row goes back to -1, leaving nothing chosen.
void FormulaGadget::SelectPreviousSuggestion() {
  if (IsSuggesting()) Highlight(highlighted_ - 1);
}

std::u16string FormulaGadget::ChosenSuggestion() {
  if (!IsSuggesting() || !application_) return u"";
  int row = std::clamp(highlighted_, -1, static_cast<int>(matches_.size()) - 1);
  if (row < 0) return u"";
  // The name is read before CloseSuggestions empties matches_.
  std::u16string name = matches_[static_cast<size_t>(row)]->Name(application_->GetLanguage());
  CloseSuggestions();
  return name;
}

std::u16string FormulaGadget::RowText(size_t index) const {
  if (index >= matches_.size() || !application_) return u"";
  const FunctionEntry& entry = *matches_[index];
  // A function that formulas of other programs call with more arguments shows that form.
  std::string_view fileSignature = FileSignature(entry.english);
  // With no file signature the entry's own hint is used; otherwise a copy gets the wider
  // signature, and the registry entry is left unchanged.
  if (fileSignature.empty()) return entry.Name(application_->GetLanguage()) + FunctionRegistry::ArgumentHint(entry);
  FunctionEntry wider = entry;
  wider.signature = fileSignature;
  return entry.Name(application_->GetLanguage()) + FunctionRegistry::ArgumentHint(wider);
}

Rect FormulaGadget::ScreenRect() const { return popup_ ? popup_->ScreenRect() : Rect{}; }

void FormulaGadget::Paint() {
  if (!canvas_) return;
  Canvas& c = canvas_->Surface();
  c.ClearClip();
  c.FillBox(0, 0, kWidth, kHeight, kWhite);
  // Row n is drawn from y = n * kRowHeight, so the band sits behind the row's text.
  if (highlighted_ >= 0) c.FillBox(0, highlighted_ * kRowHeight, kWidth, kRowHeight, kHighlight);
  c.FrameBox(0, 0, kWidth, kHeight, kHighlight);
  c.SetFont(*GetFont(u"Courier New", 12, kFontFlagHighQuality)->platformFont);
  c.SetDrawMode(DrawMode::TransparentText);
  c.SetTextColour(kBlack);
  // Rows below the popup's height are cut off.
  c.SetClip(1, 1, kWidth - 2, kHeight - 2);
  // Drawing stops at the first row whose top reaches kHeight; the clip trims a row that is only
  // partly inside.
  for (size_t i = 0; i < matches_.size() && static_cast<int>(i) * kRowHeight < kHeight; ++i) {
    c.DrawText(5, static_cast<int>(i) * kRowHeight, RowText(i));
  }
  c.ClearClip();
}

}  // namespace quadrell
