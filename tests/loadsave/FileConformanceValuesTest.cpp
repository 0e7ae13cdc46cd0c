// The values of file formulas: operators and their precedence, booleans,
// error values, texts, character codes, TEXT's format codes and dates in
// both date systems. Expectations are what LibreOffice and Gnumeric compute
// where they agree with the format's definition, else the definition's.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

// A1 = 2, A2 = 3, A3 empty, A4 = "5" (text), A5 = "abc" (text).
const char* kInputs =
    "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c></row>"
    "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>5</t></is></c></row>"
    "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>abc</t></is></c></row>";

TEST(FileConformanceValues, OperatorsAndPrecedence) {
  CheckFileCases({
                     {"1+2&amp;3", "s:33"},
                     {"-2^2", "n:4"},
                     {"2^3^2", "n:64"},
                     {"--&quot;5&quot;", "n:5"},
                     {"&quot;5&quot;+1", "n:6"},
                     {"A4*A1", "n:10"},
                     {"-A4", "n:-5"},
                     {"2*50%", "n:1"},
                     {"1&amp;2", "s:12"},
                     {"A1&amp;A3", "s:2"},
                     {"A3+1", "n:1"},
                     {"A3", "n:0"},
                     {"IF(TRUE,,)", "n:0"},
                     {"CHOOSE(1,,2)", "n:0"},
                     {"SUM(1,,2)", "n:3"},
                     {"CONCATENATE(&quot;a&quot;,,&quot;b&quot;)", "s:ab"},
                     {"(1+2)*3&amp;&quot;x&quot;", "s:9x"},
                     {"1+2=3", "b:TRUE"},
                     {"2*3&gt;5&amp;&quot;&quot;", "b:FALSE"},
                     {"&quot;abc&quot;=&quot;ABC&quot;", "b:TRUE"},
                     {"1&lt;&quot;a&quot;", "b:TRUE"},
                     {"&quot;z&quot;&lt;TRUE", "b:TRUE"},
                     {"1=TRUE", "b:FALSE"},
                     {"A3=0", "b:TRUE"},
                     {"A3=&quot;&quot;", "b:TRUE"},
                     {"1-3-2", "n:-4"},
                     {"8/4/2", "n:1"},
                     {"(-8)", "n:-8"},
                     {"2*(-8)", "n:-16"},
                     {"-(-A1)%", "n:0.02"},
                 },
                 kInputs);
}

TEST(FileConformanceValues, Booleans) {
  CheckFileCases({
                     {"TRUE", "b:TRUE"},
                     {"FALSE()", "b:FALSE"},
                     {"TRUE+TRUE", "n:2"},
                     {"TRUE*5", "n:5"},
                     {"-TRUE", "n:-1"},
                     {"ISBLANK(A3)", "b:TRUE"},
                     {"ISNUMBER(A4)", "b:FALSE"},
                     {"ISNUMBER(A1)", "b:TRUE"},
                     {"AND(1,TRUE)", "b:TRUE"},
                     {"OR(A1&gt;5,A2&gt;2)", "b:TRUE"},
                     {"IF(A1&gt;1,TRUE,FALSE)", "b:TRUE"},
                     {"&quot;a&quot;&amp;TRUE", "s:aTRUE"},
                     {"SUM(TRUE,1)", "n:2"},
                 },
                 kInputs);
}

TEST(FileConformanceValues, ErrorValues) {
  CheckFileCases({
                     {"1/0", "e:#DIV/0!"},
                     {"A1/A3", "e:#DIV/0!"},
                     {"#N/A", "e:#N/A"},
                     {"#N/A+1", "e:#N/A"},
                     {"1/0+#N/A", "e:#DIV/0!"},
                     {"#NULL!", "e:#NULL!"},
                     {"#NUM!*0", "e:#NUM!"},
                     {"#NAME?", "e:#NAME?"},
                     {"&quot;x&quot;&amp;#N/A", "e:#N/A"},
                     {"-#VALUE!", "e:#VALUE!"},
                     {"#DIV/0!%", "e:#DIV/0!"},
                     {"&quot;a&quot;+1", "e:#VALUE!"},
                     {"-&quot;a&quot;", "e:#VALUE!"},
                     {"10^400", "e:#NUM!"},
                     {"0^-1", "e:#DIV/0!"},
                     {"(0-8)^(1/3)", "e:#NUM!"},
                     {"SQRT(-1)", "e:#NUM!"},
                     {"IFERROR(1/0,&quot;x&quot;)", "s:x"},
                     {"IFERROR(#N/A,1)", "n:1"},
                     {"_xlfn.IFNA(#N/A,2)", "n:2"},
                     {"_xlfn.IFNA(1/0,2)", "e:#DIV/0!"},
                     {"_xlfn.IFNA(5,2)", "n:5"},
                     {"ISERROR(#N/A)", "b:TRUE"},
                     {"ISERR(#N/A)", "b:FALSE"},
                     {"ISERR(1/0)", "b:TRUE"},
                     {"ISNA(#N/A)", "b:TRUE"},
                     {"ERROR.TYPE(#NULL!)", "n:1"},
                     {"ERROR.TYPE(1/0)", "n:2"},
                     {"ERROR.TYPE(#VALUE!)", "n:3"},
                     {"ERROR.TYPE(#REF!)", "n:4"},
                     {"ERROR.TYPE(#NAME?)", "n:5"},
                     {"ERROR.TYPE(#NUM!)", "n:6"},
                     {"ERROR.TYPE(#N/A)", "n:7"},
                     {"ERROR.TYPE(1)", "e:#N/A"},
                     {"1/0=1", "e:#DIV/0!"},
                 },
                 kInputs);
}

TEST(FileConformanceValues, Texts) {
  CheckFileCases({
                     {"UPPER(&quot;123&quot;)", "s:123"},
                     {"LOWER(&quot;TRUE&quot;)", "s:true"},
                     {"UPPER(&quot;ab1,5&quot;)", "s:AB1,5"},
                     {"LOWER(A1)", "s:2"},
                     {"CHAR(65)", "s:A"},
                     {"CHAR(128)", "s:\xE2\x82\xAC"},
                     {"CHAR(150)", "s:\xE2\x80\x93"},
                     {"CHAR(233)", "s:\xC3\xA9"},
                     {"CHAR(0)", "e:#VALUE!"},
                     {"CHAR(256)", "e:#VALUE!"},
                     {"CODE(&quot;A&quot;)", "n:65"},
                     {"CODE(&quot;\xE2\x82\xAC&quot;)", "n:128"},
                     {"CODE(CHAR(150))", "n:150"},
                     {"CODE(&quot;\xC3\xA9t\xC3\xA9&quot;)", "n:233"},
                     {"CODE(&quot;&quot;)", "e:#VALUE!"},
                     {"&quot;say &quot;&quot;hi&quot;&quot;&quot;", "s:say \"hi\""},
                     {"LEN(&quot;a&quot;&quot;b&quot;)", "n:3"},
                 },
                 kInputs);
}


TEST(FileConformanceValues, TextFormatCodes) {
  CheckFileCases({
                     {"TEXT(1234.567,&quot;#,##0.00&quot;)", "s:1,234.57"},
                     {"TEXT(0.5,&quot;0%&quot;)", "s:50%"},
                     {"TEXT(43831,&quot;yyyy-mm-dd&quot;)", "s:2020-01-01"},
                     {"TEXT(43831.75,&quot;dd.mm.yyyy hh:mm&quot;)", "s:01.01.2020 18:00"},
                     {"TEXT(1.5,&quot;[h]:mm&quot;)", "s:36:00"},
                     {"TEXT(0.75,&quot;h:mm AM/PM&quot;)", "s:6:00 PM"},
                     {"TEXT(2.25,&quot;# ?/?&quot;)", "s:2 1/4"},
                     {"TEXT(50,&quot;[&lt;100]&quot;&quot;small&quot;&quot;;&quot;&quot;big&quot;&quot;&quot;)", "s:small"},
                     {"TEXT(500,&quot;[&lt;100]&quot;&quot;small&quot;&quot;;&quot;&quot;big&quot;&quot;&quot;)", "s:big"},
                     {"TEXT(-5,&quot;0;(0)&quot;)", "s:(5)"},
                     {"TEXT(0,&quot;0;-0;&quot;&quot;zero&quot;&quot;&quot;)", "s:zero"},
                     {"TEXT(5,&quot;\\$0&quot;)", "s:$5"},
                     {"TEXT(1234,&quot;0.0E+00&quot;)", "s:1.2E+03"},
                     {"TEXT(43831,&quot;dddd&quot;)", "s:Wednesday"},
                     {"TEXT(43831,&quot;mmm&quot;)", "s:Jan"},
                     {"TEXT(&quot;abc&quot;,&quot;@!&quot;)", "s:abc!"},
                     {"TEXT(7,&quot;000&quot;)", "s:007"},
                     {"TEXT(1/1440,&quot;mm:ss&quot;)", "s:01:00"},
                     {"TEXT(1234567,&quot;#,##0,&quot;)", "s:1,235"},
                     {"TEXT(DATE(2020,2,1),&quot;d/m/yy&quot;)", "s:1/2/20"},
                     {"TEXT(1/0,&quot;0&quot;)", "e:#DIV/0!"},
                 });
}

TEST(FileConformanceValues, DatesAreFileSerials) {
  CheckFileCases({
                     {"DATE(2020,1,1)", "n:43831"},
                     {"DATE(2020,13,1)", "n:44197"},
                     {"DATE(120,1,1)", "n:43831"},
                     {"DATE(1900,3,1)", "n:61"},
                     {"DATE(-1,1,1)", "e:#NUM!"},
                     {"YEAR(43831)", "n:2020"},
                     {"MONTH(43831)", "n:1"},
                     {"DAY(43831)", "n:1"},
                     {"DAY(61)", "n:1"},
                     {"MONTH(60)", "n:2"},
                     {"DAY(60)", "n:29"},
                     {"YEAR(A1)", "n:2020"},
                     {"DAY(A1+31)", "n:1"},
                     {"DAY(-1)", "e:#NUM!"},
                     {"YEAR(&quot;x&quot;)", "e:#VALUE!"},
                     {"WEEKDAY(43831)", "n:4"},
                     {"WEEKDAY(43831,2)", "n:3"},
                     {"WEEKDAY(43831,3)", "n:2"},
                     {"WEEKDAY(43831,16)", "n:5"},
                     {"WEEKDAY(1)", "n:1"},
                     {"DATE(2020,1,1)+1", "n:43832"},
                     {"1+DATE(2020,1,1)", "n:43832"},
                     {"DATE(2020,1,1)-DATE(2019,1,1)", "n:365"},
                     {"DATE(2020,1,1)&gt;43830", "b:TRUE"},
                     {"DATE(2020,1,1)=43831", "b:TRUE"},
                     {"&quot;d&quot;&amp;DATE(2020,1,1)", "s:d43831"},
                     {"A1+1", "n:43832"},
                     {"TIME(12,0,0)", "n:0.5"},
                     {"TIME(25,0,0)", "n:0.0416666666666667"},
                     {"TIME(0,-1,0)", "e:#NUM!"},
                     {"HOUR(TIME(25,30,0))", "n:1"},
                     {"SECOND(TIME(1,2,3))", "n:3"},
                 },
                 "<row r=\"1\"><c r=\"A1\"><v>43831</v></c></row>");
}

// The 1904 system counts 1 January 1904 as day 0: the same dates have other
// serials, and the system is written back.
TEST(FileConformanceValues, Dates1904) {
  FileBook book;
  book.workbookPr = "date1904=\"1\"";
  book.sheets[0].second = "<row r=\"1\"><c r=\"A1\"><v>43831</v></c></row>";
  CheckFileCases(book, {
                           {"DATE(2020,1,1)", "n:42369"},
                           {"YEAR(43831)", "n:2024"},
                           {"DAY(43831)", "n:2"},
                           {"MONTH(0)", "n:1"},
                           {"YEAR(A1)", "n:2024"},
                           {"DATE(2020,1,1)+1", "n:42370"},
                           {"DATE(1900,3,1)", "e:#NUM!"},
                           {"WEEKDAY(43831)", "n:3"},
                           {"TEXT(A1,&quot;yyyy-mm-dd&quot;)", "s:2024-01-02"},
                       });
  auto workbook = LoadXlsxFromMemory(FileCasePackage(book, {{"DATE(2020,1,1)", ""}}), nullptr, nullptr);
  ASSERT_TRUE(workbook);
  EXPECT_TRUE(workbook->UsesDate1904());
  std::string saved;
  ASSERT_TRUE(SaveXlsxToMemory(*workbook, saved, nullptr));
  auto reader = PackageReader::OpenMemory(saved);
  ASSERT_TRUE(reader);
  std::string part;
  while (reader->Next()) {
    if (reader->Name() == "xl/workbook.xml") {
      ASSERT_TRUE(reader->Read(part));
    }
  }
  EXPECT_NE(part.find("date1904=\"1\""), std::string::npos) << part;
}

// A whole column counts its blank cells down to the sheet's last row.
TEST(FileConformanceValues, WholeColumnBlanks) {
  CheckFileCases({
                     {"COUNTIF(A:A,&quot;&quot;)", "n:1048572"},
                     {"COUNTBLANK(A:A)", "n:1048572"},
                     {"COUNTIFS(A:A,&quot;&quot;,B:B,&quot;&quot;)", "n:1048572"},
                     {"COUNTIF(A:A,&quot;&lt;&gt;&quot;)", "n:4"},
                     {"COUNTBLANK(A1:A5)", "n:1"},
                     {"COUNTBLANK(A1:B5)", "n:6"},
                 },
                 kInputs);
}

// Cells styled as dates (A1, A2 and the formulas in B) hold dates; a file's
// formula reads them as the file's serials and its plain numbers are serials
// too, in either date system.
TEST(FileConformanceValues, DateStylesMeetFileSerials) {
  for (bool date1904 : {false, true}) {
    FileBook book;
    if (date1904) book.workbookPr = "date1904=\"1\"";
    book.members = {{"xl/styles.xml",
                     "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs "
                     "count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs>"
                     "</styleSheet>"}};
    book.sheets[0].second =
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43831</v></c><c r=\"B1\" s=\"1\"><f>43831+1</f></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>43833</v></c><c r=\"B2\" s=\"1\"><f>MAX(A1:A2)</f></c></row>"
        "<row r=\"3\"><c r=\"B3\" s=\"1\"><f>EOMONTH(A1,0)</f></c></row>";
    SCOPED_TRACE(date1904 ? "1904" : "1900");
    CheckFileCases(book, {
                             {"MAX(A1:A2)", "n:43833"},
                             {"A1*1", "n:43831"},
                             {"ROUND(A1,0)", "n:43831"},
                             {"N(A1)", "n:43831"},
                             {"AVERAGE(A1:A2)", "n:43832"},
                             {"SUMIF(A1:A2,&quot;&gt;0&quot;)", "n:87664"},
                             {"COUNTIF(A1:A2,&quot;&gt;&quot;&amp;43831)", "n:1"},
                             {"COUNTIF(A1:A2,43833)", "n:1"},
                             {"COUNTIF(A1:A2,B1)", "n:0"},
                             {"A2-A1", "n:2"},
                         });
    auto workbook = LoadXlsxFromMemory(FileCasePackage(book, {}), nullptr, nullptr);
    ASSERT_TRUE(workbook);
    Sheet* sheet = workbook->GetSheet(0);
    const char* expected[] = {"n:43832", "n:43833", date1904 ? "n:43860" : "n:43861"};
    for (int row = 1; row <= 3; ++row) {
      const Value* v = sheet->GetCellDirect(row, 1)->GetValue();
      EXPECT_TRUE(IsCalendarDate(v)) << "B" << row;
      EXPECT_EQ(FileValueTextIn(v, *workbook), expected[row - 1]) << "B" << row;
    }
  }
}

}  // namespace
}  // namespace quadrell::test
