// What the XLSX writer writes reads back as it was: every kind of value, odd
// and long texts, styles; what a reader could not take back is refused or
// written in a form other programs accept.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "context/ApplicationContext.h"
#include "loadsave/LoadSaveXlsx.h"
#include "loadsave/XlsxCommon.h"
#include "model/Cell.h"
#include "model/Column.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "platform/Files.h"
#include "value/NumberFormat.h"
#include "value/Unicode.h"
#include "value/ValueFormat.h"

namespace quadrell {
namespace {

// Non-printable characters shown by their code, so a difference is readable.
std::string Shown(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // A char16_t is at most 0xFFFF, so the longest escape is six characters plus the terminator,
      // well inside twelve.
      char code[12];
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

// Everything of a cell that a file carries: value, formula and look.
std::string Describe(Cell* cell) {
  const Value* v = cell->GetValue();
  // The kind goes in as its integer, and the text is what the cell displays, so a value that reads
  // back under another kind or with other shown text makes the two descriptions differ.
  std::string out = "kind " + std::to_string(static_cast<int>(v->Kind())) + " shows '" + Shown(cell->GetText()) + "'";
  if (v->Kind() == ValueKind::Number || v->Kind() == ValueKind::DateTime) {
    char number[40];
    // Seventeen significant digits tell any two doubles apart, so a number that loses even its
    // last bit on the way shows as a difference.
    std::snprintf(number, sizeof number, " %.17g", v->Number());
    out += number;
  }
  if (v->IsBoolean()) out += " boolean";
  if (v->Kind() == ValueKind::Hyperlink) out += " to '" + Shown(v->Link()) + "'";
  if (cell->HasFormula()) out += " formula '" + Shown(cell->GetEnglishFormulaText()) + "'";
  // A format the file defines comes back under a new id: its code is what
  // counts. Built-in formats show in the text (the date's id changes on the way).
  if (v->Format() >= kFirstCustomFormat) {
    // A format id that no longer resolves prints "?" instead of being dereferenced.
    const ValueFormat* custom = FindValueFormat(v->Format());
    out += " format " + (custom ? Utf16ToUtf8(custom->Code()) : std::string("?"));
  }
  const StyleRecord* s = cell->GetStyle();
  // The four border line styles are joined without separators in the order left, right, top,
  // bottom, so a swapped side changes the string.
  out += " style " + Utf16ToUtf8(s->font->face) + "," + std::to_string(s->font->size) + "," +
         std::to_string(s->font->flags) + " colours " + std::to_string(s->textColor) + "/" + std::to_string(s->fillColor) +
         " borders " + std::to_string(s->left.lineStyle) + std::to_string(s->right.lineStyle) +
         std::to_string(s->top.lineStyle) + std::to_string(s->bottom.lineStyle) + " align " +
         std::to_string(s->horizontalAlignment) + std::to_string(s->verticalAlignment) + " indent " +
         std::to_string(s->indent) + " flow " + std::to_string(s->textFlow);
  return out;
}

// Works on a copy of the cell's current style and returns it; the cell itself changes only when
// the caller passes the result to SetStyle.
StyleRecord Styled(Cell* cell, const std::function<void(StyleRecord&)>& change) {
  StyleRecord style = cell->CopyStyle();
  change(style);
  return style;
}

// The what text labels a failed expectation, and fill puts one kind of content into the cell it is
// given.
struct Case {
  const char* what;
  std::function<void(Cell*)> fill;
};

TEST(XlsxWrite, EveryKindOfCellReadsBackAsWritten) {
  // Apart from the letters these are control characters that XML 1.0 cannot carry even as
  // character references; tab, line feed and carriage return are not among them.
  const std::u16string controls = {u'a', 0x01, 0x08, 0x0B, 0x0C, 0x1F, u'b'};
  // A lone high surrogate, a lone low one and a high surrogate at the very end with nothing after
  // it, so none of them form a pair.
  const std::u16string surrogates = {u'x', 0xD800, u'y', 0xDC00, 0xDBFF};
  // U+FFFE and U+FFFF, which XML 1.0 does not allow as characters.
  const std::u16string nonCharacters = {0xFFFE, u'-', 0xFFFF};
  // The format is registered with the application context so a number can refer to it by id;
  // Describe then compares it by its code.
  const FormatId custom =
      static_cast<FormatId>(GetContext().RegisterObject(std::make_unique<ValueFormat>(u"0.000 \"kg\"")));
  // A case's position in this array decides its row, so its order must not depend on anything but
  // this list.
  const Case cases[] = {
      {"styled empty cell", [](Cell* c) { c->SetStyle(Styled(c, [](StyleRecord& s) { s.fillColor = 0x00FF00; })); }},
      {"number", [](Cell* c) { c->SetInput(u"12.5"); }},
      {"number with all its digits", [](Cell* c) { c->SetValue(NewNumber(1.0 / 3)); }},
      {"tiny number", [](Cell* c) { c->SetValue(NewNumber(5e-324)); }},
      {"huge negative number", [](Cell* c) { c->SetValue(NewNumber(-1.7976931348623157e308)); }},
      {"percent", [](Cell* c) { c->SetInput(u"25%"); }},
      {"custom format", [&](Cell* c) { c->SetValue(NewNumber(2.5, custom)); }},
      {"text", [](Cell* c) { c->SetInput(u"plain words"); }},
      {"markup", [](Cell* c) { c->SetInput(u"a & b < c > \"d\" 'e'"); }},
      {"spaces around", [](Cell* c) { c->SetInput(u"  spaced  "); }},
      {"line breaks and tabs", [](Cell* c) { c->SetValue(NewText(u"\tone\r\ntwo\rthree\n")); }},
      {"digits kept as text", [](Cell* c) { c->SetValue(NewText(u"00123")); }},
      {"a formula kept as text", [](Cell* c) { c->SetValue(NewText(u"=1+1")); }},
      {"control characters", [&](Cell* c) { c->SetValue(NewText(controls)); }},
      {"text that looks escaped", [](Cell* c) { c->SetValue(NewText(u"_x0041_ _x005F_ _x0041_x0042_ _xZZZZ_ _x12_")); }},
      {"lone surrogates", [&](Cell* c) { c->SetValue(NewText(surrogates)); }},
      {"non-characters", [&](Cell* c) { c->SetValue(NewText(nonCharacters)); }},
      {"characters beyond the first plane", [](Cell* c) { c->SetValue(NewText(u"\U0001F600 \u00E4\u20AC")); }},
      {"longest text of the format", [](Cell* c) { c->SetValue(NewText(std::u16string(32767, u'w'))); }},
      {"a megabyte of text", [](Cell* c) { c->SetValue(NewText(std::u16string(1 << 20, u'\u00E4'))); }},
      {"true", [](Cell* c) { c->SetValue(BooleanValue(true)); }},
      {"false", [](Cell* c) { c->SetValue(BooleanValue(false)); }},
      {"date", [](Cell* c) { c->SetInput(u"1.2.2020"); }},
      {"time", [](Cell* c) { c->SetInput(u"8:05"); }},
      {"date and time", [](Cell* c) { c->SetValue(NewNumber(43860.75, kFormatDateTime)); }},
      {"link", [](Cell* c) { c->SetValue(NewHyperlink(u"site", u"https://example.org/a?b=1&c=2")); }},
      {"typed link", [](Cell* c) { c->SetInput(u"https://example.org/"); }},
      {"link into the workbook", [](Cell* c) { c->SetValue(NewHyperlink(u"there", u"#Sheet1!B2")); }},
      {"formula with a number", [](Cell* c) { c->SetInput(u"=2*3+0.5", u"en"); }},
      {"formula with a text", [](Cell* c) { c->SetInput(u"=\"a\"&\"b\"", u"en"); }},
      {"formula with a boolean", [](Cell* c) { c->SetInput(u"=1=1", u"en"); }},
      {"formula with an error", [](Cell* c) { c->SetInput(u"=NA()", u"en"); }},
      {"formula with an escaped-looking text", [](Cell* c) { c->SetInput(u"=\"_x0041_\"", u"en"); }},
      {"font and colours",
       [](Cell* c) {
         c->SetStyle(Styled(c, [](StyleRecord& s) {
           // All four font flags are set at once, so each bit has to survive on its own.
           s.font = GetFont(u"Courier New", 14, kFontFlagBold | kFontFlagItalic | kFontFlagUnderline | kFontFlagStrikeOut);
           s.textColor = 0x123456;
           s.fillColor = 0xABCDEF;
         }));
         c->SetInput(u"styled");
       }},
      {"borders and alignment",
       [](Cell* c) {
         // Each side gets a different line style, so a border written to the wrong side shows in
         // the description.
         c->SetStyle(Styled(c, [](StyleRecord& s) {
           s.left.lineStyle = kBorderDotted;
           s.right.lineStyle = kBorderDouble;
           s.top.lineStyle = kBorderMedium;
           s.bottom.lineStyle = kBorderDashedLong;
           s.horizontalAlignment = kHorizontalCenter;
           s.verticalAlignment = kVerticalTop;
           s.indent = 3;
           s.textFlow = kTextFlowLineBreak;
         }));
         c->SetInput(u"42");
       }},
  };
  Workbook book(u"kinds", nullptr);
  Sheet* sheet = book.GetActiveSheet();
  // Rows count from one and columns from zero, as the last test's Notes!C4 for row 4, column 2
  // shows, so this cell is B2, the target of the link into the workbook; the cases start below it,
  // at row 3.
  sheet->GetCellDirect(2, 1)->SetInput(u"link target");
  // One case a row, in column A; a formula reads the row's value in column B.
  for (size_t i = 0; i < std::size(cases); ++i) cases[i].fill(sheet->GetCellDirect(static_cast<int32_t>(i + 3), 0));
  test::TempFolder folder;
  std::string path = folder.File("kinds.xlsx");
  std::string reason;
  // The reason is printed only when the save fails.
  ASSERT_TRUE(SaveXlsx(book, path, &reason)) << reason;
  // The damage text starts non-empty, so the check below proves the reader cleared it instead of
  // leaving it untouched.
  std::u16string damage = u"unset";
  std::unique_ptr<Workbook> back = LoadXlsx(path, nullptr, &damage);
  ASSERT_TRUE(back);
  EXPECT_EQ(damage, u"");
  Sheet* read = back->GetActiveSheet();
  for (size_t i = 0; i < std::size(cases); ++i) {
    int32_t row = static_cast<int32_t>(i + 3);
    // The written cell is described from the original book and the read one from the loaded copy,
    // at the same row.
    EXPECT_EQ(Describe(read->GetCellDirect(row, 0)), Describe(sheet->GetCellDirect(row, 0))) << cases[i].what;
  }
}

// Numbers no file can hold as numbers, and sizes beyond what other programs
// take, are written as values they accept.
TEST(XlsxWrite, AbsurdNumbersAndSizesAreWrittenAsOthersAcceptThem) {
  Workbook book(u"absurd", nullptr);
  Sheet* sheet = book.GetActiveSheet();
  const double kInfinity = std::numeric_limits<double>::infinity();
  // Positive and negative infinity and NaN have no number form in the file.
  sheet->GetCellDirect(1, 0)->SetValue(NewNumber(kInfinity));
  sheet->GetCellDirect(1, 1)->SetValue(NewNumber(-kInfinity));
  sheet->GetCellDirect(1, 2)->SetValue(NewNumber(std::nan("")));
  Cell* big = sheet->GetCellDirect(2, 0);
  // A font size of 5000 is read back as 409.
  big->SetStyle(Styled(big, [](StyleRecord& s) { s.font = GetFont(u"Arial", 5000, 0); }));
  big->SetInput(u"big");
  sheet->GetColumn(1)->SetWidth(100000);
  // The width of 100000 is read back as 255 * 7 in the model and as 255.0 by openpyxl; the row
  // height of 100000 comes back as 545 here and as 408.75 through openpyxl.
  sheet->GetRow(3)->SetHeight(100000, true);
  test::TempFolder folder;
  std::string path = folder.File("absurd.xlsx");
  ASSERT_TRUE(SaveXlsx(book, path));
  std::u16string damage = u"unset";
  std::unique_ptr<Workbook> back = LoadXlsx(path, nullptr, &damage);
  ASSERT_TRUE(back);
  EXPECT_EQ(damage, u"");
  Sheet* read = back->GetActiveSheet();
  // Only the shown texts are compared, since the values cannot come back as those numbers.
  for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(read->GetCellText(1, c), sheet->GetCellText(1, c)) << c;
  EXPECT_EQ(read->GetCellDirect(2, 0)->GetStyle()->font->size, 409);
  EXPECT_EQ(read->GetColumnWidth(1), 255 * 7);
  EXPECT_EQ(read->GetRowHeight(3), 545);
  // The script gets the saved path as its first argument, and its whole output, newline included,
  // must match; the quotes in the printed list show the three cells reach openpyxl as strings, not
  // numbers.
  EXPECT_EQ(test::RunPython(R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print([ws.cell(1, c).value for c in range(1, 4)], ws["A2"].font.sz, ws.column_dimensions["B"].width, ws.row_dimensions[3].height)
)",
                            path),
            "['+Infinity', '-Infinity', 'NaN'] 409.0 255.0 408.75\n");
}

// A cell text is limited by what a reader takes back, counted as the file
// carries it: up to the bound it is written, beyond it the save is refused
// with a reason naming the cell, and the old file stays.
TEST(XlsxWrite, TextsBeyondTheReadersBoundAreRefused) {
  test::TempFolder folder;
  std::string path = folder.File("long.xlsx");
  // The file gets known contents first, so a refused save can later be shown to have left it
  // alone.
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  Workbook book(u"long", nullptr);
  Sheet* sheet = book.GetActiveSheet();
  sheet->SetName(u"Notes");
  Cell* cell = sheet->GetCellDirect(4, 2);
  // Exactly the bound in single-byte characters must still be written and read back to its full
  // length.
  cell->SetValue(NewText(std::u16string(kXlsxMaxCellText, u'a')));
  ASSERT_TRUE(SaveXlsx(book, path));
  std::unique_ptr<Workbook> back = LoadXlsx(path, nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetActiveSheet()->GetCellText(4, 2).size(), kXlsxMaxCellText);
  // The successful save replaced the file, so it is reset to "old" before the refused saves.
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  // One more character, or far fewer that each take seven bytes in the file.
  const std::u16string tooLong[] = {std::u16string(kXlsxMaxCellText + 1, u'a'),
                                    std::u16string(kXlsxMaxCellText / 7 + 1, u'\x01')};
  for (const std::u16string& text : tooLong) {
    cell->SetValue(NewText(text));
    std::string reason;
    EXPECT_FALSE(SaveXlsx(book, path, &reason));
    // The reason names the sheet and the cell in A1 form: row 4 and column index 2 give Notes!C4.
    EXPECT_NE(reason.find("Notes!C4"), std::string::npos) << reason;
    // value_or turns a missing file into an empty string, so a deleted file fails the check too.
    EXPECT_EQ(ReadWholeFile(path).value_or(""), "old");
  }
}

}  // namespace
}  // namespace quadrell
