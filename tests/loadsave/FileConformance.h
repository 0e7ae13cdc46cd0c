#pragma once
// Conformance tables for the formula language of files: each case is a
// formula written into a workbook package without a cached value (so it must
// be computed), the value the file's own programs give it, and the check that
// saving writes the same formula text back with that value cached.
//
// Expected values are written as the file stores them:
//   "n:3.5"   a number (compared to 1e-9 relative)
//   "s:abc"   a text
//   "b:TRUE"  a boolean
//   "e:#N/A"  an error value
//   ""        an empty result
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formula/FileValues.h"
#include "loadsave/Container.h"
#include "loadsave/LoadSaveXlsx.h"
#include "model/Cell.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Date.h"
#include "value/Unicode.h"
#include "value/Value.h"

namespace quadrell::test {

struct FileCase {
  std::string formula;   // as a file writes it, without "=" (XML-escaped: &quot; &lt; &amp;)
  std::string expected;  // see above
};

// The workbook around the cases: sheets as XML <row> elements (the cases go
// to column Z of the first sheet, rows 1 on), what workbook.xml holds after
// <sheets> (definedNames, calcPr ...) or in <workbookPr>, and further members
// (tables and their relationships).
struct FileBook {
  std::vector<std::pair<std::string, std::string>> sheets = {{"Sheet1", ""}};
  std::string workbookPr;     // attributes of <workbookPr/>, e.g. date1904="1"
  std::string afterSheets;    // e.g. <definedNames>...</definedNames>
  std::vector<std::pair<std::string, std::string>> members;
  std::vector<std::string> sheetExtra;  // per sheet: XML after </sheetData> (tableParts ...)
};

// "A1", "Z7" ...
inline std::string FileCellName(int column, int row) {
  std::string letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

// The package of the book with the cases in column Z of the first sheet.
inline std::string FileCasePackage(const FileBook& book, const std::vector<FileCase>& cases) {
  std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::string sheets;
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    std::string id = std::to_string(i + 1);
    rels += "<Relationship Id=\"rId" + id +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" + id + ".xml\"/>";
    sheets += "<sheet name=\"" + book.sheets[i].first + "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
  }
  rels += "</Relationships>";
  std::vector<std::pair<std::string, std::string>> members = {
      {"xl/_rels/workbook.xml.rels", rels},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr " +
           book.workbookPr + "/><sheets>" + sheets + "</sheets>" + book.afterSheets + "</workbook>"},
  };
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    std::string rows = book.sheets[i].second;
    if (i == 0) {
      // Rows of the cases come after the input rows of the same number: a
      // sheet's rows must ascend, so inputs and cases share their <row>.
      std::string merged;
      std::vector<std::pair<int, std::string>> inputRows;
      for (size_t at = rows.find("<row r=\""); at != std::string::npos; at = rows.find("<row r=\"", at + 1)) {
        size_t open = rows.find('>', at), close = rows.find("</row>", at);
        if (open == std::string::npos || close == std::string::npos) break;
        inputRows.emplace_back(std::atoi(rows.c_str() + at + 8), rows.substr(open + 1, close - open - 1));
      }
      int last = static_cast<int>(cases.size());
      for (const auto& r : inputRows) last = std::max(last, r.first);
      for (int r = 1; r <= last; ++r) {
        std::string cells;
        for (const auto& input : inputRows) {
          if (input.first == r) cells += input.second;
        }
        if (r <= static_cast<int>(cases.size())) {
          cells += "<c r=\"Z" + std::to_string(r) + "\"><f>" + cases[static_cast<size_t>(r - 1)].formula + "</f></c>";
        }
        if (!cells.empty()) merged += "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
      }
      rows = merged;
    }
    std::string extra = i < book.sheetExtra.size() ? book.sheetExtra[i] : std::string();
    members.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<sheetData>" + rows + "</sheetData>" + extra + "</worksheet>");
  }
  for (const auto& m : book.members) members.push_back(m);
  PackageWriter writer;
  for (const auto& [name, content] : members) EXPECT_TRUE(writer.AddMember(name, content));
  std::string bytes;
  EXPECT_TRUE(writer.Finish(bytes));
  return bytes;
}

// A computed value as "kind:text", the form of the expectations.
inline std::string FileValueText(const Value* v) {
  if (!v) return "";
  switch (v->Kind()) {
    case ValueKind::Empty:
      return "";
    case ValueKind::Error:
      return "e:" + Utf16ToUtf8(v->Text());
    case ValueKind::Text:
    case ValueKind::Hyperlink:
      return "s:" + Utf16ToUtf8(v->Text());
    case ValueKind::Number:
    case ValueKind::DateTime:
      break;
  }
  if (v->IsBoolean()) return v->Number() != 0 ? "b:TRUE" : "b:FALSE";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "n:%.15g", v->Number());
  return buffer;
}

// A date as the file's serial, in the workbook's date system.
inline std::string FileValueTextIn(const Value* v, const Workbook& workbook) {
  if (v && IsCalendarDate(v)) return FileValueText(NewNumber(FileSerialFromSerial(v->Number(), workbook.UsesDate1904())));
  return FileValueText(v);
}

inline bool FileValueMatches(const std::string& got, const std::string& expected) {
  if (got == expected) return true;
  if (got.rfind("n:", 0) != 0 || expected.rfind("n:", 0) != 0) return false;
  double a = std::strtod(got.c_str() + 2, nullptr), b = std::strtod(expected.c_str() + 2, nullptr);
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// The cell <c r="Z7" ...>...</c> of a saved sheet: its formula and its cached value with its type.
struct SavedCell {
  bool found = false;
  std::string formula, value, type;
};

// The text between the first `open` (an element's start, up to its '>') and `close` in the piece.
inline std::string ElementText(const std::string& piece, const std::string& open, const std::string& close) {
  size_t at = piece.find(open);
  if (at == std::string::npos) return "";
  size_t start = piece.find('>', at);
  size_t end = piece.find(close, at);
  if (start == std::string::npos || end == std::string::npos || piece[start - 1] == '/') return "";
  return piece.substr(start + 1, end - start - 1);
}

inline SavedCell FindSavedCell(const std::string& sheetXml, const std::string& name) {
  SavedCell out;
  size_t at = sheetXml.find("<c r=\"" + name + "\"");
  if (at == std::string::npos) return out;
  out.found = true;
  size_t tagEnd = sheetXml.find('>', at);
  std::string attributes = sheetXml.substr(at, tagEnd - at);
  if (size_t t = attributes.find(" t=\""); t != std::string::npos) {
    out.type = attributes.substr(t + 4, attributes.find('"', t + 4) - (t + 4));
  }
  if (sheetXml[tagEnd - 1] == '/') return out;
  std::string inner = sheetXml.substr(tagEnd + 1, sheetXml.find("</c>", tagEnd) - tagEnd - 1);
  out.formula = ElementText(inner, "<f", "</f>");
  out.value = ElementText(inner, "<v", "</v>");
  return out;
}

// The text of XML character data with its five entities read.
inline std::string XmlUnescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      static const std::pair<const char*, char> kEntities[] = {
          {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}};
      bool replaced = false;
      for (const auto& [entity, c] : kEntities) {
        if (text.compare(i, std::strlen(entity), entity) == 0) {
          out += c;
          i += std::strlen(entity) - 1;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += text[i];
  }
  return out;
}

// Loads the book with the cases, checks every computed value, saves it and
// checks that each formula is written back as read, with its value cached.
inline void CheckFileCases(const FileBook& book, const std::vector<FileCase>& cases) {
  std::string package = FileCasePackage(book, cases);
  std::u16string damage;
  auto workbook = LoadXlsxFromMemory(package, nullptr, &damage);
  ASSERT_TRUE(workbook);
  EXPECT_TRUE(damage.empty()) << Utf16ToUtf8(damage);
  Sheet* sheet = workbook->GetSheet(0);
  for (size_t i = 0; i < cases.size(); ++i) {
    Cell* cell = sheet->GetCellDirect(static_cast<int32_t>(i + 1), 25);
    std::string got = cell ? FileValueTextIn(cell->GetValue(), *workbook) : "";
    EXPECT_TRUE(FileValueMatches(got, cases[i].expected))
        << "=" << cases[i].formula << " gave " << got << ", expected " << cases[i].expected;
  }
  std::string saved;
  std::string reason;
  ASSERT_TRUE(SaveXlsxToMemory(*workbook, saved, &reason)) << reason;
  std::string sheetXml;
  auto reader = PackageReader::OpenMemory(saved);
  ASSERT_TRUE(reader);
  while (reader->Next()) {
    if (reader->Name() == "xl/worksheets/sheet1.xml") {
      ASSERT_TRUE(reader->Read(sheetXml));
    }
  }
  ASSERT_FALSE(sheetXml.empty());
  for (size_t i = 0; i < cases.size(); ++i) {
    SavedCell c = FindSavedCell(sheetXml, "Z" + std::to_string(i + 1));
    ASSERT_TRUE(c.found) << "=" << cases[i].formula << " was not written";
    EXPECT_EQ(XmlUnescaped(c.formula), XmlUnescaped(cases[i].formula)) << "written back differently";
    std::string expected = cases[i].expected;
    std::string cached;
    if (c.type == "b") {
      cached = c.value == "1" ? "b:TRUE" : "b:FALSE";
    } else if (c.type == "e") {
      cached = "e:" + c.value;
    } else if (c.type == "str" || c.type == "s" || c.type == "inlineStr") {
      cached = "s:" + XmlUnescaped(c.value);
    } else if (!c.value.empty()) {
      cached = "n:" + c.value;
    }
    EXPECT_TRUE(FileValueMatches(cached, expected))
        << "=" << cases[i].formula << " cached " << cached << ", expected " << expected;
  }
}

inline void CheckFileCases(const std::vector<FileCase>& cases, const std::string& inputRows = "") {
  FileBook book;
  book.sheets[0].second = inputRows;
  CheckFileCases(book, cases);
}

}  // namespace quadrell::test
