#include "formula/TypedFormula.h"

#include "formula/FileFunctionNames.h"
#include "formula/FileTranslation.h"
#include "formula/FormulaNode.h"
#include "formula/FunctionRegistry.h"
#include "formula/TextCase.h"
#include "value/Unicode.h"

namespace quadrell {

namespace {

bool IsNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0xC0; }

bool IsNameCharacter(char16_t c) { return IsNameStart(c) || IsDigit(c) || c == u'.'; }

// Error values as German users read and type them.
constexpr const char16_t* kGermanErrors[][2] = {
    {u"#N/A", u"#NV"}, {u"#VALUE!", u"#WERT!"}, {u"#REF!", u"#BEZUG!"}, {u"#NUM!", u"#ZAHL!"},
};

// The end of the quoted part that starts at i (a text or a sheet name); a
// doubled quote inside stands for one.
size_t QuotedEnd(std::u16string_view text, size_t i) {
  char16_t quote = text[i];
  size_t k = i + 1;
  while (k < text.size()) {
    if (text[k] == quote) {
      if (k + 1 < text.size() && text[k + 1] == quote) {
        k += 2;
        continue;
      }
      return k + 1;
    }
    ++k;
  }
  return text.size();
}

// The end of the number that starts at i, with its decimal separator and exponent.
size_t NumberEnd(std::u16string_view text, size_t i, char16_t decimal) {
  size_t k = i;
  while (k < text.size() && IsDigit(text[k])) ++k;
  if (k + 1 < text.size() && text[k] == decimal && IsDigit(text[k + 1])) {
    ++k;
    while (k < text.size() && IsDigit(text[k])) ++k;
  }
  if (k + 1 < text.size() && (text[k] == u'E' || text[k] == u'e')) {
    size_t e = k + 1;
    if (e < text.size() && (text[e] == u'+' || text[e] == u'-')) ++e;
    if (e < text.size() && IsDigit(text[e])) {
      k = e;
      while (k < text.size() && IsDigit(text[k])) ++k;
    }
  }
  return k;
}

// The error value written at i in one language, given in the other; the
// length read is stored in length (0 when none).
std::u16string_view TranslateError(std::u16string_view text, size_t i, bool toGerman, size_t& length) {
  length = 0;
  for (const auto& pair : kGermanErrors) {
    std::u16string_view from = toGerman ? pair[0] : pair[1];
    std::u16string_view to = toGerman ? pair[1] : pair[0];
    if (text.size() - i >= from.size() && UpperCase(text.substr(i, from.size())) == from) {
      length = from.size();
      return to;
    }
  }
  return {};
}

// Appends the error value written at i, given in the other language (the
// "#" alone when it begins none); the position after what was read.
size_t AppendError(std::u16string& out, std::u16string_view text, size_t i, bool toGerman) {
  size_t length = 0;
  std::u16string_view translated = TranslateError(text, i, toGerman, length);
  if (length == 0) {
    out += text[i];
    return i + 1;
  }
  out += translated;
  return i + length;
}

size_t SkipSpaces(std::u16string_view text, size_t k) {
  while (k < text.size() && text[k] == u' ') ++k;
  return k;
}

// The English file name of a function typed in German; empty when the name
// is the English name of a function that has another German one (the other
// language's names are not read).
bool EnglishOfTypedName(const std::u16string& upper, std::u16string& english) {
  const FunctionRegistry& registry = FunctionRegistry::Get();
  if (const FunctionEntry* entry = registry.Find(upper, u"de")) {
    english = entry->english;
    return true;
  }
  std::u16string_view fromTable = EnglishOfGermanFileName(upper);
  if (!fromTable.empty()) {
    english = fromTable;
    return true;
  }
  const FunctionEntry* own = registry.Find(upper, u"en");
  if (own && own->german != upper) return false;
  std::u16string_view german = GermanFileName(upper);
  if (!german.empty() && german != upper) return false;
  english = upper;
  return true;
}

std::u16string_view WithoutFilePrefix(std::u16string_view name) {
  for (std::u16string_view prefix : {u"_XLFN._XLWS.", u"_XLFN.", u"_XLWS."}) {
    if (name.size() > prefix.size() && UpperCase(name.substr(0, prefix.size())) == prefix) {
      return name.substr(prefix.size());
    }
  }
  return name;
}

std::u16string GermanOfFileName(const std::u16string& upper) {
  std::u16string_view german = GermanFileName(upper);
  if (!german.empty()) return std::u16string(german);
  if (const FunctionEntry* entry = FunctionRegistry::Get().Find(upper, u"en")) return entry->german;
  return upper;
}

}  // namespace

std::u16string TypedToFileText(std::u16string_view text, std::u16string_view language) {
  if (IsEnglish(language)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  int braces = 0;
  size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == u'"' || c == u'\'') {
      size_t end = QuotedEnd(text, i);
      out.append(text.substr(i, end - i));
      i = end;
    } else if (c == u'#') {
      i = AppendError(out, text, i, false);
    } else if (IsDigit(c)) {
      // The decimal comma becomes the file's point: 1,5 is 1.5.
      size_t end = NumberEnd(text, i, u',');
      for (size_t k = i; k < end; ++k) out += text[k] == u',' ? u'.' : text[k];
      i = end;
    } else if (IsNameStart(c)) {
      size_t end = i;
      while (end < text.size() && IsNameCharacter(text[end])) ++end;
      std::u16string_view name = text.substr(i, end - i);
      size_t next = SkipSpaces(text, end);
      std::u16string upper = UpperCase(name);
      bool call = next < text.size() && text[next] == u'(';
      bool sheet = next < text.size() && text[next] == u'!';
      if (call) {
        std::u16string english;
        if (!EnglishOfTypedName(upper, english)) return {};
        out += english;
      } else if (!sheet && (upper == u"WAHR" || upper == u"FALSCH")) {
        out += upper == u"WAHR" ? u"TRUE" : u"FALSE";
      } else {
        out.append(name);
      }
      i = end;
    } else {
      if (c == u'{') ++braces;
      if (c == u'}' && braces > 0) --braces;
      // Rows of an array constant are parted by "|" in German, its columns
      // and a call's arguments by ";".
      if (c == u';') {
        out += u',';
      } else if (c == u'|' && braces > 0) {
        out += u';';
      } else {
        out += c;
      }
      ++i;
    }
  }
  return out;
}

std::u16string FileToTypedText(std::u16string_view text, std::u16string_view language) {
  const bool german = !IsEnglish(language);
  std::u16string out;
  out.reserve(text.size());
  int braces = 0;
  size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == u'"' || c == u'\'') {
      size_t end = QuotedEnd(text, i);
      out.append(text.substr(i, end - i));
      i = end;
    } else if (c == u'#' && german) {
      i = AppendError(out, text, i, true);
    } else if (IsDigit(c)) {
      size_t end = NumberEnd(text, i, u'.');
      for (size_t k = i; k < end; ++k) out += german && text[k] == u'.' ? u',' : text[k];
      i = end;
    } else if (IsNameStart(c)) {
      size_t end = i;
      while (end < text.size() && IsNameCharacter(text[end])) ++end;
      std::u16string_view name = text.substr(i, end - i);
      size_t next = SkipSpaces(text, end);
      bool call = next < text.size() && text[next] == u'(';
      bool sheet = next < text.size() && text[next] == u'!';
      if (name.size() > 6 && UpperCase(name.substr(0, 6)) == u"_XLPM.") {
        // A LET or LAMBDA name reads without the files' prefix.
        out.append(name.substr(6));
      } else if (call) {
        std::u16string_view bare = WithoutFilePrefix(name);
        out += german ? GermanOfFileName(UpperCase(bare)) : std::u16string(bare);
      } else if (german && !sheet && (UpperCase(name) == u"TRUE" || UpperCase(name) == u"FALSE")) {
        out += UpperCase(name) == u"TRUE" ? u"WAHR" : u"FALSCH";
      } else {
        out.append(name);
      }
      i = end;
    } else {
      if (c == u'{') ++braces;
      if (c == u'}' && braces > 0) --braces;
      if (german && c == u',') {
        out += u';';
      } else if (german && c == u';' && braces > 0) {
        out += u'|';
      } else {
        out += c;
      }
      ++i;
    }
  }
  return out;
}

std::unique_ptr<Formula> CompileTypedFormula(std::u16string_view text, Sheet* sheet, std::u16string_view language,
                                             bool fileFirst) {
  auto inFileLanguage = [&]() -> std::unique_ptr<Formula> {
    std::u16string fileText = TypedToFileText(text, language);
    if (fileText.empty()) return nullptr;
    std::unique_ptr<Formula> formula = CompileFormula(NormalizeFileFormula(fileText), sheet, u"xlsx");
    // Only what reads whole and computes as other programs compute it.
    if (!formula->GetRoot() || formula->KeepsText() || !ComputableFromFile(*formula)) return nullptr;
    formula->SetOrigin(FormulaOrigin::kTypedFileMeaning);
    return formula;
  };
  if (fileFirst) {
    if (std::unique_ptr<Formula> formula = inFileLanguage()) return formula;
    return CompileFormula(text, sheet, language);
  }
  std::unique_ptr<Formula> own = CompileFormula(text, sheet, language);
  if (own->GetRoot() && !own->KeepsText()) return own;
  if (std::unique_ptr<Formula> formula = inFileLanguage()) return formula;
  return own;
}

}  // namespace quadrell
