// The functions Quadrell shares with spreadsheet files, computed from a file
// with the meaning the file gives them (ranges of arguments, places, two's
// complements, optional arguments) and written back as the file named them.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

// A1:A3 2, 3, 1; B1:B3 x, y, z; D1:D4 apple, banana, cherry, Banana;
// E1:E4 10 to 40 rising, F1:F4 40 to 10 falling; G1:G5 b, a, B, c, a.
const std::string kInputs =
    "<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>apple</t></is></c><c r=\"E1\"><v>10</v></c><c r=\"F1\"><v>40</v></c><c r=\"G1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>y</t></is></c><c r=\"D2\" t=\"inlineStr\"><is><t>banana</t></is></c><c r=\"E2\"><v>20</v></c><c r=\"F2\"><v>30</v></c><c r=\"G2\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
    "<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\" t=\"inlineStr\"><is><t>z</t></is></c><c r=\"D3\" t=\"inlineStr\"><is><t>cherry</t></is></c><c r=\"E3\"><v>30</v></c><c r=\"F3\"><v>20</v></c><c r=\"G3\" t=\"inlineStr\"><is><t>B</t></is></c></row>"
    "<row r=\"4\"><c r=\"D4\" t=\"inlineStr\"><is><t>Banana</t></is></c><c r=\"E4\"><v>40</v></c><c r=\"F4\"><v>10</v></c><c r=\"G4\" t=\"inlineStr\"><is><t>c</t></is></c></row>"
    "<row r=\"5\"><c r=\"G5\" t=\"inlineStr\"><is><t>a</t></is></c></row>";

TEST(FileFunctionConformance, RoundingAndBits) {
  CheckFileCases(
      {
          {"ODD(0)", "n:1"},
          {"ODD(1.5)", "n:3"},
          {"ODD(-2)", "n:-3"},
          {"ODD(2)", "n:3"},
          {"ODD(&quot;x&quot;)", "e:#VALUE!"},
          {"INT(-2.5)", "n:-3"},
          {"INT(2.7)", "n:2"},
          {"MROUND(10,3)", "n:9"},
          {"MROUND(-10,-3)", "n:-9"},
          {"MROUND(10,-3)", "e:#NUM!"},
          {"MROUND(7.5,5)", "n:10"},
          {"_xlfn.BITAND(13,25)", "n:9"},
          {"_xlfn.BITOR(23,10)", "n:31"},
          {"_xlfn.BITXOR(5,3)", "n:6"},
          {"_xlfn.BITAND(-1,1)", "e:#NUM!"},
          {"_xlfn.BITLSHIFT(4,2)", "n:16"},
          {"_xlfn.BITRSHIFT(13,2)", "n:3"},
          {"_xlfn.BITRSHIFT(13,-2)", "n:52"},
          {"_xlfn.BITLSHIFT(1,-1)", "n:0"},
      },
      kInputs);
}

TEST(FileFunctionConformance, NumberBases) {
  CheckFileCases(
      {
          {"DEC2BIN(9,4)", "s:1001"},
          {"DEC2BIN(-100)", "s:1110011100"},
          {"DEC2BIN(512)", "e:#NUM!"},
          {"DEC2BIN(9,2)", "e:#NUM!"},
          {"DEC2OCT(-100)", "s:7777777634"},
          {"DEC2OCT(58,3)", "s:072"},
          {"DEC2HEX(100,4)", "s:0064"},
          {"DEC2HEX(-54)", "s:FFFFFFFFCA"},
          {"DEC2HEX(255)", "s:FF"},
          {"HEX2BIN(&quot;F&quot;,8)", "s:00001111"},
          {"HEX2BIN(&quot;FFFFFFFE00&quot;)", "s:1000000000"},
          {"HEX2BIN(&quot;200&quot;)", "e:#NUM!"},
          {"HEX2OCT(&quot;F&quot;,3)", "s:017"},
          {"HEX2OCT(&quot;FFFFFFFF00&quot;)", "s:7777777400"},
          {"HEX2DEC(&quot;FFFFFFFFFF&quot;)", "n:-1"},
          {"HEX2DEC(&quot;G&quot;)", "e:#NUM!"},
          {"BIN2DEC(&quot;1111111111&quot;)", "n:-1"},
          {"BIN2HEX(11111011,4)", "s:00FB"},
          {"BIN2HEX(&quot;1111111111&quot;)", "s:FFFFFFFFFF"},
          {"BIN2OCT(1001,3)", "s:011"},
          {"BIN2OCT(&quot;1100100&quot;)", "s:144"},
      },
      kInputs);
}

TEST(FileFunctionConformance, Numerals) {
  CheckFileCases(
      {
          {"ROMAN(499)", "s:CDXCIX"},
          {"ROMAN(499,1)", "s:LDVLIV"},
          {"ROMAN(499,2)", "s:XDIX"},
          {"ROMAN(499,3)", "s:VDIV"},
          {"ROMAN(499,4)", "s:ID"},
          {"ROMAN(1999,TRUE)", "s:MCMXCIX"},
          {"ROMAN(4000)", "e:#VALUE!"},
          {"ROMAN(-1)", "e:#VALUE!"},
          {"_xlfn.ARABIC(&quot;LVII&quot;)", "n:57"},
          {"_xlfn.ARABIC(&quot;mcmxii&quot;)", "n:1912"},
          {"_xlfn.ARABIC(&quot;-XC&quot;)", "n:-90"},
          {"_xlfn.ARABIC(&quot;ABC&quot;)", "e:#VALUE!"},
          {"COMPLEX(3,4)", "s:3+4i"},
          {"COMPLEX(3,4,&quot;j&quot;)", "s:3+4j"},
          {"COMPLEX(0,1)", "s:i"},
          {"COMPLEX(1,1,&quot;k&quot;)", "e:#VALUE!"},
      },
      kInputs);
}

TEST(FileFunctionConformance, Texts) {
  CheckFileCases(
      {
          {"VALUE(&quot;1,000&quot;)", "n:1000"},
          {"VALUE(&quot;$1,234.50&quot;)", "n:1234.5"},
          {"VALUE(&quot;50%&quot;)", "n:0.5"},
          {"VALUE(&quot;abc&quot;)", "e:#VALUE!"},
          {"VALUE(&quot;1e3&quot;)", "n:1000"},
          {"VALUE(&quot; 42 &quot;)", "n:42"},
          {"VALUE(&quot;12:00&quot;)", "n:0.5"},
          {"VALUE(&quot;1,00&quot;)", "e:#VALUE!"},
          {"FIND(&quot;b&quot;,&quot;abcb&quot;)", "n:2"},
          {"FIND(&quot;b&quot;,&quot;abcb&quot;,3)", "n:4"},
          {"FIND(&quot;B&quot;,&quot;abc&quot;)", "e:#VALUE!"},
          {"FIND(&quot;&quot;,&quot;abc&quot;)", "n:1"},
          {"FIND(&quot;a&quot;,&quot;abc&quot;,5)", "e:#VALUE!"},
          {"TRIM(&quot;  a   b  &quot;)", "s:a b"},
          {"PROPER(&quot;hello wORLD&quot;)", "s:Hello World"},
          {"PROPER(&quot;2-way o'neil&quot;)", "s:2-Way O'Neil"},
          {"SUBSTITUTE(&quot;a-b-c&quot;,&quot;-&quot;,&quot;+&quot;,2)", "s:a-b+c"},
          {"SUBSTITUTE(&quot;a-b-c&quot;,&quot;-&quot;,&quot;+&quot;)", "s:a+b+c"},
          {"SUBSTITUTE(&quot;abc&quot;,&quot;b&quot;,&quot;x&quot;,0)", "e:#VALUE!"},
          {"CONCATENATE(&quot;a&quot;,1,&quot;b&quot;)", "s:a1b"},
          {"CONCATENATE(A1,&quot;x&quot;,1/4)", "s:2x0.25"},
          {"_xlfn.CONCAT(A1:B2)", "s:2x3y"},
          {"COUNTIF(A1:A3,&quot;&gt;1&quot;)", "n:2"},
          {"COUNTIF(D1:D4,&quot;banana&quot;)", "n:2"},
      },
      kInputs);
}

TEST(FileFunctionConformance, Dates) {
  CheckFileCases(
      {
          {"DAY(EDATE(DATE(2024,1,31),1))", "n:29"},
          {"MONTH(EDATE(DATE(2024,1,31),1))", "n:2"},
          {"YEAR(EDATE(DATE(2024,1,15),-13))", "n:2022"},
          {"YEAR(DATEVALUE(&quot;2024-03-05&quot;))", "n:2024"},
          {"DAY(DATEVALUE(&quot;15-Jan-2024&quot;))", "n:15"},
          {"MONTH(DATEVALUE(&quot;Mar 15, 2024&quot;))", "n:3"},
          {"DAY(DATEVALUE(&quot;1/15/2024&quot;))", "n:15"},
          {"DATEVALUE(&quot;abc&quot;)", "e:#VALUE!"},
          {"DATEVALUE(&quot;2/30/2024&quot;)", "e:#VALUE!"},
          {"TIMEVALUE(&quot;6:00 PM&quot;)", "n:0.75"},
          {"TIMEVALUE(&quot;12:30:00&quot;)", "n:0.520833333333333"},
          {"TIMEVALUE(&quot;2024-01-15 06:00&quot;)", "n:0.25"},
          {"TIMEVALUE(&quot;x&quot;)", "e:#VALUE!"},
          {"DAYS360(DATE(2024,1,30),DATE(2024,3,31))", "n:60"},
          {"DAYS360(DATE(2024,2,29),DATE(2024,3,31))", "n:30"},
          {"DAYS360(DATE(2024,2,29),DATE(2024,3,31),TRUE)", "n:31"},
          {"DAYS360(DATE(2024,1,1),DATE(2024,1,31))", "n:30"},
          {"DAYS360(DATE(2024,1,1),DATE(2024,1,31),TRUE)", "n:29"},
      },
      kInputs);
}

TEST(FileFunctionConformance, PositionsAndArrays) {
  CheckFileCases(
      {
          {"ROW()", "n:1"},
          {"COLUMN()", "n:26"},
          {"ROW(B7)", "n:7"},
          {"COLUMN(C5)", "n:3"},
          {"COLUMN(B2:D4)", "n:2"},
          {"INDEX(_xlfn._xlws.SORT(A1:A3),1)", "n:1"},
          {"INDEX(_xlfn._xlws.SORT(A1:A3,1,-1),1)", "n:3"},
          {"INDEX(_xlfn._xlws.SORT(A1:B3,1,-1),1,2)", "s:y"},
          {"INDEX(_xlfn._xlws.SORT(D1:D3,1,1,TRUE),1)", "s:apple"},
          {"INDEX(_xlfn._xlws.SORT(D1:D4),2)", "s:banana"},
          {"INDEX(_xlfn.UNIQUE(G1:G5),3)", "s:c"},
          {"INDEX(_xlfn.UNIQUE(G1:G5,FALSE,TRUE),1)", "s:c"},
          {"INDEX(_xlfn.UNIQUE(A1:B1,TRUE),2)", "s:x"},
      },
      kInputs);
}

TEST(FileFunctionConformance, Lookups) {
  CheckFileCases(
      {
          {"MATCH(&quot;b*&quot;,D1:D4,0)", "n:2"},
          {"MATCH(&quot;BANANA&quot;,D1:D4,0)", "n:2"},
          {"MATCH(25,E1:E4,1)", "n:2"},
          {"MATCH(25,E1:E4)", "n:2"},
          {"MATCH(25,F1:F4,-1)", "n:2"},
          {"MATCH(5,E1:E4,1)", "e:#N/A"},
          {"MATCH(&quot;c?erry&quot;,D1:D4,0)", "n:3"},
          {"VLOOKUP(25,E1:F4,2)", "n:30"},
          {"VLOOKUP(25,E1:F4,2,TRUE)", "n:30"},
          {"VLOOKUP(25,E1:F4,2,FALSE)", "e:#N/A"},
          {"VLOOKUP(&quot;ch*&quot;,D1:E4,2,FALSE)", "n:30"},
          {"VLOOKUP(30,E1:F4,3,FALSE)", "e:#REF!"},
          {"HLOOKUP(3,A1:B3,2,FALSE)", "e:#N/A"},
          {"HLOOKUP(2,A1:B3,3,FALSE)", "n:1"},
      },
      kInputs);
}

TEST(FileFunctionConformance, WrittenBackAsRead) {
  CheckFileCases(
      {
          {"IF(A1,&quot;y&quot;,&quot;n&quot;)", "s:y"},
          {"IF(A1-2,&quot;y&quot;,&quot;n&quot;)", "s:n"},
          {"_xlfn.DAYS(10,4)", "n:6"},
          {"SUM(A1:A3)", "n:6"},
      },
      kInputs);
}

// A newer function a file names without its prefix is written with the prefix
// the format requires, so that other programs know it.
TEST(FileFunctionConformance, NewerFunctionsGainTheirPrefix) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"BITAND(12,10)", "_xlfn.BITAND(12,10)"},
      {"CONCAT(\"a\",\"b\")", "_xlfn.CONCAT(\"a\",\"b\")"},
      {"INDEX(SORT(A1:A3),1)", "INDEX(_xlfn._xlws.SORT(A1:A3),1)"},
      {"_xlfn.ODD(2)", "ODD(2)"},
  };
  std::vector<FileCase> read;
  for (const auto& c : cases) read.push_back({c.first, ""});
  FileBook book;
  book.sheets[0].second = kInputs;
  auto workbook = LoadXlsxFromMemory(FileCasePackage(book, read), nullptr, nullptr);
  ASSERT_TRUE(workbook);
  std::string saved, reason, sheetXml;
  ASSERT_TRUE(SaveXlsxToMemory(*workbook, saved, &reason)) << reason;
  auto reader = PackageReader::OpenMemory(saved);
  ASSERT_TRUE(reader);
  while (reader->Next()) {
    if (reader->Name() == "xl/worksheets/sheet1.xml") {
      ASSERT_TRUE(reader->Read(sheetXml));
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    SavedCell c = FindSavedCell(sheetXml, "Z" + std::to_string(i + 1));
    EXPECT_EQ(XmlUnescaped(c.formula), cases[i].second);
  }
}

}  // namespace
}  // namespace quadrell::test
