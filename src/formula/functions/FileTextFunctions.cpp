// Text functions as spreadsheet files define them: errors in arguments are
// the result, positions out of range are #VALUE!, numbers and booleans join
// texts as those programs show them.
#include <cmath>

#include "formula/FunctionRegistry.h"
#include "formula/TextCase.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"

namespace quadrell {
namespace {

using namespace fn;

constexpr FormatId kDate = 58;

// VALUE: a number as it stands, a text holding a number, a percentage, a
// date or a time; anything else (booleans too) is #VALUE!.
std::unique_ptr<Matrix> ValueFile(FormulaFunction& call) {
  const Value* v = ArgValue(call, 0);
  if (IsErrorValue(v)) return SingleValue(v);
  if (v->IsBoolean()) return ErrorResult(kErrorValue);
  if (v->IsNumeric()) return NumberResult(v->Number(), v->Format());
  if (v->Kind() == ValueKind::Empty) return NumberResult(0, kFormatGeneral);
  double x;
  if (ReadNumberText(v->Text(), x)) return NumberResult(x, kFormatGeneral);
  DateTimeText d;
  if (ReadDateTimeText(v->Text(), d)) return NumberResult(d.date + d.time, d.hasDate ? kDate : kFormatGeneral);
  return ErrorResult(kErrorValue);
}

// FIND(find; within; [start]): case-sensitive, no wildcards; not found is #VALUE!.
std::unique_ptr<Matrix> FindFile(FormulaFunction& call) {
  std::u16string find, within;
  if (const Value* e = ArgFileText(call, 0, find)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 1, within)) return SingleValue(e);
  double start = 1;
  if (call.Argument(2)) {
    if (const Value* e = ArgFileNumber(call, 2, start)) return SingleValue(e);
    start = std::trunc(start);
  }
  if (start < 1 || start > static_cast<double>(within.size()) + 1) return ErrorResult(kErrorValue);
  size_t at = within.find(find, static_cast<size_t>(start) - 1);
  if (at == std::u16string::npos) return ErrorResult(kErrorValue);
  return NumberResult(static_cast<double>(at + 1), kFormatGeneral);
}

// TRIM drops spaces at both ends and leaves single spaces between words.
std::unique_ptr<Matrix> TrimFile(FormulaFunction& call) {
  std::u16string text, out;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  bool space = false;
  for (char16_t c : text) {
    if (c == u' ') {
      space = !out.empty();
      continue;
    }
    if (space) out += u' ';
    space = false;
    out += c;
  }
  return TextResult(out);
}

// PROPER: a letter after a letter is small, every other letter capital.
std::unique_ptr<Matrix> ProperFile(FormulaFunction& call) {
  std::u16string text;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  bool afterLetter = false;
  for (char16_t& c : text) {
    bool letter = UpperCaseOf(c) != LowerCaseOf(c);
    if (letter) c = afterLetter ? LowerCaseOf(c) : UpperCaseOf(c);
    afterLetter = letter;
  }
  return TextResult(text);
}

// SUBSTITUTE(text; old; new; [instance]): every occurrence, or only the given one.
std::unique_ptr<Matrix> SubstituteFile(FormulaFunction& call) {
  std::u16string text, old, replacement;
  if (const Value* e = ArgFileText(call, 0, text)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 1, old)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 2, replacement)) return SingleValue(e);
  double instance = 0;
  if (call.Argument(3)) {
    if (const Value* e = ArgFileNumber(call, 3, instance)) return SingleValue(e);
    instance = std::trunc(instance);
    if (instance < 1) return ErrorResult(kErrorValue);
  }
  if (old.empty()) return TextResult(text);
  std::u16string out;
  size_t from = 0;
  double seen = 0;
  for (size_t at = text.find(old); at != std::u16string::npos; at = text.find(old, at + old.size())) {
    ++seen;
    if (instance != 0 && seen != instance) continue;
    out.append(text, from, at - from);
    out += replacement;
    from = at + old.size();
    if (instance != 0) break;
  }
  out.append(text, from, std::u16string::npos);
  return TextResult(out);
}

// CONCATENATE joins the values of its arguments.
std::unique_ptr<Matrix> ConcatenateFile(FormulaFunction& call) {
  std::u16string out, piece;
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    if (const Value* e = ArgFileText(call, i, piece)) return SingleValue(e);
    out += piece;
    if (out.size() > kMaxTextLength) return ErrorResult(kErrorValue);
  }
  return TextResult(out);
}

// CONCAT joins every value of its arguments, ranges row by row.
std::unique_ptr<Matrix> ConcatFile(FormulaFunction& call) {
  std::u16string out, piece;
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    Grid g = GridOf(call.Argument(i));
    for (int32_t r = 0; r < g.rows; ++r) {
      for (int32_t c = 0; c < g.columns; ++c) {
        if (const Value* e = FileText(g.At(c, r), piece)) return SingleValue(e);
        out += piece;
        if (out.size() > kMaxTextLength) return ErrorResult(kErrorValue);
      }
    }
  }
  return TextResult(out);
}

// COUNTIF is COUNTIFS with one pair.
std::unique_ptr<Matrix> CountIfFile(FormulaFunction& call) {
  static const FunctionEntry* counts = FunctionRegistry::Get().Find(u"COUNTIFS", u"en");
  return counts->implementation(call);
}

const FileFunctionDefinition kMeanings[] = {
    {u"VALUE", "e", ValueFile},
    {u"FIND", "eeo", FindFile},
    {u"TRIM", "e", TrimFile},
    {u"PROPER", "e", ProperFile},
    {u"SUBSTITUTE", "eeeo", SubstituteFile},
    {u"CONCATENATE", "l", ConcatenateFile},
    {u"CONCAT", "l", ConcatFile},
    {u"COUNTIF", "ee", CountIfFile},
};

}  // namespace

std::span<const FileFunctionDefinition> FileTextMeanings() { return kMeanings; }

}  // namespace quadrell
