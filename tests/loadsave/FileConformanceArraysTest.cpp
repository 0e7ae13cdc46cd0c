// Arrays in formulas of files: array constants, ranges in operators (the
// implicit intersection of a plain formula, position by position inside
// array functions), array formulas over an area and dynamic arrays that
// spill, each read, computed and written back with its markers.
#include "FileConformance.h"

#include "model/Row.h"

namespace quadrell::test {
namespace {

// A1:A6 = 3 -1 5 0 2 4, B1:B6 = 10 ... 60, C1:E1 = 1 2 3.
std::string ArrayInputs() {
  const char* a[] = {"3", "-1", "5", "0", "2", "4"};
  std::string rows;
  for (int r = 1; r <= 6; ++r) {
    std::string cells = "<c r=\"A" + std::to_string(r) + "\"><v>" + a[r - 1] + "</v></c><c r=\"B" + std::to_string(r) +
                        "\"><v>" + std::to_string(r * 10) + "</v></c>";
    if (r == 1) cells += "<c r=\"C1\"><v>1</v></c><c r=\"D1\"><v>2</v></c><c r=\"E1\"><v>3</v></c>";
    rows += "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
  }
  return rows;
}

TEST(FileConformanceArrays, ConstantsAndElementWiseArithmetic) {
  // Row numbers matter for the intersection cases: case k sits in row k.
  CheckFileCases(
      {
          {"SUM({1,2;3,4})", "n:10"},
          {"ABS(A1:A6)", "n:1"},  // row 2: ABS(A2)
          {"SUMPRODUCT({1,2,3},{4,5,6})", "n:32"},
          {"SUMPRODUCT((A1:A6&gt;0)*B1:B6)", "n:150"},
          {"SUMPRODUCT(--(A1:A6&gt;2))", "n:3"},
          {"A1:A6*2", "n:8"},       // row 6: A6*2
          {"A1:A3+1", "e:#VALUE!"},  // row 7 lies beside A1:A3
          {"SUMPRODUCT(A1:A6*{1;1;1;1;1;1})", "n:13"},
          {"INDEX({10,20;30,40},2,1)", "n:30"},
          {"SUMPRODUCT({1,2}*{3;4})", "n:21"},  // a row against a column
          {"SUMPRODUCT(--ISNA({1,2,3}+{1,2}))", "n:1"},
          {"SUMPRODUCT(({\"a\",\"b\",\"a\"}=\"A\")*{1,2,3})", "n:4"},
          {"SUMPRODUCT(--({1,2,3}={1,5,3}))", "n:2"},
          {"SUMPRODUCT(C1:E1*A1:A2)", "n:12"},
          // The third position has no partner: #N/A, as the format's programs
          // give it (LibreOffice and Gnumeric leave it out and give 5).
          {"SUMPRODUCT({1,2,3}*{1,2})", "e:#N/A"},
          {"INDEX({1,#N/A,\"t\"},1,2)", "e:#N/A"},
          {"INDEX({1,#N/A,\"t\"},1,3)", "s:t"},
          {"INDEX({\"a\"\"b\",-2.5},1,1)", "s:a\"b"},
          {"INDEX({\"a\"\"b\",-2.5},1,2)", "n:-2.5"},
          {"INDEX({TRUE,FALSE},1,2)", "b:FALSE"},
          {"{7,8,9}", "n:7"},  // a plain formula shows the first value
          {"SUMPRODUCT({\"1\",\"x\"}*1)", "e:#VALUE!"},
          {"B1:B6/A1:A6", "e:#VALUE!"},  // row 23 lies below the ranges
      },
      ArrayInputs());
}

// The package of one sheet whose rows are given, with the metadata part
// that marks cm="1" as a dynamic array when asked.
std::string ArrayPackage(const std::string& rows, bool metadata) {
  FileBook book;
  book.sheets[0].second = rows;
  if (metadata) {
    book.members.push_back({"xl/metadata.xml",
                            "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\">"
                            "<metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\"/>"
                            "</metadataTypes><futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst>"
                            "<ext uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\"><xda:dynamicArrayProperties "
                            "fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>"
                            "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata></metadata>"});
  }
  return FileCasePackage(book, {});
}

std::string Member(const std::string& package, const std::string& name) {
  auto reader = PackageReader::OpenMemory(package);
  std::string text;
  while (reader && reader->Next()) {
    if (reader->Name() == name) reader->Read(text);
  }
  return text;
}

std::string At(Sheet* sheet, int column, int row) {
  Cell* cell = sheet->GetCellDirect(row, column);
  return cell ? FileValueText(cell->GetValue()) : "";
}

// The start tag of a saved cell and its f element's start tag.
std::pair<std::string, std::string> SavedTags(const std::string& sheetXml, const std::string& name) {
  size_t at = sheetXml.find("<c r=\"" + name + "\"");
  if (at == std::string::npos) return {};
  std::string cellTag = sheetXml.substr(at, sheetXml.find('>', at) - at + 1);
  size_t end = sheetXml.find("</c>", at);
  size_t f = sheetXml.find("<f", at);
  std::string formulaTag = f != std::string::npos && f < end ? sheetXml.substr(f, sheetXml.find('>', f) - f + 1) : "";
  return {cellTag, formulaTag};
}

TEST(FileConformanceArrays, ArrayFormulasFillTheirAreaAndAreWrittenBack) {
  // The file's cached values are stale (0): the areas are computed anew.
  std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>10</v></c>"
      "<c r=\"D1\"><f t=\"array\" ref=\"D1:D3\">A1:A3*B1:B3</f><v>0</v></c>"
      "<c r=\"E1\"><f t=\"array\" ref=\"E1\">SUM(IF(A1:A3&gt;1,B1:B3,0))</f><v>0</v></c>"
      "<c r=\"F1\"><f t=\"array\" ref=\"F1:F4\">{1;2;3}</f><v>0</v></c>"
      "<c r=\"G1\"><f t=\"array\" ref=\"G1:H2\">SUM(A1:A3)</f><v>0</v></c><c r=\"H1\"><v>0</v></c>"
      "<c r=\"I1\"><f t=\"array\" ref=\"I1:J1\">NOSUCHFUNCTION(A1:A3)</f><v>5</v></c><c r=\"J1\"><v>6</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>20</v></c><c r=\"D2\"><v>0</v></c><c r=\"F2\"><v>0</v></c>"
      "<c r=\"G2\"><v>0</v></c><c r=\"H2\"><v>0</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><v>30</v></c><c r=\"D3\"><v>0</v></c><c r=\"F3\"><v>0</v></c></row>"
      "<row r=\"4\"><c r=\"F4\"><v>0</v></c></row>";
  auto workbook = LoadXlsxFromMemory(ArrayPackage(rows, false), nullptr);
  ASSERT_TRUE(workbook);
  Sheet* sheet = workbook->GetSheet(0);
  const int D = 3, E = 4, F = 5, G = 6, H = 7, I = 8, J = 9;
  EXPECT_EQ(At(sheet, D, 1), "n:10");
  EXPECT_EQ(At(sheet, D, 2), "n:40");
  EXPECT_EQ(At(sheet, D, 3), "n:90");
  EXPECT_EQ(At(sheet, E, 1), "n:50");  // 20 + 30
  EXPECT_EQ(At(sheet, F, 3), "n:3");
  EXPECT_EQ(At(sheet, F, 4), "e:#N/A");  // the area is longer than the array
  for (int c : {G, H}) {
    for (int r : {1, 2}) EXPECT_EQ(At(sheet, c, r), "n:6") << c << "," << r;  // one value fills the area
  }
  // A formula that is not computed keeps the values the file cached.
  EXPECT_EQ(At(sheet, I, 1), "n:5");
  EXPECT_EQ(At(sheet, J, 1), "n:6");

  // An input changed: the area follows.
  sheet->GetCellDirect(2, 0)->SetInput(u"5");
  EXPECT_EQ(At(sheet, D, 2), "n:100");

  std::string saved;
  ASSERT_TRUE(SaveXlsxToMemory(*workbook, saved));
  std::string xml = Member(saved, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(SavedTags(xml, "D1").second, "<f t=\"array\" ref=\"D1:D3\">");
  EXPECT_EQ(SavedTags(xml, "E1").second, "<f t=\"array\" ref=\"E1\">");
  EXPECT_EQ(SavedTags(xml, "G1").second, "<f t=\"array\" ref=\"G1:H2\">");
  EXPECT_EQ(SavedTags(xml, "I1").second, "<f t=\"array\" ref=\"I1:J1\">");
  EXPECT_EQ(SavedTags(xml, "D2").second, "");  // the area's other cells hold values only
  EXPECT_EQ(FindSavedCell(xml, "D2").value, "100");
  EXPECT_EQ(SavedTags(xml, "D1").first.find("cm="), std::string::npos);  // no dynamic array
  EXPECT_EQ(Member(saved, "xl/metadata.xml"), "");

  // Read again, the areas compute as before.
  auto again = LoadXlsxFromMemory(saved, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(At(again->GetSheet(0), D, 3), "n:90");
  EXPECT_EQ(At(again->GetSheet(0), F, 4), "e:#N/A");
  EXPECT_EQ(At(again->GetSheet(0), J, 1), "n:6");
}

TEST(FileConformanceArrays, DynamicArraysSpillAndKeepTheirMarkers) {
  std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c>"
      "<c r=\"C1\" cm=\"1\"><f t=\"array\" ref=\"C1:C2\">A1:A3*2</f><v>0</v></c>"
      "<c r=\"E1\" cm=\"1\"><f t=\"array\" ref=\"E1:E2\">A1:A3+1</f><v>0</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"C2\"><v>0</v></c><c r=\"E2\"><v>0</v></c></row>"
      // E3 holds a value in the way of E1's spill.
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"E3\" t=\"inlineStr\"><is><t>blocking</t></is></c></row>";
  auto workbook = LoadXlsxFromMemory(ArrayPackage(rows, true), nullptr);
  ASSERT_TRUE(workbook);
  Sheet* sheet = workbook->GetSheet(0);
  // The result is larger than the area the file cached: it spills as far as it reaches.
  EXPECT_EQ(At(sheet, 2, 1), "n:2");
  EXPECT_EQ(At(sheet, 2, 3), "n:6");
  EXPECT_EQ(At(sheet, 4, 1), "e:#SPILL!");
  EXPECT_EQ(At(sheet, 4, 3), "s:blocking");

  std::string saved;
  ASSERT_TRUE(SaveXlsxToMemory(*workbook, saved));
  std::string xml = Member(saved, "xl/worksheets/sheet1.xml");
  auto [cellTag, formulaTag] = SavedTags(xml, "C1");
  EXPECT_NE(cellTag.find("cm=\"1\""), std::string::npos) << cellTag;
  EXPECT_EQ(formulaTag, "<f t=\"array\" ref=\"C1:C3\">");
  EXPECT_EQ(SavedTags(xml, "E1").second, "<f t=\"array\" ref=\"E1\">");
  EXPECT_EQ(FindSavedCell(xml, "E1").type, "e");
  EXPECT_EQ(FindSavedCell(xml, "E1").value, "#SPILL!");
  std::string metadata = Member(saved, "xl/metadata.xml");
  EXPECT_NE(metadata.find("XLDAPR"), std::string::npos);
  EXPECT_NE(metadata.find("fDynamic=\"1\""), std::string::npos);
  EXPECT_NE(Member(saved, "xl/_rels/workbook.xml.rels").find("metadata.xml"), std::string::npos);
  EXPECT_NE(Member(saved, "[Content_Types].xml").find("sheetMetadata+xml"), std::string::npos);

  // Unblocked after reading again, the dynamic array spills.
  auto again = LoadXlsxFromMemory(saved, nullptr);
  ASSERT_TRUE(again);
  Sheet* s2 = again->GetSheet(0);
  EXPECT_EQ(At(s2, 2, 3), "n:6");
  s2->GetCellDirect(3, 4)->SetInput(u"");
  EXPECT_EQ(At(s2, 4, 3), "n:4");
}

TEST(FileConformanceArrays, ArrayMarkWithoutMetadataIsAnAreaFormula) {
  // cm names no dynamic-array block: the formula keeps to its area.
  std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\" cm=\"1\"><f t=\"array\" ref=\"C1:C2\">A1:A3*2</f></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>";
  auto workbook = LoadXlsxFromMemory(ArrayPackage(rows, false), nullptr);
  ASSERT_TRUE(workbook);
  EXPECT_EQ(At(workbook->GetSheet(0), 2, 2), "n:4");
  EXPECT_EQ(At(workbook->GetSheet(0), 2, 3), "");
}

TEST(FileConformanceArrays, TypedSpillIsSavedAsDynamicArrayAndSpillsAgain) {
  auto workbook = LoadXlsxFromMemory(ArrayPackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", false), nullptr);
  ASSERT_TRUE(workbook);
  Sheet* sheet = workbook->GetSheet(0);
  sheet->GetCellDirect(2, 1)->SetInput(u"=MUNIT(2)", u"en");
  const std::string corner = At(sheet, 2, 3);
  ASSERT_NE(corner, "");
  std::string saved;
  ASSERT_TRUE(SaveXlsxToMemory(*workbook, saved));
  std::string xml = Member(saved, "xl/worksheets/sheet1.xml");
  auto [cellTag, formulaTag] = SavedTags(xml, "B2");
  EXPECT_NE(cellTag.find("cm=\"1\""), std::string::npos) << cellTag;
  EXPECT_EQ(formulaTag, "<f t=\"array\" ref=\"B2:C3\">");
  auto again = LoadXlsxFromMemory(saved, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(At(again->GetSheet(0), 2, 3), corner);
  EXPECT_EQ(At(again->GetSheet(0), 1, 3), At(sheet, 1, 3));
}

// Arithmetic over ranges inside function arguments: element by element in
// an array formula, a dynamic array and the arguments of functions that take
// arrays; a plain formula keeps the intersection with its row elsewhere.
TEST(FileConformanceArrays, ElementWiseInsideFunctionArguments) {
  std::string rows = ArrayInputs();
  // Rows 1 to 6 hold the inputs; the formulas go to columns G to K of row 1.
  std::string formulas =
      "<c r=\"G1\"><f t=\"array\" ref=\"G1\">SUM((A1:A6&gt;0)*B1:B6)</f><v>0</v></c>"
      "<c r=\"H1\"><f t=\"array\" ref=\"H1\">MAX(IF(A1:A6&lt;3,B1:B6))</f><v>0</v></c>"
      "<c r=\"I1\" cm=\"1\"><f t=\"array\" ref=\"I1\">SUM(A1:A6*B1:B6)</f><v>0</v></c>"
      "<c r=\"J1\"><f>MMULT(C1:E1*2,{1;1;1})</f><v>0</v></c>"
      "<c r=\"K1\"><f>SUM((A1:A6&gt;0)*B1:B6)</f><v>0</v></c>"
      "<c r=\"L1\"><f>_xlfn.REDUCE(0,A1:A6*2,_xlfn.LAMBDA(_xlpm.a,_xlpm.v,_xlpm.a+_xlpm.v))</f><v>0</v></c>";
  rows.insert(rows.find("</row>"), formulas);
  auto workbook = LoadXlsxFromMemory(ArrayPackage(rows, true), nullptr);
  ASSERT_TRUE(workbook);
  Sheet* sheet = workbook->GetSheet(0);
  EXPECT_EQ(At(sheet, 6, 1), "n:150");   // 10 + 30 + 50 + 60
  EXPECT_EQ(At(sheet, 7, 1), "n:50");    // the largest B where A < 3
  EXPECT_EQ(At(sheet, 8, 1), "n:500");
  EXPECT_EQ(At(sheet, 9, 1), "n:12");    // (2 + 4 + 6) in a plain formula
  EXPECT_EQ(At(sheet, 10, 1), "n:10");   // plain: the cells of row 1 only
  EXPECT_EQ(At(sheet, 11, 1), "n:26");
}

}  // namespace
}  // namespace quadrell::test
