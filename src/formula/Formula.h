#pragma once
// A compiled formula: the text of a formula such as =SUMME(A1:B3;2)*C1 turned
// into a tree of nodes bound to a sheet. The language ("de" or "en") decides
// the function names and the argument separator; "xlsx" reads and writes the
// English of spreadsheet files, whose functions may mean something else.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FileTranslation.h"
#include "formula/FormulaNode.h"

namespace quadrell {

class Range;
class Sheet;

// ";" for "de", "," for any other language.
std::u16string_view ArgumentSeparator(std::u16string_view language);

// The tokens of a formula text with a cursor. The list ends with one empty
// token; reading past the end keeps giving it.
class TokenList {
 public:
  std::u16string_view Next() {
    if (cursor_ + 1 < static_cast<ptrdiff_t>(tokens_.size())) ++cursor_;
    return At(static_cast<size_t>(cursor_));
  }
  void Previous() {
    if (cursor_ > -1) --cursor_;
  }
  ptrdiff_t Mark() const { return cursor_; }
  void Reset(ptrdiff_t mark) { cursor_ = mark; }
  size_t Size() const { return tokens_.size(); }
  std::u16string_view At(size_t i) const {
    return std::u16string_view(text_).substr(tokens_[i].offset, tokens_[i].length);
  }
  // The token under the cursor as written, before upper-casing.
  std::u16string_view CurrentAsWritten() const {
    if (cursor_ < 0 || static_cast<size_t>(cursor_) >= tokens_.size()) return {};
    const Token& t = tokens_[static_cast<size_t>(cursor_)];
    if (t.offset + t.length > written_.size()) return At(static_cast<size_t>(cursor_));
    return std::u16string_view(written_).substr(t.offset, t.length);
  }

 private:
  friend void Tokenize(std::u16string_view text, std::u16string_view language, TokenList& list);
  struct Token {
    uint32_t offset;
    uint32_t length;
  };
  // The formula upper-cased outside quotes, followed by the closing ")" that
  // were missing; the tokens are pieces of it.
  std::u16string text_;
  std::u16string written_;  // the text as given
  std::vector<Token> tokens_;
  ptrdiff_t cursor_ = -1;
};

// Splits at the separator and at = + - * / ( ) : & > < !; a quoted text is one
// token, kept as typed; every other token is upper-cased. Unclosed "(" are
// closed at the end.
TokenList Tokenize(std::u16string_view text, std::u16string_view language);
// The same into a list whose storage is reused.
void Tokenize(std::u16string_view text, std::u16string_view language, TokenList& list);

// How a formula read from a file fills its cells: one value (a range in an
// operator is intersected with the formula's row or column), an array formula
// over a fixed area of cells, or a dynamic array that spills as far as its
// result reaches. Typed formulas have none.
enum class FileShape : uint8_t { kNone, kSingle, kArea, kDynamic };
// Where a formula comes from: typed in Quadrell's own language, typed but read
// in the file language (Quadrell's own language did not read it, or the user
// asked for the file meaning), or read from a file.
enum class FormulaOrigin : uint8_t { kTyped, kTypedFileMeaning, kFile };

class Formula {
 public:
  // The text is kept for a formula without a tree, and for one whose tree
  // does not stand for the whole text (tokens after a complete expression):
  // rendering such a tree would lose the rest.
  Formula(std::u16string_view text, std::unique_ptr<FormulaNode> root, bool keepText = false)
      : text_(root && !keepText ? nullptr : std::make_unique<const std::u16string>(text)),
        root_(std::move(root)),
        keepText_(keepText && root_) {}

  std::unique_ptr<Matrix> Evaluate() { return root_ ? root_->Evaluate() : nullptr; }
  bool HasNextCell() { return root_ && root_->HasNextCell(); }
  Cell* NextCell() { return root_ ? root_->NextCell() : nullptr; }
  void ResetCells() {
    if (root_) root_->ResetCells();
  }
  bool HasNextRange() { return root_ && root_->HasNextRange(); }
  Range* NextRange() { return root_ ? root_->NextRange() : nullptr; }
  void ResetRanges() {
    if (root_) root_->ResetRanges();
  }
  // Without the "="; a formula that did not parse gives its text as typed.
  // A typed formula of file meaning reads as the user typed it: the file's
  // names in the user's language.
  std::u16string ToText(std::u16string_view language) const {
    if (origin_ == FormulaOrigin::kTypedFileMeaning && root_ && !keepText_ && language != u"xlsx") {
      return TypedText(language);
    }
    return root_ && !keepText_ ? root_->ToText(language) : GetText();
  }
  // A kept text moves too: its references are shifted as text.
  std::unique_ptr<Formula> CopyShifted(int32_t columnOffset, int32_t rowOffset) const {
    bool moveText = KeepsText() && (columnOffset != 0 || rowOffset != 0);
    auto copy = std::make_unique<Formula>(moveText ? ShiftFormulaText(GetText(), columnOffset, rowOffset) : GetText(),
                                          root_ ? root_->CopyShifted(columnOffset, rowOffset) : nullptr, keepText_);
    copy->fileMeaning_ = fileMeaning_;
    copy->origin_ = origin_;
    copy->SetFileShape(shape_, areaColumns_, areaRows_);
    return copy;
  }
  // Read from a file: its result is one a file can hold (no infinity or NaN).
  bool HasFileMeaning() const { return fileMeaning_; }
  void SetFileMeaning(bool flag) { fileMeaning_ = flag; }
  FileShape GetFileShape() const { return shape_; }
  // The area of an array formula: columns and rows from its cell.
  int32_t AreaColumns() const { return areaColumns_; }
  int32_t AreaRows() const { return areaRows_; }
  void SetFileShape(FileShape shape, int32_t columns = 1, int32_t rows = 1) {
    shape_ = shape;
    areaColumns_ = columns;
    areaRows_ = rows;
  }
  bool IsArrayFormula() const { return shape_ == FileShape::kArea || shape_ == FileShape::kDynamic; }
  FormulaOrigin Origin() const { return origin_; }
  void SetOrigin(FormulaOrigin origin) { origin_ = origin; }
  // True when the stored text stands for the formula instead of its tree.
  bool KeepsText() const { return keepText_ || !root_; }
  FormulaNode* GetRoot() const { return root_.get(); }
  // The typed text without its first character, for a formula that did not parse.
  const std::u16string& GetText() const {
    static const std::u16string none;
    return text_ ? *text_ : none;
  }
  // A reference of the tree names no cell any more (its cells or its sheet
  // were deleted): the formula's value is then the reference error. Worked
  // out again only after references may have broken or mended.
  bool HasBrokenReference() const {
    if (checkedEpoch_ != referenceEpoch_) {
      broken_ = root_ && root_->HasBrokenReference();
      checkedEpoch_ = referenceEpoch_;
    }
    return broken_;
  }
  // Rows, columns or sheets were deleted or put back: every formula asks its
  // references again when it next computes.
  static void ReferencesMayHaveChanged() { ++referenceEpoch_; }
  // Changes with every such moment: what was worked out from references before is stale.
  static uint32_t ReferenceEpoch() { return referenceEpoch_; }

 private:
  static inline uint32_t referenceEpoch_ = 1;

  // Most formulas are their tree: the text is kept only when it must be.
  std::unique_ptr<const std::u16string> text_;
  std::unique_ptr<FormulaNode> root_;
  std::u16string TypedText(std::u16string_view language) const;

  bool keepText_ = false;
  bool fileMeaning_ = false;
  FileShape shape_ = FileShape::kNone;
  int32_t areaColumns_ = 1;
  int32_t areaRows_ = 1;
  FormulaOrigin origin_ = FormulaOrigin::kTyped;
  mutable bool broken_ = false;
  mutable uint32_t checkedEpoch_ = 0;
};

// Compiles a text that begins with "="; the result has no root when the text does not parse.
std::unique_ptr<Formula> CompileFormula(std::u16string_view text, Sheet* sheet, std::u16string_view language);
// Whole tells whether the tree stands for every token of the text.
std::unique_ptr<FormulaNode> ParseFormula(TokenList& tokens, Sheet* sheet, std::u16string_view language,
                                          bool* whole = nullptr);

// The references a formula text of the sheet names that lie on the shown
// sheet (by default its own), in order of appearance ("$" ignored), each a
// range over one cell or between two cells. Function names and literals add
// nothing.
std::vector<std::unique_ptr<Range>> ReferencedRanges(std::u16string_view text, Sheet* sheet,
                                                     std::u16string_view language, Sheet* shown = nullptr);

// Arithmetic typed without "=": starts with a digit, holds only digits,
// + - * /, ".", "," and spaces, with at least one operator.
bool IsSimpleFormula(std::u16string_view text);

}  // namespace quadrell
