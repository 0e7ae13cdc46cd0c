// REGEXTEST, REGEXEXTRACT and REGEXREPLACE: patterns in the PCRE2 syntax that
// files' programs use. A pattern that does not compile is #VALUE!; every
// match runs under a step limit, so a pattern that backtracks without end
// gives #VALUE! instead of holding up the recalculation.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formula/FormulaConstant.h"
#include "formula/functions/FileMeaningSupport.h"
#include "formula/functions/Functions.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using namespace fn;

// Steps all the matches of one call may take together, and the least one
// match may take however long the text.
constexpr uint32_t kStepBudget = 20'000'000;
constexpr uint32_t kLeastSteps = 10'000;

bool Omitted(FormulaFunction& call, size_t i) {
  return !call.Argument(i) || IsOmittedArgument(call.Argument(i));
}

const Value* ArgWhole(FormulaFunction& call, size_t i, double absent, double& out) {
  out = absent;
  if (Omitted(call, i)) return nullptr;
  if (const Value* e = ArgFileNumber(call, i, out)) return e;
  out = std::trunc(out);
  return nullptr;
}

// A compiled pattern with its match data, released together.
class Pattern {
 public:
  Pattern(std::u16string_view pattern, bool ignoreCase, size_t textLength) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | (ignoreCase ? PCRE2_CASELESS : 0);
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset,
                          nullptr);
    if (!code_) return;
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    context_ = pcre2_match_context_create(nullptr);
    if (!data_ || !context_) return;
    uint32_t steps = std::max<uint32_t>(kLeastSteps, static_cast<uint32_t>(kStepBudget / (textLength + 1)));
    pcre2_set_match_limit(context_, steps);
    pcre2_set_depth_limit(context_, steps);
    pcre2_set_heap_limit(context_, 64 * 1024);  // KiB
  }
  ~Pattern() {
    pcre2_match_context_free(context_);
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
  }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  bool Valid() const { return code_ && data_ && context_; }
  pcre2_code* Code() const { return code_; }
  pcre2_match_data* Data() const { return data_; }
  pcre2_match_context* Context() const { return context_; }
  uint32_t Groups() const {
    uint32_t n = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &n);
    return n;
  }
  // The span of group k of the last match; false when it took no part.
  bool Group(uint32_t k, size_t& start, size_t& end) const {
    PCRE2_SIZE* v = pcre2_get_ovector_pointer(data_);
    if (v[2 * k] == PCRE2_UNSET) return false;
    start = v[2 * k];
    end = v[2 * k + 1];
    return true;
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  pcre2_match_context* context_ = nullptr;
};

// Calls `visit` for every match from the left, the way a global replace
// finds them (after an empty match the next may not be empty at the same
// place). False when a match ran past its limit or failed otherwise.
template <typename F>
bool ForEachMatch(const Pattern& pattern, std::u16string_view text, F&& visit) {
  PCRE2_SIZE offset = 0;
  uint32_t options = 0;
  auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  while (offset <= text.size()) {
    int rc = pcre2_match(pattern.Code(), subject, text.size(), offset, options, pattern.Data(), pattern.Context());
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (options == 0) return true;
      options = 0;
      ++offset;
      if (offset < text.size() && IsLowSurrogate(text[offset]) && IsHighSurrogate(text[offset - 1])) ++offset;
      continue;
    }
    if (rc < 0) return false;
    size_t start, end;
    pattern.Group(0, start, end);
    if (!visit(start, end)) return true;
    options = start == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    offset = end;
  }
  return true;
}

struct RegexArguments {
  std::u16string text;
  std::u16string pattern;
  bool ignoreCase = false;
};

// Text, pattern and the case argument at `caseArgument` (0 matches case, 1 ignores it).
const Value* ReadArguments(FormulaFunction& call, size_t caseArgument, RegexArguments& out) {
  if (const Value* e = ArgFileText(call, 0, out.text)) return e;
  if (const Value* e = ArgFileText(call, 1, out.pattern)) return e;
  double mode;
  if (const Value* e = ArgWhole(call, caseArgument, 0, mode)) return e;
  if (mode != 0 && mode != 1) return NewError(kErrorValue);
  out.ignoreCase = mode == 1;
  return nullptr;
}

std::unique_ptr<Matrix> RegexTest(FormulaFunction& call) {
  RegexArguments a;
  if (const Value* e = ReadArguments(call, 2, a)) return SingleValue(e);
  Pattern pattern(a.pattern, a.ignoreCase, a.text.size());
  if (!pattern.Valid()) return ErrorResult(kErrorValue);
  bool found = false;
  auto stop = [&](size_t, size_t) {
    found = true;
    return false;
  };
  if (!ForEachMatch(pattern, a.text, stop)) return ErrorResult(kErrorValue);
  return BooleanResult(found);
}

// REGEXEXTRACT(text; pattern; [mode]; [case]): mode 0 the first match, 1
// every match in a column, 2 the groups of the first match in a row.
std::unique_ptr<Matrix> RegexExtract(FormulaFunction& call) {
  RegexArguments a;
  double mode;
  if (const Value* e = ReadArguments(call, 3, a)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 2, 0, mode)) return SingleValue(e);
  if (mode != 0 && mode != 1 && mode != 2) return ErrorResult(kErrorValue);
  Pattern pattern(a.pattern, a.ignoreCase, a.text.size());
  if (!pattern.Valid()) return ErrorResult(kErrorValue);
  std::u16string_view text = a.text;
  std::vector<const Value*> found;
  bool ok = ForEachMatch(pattern, text, [&](size_t start, size_t end) {
    if (mode == 2) {
      for (uint32_t k = 1; k <= pattern.Groups(); ++k) {
        size_t s, e;
        found.push_back(pattern.Group(k, s, e) ? NewText(text.substr(s, e - s)) : NewText(u""));
      }
      return false;
    }
    found.push_back(NewText(text.substr(start, end - start)));
    return mode == 1;
  });
  if (!ok) return ErrorResult(kErrorValue);
  if (found.empty()) return ErrorResult(mode == 2 && pattern.Groups() == 0 ? kErrorValue : kErrorNA);
  if (found.size() == 1) return SingleValue(found[0]);
  if (mode == 2) return MatrixFromList(found);
  auto column = std::make_unique<ArrayMatrix>(1, static_cast<int32_t>(found.size()));
  for (size_t i = 0; i < found.size(); ++i) column->SetAt(0, static_cast<int32_t>(i), found[i]);
  return column;
}

// The replacement for the last match, with $1, ${name} and $$ filled in;
// false when the replacement names a group the pattern lacks.
bool Expanded(const Pattern& pattern, std::u16string_view text, std::u16string_view replacement,
              std::u16string& out) {
  PCRE2_SIZE length = 256;
  std::u16string buffer;
  for (int attempt = 0; attempt < 2; ++attempt) {
    buffer.resize(length + 1);
    PCRE2_SIZE got = buffer.size();
    int rc = pcre2_substitute(pattern.Code(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                              PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY |
                                  PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
                              pattern.Data(), pattern.Context(), reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                              replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(buffer.data()), &got);
    if (rc >= 0) {
      out.append(buffer.data(), got);
      return true;
    }
    if (rc != PCRE2_ERROR_NOMEMORY || got > kMaxTextLength + 1) return false;
    length = got;
  }
  return false;
}

// REGEXREPLACE(text; pattern; replacement; [occurrence]; [case]): occurrence
// 0 replaces every match, n the n-th, -n the n-th from the end.
std::unique_ptr<Matrix> RegexReplace(FormulaFunction& call) {
  RegexArguments a;
  std::u16string replacement;
  double occurrence;
  if (const Value* e = ReadArguments(call, 4, a)) return SingleValue(e);
  if (const Value* e = ArgFileText(call, 2, replacement)) return SingleValue(e);
  if (const Value* e = ArgWhole(call, 3, 0, occurrence)) return SingleValue(e);
  Pattern pattern(a.pattern, a.ignoreCase, a.text.size());
  if (!pattern.Valid()) return ErrorResult(kErrorValue);
  std::u16string_view text = a.text;
  if (occurrence < 0) {
    double count = 0;
    auto counter = [&](size_t, size_t) {
      ++count;
      return true;
    };
    if (!ForEachMatch(pattern, text, counter)) return ErrorResult(kErrorValue);
    occurrence = count + occurrence + 1;
    if (occurrence < 1) return TextResult(text);
  }
  std::u16string out;
  size_t copied = 0;
  double seen = 0;
  bool bad = false;
  bool ok = ForEachMatch(pattern, text, [&](size_t start, size_t end) {
    ++seen;
    if (occurrence != 0 && seen != occurrence) return true;
    out.append(text.substr(copied, start - copied));
    if (!Expanded(pattern, text, replacement, out) || out.size() > kMaxTextLength) {
      bad = true;
      return false;
    }
    copied = end;
    return occurrence == 0;
  });
  if (!ok || bad) return ErrorResult(kErrorValue);
  out.append(text.substr(copied));
  if (out.size() > kMaxTextLength) return ErrorResult(kErrorValue);
  return TextResult(out);
}

const FunctionDefinition kFunctions[] = {
    {u"REGEXTEST", u"REGEXTEST", "eeo", RegexTest},
    {u"REGEXEXTRACT", u"REGEXEXTRAHIEREN", "eeoo", RegexExtract},
    {u"REGEXREPLACE", u"REGEXERSETZEN", "eeeoo", RegexReplace},
};

}  // namespace

std::span<const FunctionDefinition> FileRegexFunctions() { return kFunctions; }

}  // namespace quadrell
