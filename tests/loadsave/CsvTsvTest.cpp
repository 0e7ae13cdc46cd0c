#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "loadsave/LoadSaveCsvTsv.h"
#include "model/Cell.h"
#include "model/PlainHost.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "platform/Files.h"
#include "value/Unicode.h"

namespace quadrell {
namespace {

using Texts = std::vector<std::u16string>;

class CsvTsvTest : public ::testing::Test {
 protected:
  PlainHost host;
  Workbook workbook{u"test", &host};
  Sheet* sheet = workbook.GetActiveSheet();
  test::TempFolder folder;

  // The display texts of a row's cells, column 0 to its last column.
  static Texts RowTexts(Sheet& s, int32_t row) {
    Texts texts;
    Row* r = s.FindRow(row);
    if (!r) return texts;
    for (int32_t c = 0; c <= r->GetLastColumn(); ++c) {
      Cell* cell = r->FindCell(c);
      texts.push_back(cell ? cell->GetText() : u"<none>");
    }
    return texts;
  }
  std::string Write(const std::string& name, const std::string& contents) {
    std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  static std::string Read(const std::string& path) { return ReadWholeFile(path).value_or("<missing>"); }
};

TEST_F(CsvTsvTest, CsvFieldsAreReadAsTyped) {
  struct Case {
    std::string line;
    Texts fields;
  };
  const Case cases[] = {
      {"a;\"b;c\";\"say \"\"hi\"\"\"", {u"a", u"b;c", u"say \"hi\""}},
      {"1;2;", {u"1", u"2", u""}},
      {"\n", {u""}},
      {"x;\"abc", {u"x", u"abc"}},
      // Nothing after a closing quote is lost; a quote inside a field quotes the rest of the line.
      {"\"ab\"cd;e", {u"abcd", u"e"}},
      {"ab\"c;d\"e;f", {u"abc;de", u"f"}},
      {"\"\"", {u""}},
      {"1,5;50%;\xC3\xA4\xE2\x82\xAC", {u"1,5", u"50%", u"\u00E4\u20AC"}},
  };
  for (const Case& c : cases) {
    Workbook fresh(u"csv", &host);
    ReadCsv(*fresh.GetActiveSheet(), c.line);
    EXPECT_EQ(RowTexts(*fresh.GetActiveSheet(), 1), c.fields) << c.line;
  }
}

// UTF-16 with its mark and UTF-8 with or without one are read as they say;
// anything else is Windows-1252, with a notice (the file is still read whole).
TEST_F(CsvTsvTest, FilesAreReadInTheirEncoding) {
  auto utf16 = [](std::u16string_view text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
      char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
      bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Texts> rows;
    bool windows1252;
  };
  const Case cases[] = {
      {"UTF-8", "\xC3\xA4;\xE2\x82\xAC\r\n", {{u"\u00E4", u"\u20AC"}}, false},
      {"UTF-8 with mark", "\xEF\xBB\xBFname;x\r\n", {{u"name", u"x"}}, false},
      {"UTF-16 LE", utf16(u"a;\u00E4\r\n\u20AC;\U0001F600\r\n", true), {{u"a", u"\u00E4"}, {u"\u20AC", u"\U0001F600"}}, false},
      {"UTF-16 BE", utf16(u"a;\u00E4\n\u20AC", false), {{u"a", u"\u00E4"}, {u"\u20AC"}}, false},
      // A lone surrogate and an odd last byte cannot be read as characters.
      {"UTF-16 broken", utf16(u"x\xD800;y", true) + "z", {{u"x\uFFFD", u"y\uFFFD"}}, false},
      {"Windows-1252", "Gr\xFC\xDF" "e;\x80\x8A\x9F\r\n\x81\x8D\x8F\x90\x9D\r\n",
       {{u"Gr\u00FC\u00DFe", u"\u20AC\u0160\u0178"}, {u"\u0081\u008D\u008F\u0090\u009D"}}, true},
      // Bytes that start a UTF-8 sequence but do not finish it.
      {"cut UTF-8", "caf\xC3", {{u"caf\u00C3"}}, true},
  };
  for (const Case& c : cases) {
    for (bool csv : {true, false}) {
      std::string path = Write(csv ? "enc.csv" : "enc.tsv", c.bytes);
      std::u16string damage = u"stale";
      std::unique_ptr<Workbook> book = csv ? LoadCsv(&host, path, nullptr, &damage) : LoadTsv(&host, path, nullptr, &damage);
      Sheet& s = *book->GetActiveSheet();
      // TSV splits at tabs only: the CSV fields stay one.
      for (size_t r = 0; r < c.rows.size(); ++r) {
        Texts expected = c.rows[r];
        if (!csv) {
          std::u16string joined;
          for (size_t k = 0; k < expected.size(); ++k) joined += (k ? u";" : u"") + expected[k];
          expected = {joined};
        }
        EXPECT_EQ(RowTexts(s, static_cast<int32_t>(r + 1)), expected) << c.what << " row " << r + 1 << (csv ? " csv" : " tsv");
      }
      EXPECT_EQ(damage, u"") << c.what;
      EXPECT_EQ(book->GetLoadNotice().empty(), !c.windows1252) << c.what;
    }
  }
}

// Files are read in pieces of a megabyte: a character split between two
// pieces stays whole, and bytes that are no UTF-8 far into a file make the
// whole file Windows-1252, even text before them that looked like UTF-8.
TEST_F(CsvTsvTest, EncodingsHoldAcrossThePiecesOfABigFile) {
  constexpr size_t kPiece = size_t{1} << 20;
  // A two-byte character across the first boundary.
  std::string utf8(kPiece - 1, 'a');
  utf8 += "\xC3\xA4\nend";
  std::unique_ptr<Workbook> book = LoadCsv(&host, Write("split8.csv", utf8));
  EXPECT_EQ(book->GetActiveSheet()->GetCellText(1, 0).substr(kPiece - 1), u"\u00E4");
  EXPECT_EQ(book->GetActiveSheet()->GetCellText(2, 0), u"end");
  EXPECT_EQ(book->GetLoadNotice(), u"");
  // A surrogate pair across it in UTF-16 (the mark and the units before fill the piece).
  std::string utf16 = "\xFF\xFE";
  for (size_t i = 0; i < kPiece / 2 - 2; ++i) utf16 += std::string("b\0", 2);
  utf16 += std::string("\x3D\xD8\x00\xDE\n\0e\0", 8);
  book = LoadCsv(&host, Write("split16.csv", utf16));
  EXPECT_EQ(book->GetActiveSheet()->GetCellText(1, 0).substr(kPiece / 2 - 2), u"\U0001F600");
  EXPECT_EQ(book->GetActiveSheet()->GetCellText(2, 0), u"e");
  // UTF-8 first, a Windows-1252 byte in the second piece: read again from the start.
  std::string mixed = "\xC3\xA4;x\n" + std::string(kPiece, 'c') + "\n\xE9t\xE9\n";
  std::u16string damage = u"stale";
  book = LoadCsv(&host, Write("mixed.csv", mixed), nullptr, &damage);
  Sheet& s = *book->GetActiveSheet();
  EXPECT_EQ(RowTexts(s, 1), (Texts{u"\u00C3\u00A4", u"x"}));
  EXPECT_EQ(s.GetCellText(2, 0).size(), kPiece);
  EXPECT_EQ(s.GetCellText(3, 0), u"\u00E9t\u00E9");
  EXPECT_EQ(s.GetMaxRow(), 3);
  EXPECT_EQ(damage, u"");
  EXPECT_NE(book->GetLoadNotice(), u"");
  // Plain ASCII first: nothing needs reading again.
  book = LoadTsv(&host, Write("late.tsv", std::string(kPiece + 5, 'd') + "\t\xE9\n"));
  EXPECT_EQ(RowTexts(*book->GetActiveSheet(), 1), (Texts{std::u16string(kPiece + 5, u'd'), u"\u00E9"}));
  EXPECT_NE(book->GetLoadNotice(), u"");
}

TEST_F(CsvTsvTest, LinesEndAtCrLfOrCrLfAndAByteOrderMarkIsDropped) {
  ReadCsv(*sheet, "\xEF\xBB\xBF" "1;a\r\nb\rc\n\r\nd\r\n");
  EXPECT_EQ(RowTexts(*sheet, 1), (Texts{u"1", u"a"}));
  EXPECT_EQ(sheet->GetCellDirect(1, 0)->GetValue()->Number(), 1);
  EXPECT_EQ(RowTexts(*sheet, 2), (Texts{u"b"}));
  EXPECT_EQ(RowTexts(*sheet, 3), (Texts{u"c"}));
  EXPECT_EQ(RowTexts(*sheet, 4), (Texts{u""}));
  EXPECT_EQ(RowTexts(*sheet, 5), (Texts{u"d"}));
  EXPECT_EQ(sheet->GetMaxRow(), 5);
}

TEST_F(CsvTsvTest, SavingWritesDisplayTextsAndEmptyLines) {
  sheet->GetCellDirect(1, 0)->SetInput(u"x;y");
  sheet->GetCellDirect(1, 1)->SetInput(u"q");
  sheet->GetCellDirect(3, 2)->SetInput(u"say \"hi\"");
  sheet->GetCellDirect(4, 0)->SetValue(NewNumber(0.25, kFormatPercent));
  EXPECT_EQ(WriteCsv(*sheet), "\"x;y\";q\r\n\r\n;;\"say \"\"hi\"\"\"\r\n25%\r\n");
  EXPECT_EQ(WriteTsv(*sheet), "x;y\tq\r\n\r\n\t\tsay \"hi\"\r\n25%\r\n");
  // Read back, the formatted text is typed again.
  Workbook back(u"back", &host);
  ReadCsv(*back.GetActiveSheet(), WriteCsv(*sheet));
  EXPECT_EQ(back.GetActiveSheet()->GetCellDirect(4, 0)->GetValue()->Number(), 0.25);
  EXPECT_EQ(RowTexts(*back.GetActiveSheet(), 1), (Texts{u"x;y", u"q"}));
}

TEST_F(CsvTsvTest, BigSheetsAreWrittenInRowOrder) {
  // Big sheets are rendered in blocks of rows on two threads: every row must
  // come out once, in order, including empty rows, a text too long for one
  // piece and the rows around the last block's end.
  const int32_t rows = 40000;
  std::string expected;
  for (int32_t r = 1; r <= rows; ++r) {
    if (r % 997 == 0) {
      expected += "\r\n";
      continue;
    }
    sheet->GetCellDirect(r, 0)->SetValue(NewNumber(r + 0.5));
    expected += std::to_string(r) + ",5";
    if (r % 3 == 0) {
      sheet->GetCellDirect(r, 2)->SetInput(u"a;" + Utf8ToUtf16(std::to_string(r)));
      expected += ";;\"a;" + std::to_string(r) + "\"";
    }
    expected += "\r\n";
  }
  std::string wide(1500000, 'w');
  sheet->GetCellDirect(5000, 1)->SetInput(Utf8ToUtf16(wide));
  size_t at = expected.find("\r\n5000,5") + 2;
  expected.insert(expected.find("\r\n", at), ";" + wide);
  std::string path = folder.File("big.csv");
  std::string error;
  ASSERT_TRUE(SaveCsv(*sheet, path, &error)) << error;
  EXPECT_TRUE(Read(path) == expected);
  EXPECT_TRUE(WriteCsv(*sheet) == expected);
}

TEST_F(CsvTsvTest, TsvNeverQuotesAndKeepsRowsWhole) {
  ReadTsv(*sheet, "\"a\"\tb\t\r\n\t");
  EXPECT_EQ(RowTexts(*sheet, 1), (Texts{u"\"a\"", u"b", u""}));
  EXPECT_EQ(RowTexts(*sheet, 2), (Texts{u"", u""}));
  Workbook other(u"other", &host);
  Sheet& s = *other.GetActiveSheet();
  s.GetCellDirect(1, 0)->SetInput(u"tab\there");
  s.GetCellDirect(1, 1)->SetValue(NewText(u"two\r\nlines\nthree"));
  EXPECT_EQ(WriteTsv(s), "tab here\ttwo lines three\r\n");
}

TEST_F(CsvTsvTest, ACellWithLineBreaksSurvivesCsv) {
  EXPECT_EQ(QuoteCsvField(u"plain"), u"plain");
  EXPECT_EQ(QuoteCsvField(u"a\nb"), u"\"a\nb\"");
  sheet->GetCellDirect(1, 0)->SetValue(NewText(u"first\r\nsecond"));
  sheet->GetCellDirect(1, 1)->SetInput(u"next");
  sheet->GetCellDirect(2, 0)->SetInput(u"row 2");
  Workbook back(u"back", &host);
  ReadCsv(*back.GetActiveSheet(), WriteCsv(*sheet));
  EXPECT_EQ(RowTexts(*back.GetActiveSheet(), 1), (Texts{u"first\r\nsecond", u"next"}));
  EXPECT_EQ(RowTexts(*back.GetActiveSheet(), 2), (Texts{u"row 2"}));
}

TEST_F(CsvTsvTest, FilesAreReadInPiecesWithoutLosingALineEnd) {
  // A CR LF split where the reader's first piece ends.
  std::string contents(1 << 20, 'a');
  contents[(1 << 20) - 1] = '\r';
  contents += "\nlast";
  std::string path = Write("split.csv", contents);
  std::string error = "unset";
  auto loaded = LoadCsv(&host, path, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(loaded->GetName(), std::u16string(path.begin(), path.end()));
  Sheet& s = *loaded->GetActiveSheet();
  EXPECT_EQ(s.GetMaxRow(), 2);
  EXPECT_EQ(s.GetCellText(1, 0).size(), (1u << 20) - 1);
  EXPECT_EQ(s.GetCellText(2, 0), u"last");
  auto tsv = LoadTsv(&host, Write("t.tsv", "1\t2\n3"), &error);
  EXPECT_EQ(RowTexts(*tsv->GetActiveSheet(), 2), (Texts{u"3"}));
}

TEST_F(CsvTsvTest, AFileThatCannotBeReadGivesAnEmptyWorkbookAndTheReason) {
  for (const std::string& path : {folder.File("missing.csv"), folder.Path()}) {
    std::string error;
    auto loaded = LoadCsv(&host, path, &error);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_EQ(loaded->GetActiveSheet()->GetCellText(1, 0), u"");
    EXPECT_EQ(loaded->GetActiveSheet()->GetMaxRow(), 1);
  }
}

TEST_F(CsvTsvTest, AFileThatCannotBeReplacedKeepsItsOldContent) {
  sheet->GetCellDirect(1, 0)->SetInput(std::u16string(100, u'x'));
  std::string path = Write("old.csv", "old");
  std::string error;
  // A file-size limit makes every write of the new content fail, as a full disk would.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tight = saved;
  tight.rlim_cur = 10;
  setrlimit(RLIMIT_FSIZE, &tight);
  bool csv = SaveCsv(*sheet, path, &error);
  bool tsv = SaveTsv(*sheet, path, &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(csv);
  EXPECT_FALSE(tsv);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(path), "old");
  // A folder in the way cannot be replaced either.
  std::string inTheWay = folder.File("dir.csv");
  ASSERT_TRUE(MakeFolders(inTheWay + "/inside"));
  EXPECT_FALSE(SaveCsv(*sheet, inTheWay, &error));
  EXPECT_TRUE(MakeFolders(inTheWay + "/inside"));
  // And a good save replaces the old file.
  EXPECT_TRUE(SaveCsv(*sheet, path, &error));
  EXPECT_EQ(Read(path), std::string(100, 'x') + "\r\n");
}

// A file read from disk whose last byte is a CR (old Mac line ends, or a
// file cut after one) ends its last line there.
TEST_F(CsvTsvTest, FilesEndingInACrReadWhole) {
  struct Case {
    std::string contents;
    std::vector<Texts> rows;
  } cases[] = {
      {"hello\r", {{u"hello"}}},
      {"a;b\rc\r", {{u"a", u"b"}, {u"c"}}},
      {"x\r\r", {{u"x"}, {u""}}},
      {"\r", {{u""}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Workbook> book = LoadCsv(&host, Write("cr.csv", c.contents));
    Sheet& s = *book->GetActiveSheet();
    EXPECT_EQ(s.GetMaxRow(), static_cast<int32_t>(c.rows.size())) << c.contents;
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(RowTexts(s, static_cast<int32_t>(r + 1)), c.rows[r]) << c.contents;
    std::unique_ptr<Workbook> tsv = LoadTsv(&host, Write("cr.tsv", c.contents));
    EXPECT_EQ(tsv->GetActiveSheet()->GetMaxRow(), static_cast<int32_t>(c.rows.size())) << c.contents;
  }
}

// Fields beyond the grid's last column are refused with a message, never
// dropped unsaid; a file within the grid has nothing to report.
TEST_F(CsvTsvTest, FieldsBeyondTheGridAreReported) {
  std::u16string damage = u"stale";
  std::unique_ptr<Workbook> book = LoadCsv(&host, Write("wide.csv", std::string(16384, ';') + "beyond\n1\n"), nullptr, &damage);
  EXPECT_NE(damage, u"");
  EXPECT_EQ(book->GetActiveSheet()->GetCellText(2, 0), u"1");
  EXPECT_LE(book->GetActiveSheet()->GetMaxColumn(), 16383);
  std::unique_ptr<Workbook> tsv = LoadTsv(&host, Write("wide.tsv", std::string(16384, '\t') + "beyond\n"), nullptr, &damage);
  EXPECT_NE(damage, u"");
  LoadCsv(&host, Write("fits.csv", std::string(16383, ';') + "last\n"), nullptr, &damage);
  EXPECT_EQ(damage, u"");
}

// Formulas read from a file see the cells below them, however they are
// ordered; cells a formula merely names are not written.
TEST_F(CsvTsvTest, FormulasSeeTheWholeFileAndNamedCellsAreNotWritten) {
  std::unique_ptr<Workbook> book =
      LoadCsv(&host, Write("order.csv", "=SUM(A2:A4);=B2+1;=C2\n1;=B3+1;=C1\n2;5\n3;=A1000000000;=A1048576\n"));
  Sheet& s = *book->GetActiveSheet();
  EXPECT_EQ(s.GetCellText(1, 0), u"6");
  EXPECT_EQ(s.GetCellText(1, 1), u"7");
  EXPECT_EQ(s.GetCellText(1, 2), u"Cycle Found");
  EXPECT_EQ(s.GetCellText(4, 1), u"Ref");  // beyond the grid
  EXPECT_EQ(WriteCsv(s), "6;7;Cycle Found\r\n1;6;Cycle Found\r\n2;5\r\n3;Ref;\r\n");
}

}  // namespace
}  // namespace quadrell
