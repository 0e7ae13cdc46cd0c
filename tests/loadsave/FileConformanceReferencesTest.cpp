// References of files: other sheets, 3-D references, whole columns and rows,
// the range, intersection and union operators, spilled areas, INDIRECT and
// OFFSET, and defined names; computed from a package without cached values
// and written back as read.
#include "FileConformance.h"

#include "formula/Formula.h"
#include "model/DefinedNames.h"

namespace quadrell::test {
namespace {

// A1:A3 = 1, 2, 3 and B1:B3 = 10, 20, 30 on the first sheet.
const char* kGrid =
    "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>10</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>20</v></c></row>"
    "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><v>30</v></c></row>";

// The same shape of numbers times the factor, for further sheets.
std::string Grid(int factor) {
  std::string rows;
  for (int r = 1; r <= 3; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r * factor) + "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" +
            std::to_string(10 * r * factor) + "</v></c></row>";
  }
  return rows;
}

FileBook ThreeSheets() {
  FileBook book;
  book.sheets = {{"Sheet1", kGrid}, {"Sheet2", Grid(2)}, {"My Data", Grid(3)}};
  return book;
}

TEST(FileConformanceReferences, OtherSheetsInEveryPosition) {
  CheckFileCases(ThreeSheets(), {
                                    {"Sheet2!A1", "n:2"},
                                    {"SUM(Sheet2!A1:B3)", "n:132"},
                                    {"Sheet2!A2+'My Data'!B3", "n:94"},
                                    {"SUM('My Data'!A1:A3)*2", "n:36"},
                                    {"INDEX(Sheet2!A1:B3,3,2)", "n:60"},
                                    {"MATCH(6,'My Data'!A1:A3,0)", "n:2"},
                                    {"VLOOKUP(4,Sheet2!A1:B3,2,FALSE)", "n:40"},
                                    {"SUMIF(Sheet2!A1:B3,\"&gt;5\")", "n:126"},
                                    {"ROWS(Sheet2!A1:B3)", "n:3"},
                                });
}

TEST(FileConformanceReferences, ThreeDimensionalReferences) {
  CheckFileCases(ThreeSheets(), {
                                    {"SUM(Sheet1:Sheet2!A1)", "n:3"},
                                    {"SUM('Sheet1:My Data'!B2)", "n:120"},
                                    {"SUM(Sheet1:Sheet2!A1:A3)", "n:18"},
                                    {"COUNT(Sheet1:Sheet2!A1:B3)", "n:12"},
                                    {"AVERAGE('Sheet2:My Data'!A3)", "n:7.5"},
                                    {"MAX(Sheet1:Sheet2!B1:B3)", "n:60"},
                                });
}

TEST(FileConformanceReferences, WholeColumnsAndRows) {
  CheckFileCases(ThreeSheets(), {
                                    {"SUM(A:A)", "n:6"},
                                    {"SUM($B:$B)", "n:60"},
                                    {"SUM(A:B)", "n:66"},
                                    {"SUM(Sheet2!2:2)", "n:44"},
                                    {"SUM(Sheet2!$1:$3)", "n:132"},
                                    {"SUM(Sheet2!B:B)", "n:120"},
                                    {"SUMIF(A:A,\"&gt;1\")", "n:5"},
                                    {"SUMIF(A:A,\"&gt;=2\",B:B)", "n:50"},
                                    {"VLOOKUP(3,A:B,2,FALSE)", "n:30"},
                                    {"MATCH(20,B:B,0)", "n:2"},
                                    {"INDEX(Sheet2!A:A,2)", "n:4"},
                                    {"COUNT('My Data'!1:2)", "n:4"},
                                });
}

TEST(FileConformanceReferences, RangeIntersectionAndUnionOperators) {
  CheckFileCases(ThreeSheets(), {
                                    {"SUM(A1:A2:B3)", "n:66"},
                                    {"SUM(A1:INDEX(A1:A3,2))", "n:3"},
                                    {"SUM(INDEX(A1:B3,1,1):INDEX(A1:B3,2,2))", "n:33"},
                                    {"SUM(A1:B2 B1:B3)", "n:30"},
                                    {"A1:A3 A2:B2", "n:2"},
                                    {"A1:A2 B1:B2", "e:#NULL!"},
                                    {"SUM((A1:A2,B3))", "n:33"},
                                    {"COUNT((A1,B1:B3,A3))", "n:5"},
                                    {"SUM(Sheet2!A1:Sheet2!B1)", "n:22"},
                                });
}

TEST(FileConformanceReferences, IndirectAndOffset) {
  CheckFileCases(ThreeSheets(), {
                                    {"INDIRECT(\"B2\")", "n:20"},
                                    {"SUM(INDIRECT(\"A1:B2\"))", "n:33"},
                                    {"SUM(INDIRECT(\"Sheet2!A1:A3\"))", "n:12"},
                                    {"INDIRECT(\"'My Data'!B1\")", "n:30"},
                                    {"SUM(INDIRECT(\"R1C1:R3C1\",FALSE))", "n:6"},
                                    {"INDIRECT(\"R2C2\",FALSE)", "n:20"},
                                    {"SUM(INDIRECT(\"A:A\"))", "n:6"},
                                    {"INDIRECT(\"nowhere!A1\")", "e:#REF!"},
                                    {"INDIRECT(\"A\"&amp;3)", "n:3"},
                                    {"OFFSET(A1,2,1)", "n:30"},
                                    {"SUM(OFFSET(A1,1,0,2,2))", "n:55"},
                                    {"ROWS(OFFSET(A1:B3,1,0,2))", "n:2"},
                                    {"SUM(OFFSET(Sheet2!A1,0,0,3))", "n:12"},
                                    {"OFFSET(A1,-1,0)", "e:#REF!"},
                                    {"OFFSET(A1,0,0,0,1)", "e:#REF!"},
                                    {"SUM(A1:OFFSET(A1,1,1))", "n:33"},
                                });
}

FileBook NamedBook() {
  FileBook book = ThreeSheets();
  book.afterSheets =
      "<definedNames>"
      "<definedName name=\"Amounts\">Sheet1!$B$1:$B$3</definedName>"
      "<definedName name=\"TaxRate\">0.25</definedName>"
      "<definedName name=\"Doubled\">Sheet1!$A$3*2</definedName>"
      "<definedName name=\"Local\" localSheetId=\"0\">Sheet1!$A$1</definedName>"
      "<definedName name=\"Local\" localSheetId=\"1\">Sheet2!$A$1</definedName>"
      "<definedName name=\"Other\" localSheetId=\"1\">Sheet2!$B$3</definedName>"
      "<definedName name=\"Third\">'My Data'!$A$1:$B$3</definedName>"
      "<definedName name=\"Total\">SUM(Amounts)</definedName>"
      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Sheet1!$A$1:$B$3</definedName>"
      "<definedName name=\"Secret\" hidden=\"1\" comment=\"kept\">Sheet1!$A$2</definedName>"
      "</definedNames>";
  return book;
}

TEST(FileConformanceReferences, DefinedNames) {
  CheckFileCases(NamedBook(), {
                                  {"SUM(Amounts)", "n:60"},
                                  {"TaxRate*100", "n:25"},
                                  {"Doubled+1", "n:7"},
                                  {"Local", "n:1"},
                                  {"Sheet2!Local", "n:2"},
                                  {"Sheet2!Other", "n:60"},
                                  {"VLOOKUP(6,Third,2,FALSE)", "n:60"},
                                  {"Total/2", "n:30"},
                                  {"Secret", "n:2"},
                                  {"INDEX(Amounts,2)", "n:20"},
                                  {"SUM(INDIRECT(\"Amounts\"))", "n:60"},
                                  {"NoSuchName", "e:#NAME?"},
                                  {"IFERROR(NoSuchName,5)", "n:5"},
                              });
}

// Saves the workbook and gives the text of its workbook part.
std::string SavedWorkbookPart(Workbook& workbook) {
  std::string saved, reason, part;
  EXPECT_TRUE(SaveXlsxToMemory(workbook, saved, &reason)) << reason;
  auto reader = PackageReader::OpenMemory(saved);
  while (reader && reader->Next()) {
    if (reader->Name() == "xl/workbook.xml") {
      EXPECT_TRUE(reader->Read(part));
    }
  }
  return part;
}

TEST(FileConformanceReferences, NamesAreKeptAndFollowInsertedAndDeletedRows) {
  std::string package = FileCasePackage(NamedBook(), {{"SUM(Amounts)", ""}});
  auto workbook = LoadXlsxFromMemory(package, nullptr, nullptr);
  ASSERT_TRUE(workbook);
  Sheet* sheet = workbook->GetSheet(0);
  Cell* sum = sheet->GetCellDirect(1, 25);
  EXPECT_EQ(FileValueText(sum->GetValue()), "n:60");

  std::string part = SavedWorkbookPart(*workbook);
  for (const char* kept :
       {"<definedName name=\"TaxRate\">0.25</definedName>",
        "<definedName name=\"Local\" localSheetId=\"1\">Sheet2!$A$1</definedName>",
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Sheet1!$A$1:$B$3</definedName>",
        "<definedName name=\"Secret\" comment=\"kept\" hidden=\"1\">Sheet1!$A$2</definedName>",
        "<definedName name=\"Third\">'My Data'!$A$1:$B$3</definedName>"}) {
    EXPECT_NE(part.find(kept), std::string::npos) << kept << " in " << part;
  }

  // A row inserted above the named cells moves them; the sum still reads them.
  sheet->InsertRow(1);
  sheet->GetCellDirect(3, 1)->SetInput(u"25");
  EXPECT_EQ(FileValueText(sheet->GetCellDirect(2, 25)->GetValue()), "n:65");
  part = SavedWorkbookPart(*workbook);
  EXPECT_NE(part.find("<definedName name=\"Amounts\">Sheet1!$B$2:$B$4</definedName>"), std::string::npos) << part;
  // Deleting a row inside the named range shrinks it.
  sheet->DeleteRow(3);
  EXPECT_EQ(FileValueText(sheet->GetCellDirect(2, 25)->GetValue()), "n:40");
  part = SavedWorkbookPart(*workbook);
  EXPECT_NE(part.find("<definedName name=\"Amounts\">Sheet1!$B$2:$B$3</definedName>"), std::string::npos) << part;
  // Deleting its last row shrinks it too (the corner moves up); taking the
  // deletion back puts the corner back.
  LineDeletion record;
  Row* last = sheet->GetRow(3);
  sheet->DeleteRow(3, &record);
  part = SavedWorkbookPart(*workbook);
  EXPECT_NE(part.find("<definedName name=\"Amounts\">Sheet1!$B$2:$B$2</definedName>"), std::string::npos) << part;
  ASSERT_TRUE(sheet->RestoreRow(3, last, &record));
  part = SavedWorkbookPart(*workbook);
  EXPECT_NE(part.find("<definedName name=\"Amounts\">Sheet1!$B$2:$B$3</definedName>"), std::string::npos) << part;
  // Its first column going is the same for columns: Third spans A:B of 'My Data'.
  workbook->GetSheet(2)->DeleteColumn(0);
  part = SavedWorkbookPart(*workbook);
  EXPECT_NE(part.find("<definedName name=\"Third\">'My Data'!$A$1:$A$3</definedName>"), std::string::npos) << part;
}

TEST(FileConformanceReferences, WholeColumnsCostOnlyTheUsedArea) {
  std::string package = FileCasePackage(ThreeSheets(), {{"SUM(A:A)", "n:6"}, {"SUM(3:3)", "n:33"}});
  auto workbook = LoadXlsxFromMemory(package, nullptr, nullptr);
  ASSERT_TRUE(workbook);
  Sheet* sheet = workbook->GetSheet(0);
  // No row or cell was made down the column.
  EXPECT_LE(sheet->GetMaxRow(), 3);
  // A value typed far below the used area still reaches the sum.
  sheet->GetCellDirect(5000, 0)->SetInput(u"100");
  EXPECT_EQ(FileValueText(sheet->GetCellDirect(1, 25)->GetValue()), "n:106");
  sheet->GetCellDirect(3, 40)->SetInput(u"4");
  EXPECT_EQ(FileValueText(sheet->GetCellDirect(2, 25)->GetValue()), "n:37");
  // Inserting a column before A moves the reference to B:B.
  sheet->InsertColumn(0);
  EXPECT_EQ(Utf16ToUtf8(sheet->GetCellDirect(1, 26)->GetFileFormulaText()), "=SUM(B:B)");
}

}  // namespace
}  // namespace quadrell::test
