// Functions of files that reshape arrays: CHOOSECOLS, CHOOSEROWS, TAKE, DROP,
// EXPAND, HSTACK, VSTACK, TOCOL, TOROW, WRAPROWS and WRAPCOLS, read through
// SUM, INDEX, ROWS and COLUMNS of their results, and a result that spills.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

// D1:D6 = 10..60, E1:E6 = 60..10, H1:L1 = 1..5, A1:A4 = 1, blank, x, #DIV/0!.
std::string ShapeRows() {
  std::string rows;
  for (int r = 1; r <= 6; ++r) {
    std::string n = std::to_string(r);
    std::string cells;
    if (r == 1) cells += "<c r=\"A1\"><v>1</v></c>";
    if (r == 3) cells += "<c r=\"A3\" t=\"inlineStr\"><is><t>x</t></is></c>";
    if (r == 4) cells += "<c r=\"A4\"><f>1/0</f></c>";
    cells += "<c r=\"D" + n + "\"><v>" + std::to_string(10 * r) + "</v></c><c r=\"E" + n + "\"><v>" +
             std::to_string(70 - 10 * r) + "</v></c>";
    if (r == 1) {
      for (int c = 0; c < 5; ++c) {
        cells += "<c r=\"" + std::string(1, static_cast<char>('H' + c)) + "1\"><v>" + std::to_string(c + 1) + "</v></c>";
      }
    }
    rows += "<row r=\"" + n + "\">" + cells + "</row>";
  }
  return rows;
}

TEST(FileConformanceShapes, TakeDropAndChoose) {
  CheckFileCases({
                     {"SUM(_xlfn.TAKE(D1:D6,2))", "n:30"},
                     {"SUM(_xlfn.TAKE(D1:D6,-2))", "n:110"},
                     {"SUM(_xlfn.TAKE(D1:E6,1))", "n:70"},
                     {"SUM(_xlfn.TAKE(D1:E6,,1))", "n:210"},  // rows left out: all of them
                     {"_xlfn.TAKE(D1:E6,-1,-1)", "n:10"},
                     {"ROWS(_xlfn.TAKE(D1:D6,100))", "n:6"},
                     {"_xlfn.TAKE(D1:D6,0)", "e:#CALC!"},
                     {"_xlfn.TAKE(D1:D6,&quot;x&quot;)", "e:#VALUE!"},
                     {"SUM(_xlfn.DROP(D1:D6,2))", "n:180"},
                     {"SUM(_xlfn.DROP(D1:D6,-2))", "n:100"},
                     {"SUM(_xlfn.DROP(D1:E6,,1))", "n:210"},
                     {"ROWS(_xlfn.DROP(D1:E6,1,1))", "n:5"},
                     {"_xlfn.DROP(D1:D6,6)", "e:#CALC!"},
                     {"_xlfn.DROP(D1:D6,1/0)", "e:#DIV/0!"},
                     {"SUM(_xlfn.CHOOSECOLS(D1:E6,2))", "n:210"},
                     {"INDEX(_xlfn.CHOOSECOLS(D1:E6,-1,1),1,2)", "n:10"},
                     {"_xlfn.CHOOSECOLS(D1:E6,3)", "e:#VALUE!"},
                     {"_xlfn.CHOOSECOLS(D1:E6,0)", "e:#VALUE!"},
                     {"SUM(_xlfn.CHOOSEROWS(D1:D6,1,-1))", "n:70"},
                     {"INDEX(_xlfn.CHOOSEROWS(D1:E6,{2,3}),2,1)", "n:30"},
                     {"ROWS(_xlfn.CHOOSEROWS(D1:E6,1,1,1))", "n:3"},
                     {"_xlfn.CHOOSEROWS(D1:E6,-7)", "e:#VALUE!"},
                 },
                 ShapeRows());
}

TEST(FileConformanceShapes, ExpandAndStack) {
  CheckFileCases({
                     {"ROWS(_xlfn.EXPAND(D1:D2,4))", "n:4"},
                     {"COLUMNS(_xlfn.EXPAND(D1:D2,4,3))", "n:3"},
                     {"INDEX(_xlfn.EXPAND(D1:D2,3,2),3,2)", "e:#N/A"},
                     {"INDEX(_xlfn.EXPAND(D1:D2,3,2,0),3,2)", "n:0"},
                     {"INDEX(_xlfn.EXPAND(D1:D2,3,,&quot;x&quot;),3,1)", "s:x"},
                     {"_xlfn.EXPAND(D1:D3,2)", "e:#VALUE!"},
                     {"_xlfn.EXPAND(D1,2000000,2000000)", "e:#NUM!"},
                     {"COUNT(_xlfn.HSTACK(D1:D2,E1:E3))", "n:5"},  // the shorter one is padded with #N/A
                     {"COLUMNS(_xlfn.HSTACK(D1:D2,E1:E3,1))", "n:3"},
                     {"ROWS(_xlfn.HSTACK(D1:D2,E1:E3))", "n:3"},
                     {"INDEX(_xlfn.HSTACK(D1:D2,E1:E3),3,2)", "n:40"},
                     {"SUM(_xlfn.VSTACK(D1:D2,E1:E3))", "n:180"},
                     {"ROWS(_xlfn.VSTACK(D1:D2,E1:E3,{1,2}))", "n:6"},
                     {"INDEX(_xlfn.VSTACK({1,2},3),2,2)", "e:#N/A"},
                     {"INDEX(_xlfn.VSTACK({1,2},3),2,1)", "n:3"},
                 },
                 ShapeRows());
}

TEST(FileConformanceShapes, FlattenAndWrap) {
  CheckFileCases({
                     {"INDEX(_xlfn.TOCOL(D1:E2),2)", "n:60"},  // row by row
                     {"INDEX(_xlfn.TOCOL(D1:E2,,TRUE),2)", "n:20"},  // column by column
                     {"ROWS(_xlfn.TOCOL(A1:A4))", "n:4"},
                     {"ROWS(_xlfn.TOCOL(A1:A4,1))", "n:3"},
                     {"ROWS(_xlfn.TOCOL(A1:A4,2))", "n:3"},
                     {"ROWS(_xlfn.TOCOL(A1:A4,3))", "n:2"},
                     {"_xlfn.TOCOL(A1:A4,4)", "e:#VALUE!"},
                     {"_xlfn.TOCOL(A2,1)", "e:#CALC!"},
                     {"SUM(_xlfn.TOCOL({1,#N/A,3},2))", "n:4"},
                     {"COLUMNS(_xlfn.TOROW(D1:E3))", "n:6"},
                     {"INDEX(_xlfn.TOROW(D1:E3),1,3)", "n:20"},
                     {"ROWS(_xlfn.WRAPROWS(D1:D6,4))", "n:2"},
                     {"INDEX(_xlfn.WRAPROWS(D1:D6,4),2,2)", "n:60"},
                     {"INDEX(_xlfn.WRAPROWS(D1:D6,4),2,3)", "e:#N/A"},
                     {"INDEX(_xlfn.WRAPROWS(D1:D6,4,0),2,3)", "n:0"},
                     {"INDEX(_xlfn.WRAPCOLS(D1:D6,4),2,2)", "n:60"},
                     {"COLUMNS(_xlfn.WRAPCOLS(H1:L1,2))", "n:3"},
                     {"_xlfn.WRAPROWS(D1:E6,2)", "e:#VALUE!"},
                     {"_xlfn.WRAPROWS(D1:D6,0)", "e:#NUM!"},
                 },
                 ShapeRows());
}

TEST(FileConformanceShapes, ResultsSpillAsDynamicArrays) {
  FileBook book;
  book.sheets[0].second =
      ShapeRows() + "<row r=\"8\"><c r=\"G8\" cm=\"1\"><f t=\"array\" ref=\"G8:H9\">_xlfn.TAKE(D1:E6,-2)</f></c></row>";
  book.members.push_back({"xl/metadata.xml",
                          "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\">"
                          "<metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\"/>"
                          "</metadataTypes><futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst>"
                          "<ext uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\"><xda:dynamicArrayProperties "
                          "fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>"
                          "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata></metadata>"});
  auto workbook = LoadXlsxFromMemory(FileCasePackage(book, {}), nullptr);
  ASSERT_TRUE(workbook);
  Sheet* sheet = workbook->GetSheet(0);
  auto at = [&](int32_t row, int32_t column) { return FileValueText(sheet->GetCellDirect(row, column)->GetValue()); };
  EXPECT_EQ(at(8, 6), "n:50");
  EXPECT_EQ(at(8, 7), "n:20");
  EXPECT_EQ(at(9, 6), "n:60");
  EXPECT_EQ(at(9, 7), "n:10");
  // The result follows its source.
  sheet->GetCellDirect(6, 4)->SetInput(u"99", u"en");
  EXPECT_EQ(at(9, 7), "n:99");
}

}  // namespace
}  // namespace quadrell::test
