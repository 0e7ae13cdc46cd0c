#include "formula/Formula.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formula/FileTranslation.h"
#include "formula/FileValues.h"
#include "formula/FormulaArrayConstant.h"
#include "formula/FormulaBinaryOperation.h"
#include "formula/FormulaConstant.h"
#include "formula/FormulaFunction.h"
#include "formula/FormulaParameter.h"
#include "formula/FormulaRange.h"
#include "formula/FormulaReference.h"
#include "formula/FormulaUnaryOperation.h"
#include "formula/FormulaValue.h"
#include "formula/FunctionRegistry.h"
#include "formula/LambdaScope.h"
#include "formula/TableReference.h"
#include "formula/TextCase.h"
#include "model/DefinedNames.h"
#include "formula/TypedFormula.h"
#include "model/Range.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Unicode.h"

namespace quadrell {

std::u16string_view ArgumentSeparator(std::u16string_view language) { return IsEnglish(language) ? u"," : u";"; }

namespace {

bool IsOperatorCharacter(char16_t c) {
  switch (c) {
    case u'=': case u'+': case u'-': case u'*': case u'/': case u'(': case u')':
    case u':': case u'&': case u'>': case u'<': case u'!': case u'^':
      return true;
    default:
      return false;
  }
}

}  // namespace

TokenList Tokenize(std::u16string_view text, std::u16string_view language) {
  TokenList list;
  Tokenize(text, language, list);
  return list;
}

void Tokenize(std::u16string_view text, std::u16string_view language, TokenList& list) {
  const char16_t separator = ArgumentSeparator(language)[0];
  const bool fileText = language == u"xlsx";
  // In a file's formula a space left between two references intersects them.
  const bool spaceOperator = language == u"xlsx";
  list.text_.assign(text);
  if (spaceOperator) {
    list.written_.assign(text);
  } else {
    list.written_.clear();
  }
  list.tokens_.clear();
  list.cursor_ = -1;
  std::u16string& s = list.text_;
  auto push = [&](size_t offset, size_t length) {
    list.tokens_.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(length)});
  };
  size_t start = 0;
  int64_t depth = 0;
  auto flush = [&](size_t end) {
    if (end <= start) return;
    // The names of a table reference's brackets keep their case.
    for (size_t k = start; k < end; ++k) {
      if (s[k] == u'[') k = TableReference::BracketEnd(s, k) - 1;
      else s[k] = UpperCaseOf(s[k]);
    }
    push(start, end - start);
  };
  const size_t n = text.size();
  // The sign of an exponent belongs to its number: 1E-5, 2.5e+3.
  auto inExponent = [&](size_t i) {
    if (i < start + 2 || !IsDigit(text[start]) || (text[i - 1] != u'E' && text[i - 1] != u'e')) return false;
    for (size_t k = start; k + 1 < i; ++k) {
      if (!IsDigit(text[k]) && text[k] != u'.') return false;
    }
    return i + 1 < n && IsDigit(text[i + 1]);
  };
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if ((c == u'+' || c == u'-') && inExponent(i)) continue;
    // An error literal is one token, though it holds "/" or "!" (#DIV/0!, #N/A);
    // #REF! stays in pieces, as a lost reference may follow it (#REF!A1).
    if (c == u'#' && i == start) {
      size_t length = FileErrorLiteralLength(text.substr(i));
      if (length > 0 && UpperCaseOf(text[i + 1]) != u'R') {
        flush(i);
        for (size_t k = i; k < i + length; ++k) s[k] = UpperCaseOf(s[k]);
        push(i, length);
        start = i + length;
        i = start - 1;
        continue;
      }
    }
    if (c == u'[') {
      // A table reference's brackets belong to its token, separators and all.
      i = TableReference::BracketEnd(text, i) - 1;
      continue;
    }
    // Array constants: {1,2;3,4}, in German {1;2|3;4}.
    bool arrayMark = c == u'{' || c == u'}' || c == (separator == u';' ? u'|' : u';');
    if (c == separator || IsOperatorCharacter(c) || arrayMark || (spaceOperator && c == u' ')) {
      if (c == u'(') ++depth;
      if (c == u')') --depth;
      flush(i);
      push(i, 1);
      start = i + 1;
    } else if (c == u'"') {
      flush(i);
      size_t close = text.find(u'"', i + 1);
      // Files double a quote inside a text, which stays one literal.
      while (fileText && close != std::u16string_view::npos && close + 1 < n && text[close + 1] == u'"')
        close = text.find(u'"', close + 2);
      size_t end = close == std::u16string_view::npos ? n : close + 1;
      push(i, end - i);
      start = end;
      i = end - 1;
    } else if (c == u'%' && (i == start || !IsDigit(text[start]))) {
      // A percent sign after a number belongs to the literal (50%); after
      // anything else it is the operator.
      flush(i);
      push(i, 1);
      start = i + 1;
    } else if (c == u'\'' && i == start) {
      // A quoted sheet name, 'My Data'; a doubled quote stands for one. Kept as written.
      size_t end = i + 1;
      while (end < n) {
        if (text[end] == u'\'') {
          if (end + 1 < n && text[end + 1] == u'\'') {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
      push(i, end - i);
      start = end;
      i = end - 1;
    }
  }
  flush(n);
  for (int64_t k = 0; k < depth; ++k) {
    push(s.size(), 1);
    s += u')';
  }
  push(s.size(), 0);
}

namespace {

// Deeper nesting than this does not parse, so no walk over a tree can run out of stack.
constexpr int kMaxDepth = 1000;

bool StartsLiteral(std::u16string_view token) {
  return !token.empty() && (token[0] == u'"' || IsDigit(token[0]));
}

// 1E+3, 2.5E-1: a number with an exponent, as files write them; null otherwise.
const Value* ScientificLiteral(std::u16string_view t) {
  size_t e = t.find_first_of(u"Ee");
  if (e == std::u16string_view::npos || e == 0 || e + 1 >= t.size()) return nullptr;
  std::string ascii;
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    bool ok = IsDigit(c) || (c == u'.' && i < e) || i == e || ((c == u'+' || c == u'-') && i == e + 1);
    if (!ok) return nullptr;
    ascii += static_cast<char>(c);
  }
  char* end = nullptr;
  double x = std::strtod(ascii.c_str(), &end);
  if (end != ascii.c_str() + ascii.size()) return nullptr;
  return NewNumber(x);
}

// A file's text literal: the text between its quotes, a doubled quote standing for one.
std::u16string FileTextLiteral(std::u16string_view token) {
  std::u16string text;
  size_t end = token.size() >= 2 && token.back() == u'"' ? token.size() - 1 : token.size();
  for (size_t i = 1; i < end; ++i) {
    text += token[i];
    if (token[i] == u'"' && i + 1 < end && token[i + 1] == u'"') ++i;
  }
  return text;
}

bool IsAdditive(char16_t op) { return op == u'+' || op == u'-'; }

// Operators the combining walk of + - * / may pass through: the others (power,
// comparisons) hold their operands together.
bool IsCombinable(char16_t op) { return op == u'+' || op == u'-' || op == u'*' || op == u'/' || op == u'&'; }

// The sheet a sheet-name token names in the formula's workbook, compared
// without regard to case; a quoted name is unquoted first.
Sheet* SheetOfToken(std::u16string_view token, Sheet* sheet) {
  std::u16string name;
  if (!token.empty() && token[0] == u'\'') {
    if (token.size() < 2 || token.back() != u'\'') return nullptr;
    for (size_t i = 1; i + 1 < token.size(); ++i) {
      name += token[i];
      if (token[i] == u'\'') ++i;
    }
  } else {
    name.assign(token);
  }
  return FindSheetNamed(sheet, name);
}

class Parser {
 public:
  Parser(TokenList& tokens, Sheet* sheet, std::u16string_view language,
         std::vector<std::unique_ptr<FormulaNode>>* placeholders = nullptr)
      : tokens_(tokens),
        sheet_(sheet),
        language_(language),
        registry_(FunctionRegistry::Get()),
        placeholders_(placeholders) {}

  std::unique_ptr<FormulaNode> Formula(bool* whole) {
    if (tokens_.Next() != u"=") return nullptr;
    std::unique_ptr<FormulaNode> root = Expression();
    if (tooDeep_) return nullptr;
    if (whole) *whole = root && tokens_.Next().empty();
    return root;
  }

  // Comparisons, the loosest operators, group from the left.
  std::unique_ptr<FormulaNode> Expression() {
    if (++depth_ > kMaxDepth) tooDeep_ = true;
    std::unique_ptr<FormulaNode> left = tooDeep_ ? nullptr : Arithmetic();
    while (left && !tooDeep_) {
      char16_t op = ComparisonOperator();
      if (!op) break;
      std::unique_ptr<FormulaNode> right = Arithmetic();
      left = MarkedOperation(op, std::move(left), std::move(right));
    }
    --depth_;
    return left;
  }

 private:
  // Reads = < > <= >= <>, or steps back and gives 0.
  char16_t ComparisonOperator() {
    std::u16string_view t = tokens_.Next();
    if (t == u"=") return u'=';
    if (t == u"<") {
      std::u16string_view u = tokens_.Next();
      if (u == u"=") return kLessEqual;
      if (u == u">") return kNotEqual;
      tokens_.Previous();
      return u'<';
    }
    if (t == u">") {
      if (tokens_.Next() == u"=") return kGreaterEqual;
      tokens_.Previous();
      return u'>';
    }
    tokens_.Previous();
    return 0;
  }

  // The operators & + - * / as the grammar has always built them, over
  // powers and signed operands.
  std::unique_ptr<FormulaNode> Arithmetic() {
    if (++depth_ > kMaxDepth) tooDeep_ = true;
    std::unique_ptr<FormulaNode> result = tooDeep_ ? nullptr : FileMeaning() ? Concatenation() : ArithmeticBody();
    --depth_;
    return result;
  }

  // A binary operation that takes the file's meaning in a file's formula.
  std::unique_ptr<FormulaNode> MarkedOperation(char16_t op, std::unique_ptr<FormulaNode> left,
                                               std::unique_ptr<FormulaNode> right) {
    auto node = FormulaBinaryOperation::Make(op, std::move(left), std::move(right));
    if (node && FileMeaning()) node->SetFileMeaning(true);
    return node;
  }

  // The precedence of files, loosest first: & below + and -, below * and /,
  // below ^; each level groups from the left (=1+2&3 is "33").
  std::unique_ptr<FormulaNode> Concatenation() {
    std::unique_ptr<FormulaNode> left = Additive();
    while (left && !tooDeep_) {
      if (tokens_.Next() != u"&") {
        tokens_.Previous();
        break;
      }
      left = MarkedOperation(u'&', std::move(left), Additive());
    }
    return left;
  }

  std::unique_ptr<FormulaNode> Additive() {
    std::unique_ptr<FormulaNode> left = Multiplicative();
    while (left && !tooDeep_) {
      std::u16string_view t = tokens_.Next();
      if (t != u"+" && t != u"-") {
        tokens_.Previous();
        break;
      }
      left = MarkedOperation(t[0], std::move(left), Multiplicative());
    }
    return left;
  }

  std::unique_ptr<FormulaNode> Multiplicative() {
    std::unique_ptr<FormulaNode> left = Power();
    while (left && !tooDeep_) {
      std::u16string_view t = tokens_.Next();
      if (t != u"*" && t != u"/") {
        tokens_.Previous();
        break;
      }
      left = MarkedOperation(t[0], std::move(left), Power());
    }
    return left;
  }

  std::unique_ptr<FormulaNode> ArithmeticBody() {
    std::unique_ptr<FormulaNode> primary = Power();
    std::u16string_view t = tokens_.Next();
    if (t == u"&") {
      std::unique_ptr<FormulaNode> right = Arithmetic();
      return FormulaBinaryOperation::Make(u'&', std::move(primary), std::move(right));
    }
    if (t == u"+" || t == u"-" || t == u"*" || t == u"/") {
      std::unique_ptr<FormulaNode> right = Arithmetic();
      if (!right || !primary) return nullptr;
      std::unique_ptr<FormulaNode> node = Combine(t[0], std::move(primary), std::move(right));
      if (FileMeaning()) MarkFileMeaning(node.get());
      return node;
    }
    tokens_.Previous();
    return primary;
  }

  // Powers group from the left and bind tighter than * and /; a sign before
  // an operand binds tighter still (-2^2 is 4).
  std::unique_ptr<FormulaNode> Power() {
    std::unique_ptr<FormulaNode> left = Factor();
    while (left && !tooDeep_) {
      if (tokens_.Next() != u"^") {
        tokens_.Previous();
        break;
      }
      std::unique_ptr<FormulaNode> right = Factor();
      left = FormulaBinaryOperation::Make(u'^', std::move(left), std::move(right));
      if (left && FileMeaning()) static_cast<FormulaBinaryOperation*>(left.get())->SetFileMeaning(true);
    }
    return left;
  }

  // An operand with its signs before and its percent signs after.
  std::unique_ptr<FormulaNode> Factor() {
    if (++depth_ > kMaxDepth) tooDeep_ = true;
    if (tooDeep_) {
      --depth_;
      return nullptr;
    }
    std::unique_ptr<FormulaNode> node;
    std::u16string_view t = tokens_.Next();
    if (t == u"-") {
      node = MarkedUnary(u'-', Factor());
    } else if (t == u"+") {
      // A leading plus changes nothing (=+A1 of other programs).
      node = Factor();
    } else {
      tokens_.Previous();
      node = Atom();
      if (node && language_ == u"xlsx") node = ReferenceOperators(std::move(node));
      while (node && tokens_.Next() == u"%") node = MarkedUnary(u'%', std::move(node));
      if (node) tokens_.Previous();
    }
    --depth_;
    return node;
  }

  std::unique_ptr<FormulaNode> MarkedUnary(char16_t op, std::unique_ptr<FormulaNode> operand) {
    auto node = FormulaUnaryOperation::Make(op, std::move(operand));
    if (node && FileMeaning()) node->SetFileMeaning(true);
    return node;
  }

  std::unique_ptr<FormulaNode> Atom() {
    std::u16string_view t = tokens_.Next();
    if (!t.empty() && t[0] == u'#') {
      if (const Value* error = FileErrorLiteral(t)) return std::make_unique<FormulaConstant>(error);
    }
    if (language_ == u"xlsx" && !scope_.empty()) {
      if (const ScopedName* bound = FindScoped(t)) {
        ptrdiff_t mark = tokens_.Mark();
        bool sheetName = tokens_.Next() == u"!";
        tokens_.Reset(mark);
        if (!sheetName) return Invocations(std::make_unique<FormulaParameter>(bound->spelling, bound->key, false));
      }
    }
    if (t == u"{") return ArrayConstant();
    if (t == u"(") {
      std::unique_ptr<FormulaNode> inner = Expression();
      if (inner && language_ == u"xlsx" && tokens_.Next() == u",") return Union(std::move(inner));
      if (inner && language_ == u"xlsx") tokens_.Previous();
      if (inner && inner->Kind() == FormulaNodeKind::Binary) {
        static_cast<FormulaBinaryOperation*>(inner.get())->SetParenthesised(true);
      }
      // A file's (-8) is written back as read.
      if (inner && inner->Kind() == FormulaNodeKind::Unary && language_ == u"xlsx") {
        static_cast<FormulaUnaryOperation*>(inner.get())->SetParenthesised(true);
      }
      if (tokens_.Next() != u")") return nullptr;
      return inner;
    }
    if (language_ == u"xlsx" && !t.empty()) {
      ptrdiff_t mark = tokens_.Mark();
      if (std::unique_ptr<FormulaNode> reference = FileReference(t)) return reference;
      if (tooDeep_) return nullptr;
      tokens_.Reset(mark);
    }
    if (!t.empty() && t != u"!") {
      if (tokens_.Next() == u"!") {
        if (t == u"#REF") return BrokenReference();
        Sheet* target = SheetOfToken(t, sheet_);
        if (target && language_ == u"xlsx") return SheetOperand(target);
        return target ? Operand(target, true) : nullptr;
      }
      tokens_.Previous();
    }
    if (language_ == u"xlsx" && !t.empty() && !StartsLiteral(t)) {
      std::u16string written(tokens_.CurrentAsWritten());
      ptrdiff_t mark = tokens_.Mark();
      if (tokens_.Next() == u"(") return FileCall(t, written);
      tokens_.Reset(mark);
    }
    const FunctionEntry* entry = language_ == u"xlsx" ? nullptr : registry_.Find(t, language_);
    if (entry && entry->english == u"CALL.X") entry = nullptr;
    if (entry) {
      ptrdiff_t mark = tokens_.Mark();
      if (tokens_.Next() == u"(" || !IsBooleanEntry(*entry)) {
        tokens_.Reset(mark);
        return Call(*entry);
      }
      tokens_.Reset(mark);
    }
    // TRUE and FALSE without parentheses, as other programs write them.
    const FunctionEntry* named = registry_.Find(t, language_ == u"xlsx" ? u"en" : language_);
    if (named && IsBooleanEntry(*named)) return std::make_unique<FormulaConstant>(BooleanValue(named->english == u"TRUE"));
    if (language_ == u"xlsx" && IsNameToken(t)) return DefinedName(tokens_.CurrentAsWritten(), nullptr);
    tokens_.Previous();
    return Operand(sheet_, false);
  }

  // --- References of files: names, whole lines, 3-D references, spills and the reference operators ---

  // A name as files write them: letters, digits, "_", "." and "\", not a
  // cell of the grid. Structured references and error literals are not names.
  static bool IsNameToken(std::u16string_view t) {
    if (t.empty() || IsDigit(t[0]) || t[0] == u'.' || t[0] == u'$') return false;
    for (char16_t c : t) {
      bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || IsDigit(c) || c == u'_' || c == u'.' ||
                   c == u'\\' || c == u'?' || c > 0x7F;
      if (!plain) return false;
    }
    ReferenceParts parts;
    return !(ReadReference(t, parts) && parts.OnGrid() && parts.row > 0 && ReferenceSpelling(t, parts));
  }

  // True when the whole token is the reference (B2, not B2X).
  static bool ReferenceSpelling(std::u16string_view t, const ReferenceParts& parts) {
    std::u16string again;
    AppendReference(again, parts.column, parts.row, parts.absoluteColumn, parts.absoluteRow);
    return UpperCase(t) == again;
  }

  // "A", "$C": a column alone; "3", "$12": a row alone.
  static bool ReadLine(std::u16string_view t, bool rows, int32_t& line, bool& absolute) {
    absolute = !t.empty() && t[0] == u'$';
    if (absolute) t = t.substr(1);
    if (t.empty() || t.size() > 7) return false;
    int64_t n = rows ? 0 : -1;
    for (char16_t c : t) {
      if (rows) {
        if (!IsDigit(c)) return false;
        n = n * 10 + (c - u'0');
      } else {
        char16_t u = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        if (u < u'A' || u > u'Z') return false;
        n = (n + 1) * 26 + (u - u'A');
      }
    }
    if (rows ? n < 1 || n > kMaxReferenceRow : n > kMaxReferenceColumn) return false;
    line = static_cast<int32_t>(n);
    return true;
  }

  // Whole columns or rows on the target sheet when the token begins them (A:C, $1:$3).
  std::unique_ptr<FormulaNode> Lines(std::u16string_view t, Sheet* target, bool namesSheet) {
    ptrdiff_t mark = tokens_.Mark();
    if (tokens_.Next() != u":") {
      tokens_.Reset(mark);
      return nullptr;
    }
    std::u16string_view u = tokens_.Next();
    for (bool rows : {false, true}) {
      int32_t first, last;
      bool firstAbsolute, lastAbsolute;
      if (ReadLine(t, rows, first, firstAbsolute) && ReadLine(u, rows, last, lastAbsolute)) {
        return FormulaRange::FromLines(target, rows, first, last, firstAbsolute, lastAbsolute, namesSheet);
      }
    }
    tokens_.Reset(mark);
    return nullptr;
  }

  // A reference with the token t just read, before the generic reading of
  // operands: 3-D references, whole lines, spills, ANCHORARRAY.
  std::unique_ptr<FormulaNode> FileReference(std::u16string_view t) {
    if (std::unique_ptr<FormulaNode> lines = Lines(t, sheet_, false)) return lines;
    if (t.size() > 1 && t.back() == u'#') {
      ReferenceParts parts;
      std::u16string_view cell = t.substr(0, t.size() - 1);
      if (ReadReference(cell, parts) && parts.OnGrid() && ReferenceSpelling(cell, parts)) {
        auto anchor = std::make_unique<FormulaValue>(sheet_->GetCellDirect(parts.row, parts.column), parts.absoluteRow,
                                                     parts.absoluteColumn);
        return FormulaReference::Spill(std::move(anchor), false);
      }
    }
    if (UpperCase(t) == u"_XLFN.ANCHORARRAY") {
      ptrdiff_t mark = tokens_.Mark();
      if (tokens_.Next() == u"(") {
        std::unique_ptr<FormulaNode> anchor = Expression();
        if (anchor && tokens_.Next() == u")" &&
            (anchor->Kind() == FormulaNodeKind::Value || anchor->Kind() == FormulaNodeKind::Reference)) {
          return FormulaReference::Spill(std::move(anchor), true);
        }
      }
      tokens_.Reset(mark);
      return nullptr;
    }
    // Sheet1:Sheet3!B2, or quoted as one: 'First Sheet:Last Sheet'!B2.
    Sheet* first = nullptr;
    Sheet* last = nullptr;
    ptrdiff_t mark = tokens_.Mark();
    std::u16string_view next = tokens_.Next();
    if (next == u":") {
      std::u16string_view second = tokens_.Next();
      if (tokens_.Next() == u"!") {
        first = SheetOfToken(t, sheet_);
        last = SheetOfToken(second, sheet_);
      }
    } else if (next == u"!" && t.size() > 2 && t[0] == u'\'') {
      std::u16string name;
      for (size_t i = 1; i + 1 < t.size(); ++i) {
        name += t[i];
        if (t[i] == u'\'') ++i;
      }
      size_t colon = name.find(u':');
      if (colon != std::u16string::npos && !FindSheetNamed(sheet_, name)) {
        first = FindSheetNamed(sheet_, std::u16string_view(name).substr(0, colon));
        last = FindSheetNamed(sheet_, std::u16string_view(name).substr(colon + 1));
      }
    }
    if (!first || !last) {
      tokens_.Reset(mark);
      return nullptr;
    }
    Workbook* book = sheet_->GetWorkbook();
    int32_t a = book->IndexOfSheet(first), b = book->IndexOfSheet(last);
    if (a < 0 || b < 0) {
      tokens_.Reset(mark);
      return nullptr;
    }
    if (a > b) std::swap(a, b);
    ptrdiff_t operandMark = tokens_.Mark();
    std::vector<std::unique_ptr<FormulaNode>> perSheet;
    for (int32_t i = a; i <= b; ++i) {
      tokens_.Reset(operandMark);
      std::unique_ptr<FormulaNode> operand = Operand(book->GetSheet(i), false);
      if (!operand) return nullptr;
      perSheet.push_back(std::move(operand));
    }
    return FormulaReference::Sheets(first, last, std::move(perSheet));
  }

  // After "Sheet!": whole lines, a spill, a name of the sheet, or a cell or range.
  std::unique_ptr<FormulaNode> SheetOperand(Sheet* target) {
    std::u16string_view t = tokens_.Next();
    if (std::unique_ptr<FormulaNode> lines = Lines(t, target, true)) return lines;
    if (t.size() > 1 && t.back() == u'#') {
      ReferenceParts parts;
      std::u16string_view cell = t.substr(0, t.size() - 1);
      if (ReadReference(cell, parts) && parts.OnGrid() && ReferenceSpelling(cell, parts)) {
        auto anchor = std::make_unique<FormulaValue>(target->GetCellDirect(parts.row, parts.column), parts.absoluteRow,
                                                     parts.absoluteColumn, true);
        return FormulaReference::Spill(std::move(anchor), false);
      }
    }
    if (IsNameToken(t)) {
      ptrdiff_t mark = tokens_.Mark();
      if (tokens_.Next() != u"(") {
        tokens_.Reset(mark);
        return DefinedName(tokens_.CurrentAsWritten(), target);
      }
      tokens_.Reset(mark);
    }
    tokens_.Previous();
    return Operand(target, true);
  }

  // A defined name: its definition is compiled anew for this use, so the
  // formula follows the cells it names like its own references. A name that
  // is not defined reads #NAME?.
  std::unique_ptr<FormulaNode> DefinedName(std::u16string_view t, Sheet* qualifier) {
    Workbook* book = sheet_->GetWorkbook();
    const DefinedNames::Name* name = nullptr;
    if (book) {
      DefinedNames& names = book->GetDefinedNames();
      name = qualifier ? names.FindInScope(t, qualifier) : names.Find(t, sheet_);
    }
    if (!name && !qualifier && language_ == u"xlsx") {
      if (std::unique_ptr<FormulaNode> table = TableReference::ParseBare(t, sheet_)) return table;
    }
    if (!name) return FormulaReference::Name(std::u16string(t), qualifier, nullptr);
    std::unique_ptr<FormulaNode> definition;
    // Names defined through each other end somewhere; a circle of them does not.
    // A name met again inside its own definition is left for the evaluation to
    // find: a LAMBDA calling itself through its name.
    static thread_local std::vector<const DefinedNames::Name*> compiling;
    if (std::find(compiling.begin(), compiling.end(), name) != compiling.end()) {
      return FormulaReference::Name(name->name, qualifier, nullptr);
    }
    if (compiling.size() < 16) {
      compiling.push_back(name);
      TokenList tokens;
      Tokenize(u"=" + NormalizeFileFormula(DefinedNames::CurrentText(*name)), u"xlsx", tokens);
      bool whole = false;
      Parser inner(tokens, name->scope ? name->scope : sheet_, u"xlsx");
      // The definition's nesting counts on top of the formula's: no chain of names deepens the stack further.
      inner.depth_ = depth_;
      definition = inner.Formula(&whole);
      tooDeep_ = tooDeep_ || inner.tooDeep_;
      if (!whole) definition.reset();
      compiling.pop_back();
    }
    return FormulaReference::Name(name->name, qualifier, std::move(definition));
  }

  // The reference operators after a reference: ":" (the area spanning both)
  // and the space (their intersection); both bind tighter than any other.
  std::unique_ptr<FormulaNode> ReferenceOperators(std::unique_ptr<FormulaNode> left) {
    while (left && !tooDeep_) {
      ptrdiff_t mark = tokens_.Mark();
      std::u16string_view t = tokens_.Next();
      if (t != u":" && t != u" ") {
        tokens_.Reset(mark);
        break;
      }
      if (++depth_ > kMaxDepth) tooDeep_ = true;
      std::unique_ptr<FormulaNode> right = tooDeep_ ? nullptr : Atom();
      --depth_;
      if (!right) return nullptr;
      std::vector<std::unique_ptr<FormulaNode>> operands;
      operands.push_back(std::move(left));
      operands.push_back(std::move(right));
      left = FormulaReference::Operator(t == u":" ? FormulaReference::Op::kRange : FormulaReference::Op::kIntersection,
                                        std::move(operands));
    }
    return left;
  }

  // (A1:A2,C1:C2): the first member is read, the "," after it too.
  std::unique_ptr<FormulaNode> Union(std::unique_ptr<FormulaNode> first) {
    std::vector<std::unique_ptr<FormulaNode>> members;
    members.push_back(std::move(first));
    while (true) {
      std::unique_ptr<FormulaNode> member = Expression();
      if (!member) return nullptr;
      members.push_back(std::move(member));
      std::u16string_view t = tokens_.Next();
      if (t == u")") break;
      if (t != u",") return nullptr;
    }
    return FormulaReference::Operator(FormulaReference::Op::kUnion, std::move(members));
  }

  // {1,2;3,4} after its "{": the elements of each row between the argument
  // separator and the rows between ";" ("|" in German), all rows equally long.
  std::unique_ptr<FormulaNode> ArrayConstant() {
    std::u16string_view next = ArgumentSeparator(language_);
    std::u16string_view down = IsEnglish(language_) ? u";" : u"|";
    std::vector<const Value*> values;
    int32_t columns = 0, column = 0, rows = 1;
    while (true) {
      std::u16string element;
      std::u16string_view t = tokens_.Next();
      while (t != next && t != down && t != u"}" && !t.empty()) {
        element += t;
        t = tokens_.Next();
      }
      const Value* v = ArrayElement(element);
      if (!v || t.empty()) return nullptr;
      values.push_back(v);
      ++column;
      if (t == next) continue;
      if (columns != 0 && column != columns) return nullptr;
      columns = column;
      column = 0;
      if (t == u"}") break;
      ++rows;
    }
    return std::make_unique<FormulaArrayConstant>(columns, rows, std::move(values));
  }

  // One element of an array constant: a signed number, a quoted text, TRUE,
  // FALSE or an error value; null for anything else (references, calls).
  static const Value* ArrayElement(std::u16string_view text) {
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
      std::u16string inner;
      for (size_t i = 1; i + 1 < text.size(); ++i) {
        inner += text[i];
        if (text[i] == u'"' && text[i + 1] == u'"') ++i;
      }
      return NewText(inner);
    }
    if (text == u"TRUE" || text == u"FALSE" || text == u"WAHR" || text == u"FALSCH") {
      return BooleanValue(text == u"TRUE" || text == u"WAHR");
    }
    for (std::u16string_view code : {u"#N/A", u"#DIV/0!", u"#VALUE!", u"#REF!", u"#NAME?", u"#NUM!", u"#NULL!",
                                     u"#SPILL!", u"#CALC!", u"#GETTING_DATA"}) {
      if (text == code) return NewError(code);
    }
    std::string ascii;
    for (char16_t c : text) {
      bool ok = IsDigit(c) || c == u'.' || c == u'E' || c == u'+' || c == u'-';
      if (!ok) return nullptr;
      ascii += static_cast<char>(c);
    }
    if (ascii.empty() || ascii.find_first_of("0123456789") == std::string::npos) return nullptr;
    char* end = nullptr;
    double x = std::strtod(ascii.c_str(), &end);
    if (end != ascii.c_str() + ascii.size() || !std::isfinite(x)) return nullptr;
    return NewNumber(x);
  }

  // #REF!, as broken references are written (other programs add the
  // position that was lost, #REF!A1): it reads as the reference error.
  std::unique_ptr<FormulaNode> BrokenReference() {
    ReferenceParts parts;
    if (ReadReference(tokens_.Next(), parts)) {
      ptrdiff_t mark = tokens_.Mark();
      if (tokens_.Next() != u":" || !ReadReference(tokens_.Next(), parts)) tokens_.Reset(mark);
    } else {
      // The error literal itself, which ERROR.TYPE and IFERROR see as a value.
      tokens_.Previous();
      return std::make_unique<FormulaConstant>(NewError(u"Ref"));
    }
    return std::make_unique<FormulaValue>(nullptr, false, false);
  }

  // Whether a call with that many arguments fits the signature.
  static bool ArityFits(const std::string& signature, size_t count) {
    size_t least = 0, most = 0;
    bool list = false;
    for (char letter : signature) {
      if (letter == 'l') {
        if (least == 0 && most == 0) least = 1;
        list = true;
      } else if (letter == 'o') {
        ++most;
      } else {
        ++least;
        ++most;
      }
    }
    most = std::max(most, least);
    return count >= least && (list || count <= most);
  }

  // Operators of a file's formula, and of the translations put in its place.
  bool FileMeaning() const { return language_ == u"xlsx" || placeholders_; }

  // The operators + - * / of a combined tree, down its left side, take the
  // file's meaning (those below were marked when they were built).
  static void MarkFileMeaning(FormulaNode* node) {
    while (node && node->Kind() == FormulaNodeKind::Binary) {
      auto* b = static_cast<FormulaBinaryOperation*>(node);
      if (b->GetOperator() == u'&' || IsComparison(b->GetOperator())) break;
      b->SetFileMeaning(true);
      if (b->IsParenthesised()) break;
      node = b->GetLeft();
    }
  }

  static bool IsBooleanEntry(const FunctionEntry& entry) {
    return entry.english == u"TRUE" || entry.english == u"FALSE";
  }

  // A call in a file's formula: the arguments are read as they stand, then
  // the file's function becomes the Quadrell one of the same meaning, or the
  // Quadrell formula that computes it.
  std::unique_ptr<FormulaNode> FileCall(std::u16string_view name, std::u16string_view written) {
    std::u16string_view bare = WithoutFilePrefix(name);
    if (bare == u"LET" || bare == u"LAMBDA") return Invocations(BindingCall(bare == u"LET"));
    // The call of a LAMBDA has no name of its own to be written with.
    if (bare == u"CALL.X") return nullptr;
    std::vector<std::unique_ptr<FormulaNode>> arguments;
    if (!FileArguments(arguments)) return nullptr;
    FileReading reading = ReadFileFunction(name, arguments.size());
    if (reading.kind == FileReading::kUnknown && IsNameToken(name)) {
      // A name defined as a LAMBDA, called.
      Workbook* book = sheet_->GetWorkbook();
      if (book && book->GetDefinedNames().Find(written, sheet_)) {
        arguments.insert(arguments.begin(), DefinedName(written, nullptr));
        return Invocations(CallNode(u"CALL.X", std::move(arguments)));
      }
    }
    const FunctionEntry* entry = reading.entry;
    std::u16string_view text = reading.templateText;
    if (reading.kind == FileReading::kTemplate && text.ends_with(u"($0)") &&
        text.find(u'$') == text.size() - 3) {
      // Another name for the same arguments.
      std::u16string upper(text.substr(0, text.size() - 4));
      entry = registry_.Find(upper, u"en");
    } else if (reading.kind != FileReading::kSame) {
      entry = nullptr;
    }
    if (entry) {
      if (!ArityFits(entry->FileSignature(), arguments.size())) return nullptr;
      auto call = std::make_unique<FormulaFunction>(std::move(arguments), entry, sheet_);
      call->SetFileMeaning(true);
      return call;
    }
    if (reading.kind != FileReading::kTemplate) return nullptr;
    TokenList translation;
    std::u16string source = u"=";
    source += reading.templateText;
    Tokenize(source, u"en", translation);
    Parser inner(translation, sheet_, u"en", &arguments);
    bool whole = false;
    std::unique_ptr<FormulaNode> node = inner.Formula(&whole);
    return whole ? std::move(node) : nullptr;
  }

  // The arguments of a file's call after its "(", up to and with its ")". A
  // place left empty between separators is an omitted argument.
  bool FileArguments(std::vector<std::unique_ptr<FormulaNode>>& arguments) {
    if (tokens_.Next() == u")") return true;
    tokens_.Previous();
    while (true) {
      std::u16string_view next = tokens_.Next();
      tokens_.Previous();
      std::unique_ptr<FormulaNode> argument =
          next == u"," || next == u")" ? std::make_unique<FormulaConstant>(OmittedArgumentValue()) : Expression();
      if (!argument) return false;
      arguments.push_back(std::move(argument));
      std::u16string_view t = tokens_.Next();
      if (t == u",") continue;
      return t == u")";
    }
  }

  static std::u16string_view WithoutFilePrefix(std::u16string_view name) {
    for (std::u16string_view prefix : {u"_XLFN._XLWS.", u"_XLFN.", u"_XLWS."}) {
      if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) return name.substr(prefix.size());
    }
    return name;
  }

  std::unique_ptr<FormulaNode> CallNode(std::u16string_view english, std::vector<std::unique_ptr<FormulaNode>> arguments) {
    const FunctionEntry* entry = registry_.Find(english, u"en");
    if (!entry) return nullptr;
    auto call = std::make_unique<FormulaFunction>(std::move(arguments), entry, sheet_);
    call->SetFileMeaning(true);
    return call;
  }

  // Calls of what the node gives, as long as "(" follows: f(2), LAMBDA(x,x+1)(2).
  std::unique_ptr<FormulaNode> Invocations(std::unique_ptr<FormulaNode> callee) {
    while (callee && !tooDeep_) {
      ptrdiff_t mark = tokens_.Mark();
      if (tokens_.Next() != u"(") {
        tokens_.Reset(mark);
        break;
      }
      std::vector<std::unique_ptr<FormulaNode>> arguments;
      arguments.push_back(std::move(callee));
      if (!FileArguments(arguments)) return nullptr;
      callee = CallNode(u"CALL.X", std::move(arguments));
    }
    return callee;
  }

  // A name LET or LAMBDA binds: a name token, with or without the files' "_xlpm.";
  // an optional LAMBDA parameter in brackets.
  bool ParameterName(std::u16string_view t, std::u16string& spelling, bool& optional) {
    std::u16string_view written = tokens_.CurrentAsWritten();
    optional = t.size() > 2 && t.front() == u'[' && t.back() == u']';
    std::u16string upper;
    if (optional) {
      // The brackets keep their case as written.
      upper = UpperCase(t.substr(1, t.size() - 2));
      t = upper;
      if (written.size() > 2) written = written.substr(1, written.size() - 2);
    }
    constexpr std::u16string_view kPrefix = u"_XLPM.";
    if (t.size() > kPrefix.size() && t.substr(0, kPrefix.size()) == kPrefix) {
      t = t.substr(kPrefix.size());
      if (written.size() > kPrefix.size()) written = written.substr(kPrefix.size());
    }
    if (!IsNameToken(t) || t.find(u'.') != std::u16string_view::npos) return false;
    spelling.assign(written.size() == t.size() ? written : t);
    return true;
  }

  struct ScopedName {
    std::u16string upper;
    std::u16string spelling;
    uintptr_t key;
  };

  const ScopedName* FindScoped(std::u16string_view t) const {
    constexpr std::u16string_view kPrefix = u"_XLPM.";
    if (t.size() > kPrefix.size() && t.substr(0, kPrefix.size()) == kPrefix) t = t.substr(kPrefix.size());
    for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
      if (it->upper == t) return &*it;
    }
    return nullptr;
  }

  // LET(name, value, ..., body) and LAMBDA(parameter, ..., body) after their
  // "(": the names are bound for what follows them (a LET name after its value).
  std::unique_ptr<FormulaNode> BindingCall(bool let) {
    size_t scopeMark = scope_.size();
    std::vector<std::unique_ptr<FormulaNode>> arguments;
    std::unique_ptr<ScopedName> pending;  // a LET name, bound once its value is read
    bool ok = false;
    while (!tooDeep_) {
      bool declarationPlace = !let || arguments.size() % 2 == 0;
      ptrdiff_t mark = tokens_.Mark();
      std::u16string_view t = tokens_.Next();
      std::u16string spelling;
      bool optional = false;
      if (declarationPlace && ParameterName(t, spelling, optional) && tokens_.Next() == u"," && !(let && optional)) {
        uintptr_t key = NewParameterKey();
        arguments.push_back(std::make_unique<FormulaParameter>(spelling, key, true, optional));
        ScopedName named{UpperCase(spelling), spelling, key};
        if (let) {
          pending = std::make_unique<ScopedName>(std::move(named));
        } else {
          scope_.push_back(std::move(named));
        }
        continue;
      }
      tokens_.Reset(mark);
      std::unique_ptr<FormulaNode> argument = Expression();
      if (!argument) break;
      arguments.push_back(std::move(argument));
      if (pending) {
        scope_.push_back(std::move(*pending));
        pending.reset();
      }
      std::u16string_view next = tokens_.Next();
      if (next == u")") {
        ok = true;
        break;
      }
      // Only a LET value is followed by more; a LAMBDA's body is its last argument.
      if (next != u"," || !let) break;
    }
    scope_.resize(scopeMark);
    if (!ok) return nullptr;
    if (let ? arguments.size() < 3 || arguments.size() % 2 == 0 : arguments.empty()) return nullptr;
    return CallNode(let ? u"LET" : u"LAMBDA", std::move(arguments));
  }

  // $1, $2 ... in a translation: a copy of that argument.
  std::unique_ptr<FormulaNode> Placeholder(std::u16string_view t) {
    size_t index = 0;
    for (size_t i = 1; i < t.size(); ++i) {
      if (!IsDigit(t[i])) return nullptr;
      index = index * 10 + static_cast<size_t>(t[i] - u'0');
    }
    if (index < 1 || index > placeholders_->size()) return nullptr;
    return (*placeholders_)[index - 1]->CopyShifted(0, 0);
  }

  // The grammar is right-recursive; this rebuilds the tree so that * and /
  // bind tighter than + and -, and operators of one level group from the left.
  static std::unique_ptr<FormulaNode> Combine(char16_t op, std::unique_ptr<FormulaNode> primary,
                                              std::unique_ptr<FormulaNode> right) {
    FormulaBinaryOperation* parent = nullptr;
    FormulaNode* x = right.get();
    while (x->Kind() == FormulaNodeKind::Binary) {
      auto* b = static_cast<FormulaBinaryOperation*>(x);
      if (b->IsParenthesised() || !IsCombinable(b->GetOperator()) ||
          (IsAdditive(op) && !IsAdditive(b->GetOperator())))
        break;
      parent = b;
      x = b->GetLeft();
    }
    if (!parent) return std::make_unique<FormulaBinaryOperation>(op, std::move(primary), std::move(right));
    parent->SetLeft(std::make_unique<FormulaBinaryOperation>(op, std::move(primary), parent->TakeLeft()));
    return right;
  }

  // A literal, or a reference to a cell or range of the target sheet; named
  // references name their sheet when rendered.
  std::unique_ptr<FormulaNode> Operand(Sheet* target, bool namesSheet) {
    std::u16string_view t = tokens_.Next();
    if (placeholders_ && t.size() >= 2 && t[0] == u'$' && IsDigit(t[1])) return Placeholder(t);
    if (!namesSheet && StartsLiteral(t)) {
      if (const Value* scientific = ScientificLiteral(t)) return std::make_unique<FormulaConstant>(scientific);
      if (language_ == u"xlsx" && t[0] == u'"') return std::make_unique<FormulaConstant>(NewText(FileTextLiteral(t)));
      return std::make_unique<FormulaConstant>(ParseLiteral(t));
    }
    if (!namesSheet && t.find(u'[') != std::u16string_view::npos) {
      if (std::unique_ptr<FormulaNode> table = TableReference::Parse(t, target)) return table;
    }
    ReferenceParts parts;
    if (!ReadReference(t, parts)) {
      tokens_.Previous();
      return nullptr;
    }
    ptrdiff_t beforeColon = tokens_.Mark();
    if (tokens_.Next() == u":") {
      std::unique_ptr<FormulaRange> range = FormulaRange::FromTokens(t, tokens_.Next(), target, namesSheet);
      // In a file, A1:INDEX(...) and A1:Sheet1!B2 are the range operator, read after the operand.
      if (language_ != u"xlsx") return range;
      ptrdiff_t afterRange = tokens_.Mark();
      bool sheetFollows = tokens_.Next() == u"!";
      tokens_.Reset(afterRange);
      if (range && !sheetFollows) return range;
      tokens_.Reset(beforeColon);
    } else {
      tokens_.Previous();
    }
    return std::make_unique<FormulaValue>(parts.OnGrid() ? target->GetCellDirect(parts.row, parts.column) : nullptr,
                                          parts.absoluteRow, parts.absoluteColumn, namesSheet);
  }

  // Reads the arguments by the entry's signature, letter by letter; "l" is
  // reused for every further argument.
  std::unique_ptr<FormulaNode> Call(const FunctionEntry& entry) {
    if (tokens_.Next() != u"(") return nullptr;
    const std::string& signature = entry.signature;
    std::u16string_view separator = ArgumentSeparator(language_);
    std::vector<std::unique_ptr<FormulaNode>> arguments;
    size_t letter = 0;
    while (letter < signature.size()) {
      if (placeholders_ && signature[letter] == 'l' && tokens_.Next() == u"$0") {
        // Every argument of the call being translated.
        for (const auto& p : *placeholders_) arguments.push_back(p->CopyShifted(0, 0));
        if (tokens_.Next() == separator) continue;
        tokens_.Previous();
        break;
      } else if (placeholders_ && signature[letter] == 'l') {
        tokens_.Previous();
      }
      std::unique_ptr<FormulaNode> argument = Expression();
      if (argument) {
        arguments.push_back(std::move(argument));
      } else if (signature[letter] == 'o') {
        ++letter;
        continue;
      } else {
        return nullptr;
      }
      if (signature[letter] != 'l' && ++letter == signature.size()) break;
      if (tokens_.Next() == separator) continue;
      tokens_.Previous();
      if (signature[letter] != 'l' && signature[letter] != 'o') return nullptr;
      break;
    }
    if (tokens_.Next() != u")") return nullptr;
    return std::make_unique<FormulaFunction>(std::move(arguments), &entry, sheet_);
  }

  TokenList& tokens_;
  Sheet* sheet_;
  std::u16string_view language_;
  const FunctionRegistry& registry_;
  std::vector<std::unique_ptr<FormulaNode>>* placeholders_;
  std::vector<ScopedName> scope_;  // the names LET and LAMBDA bind where the parser is, innermost last
  int depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace

std::unique_ptr<FormulaNode> ParseFormula(TokenList& tokens, Sheet* sheet, std::u16string_view language,
                                          bool* whole) {
  return Parser(tokens, sheet, language).Formula(whole);
}

std::unique_ptr<Formula> CompileFormula(std::u16string_view text, Sheet* sheet, std::u16string_view language) {
  std::unique_ptr<FormulaNode> root;
  bool whole = true;
  if (sheet) {
    // Compiling does not nest, so one list per thread serves every formula and
    // keeps its storage (a file may be read on a thread of its own).
    static thread_local TokenList tokens;
    Tokenize(text, language, tokens);
    root = ParseFormula(tokens, sheet, language, &whole);
  }
  auto formula = std::make_unique<Formula>(text.empty() ? text : text.substr(1), std::move(root), !whole);
  formula->SetFileMeaning(language == u"xlsx");
  if (language == u"xlsx") formula->SetOrigin(FormulaOrigin::kFile);
  return formula;
}

std::u16string Formula::TypedText(std::u16string_view language) const {
  return FileToTypedText(root_->ToText(u"xlsx"), language);
}

std::vector<std::unique_ptr<Range>> ReferencedRanges(std::u16string_view text, Sheet* sheet,
                                                     std::u16string_view language, Sheet* shown) {
  std::vector<std::unique_ptr<Range>> ranges;
  if (!sheet) return ranges;
  if (!shown) shown = sheet;
  std::u16string plain;
  plain.reserve(text.size());
  for (char16_t c : text) {
    if (c != u'$') plain += c;
  }
  TokenList tokens = Tokenize(plain, language);
  Cell* last = nullptr;       // the last reference's cell, when it lies on the shown sheet
  Sheet* lastOn = nullptr;    // the sheet the last reference lies on (null: no such sheet)
  bool read = false;          // a reference was read
  bool joining = false;       // a ":" followed the last reference
  Sheet* named = nullptr;     // the sheet a "Name!" before the reference names
  bool naming = false;
  for (size_t i = 0; i < tokens.Size(); ++i) {
    std::u16string_view t = tokens.At(i);
    if (i + 1 < tokens.Size() && tokens.At(i + 1) == u"!") {
      named = SheetOfToken(t, sheet);
      naming = true;
      ++i;
      continue;
    }
    if (t == u":") {
      joining = read;
      continue;
    }
    ReferenceParts parts;
    if (StartsLiteral(t) || t.find(u'[') != std::u16string_view::npos || !ReadReference(t, parts) || !parts.OnGrid())
      continue;
    // The second corner of a range lies on the sheet of the first.
    Sheet* on = joining ? lastOn : naming ? named : sheet;
    naming = false;
    Cell* cell = on && on == shown ? on->GetCellDirect(parts.row, parts.column) : nullptr;
    if (cell && joining && last && !ranges.empty()) {
      ranges.back() = std::make_unique<CellRange>(last, cell, on);
    } else if (cell) {
      ranges.push_back(std::make_unique<SingleCellRange>(cell));
    }
    joining = false;
    read = true;
    last = cell;
    lastOn = on;
  }
  return ranges;
}

bool IsSimpleFormula(std::u16string_view text) {
  if (text.empty() || !IsDigit(text[0])) return false;
  bool hasOperator = false;
  for (char16_t c : text) {
    if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
      hasOperator = true;
    } else if (!IsDigit(c) && c != u'.' && c != u',' && c != u' ') {
      return false;
    }
  }
  return hasOperator;
}

}  // namespace quadrell
