// The text functions of files computed from a workbook as their programs
// compute them: errors passed on, booleans read TRUE and FALSE, counts below
// zero refused, arguments left out between commas, and the results of
// TEXTSPLIT and REGEXEXTRACT spilling over their neighbours.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

// Empty texts are saved without a cached value, so the cases that give one
// put it between brackets.
// A1:A4 2, x, (empty), TRUE; B1:B4 a, b, c, d; C1 "a,b;c,d,e".
const std::string kInputs =
    "<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>a</t></is></c>"
    "<c r=\"C1\" t=\"inlineStr\"><is><t>a,b;c,d,e</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
    "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>c</t></is></c></row>"
    "<row r=\"4\"><c r=\"A4\" t=\"b\"><v>1</v></c><c r=\"B4\" t=\"inlineStr\"><is><t>d</t></is></c></row>";

TEST(FileConformanceText, JoiningAndCuttingAtDelimiters) {
  CheckFileCases(
      {
          {"_xlfn.TEXTJOIN(&quot;-&quot;,TRUE,B1:B4)", "s:a-b-c-d"},
          {"_xlfn.TEXTJOIN(&quot;-&quot;,FALSE,A1:A4)", "s:2-x--TRUE"},
          {"_xlfn.TEXTJOIN(&quot;-&quot;,TRUE,A1:A4)", "s:2-x-TRUE"},
          // Several delimiters are taken in turn.
          {"_xlfn.TEXTJOIN({&quot;-&quot;,&quot;+&quot;},TRUE,&quot;a&quot;,&quot;b&quot;,&quot;c&quot;,&quot;d&quot;)", "s:a-b+c-d"},
          {"_xlfn.TEXTJOIN(&quot;, &quot;,TRUE,1.5,TRUE,&quot;&quot;)", "s:1.5, TRUE"},
          {"_xlfn.TEXTJOIN(&quot;&quot;,FALSE,{1,2;3,4})", "s:1234"},
          {"_xlfn.TEXTJOIN(&quot;-&quot;,TRUE,&quot;a&quot;,NA())", "e:#N/A"},
          {"_xlfn.TEXTJOIN(&quot;-&quot;,&quot;x&quot;,&quot;a&quot;)", "e:#VALUE!"},
          {"_xlfn.TEXTJOIN(&quot;-&quot;,TRUE,REPT(&quot;a&quot;,20000),REPT(&quot;b&quot;,20000))", "e:#VALUE!"},
          {"_xlfn.CONCAT(&quot;a&quot;,1,TRUE,B1:B2)", "s:a1TRUEab"},
          {"_xlfn.TEXTJOIN(&quot;-&quot;,TRUE,DATE(2020,1,1),1)", "s:43831-1"},
          {"CONCATENATE(&quot;a&quot;,A4,1/4)", "s:aTRUE0.25"},
          {"_xlfn.TEXTBEFORE(&quot;Red riding hood's, red hood&quot;,&quot;hood&quot;)", "s:Red riding "},
          {"_xlfn.TEXTBEFORE(&quot;Little red hood's red hood&quot;,&quot;red&quot;,2)", "s:Little red hood's "},
          {"_xlfn.TEXTBEFORE(&quot;Little red hood's red hood&quot;,&quot;red&quot;,-2)", "s:Little "},
          {"_xlfn.TEXTBEFORE(&quot;Little red hood&quot;,&quot;Red&quot;)", "e:#N/A"},
          {"_xlfn.TEXTBEFORE(&quot;Little red hood&quot;,&quot;Red&quot;,,1)", "s:Little "},
          {"_xlfn.TEXTBEFORE(&quot;Little red hood&quot;,&quot;red&quot;,3)", "e:#N/A"},
          {"_xlfn.TEXTBEFORE(&quot;Socrates&quot;,&quot; &quot;,,,1)", "s:Socrates"},
          {"_xlfn.TEXTBEFORE(&quot;abc&quot;,&quot;x&quot;,,,,&quot;none&quot;)", "s:none"},
          {"&quot;[&quot;&amp;_xlfn.TEXTBEFORE(&quot;abc&quot;,&quot;&quot;)&amp;&quot;]&quot;", "s:[]"},
          {"_xlfn.TEXTBEFORE(&quot;abc&quot;,&quot;&quot;,-1)", "s:abc"},
          {"_xlfn.TEXTBEFORE(&quot;abc&quot;,&quot;b&quot;,0)", "e:#VALUE!"},
          {"_xlfn.TEXTBEFORE(&quot;abc&quot;,&quot;b&quot;,4)", "e:#VALUE!"},
          {"&quot;[&quot;&amp;_xlfn.TEXTBEFORE(A3,&quot;b&quot;)&amp;&quot;]&quot;", "s:[]"},
          {"_xlfn.TEXTBEFORE(&quot;a-b+c&quot;,{&quot;+&quot;,&quot;-&quot;})", "s:a"},
          {"_xlfn.TEXTAFTER(&quot;a-b-c&quot;,&quot;-&quot;)", "s:b-c"},
          {"_xlfn.TEXTAFTER(&quot;a-b-c&quot;,&quot;-&quot;,-1)", "s:c"},
          {"_xlfn.TEXTAFTER(&quot;Marcus Aurelius&quot;,&quot; &quot;,-2,,1)", "s:Marcus Aurelius"},
          {"_xlfn.TEXTAFTER(&quot;abc&quot;,&quot;&quot;)", "s:abc"},
          {"&quot;[&quot;&amp;_xlfn.TEXTAFTER(&quot;abc&quot;,&quot;&quot;,-1)&amp;&quot;]&quot;", "s:[]"},
          {"_xlfn.TEXTAFTER(&quot;aXbxc&quot;,&quot;x&quot;,2,1)", "s:c"},
          {"_xlfn.TEXTAFTER(NA(),&quot;x&quot;)", "e:#N/A"},
          {"_xlfn.TEXTAFTER(C1,&quot;;&quot;)", "s:c,d,e"},
          // Long texts with many delimiters are read in one pass.
          {"LEN(_xlfn.TEXTBEFORE(REPT(&quot;a,&quot;,16000),{&quot;,&quot;,&quot;;&quot;},15999))", "n:31997"},
          {"_xlfn.TEXTAFTER(REPT(&quot;a,&quot;,16000),&quot;;&quot;,-16000)", "e:#N/A"},
      },
      kInputs);
}

TEST(FileConformanceText, PiecesPositionsAndSearches) {
  CheckFileCases(
      {
          {"LEFT(&quot;abc&quot;)", "s:a"},
          {"LEFT(&quot;abc&quot;,-1)", "e:#VALUE!"},
          {"LEFT(TRUE,2)", "s:TR"},
          {"LEFT(1/3,4)", "s:0.33"},
          {"LEFT(DATE(2020,1,1),5)", "s:43831"},  // a date is its serial
          {"LEFT(NA(),1)", "e:#N/A"},
          {"&quot;[&quot;&amp;LEFT(&quot;abc&quot;,A3)&amp;&quot;]&quot;", "s:[]"},  // an empty cell counts 0
          {"RIGHT(&quot;abc&quot;,5)", "s:abc"},
          {"RIGHT(&quot;abc&quot;,-1)", "e:#VALUE!"},
          {"MID(&quot;abcdef&quot;,2,3)", "s:bcd"},
          {"MID(&quot;abcdef&quot;,0,2)", "e:#VALUE!"},
          {"&quot;[&quot;&amp;MID(&quot;abcdef&quot;,7,2)&amp;&quot;]&quot;", "s:[]"},
          {"MID(&quot;abcdef&quot;,2,-1)", "e:#VALUE!"},
          {"LEN(123.45)", "n:6"},
          {"LEN(TRUE)", "n:4"},
          {"LEN(A3)", "n:0"},
          {"LEN(#DIV/0!)", "e:#DIV/0!"},
          {"REPT(&quot;ab&quot;,2.9)", "s:abab"},
          {"REPT(&quot;ab&quot;,-1)", "e:#VALUE!"},
          {"REPT(&quot;abc&quot;,20000)", "e:#VALUE!"},  // past the 32,767 characters of a cell
          {"EXACT(&quot;a&quot;,&quot;A&quot;)", "b:FALSE"},
          {"EXACT(1,&quot;1&quot;)", "b:TRUE"},
          {"EXACT(TRUE,&quot;TRUE&quot;)", "b:TRUE"},
          {"T(&quot;abc&quot;)", "s:abc"},
          {"&quot;[&quot;&amp;T(1)&amp;&quot;]&quot;", "s:[]"},
          {"T(NA())", "e:#N/A"},
          {"T(B1)", "s:a"},
          {"SEARCH(&quot;B&quot;,&quot;abc&quot;)", "n:2"},
          {"SEARCH(&quot;b?d&quot;,&quot;abcbxd&quot;)", "n:4"},
          {"SEARCH(&quot;a*c&quot;,&quot;xxabbc&quot;)", "n:3"},
          {"SEARCH(&quot;~*&quot;,&quot;a*b&quot;)", "n:2"},
          {"SEARCH(&quot;~?&quot;,&quot;a?b&quot;)", "n:2"},
          {"SEARCH(&quot;a&quot;,&quot;abcabc&quot;,2)", "n:4"},
          {"SEARCH(&quot;&quot;,&quot;abc&quot;,2)", "n:2"},
          {"SEARCH(&quot;x&quot;,&quot;abc&quot;)", "e:#VALUE!"},
          {"SEARCH(&quot;a&quot;,&quot;abc&quot;,0)", "e:#VALUE!"},
          {"SEARCH(&quot;a&quot;,&quot;abc&quot;,5)", "e:#VALUE!"},
          {"SEARCH(1,&quot;x1&quot;)", "n:2"},
          {"SEARCH(&quot;*a*a*b&quot;,REPT(&quot;a&quot;,30000))", "e:#VALUE!"},
          {"SEARCH(NA(),&quot;x&quot;)", "e:#N/A"},
          {"SEARCHB(&quot;c*&quot;,&quot;abc&quot;)", "n:3"},
          {"FINDB(&quot;c&quot;,&quot;abcC&quot;)", "n:3"},
          {"LENB(&quot;abc&quot;)", "n:3"},
          {"MIDB(&quot;abcdef&quot;,2,2)", "s:bc"},
          {"REPLACE(&quot;abcdef&quot;,2,3,&quot;XY&quot;)", "s:aXYef"},
          {"REPLACE(&quot;abc&quot;,5,1,&quot;Z&quot;)", "s:abcZ"},
          {"REPLACE(&quot;abc&quot;,0,1,&quot;Z&quot;)", "e:#VALUE!"},
          {"REPLACE(&quot;abc&quot;,1,-1,&quot;Z&quot;)", "e:#VALUE!"},
          {"REPLACE(12345,2,2,0)", "s:1045"},
      },
      kInputs);
}

TEST(FileConformanceText, CodesAndNumbersWrittenAsText) {
  CheckFileCases(
      {
          {"CLEAN(&quot;a&quot;&amp;CHAR(9)&amp;&quot;b&quot;&amp;CHAR(10)&amp;&quot;c&quot;)", "s:abc"},
          {"_xlfn.UNICHAR(8364)", "s:\xE2\x82\xAC"},
          {"_xlfn.UNICHAR(128512)", "s:\xF0\x9F\x98\x80"},
          {"_xlfn.UNICHAR(0)", "e:#VALUE!"},
          {"_xlfn.UNICHAR(1114112)", "e:#VALUE!"},
          {"_xlfn.UNICHAR(55296)", "e:#N/A"},  // half of a surrogate pair
          {"_xlfn.UNICODE(&quot;\xE2\x82\xAC&quot;)", "n:8364"},
          {"_xlfn.UNICODE(_xlfn.UNICHAR(128512))", "n:128512"},
          {"_xlfn.UNICODE(&quot;&quot;)", "e:#VALUE!"},
          {"_xlfn.UNICODE(1)", "n:49"},
          {"_xlfn.NUMBERVALUE(&quot;2.500,27&quot;,&quot;,&quot;,&quot;.&quot;)", "n:2500.27"},
          {"_xlfn.NUMBERVALUE(&quot;3.5%&quot;)", "n:0.035"},
          {"_xlfn.NUMBERVALUE(&quot;3.5%%&quot;)", "n:0.00035"},
          {"_xlfn.NUMBERVALUE(&quot; 1 234 &quot;)", "n:1234"},
          {"_xlfn.NUMBERVALUE(&quot;&quot;)", "n:0"},
          {"_xlfn.NUMBERVALUE(&quot;1,234.5&quot;)", "n:1234.5"},
          {"_xlfn.NUMBERVALUE(&quot;1e3&quot;)", "n:1000"},
          {"_xlfn.NUMBERVALUE(&quot;1.2.3&quot;)", "e:#VALUE!"},
          {"_xlfn.NUMBERVALUE(&quot;1.5,3&quot;)", "e:#VALUE!"},  // a group separator after the point
          {"_xlfn.NUMBERVALUE(&quot;abc&quot;)", "e:#VALUE!"},
          {"_xlfn.NUMBERVALUE(&quot;1,5&quot;,&quot;,&quot;,&quot;,&quot;)", "e:#VALUE!"},
          {"DOLLAR(1234.567)", "s:$1,234.57"},
          {"DOLLAR(-1234.567,1)", "s:($1,234.6)"},
          {"DOLLAR(1234.567,-2)", "s:$1,200"},
          {"DOLLAR(0.5,0)", "s:$1"},
          {"DOLLAR(&quot;x&quot;)", "e:#VALUE!"},
          {"FIXED(1234.567)", "s:1,234.57"},
          {"FIXED(1234.567,1,TRUE)", "s:1234.6"},
          {"FIXED(-1234.567,-2)", "s:-1,200"},
          {"FIXED(2.5,0)", "s:3"},
          {"FIXED(0.125,2)", "s:0.13"},
          {"FIXED(-0.001,2)", "s:0.00"},
          {"FIXED(1234,,TRUE)", "s:1234.00"},
          {"FIXED(2^70,0)", "s:1,180,591,620,717,410,000,000"},  // 15 significant digits
          {"FIXED(1,128)", "e:#VALUE!"},
          {"_xlfn.VALUETOTEXT(&quot;abc&quot;)", "s:abc"},
          {"_xlfn.VALUETOTEXT(&quot;a\"\"b&quot;,1)", "s:\"a\"\"b\""},
          {"_xlfn.VALUETOTEXT(TRUE)", "s:TRUE"},
          {"_xlfn.VALUETOTEXT(NA())", "s:#N/A"},
          {"_xlfn.VALUETOTEXT(1,2)", "e:#VALUE!"},
          {"_xlfn.ARRAYTOTEXT(A1:B2)", "s:2, a, x, b"},
          {"_xlfn.ARRAYTOTEXT({1,&quot;a&quot;;TRUE,#N/A},1)", "s:{1,\"a\";TRUE,#N/A}"},
      },
      kInputs);
}

TEST(FileConformanceText, RegularExpressions) {
  CheckFileCases(
      {
          {"_xlfn.REGEXTEST(&quot;abc123&quot;,&quot;[0-9]+&quot;)", "b:TRUE"},
          {"_xlfn.REGEXTEST(&quot;ABC&quot;,&quot;abc&quot;)", "b:FALSE"},
          {"_xlfn.REGEXTEST(&quot;ABC&quot;,&quot;abc&quot;,1)", "b:TRUE"},
          {"_xlfn.REGEXTEST(&quot;abc&quot;,&quot;(&quot;)", "e:#VALUE!"},
          {"_xlfn.REGEXTEST(&quot;abc&quot;,&quot;a&quot;,2)", "e:#VALUE!"},
          {"_xlfn.REGEXTEST(NA(),&quot;a&quot;)", "e:#N/A"},
          // Backtracking without end runs into the step limit.
          {"_xlfn.REGEXTEST(REPT(&quot;a&quot;,40)&amp;&quot;b&quot;,&quot;^(a+)+$&quot;)", "e:#VALUE!"},
          {"_xlfn.REGEXEXTRACT(&quot;tel 555-1234, 555-9876&quot;,&quot;[0-9]{3}-[0-9]{4}&quot;)", "s:555-1234"},
          {"_xlfn.REGEXEXTRACT(&quot;abc&quot;,&quot;[0-9]&quot;)", "e:#N/A"},
          {"_xlfn.REGEXEXTRACT(&quot;abc&quot;,&quot;B&quot;,0,1)", "s:b"},
          {"_xlfn.REGEXEXTRACT(&quot;abc&quot;,&quot;b&quot;,3)", "e:#VALUE!"},
          {"_xlfn.REGEXREPLACE(&quot;a1b22c333&quot;,&quot;[0-9]+&quot;,&quot;#&quot;)", "s:a#b#c#"},
          {"_xlfn.REGEXREPLACE(&quot;a1b22c333&quot;,&quot;[0-9]+&quot;,&quot;#&quot;,2)", "s:a1b#c333"},
          {"_xlfn.REGEXREPLACE(&quot;a1b22c333&quot;,&quot;[0-9]+&quot;,&quot;#&quot;,-1)", "s:a1b22c#"},
          {"_xlfn.REGEXREPLACE(&quot;a1b22c333&quot;,&quot;[0-9]+&quot;,&quot;#&quot;,5)", "s:a1b22c333"},
          {"_xlfn.REGEXREPLACE(&quot;John Smith&quot;,&quot;(\\w+) (\\w+)&quot;,&quot;$2, $1&quot;)", "s:Smith, John"},
          {"_xlfn.REGEXREPLACE(&quot;AbA&quot;,&quot;a&quot;,&quot;x&quot;,0,1)", "s:xbx"},
          {"_xlfn.REGEXREPLACE(&quot;abc&quot;,&quot;&quot;,&quot;-&quot;)", "s:-a-b-c-"},
          {"_xlfn.REGEXREPLACE(&quot;abc&quot;,&quot;b&quot;,&quot;$9&quot;)", "e:#VALUE!"},
      },
      kInputs);
}

// An argument left out between commas: the function's default where it has
// one, else 0 or the empty text.
TEST(FileConformanceText, ArgumentsLeftOut) {
  CheckFileCases({
      {"IF(TRUE,,1)", "n:0"},
      {"CONCATENATE(&quot;a&quot;,,&quot;b&quot;)", "s:ab"},
      {"SUM(1,,2)", "n:3"},
      {"FIXED(1234.5,,)", "s:1,234.50"},
      {"&quot;[&quot;&amp;LEFT(&quot;abc&quot;,)&amp;&quot;]&quot;", "s:[]"},
  });
}

// Inside an array a function of single values is computed at each position,
// with the meaning files give it.
TEST(FileConformanceText, PositionByPositionInsideArrays) {
  CheckFileCases(
      {
          {"SUMPRODUCT(LEN(A1:A4))", "n:6"},  // TRUE counts its four letters
          {"SUMPRODUCT(_xlfn.UNICODE(B1:B4))", "n:394"},
          {"SUMPRODUCT(--_xlfn.REGEXTEST(B1:B4,&quot;[ab]&quot;))", "n:2"},
          {"SUMPRODUCT(--(LEFT(B1:B4)=&quot;c&quot;))", "n:1"},
      },
      kInputs);
}

// A workbook whose Z1 holds the formula as a dynamic array, so that its
// result spills; the values of the area from Z1 on, row by row.
std::vector<std::string> Spilled(const std::string& formula, int columns, int rows) {
  FileBook book;
  book.sheets[0].second = "<row r=\"1\"><c r=\"Z1\" cm=\"1\"><f t=\"array\" ref=\"Z1\">" + formula + "</f></c></row>";
  book.members.push_back({"xl/metadata.xml",
                          "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\">"
                          "<metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\"/>"
                          "</metadataTypes><futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst>"
                          "<ext uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\"><xda:dynamicArrayProperties "
                          "fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>"
                          "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata></metadata>"});
  auto workbook = LoadXlsxFromMemory(FileCasePackage(book, {}), nullptr);
  std::vector<std::string> out;
  if (!workbook) return out;
  Sheet* sheet = workbook->GetSheet(0);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 25; c < 25 + columns; ++c) {
      Cell* cell = sheet->GetCellDirect(r, c);
      out.push_back(cell ? FileValueText(cell->GetValue()) : "");
    }
  }
  return out;
}

TEST(FileConformanceText, SplitsAndExtractsSpill) {
  struct SpillCase {
    std::string formula;
    int columns, rows;
    std::vector<std::string> expected;
  };
  const SpillCase cases[] = {
      {"_xlfn.TEXTSPLIT(&quot;a,b,c&quot;,&quot;,&quot;)", 4, 1, {"s:a", "s:b", "s:c", ""}},
      // Rows shorter than the longest are padded with #N/A.
      {"_xlfn.TEXTSPLIT(&quot;a,b;c&quot;,&quot;,&quot;,&quot;;&quot;)", 2, 2, {"s:a", "s:b", "s:c", "e:#N/A"}},
      {"_xlfn.TEXTSPLIT(&quot;a,b;c&quot;,&quot;,&quot;,&quot;;&quot;,,,&quot;-&quot;)", 2, 2, {"s:a", "s:b", "s:c", "s:-"}},
      // Only rows: the column delimiter left out.
      {"_xlfn.TEXTSPLIT(&quot;a;b&quot;,,&quot;;&quot;)", 1, 2, {"s:a", "s:b"}},
      {"_xlfn.TEXTSPLIT(&quot;a,,b&quot;,&quot;,&quot;)", 3, 1, {"s:a", "s:", "s:b"}},
      {"_xlfn.TEXTSPLIT(&quot;a,,b&quot;,&quot;,&quot;,,TRUE)", 3, 1, {"s:a", "s:b", ""}},
      {"_xlfn.TEXTSPLIT(&quot;aXbxc&quot;,&quot;x&quot;,,,1)", 3, 1, {"s:a", "s:b", "s:c"}},
      {"_xlfn.TEXTSPLIT(&quot;a-b+c&quot;,{&quot;-&quot;,&quot;+&quot;})", 3, 1, {"s:a", "s:b", "s:c"}},
      {"_xlfn.TEXTSPLIT(&quot;abc&quot;,&quot;&quot;)", 1, 1, {"e:#VALUE!"}},
      {"_xlfn.REGEXEXTRACT(&quot;a1b22c333&quot;,&quot;[0-9]+&quot;,1)", 1, 4, {"s:1", "s:22", "s:333", ""}},
      {"_xlfn.REGEXEXTRACT(&quot;John Smith&quot;,&quot;(\\w+) (\\w+)&quot;,2)", 3, 1, {"s:John", "s:Smith", ""}},
  };
  for (const SpillCase& c : cases) {
    EXPECT_EQ(Spilled(c.formula, c.columns, c.rows), c.expected) << c.formula;
  }
}

}  // namespace
}  // namespace quadrell::test
