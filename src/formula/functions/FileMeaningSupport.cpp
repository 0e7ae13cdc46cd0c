#include "formula/functions/FileMeaningSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formula/FileValues.h"
#include "formula/TextCase.h"
#include "platform/Environment.h"
#include "value/Date.h"
#include "value/NumberText.h"
#include "value/Unicode.h"

namespace quadrell::fn {

const Value* FileConditions(FormulaFunction& call, std::vector<bool>& conditions) {
  for (size_t i = 0; i < call.ArgumentCount(); ++i) {
    Grid g = GridOf(call.Argument(i));
    bool typed = !g.fromReference && g.Size() == 1;
    for (const Value* v : g.values) {
      if (IsErrorValue(v)) return v;
      if (v->IsNumeric()) {
        conditions.push_back(v->Number() != 0);
      } else if (typed && v->Kind() == ValueKind::Text) {
        std::u16string upper = UpperCase(v->Text());
        if (upper != u"TRUE" && upper != u"FALSE") return NewError(kErrorValue);
        conditions.push_back(upper == u"TRUE");
      }
    }
  }
  return nullptr;
}

const Value* FileNumber(const Value* v, double& out) {
  if (IsErrorValue(v)) return v;
  if (NumberFromValue(v, out)) return nullptr;
  return NewError(kErrorValue);
}

const Value* ArgFileNumber(FormulaFunction& call, size_t i, double& out) {
  return fn::FileNumber(ArgValue(call, i), out);
}

std::u16string FileNumberText(double x) {
  if (x == 0) return u"0";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", x);
  std::string s = buffer;
  // 1E+20, not 1E+020: the exponent without leading zeros.
  size_t e = s.find('E');
  if (e != std::string::npos) {
    size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return AsciiToUtf16(s);
}

const Value* FileText(const Value* v, std::u16string& out) {
  out.clear();
  if (IsErrorValue(v)) return v;
  if (v->IsBoolean()) {
    out = v->Number() != 0 ? u"TRUE" : u"FALSE";
  } else if (v->IsNumeric()) {
    // A date reads as the file's serial, which counts from 1 where Quadrell counts from 0.
    out = FileNumberText(IsCalendarDate(v) ? FileSerialFromSerial(v->Number(), false) : v->Number());
  } else {
    out = v->Text();
  }
  return nullptr;
}

const Value* ArgFileText(FormulaFunction& call, size_t i, std::u16string& out) {
  return fn::FileText(ArgValue(call, i), out);
}

namespace {

bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetterChar(char16_t c) { return UpperCaseOf(c) != LowerCaseOf(c); }

struct Token {
  enum Kind { kNumber, kWord, kMark } kind;
  std::u16string text;
};

std::vector<Token> Tokens(std::u16string_view text) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    size_t end = i + 1;
    if (IsDigitChar(c)) {
      while (end < text.size() && (IsDigitChar(text[end]) || text[end] == u'.')) ++end;
      out.push_back({Token::kNumber, std::u16string(text.substr(i, end - i))});
    } else if (IsLetterChar(c)) {
      while (end < text.size() && IsLetterChar(text[end])) ++end;
      out.push_back({Token::kWord, UpperCase(text.substr(i, end - i))});
    } else if (c != u' ') {
      out.push_back({Token::kMark, std::u16string(1, c)});
    }
    i = end;
  }
  return out;
}

int MonthOfWord(const std::u16string& word) {
  static const char16_t* kMonths[] = {u"JANUARY", u"FEBRUARY", u"MARCH",     u"APRIL",   u"MAY",      u"JUNE",
                                      u"JULY",    u"AUGUST",   u"SEPTEMBER", u"OCTOBER", u"NOVEMBER", u"DECEMBER"};
  if (word.size() < 3) return 0;
  for (int m = 0; m < 12; ++m) {
    std::u16string_view name = kMonths[m];
    if (word.size() <= name.size() && name.substr(0, word.size()) == word) return m + 1;
  }
  return 0;
}

bool WholeNumber(const Token& t, int64_t& out) {
  if (t.kind != Token::kNumber || t.text.find(u'.') != std::u16string::npos || t.text.size() > 9) return false;
  out = ReadInteger(t.text);
  return true;
}

// The time at the end of the tokens: h:mm[:ss[.f]] [AM|PM] or h AM|PM.
bool ReadTime(std::vector<Token>& tokens, double& out, bool& found) {
  found = false;
  size_t colon = tokens.size();
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::kMark && tokens[i].text == u":") {
      colon = i;
      break;
    }
  }
  size_t start = tokens.size();
  bool meridian = !tokens.empty() && tokens.back().kind == Token::kWord &&
                  (tokens.back().text == u"AM" || tokens.back().text == u"PM");
  if (colon < tokens.size()) {
    if (colon == 0) return false;
    start = colon - 1;
  } else if (meridian && tokens.size() >= 2) {
    start = tokens.size() - 2;
  } else {
    return true;
  }
  std::vector<Token> time(tokens.begin() + static_cast<ptrdiff_t>(start), tokens.end());
  tokens.resize(start);
  bool pm = false, am = false;
  if (meridian) {
    pm = time.back().text == u"PM";
    am = !pm;
    time.pop_back();
  }
  double parts[3] = {0, 0, 0};
  size_t count = 0;
  for (size_t i = 0; i < time.size(); ++i) {
    if (i % 2 == 1) {
      if (time[i].kind != Token::kMark || time[i].text != u":") return false;
      continue;
    }
    if (time[i].kind != Token::kNumber || count == 3) return false;
    bool fraction = time[i].text.find(u'.') != std::u16string::npos;
    if (fraction && count != 2) return false;
    parts[count++] = ReadDecimal(time[i].text);
  }
  if (count == 0 || time.size() % 2 == 0) return false;
  if (parts[1] >= 60 || parts[2] >= 60) return false;
  if (am || pm) {
    if (parts[0] > 12) return false;
    if (parts[0] == 12) parts[0] = 0;
    if (pm) parts[0] += 12;
  }
  out = (parts[0] * 3600 + parts[1] * 60 + parts[2]) / 86400;
  found = true;
  return true;
}

bool ReadDate(const std::vector<Token>& tokens, double& out) {
  std::vector<const Token*> items;
  std::u16string marks;
  for (const Token& t : tokens) {
    if (t.kind == Token::kMark) {
      if (t.text != u"/" && t.text != u"-" && t.text != u",") return false;
      if (t.text != u",") marks += t.text;
    } else {
      items.push_back(&t);
    }
  }
  int64_t year = 0, month = 0, day = 0;
  auto fullYear = [](const Token& t, int64_t& y) {
    if (!WholeNumber(t, y)) return false;
    if (t.text.size() <= 2) y += y < 30 ? 2000 : 1900;
    return t.text.size() <= 2 || t.text.size() == 4;
  };
  if (items.size() == 3 && items[0]->kind == Token::kNumber && items[1]->kind == Token::kNumber &&
      items[2]->kind == Token::kNumber) {
    if (marks != u"//" && marks != u"--") return false;
    if (items[0]->text.size() == 4) {
      if (!WholeNumber(*items[0], year) || !WholeNumber(*items[1], month) || !WholeNumber(*items[2], day)) return false;
    } else if (!WholeNumber(*items[0], month) || !WholeNumber(*items[1], day) || !fullYear(*items[2], year)) {
      return false;
    }
  } else if (items.size() == 3 && items[1]->kind == Token::kWord && items[0]->kind == Token::kNumber) {
    month = MonthOfWord(items[1]->text);
    if (!WholeNumber(*items[0], day) || !fullYear(*items[2], year)) return false;
  } else if (items.size() == 3 && items[0]->kind == Token::kWord && items[1]->kind == Token::kNumber) {
    month = MonthOfWord(items[0]->text);
    if (!WholeNumber(*items[1], day) || !fullYear(*items[2], year)) return false;
  } else if (items.size() == 2 && items[0]->kind == Token::kWord && items[1]->text.size() == 4) {
    month = MonthOfWord(items[0]->text);
    day = 1;
    if (!fullYear(*items[1], year)) return false;
  } else if (items.size() == 2 && (items[0]->kind == Token::kWord) != (items[1]->kind == Token::kWord)) {
    // "Jan 15" and "15-Jan" fall in the current year.
    const Token& word = items[0]->kind == Token::kWord ? *items[0] : *items[1];
    const Token& number = items[0]->kind == Token::kWord ? *items[1] : *items[0];
    month = MonthOfWord(word.text);
    if (number.text.size() > 2 || !WholeNumber(number, day)) return false;
    year = CurrentLocalTime().year;
  } else if (items.size() == 2 && marks == u"/" && items[0]->text.size() <= 2 && items[1]->text.size() <= 2) {
    // "1/15": month and day of the current year.
    if (!WholeNumber(*items[0], month) || !WholeNumber(*items[1], day)) return false;
    year = CurrentLocalTime().year;
  } else {
    return false;
  }
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(static_cast<int>(month), static_cast<int>(year))) {
    return false;
  }
  out = static_cast<double>(DateSerial(year, month, day));
  return true;
}

}  // namespace

bool ReadDateTimeText(std::u16string_view text, DateTimeText& out) {
  out = DateTimeText();
  std::vector<Token> tokens = Tokens(text);
  if (tokens.empty()) return false;
  if (!ReadTime(tokens, out.time, out.hasTime)) return false;
  if (!tokens.empty()) {
    if (!ReadDate(tokens, out.date)) return false;
    out.hasDate = true;
  }
  return out.hasDate || out.hasTime;
}

bool ReadNumberText(std::u16string_view text, double& out) {
  std::u16string s;
  for (char16_t c : text) {
    if (c != u' ') s += c;
  }
  bool negative = false;
  if (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  }
  if (!s.empty() && (s[0] == u'-' || s[0] == u'+')) {
    negative = negative != (s[0] == u'-');
    s.erase(0, 1);
  }
  if (!s.empty() && s[0] == u'$') s.erase(0, 1);
  bool percent = !s.empty() && s.back() == u'%';
  if (percent) s.pop_back();
  // Thousands separators stand between groups of three digits before the point.
  std::string plain;
  size_t point = s.find_first_of(u".eE");
  size_t lastComma = std::u16string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u',') {
      if (i == 0 || (point != std::u16string::npos && i > point)) return false;
      if (lastComma == std::u16string::npos ? i > 3 : i - lastComma != 4) return false;
      lastComma = i;
      continue;
    }
    if (c > 127) return false;
    plain += static_cast<char>(c);
  }
  if (lastComma != std::u16string::npos) {
    size_t end = point == std::u16string::npos ? s.size() : point;
    if (end - lastComma != 4) return false;
  }
  if (plain.empty() || plain == ".") return false;
  for (size_t i = 0; i < plain.size(); ++i) {
    char c = plain[i];
    bool sign = (c == '+' || c == '-') && i > 0 && (plain[i - 1] == 'e' || plain[i - 1] == 'E');
    if (!IsDigitChar(static_cast<char16_t>(c)) && c != '.' && c != 'e' && c != 'E' && !sign) return false;
  }
  if (!IsDigitChar(static_cast<char16_t>(plain[0])) && plain[0] != '.') return false;
  char* end = nullptr;
  double x = std::strtod(plain.c_str(), &end);
  if (end != plain.c_str() + plain.size()) return false;
  if (percent) x /= 100;
  out = negative ? -x : x;
  return true;
}

}  // namespace quadrell::fn
