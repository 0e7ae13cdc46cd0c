// Lookup and reference functions of files: XLOOKUP and XMATCH in every
// match and search mode, FILTER, SORTBY, ADDRESS, AREAS, INDEX over areas and
// whole lines, CHOOSE with positions, TRIMRANGE, and the references OFFSET and
// INDIRECT reach, which recalculate their cells when a value there changes.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

std::string Cell(const std::string& name, const std::string& value) {
  if (value.empty()) return "";
  if (value[0] == 's') return "<c r=\"" + name + "\" t=\"inlineStr\"><is><t>" + value.substr(2) + "</t></is></c>";
  return "<c r=\"" + name + "\"><v>" + value.substr(2) + "</v></c>";
}

// A1:A10 keys in no order (texts of two cases, duplicates, a blank in A7, a
// literal asterisk), B1:B10 = 1..10, C1:C10 = c1..c10, D1:D6 ascending
// 10..60, E1:E6 descending 60..10, F1:F5 ascending texts, H1:L2 a table across.
std::string LookupRows() {
  const char* keys[] = {"s:apple", "s:Banana", "n:10", "n:20", "s:banana", "n:30", "", "s:a*b", "n:20", "n:40"};
  const char* texts[] = {"ant", "bee", "cat", "dog", "eel"};
  const char* across[] = {"one", "two", "three", "four", "five"};
  std::string rows;
  for (int r = 1; r <= 10; ++r) {
    std::string n = std::to_string(r);
    std::string cells = Cell("A" + n, keys[r - 1]) + Cell("B" + n, "n:" + n) + Cell("C" + n, "s:c" + n);
    if (r <= 6) cells += Cell("D" + n, "n:" + std::to_string(10 * r)) + Cell("E" + n, "n:" + std::to_string(70 - 10 * r));
    if (r <= 5) cells += Cell("F" + n, std::string("s:") + texts[r - 1]);
    if (r <= 2) {
      for (int c = 0; c < 5; ++c) {
        std::string at = std::string(1, static_cast<char>('H' + c)) + n;
        cells += r == 1 ? Cell(at, "n:" + std::to_string(c + 1)) : Cell(at, std::string("s:") + across[c]);
      }
    }
    rows += "<row r=\"" + n + "\">" + cells + "</row>";
  }
  return rows;
}

TEST(FileConformanceLookupLibrary, XLookupExactAndWildcards) {
  CheckFileCases({
                     {"_xlfn.XLOOKUP(&quot;banana&quot;,A1:A10,B1:B10)", "n:2"},  // first, without case
                     {"_xlfn.XLOOKUP(&quot;banana&quot;,A1:A10,B1:B10,,0,-1)", "n:5"},  // from the end
                     {"_xlfn.XLOOKUP(20,A1:A10,C1:C10)", "s:c4"},
                     {"_xlfn.XLOOKUP(20,A1:A10,C1:C10,,0,-1)", "s:c9"},
                     {"_xlfn.XLOOKUP(25,A1:A10,B1:B10)", "e:#N/A"},
                     {"_xlfn.XLOOKUP(25,A1:A10,B1:B10,&quot;none&quot;)", "s:none"},
                     {"_xlfn.XLOOKUP(&quot;10&quot;,A1:A10,B1:B10)", "e:#N/A"},  // a text never finds a number
                     {"_xlfn.XLOOKUP(&quot;a*b&quot;,A1:A10,B1:B10)", "n:8"},  // exact: the asterisk is literal
                     {"_xlfn.XLOOKUP(&quot;b*&quot;,A1:A10,B1:B10)", "e:#N/A"},
                     {"_xlfn.XLOOKUP(&quot;b*&quot;,A1:A10,B1:B10,,2)", "n:2"},
                     {"_xlfn.XLOOKUP(&quot;?pple&quot;,A1:A10,B1:B10,,2)", "n:1"},
                     {"_xlfn.XLOOKUP(&quot;a~*b&quot;,A1:A10,B1:B10,,2)", "n:8"},
                     {"_xlfn.XLOOKUP(&quot;b*&quot;,A1:A10,B1:B10,,2,-1)", "n:5"},
                     {"_xlfn.XLOOKUP(3,H1:L1,H2:L2)", "s:three"},  // across
                     {"SUM(_xlfn.XLOOKUP(&quot;Banana&quot;,A1:A10,B1:D10))", "n:22"},  // a whole row
                     {"SUM(B1:_xlfn.XLOOKUP(30,A1:A10,B1:B10))", "n:21"},  // the result is a reference
                     {"_xlfn.XLOOKUP(D1,A:A,B:B)", "n:3"},
                     {"_xlfn.XLOOKUP(&quot;zzz&quot;,A:A,B:B,&quot;missing&quot;,0,-1)", "s:missing"},
                     {"_xlfn.XLOOKUP(1/0,A1:A10,B1:B10)", "e:#DIV/0!"},
                     {"_xlfn.XLOOKUP(20,A1:A10,B1:B5)", "e:#VALUE!"},  // sizes differ
                     {"_xlfn.XLOOKUP(20,A1:B10,C1:C10)", "e:#VALUE!"},  // not a line
                     {"_xlfn.XLOOKUP(20,A1:A10,B1:B10,,3)", "e:#VALUE!"},
                     {"_xlfn.XLOOKUP(20,A1:A10,B1:B10,,0,0)", "e:#VALUE!"},
                     {"SUM(_xlfn.XLOOKUP({20,40},A1:A10,B1:B10))", "n:14"},  // a result per key
                 },
                 LookupRows());
}

TEST(FileConformanceLookupLibrary, XLookupNearestAndBinary) {
  CheckFileCases({
                     {"_xlfn.XLOOKUP(35,D1:D6,D1:D6,,-1)", "n:30"},
                     {"_xlfn.XLOOKUP(35,D1:D6,D1:D6,,1)", "n:40"},
                     {"_xlfn.XLOOKUP(40,D1:D6,B1:B6,,-1)", "n:4"},  // an exact match wins
                     {"_xlfn.XLOOKUP(5,D1:D6,D1:D6,,-1)", "e:#N/A"},
                     {"_xlfn.XLOOKUP(65,D1:D6,D1:D6,,1)", "e:#N/A"},
                     {"_xlfn.XLOOKUP(35,E1:E6,B1:B6,,-1)", "n:4"},  // nearest needs no order
                     {"_xlfn.XLOOKUP(35,E1:E6,B1:B6,,1)", "n:3"},
                     {"_xlfn.XLOOKUP(&quot;cow&quot;,F1:F5,B1:B5,,-1)", "n:3"},
                     {"_xlfn.XLOOKUP(&quot;COW&quot;,F1:F5,B1:B5,,1)", "n:4"},
                     {"_xlfn.XLOOKUP(40,D1:D6,B1:B6,,0,2)", "n:4"},
                     {"_xlfn.XLOOKUP(45,D1:D6,B1:B6,,0,2)", "e:#N/A"},
                     {"_xlfn.XLOOKUP(45,D1:D6,B1:B6,,-1,2)", "n:4"},
                     {"_xlfn.XLOOKUP(45,D1:D6,B1:B6,,1,2)", "n:5"},
                     {"_xlfn.XLOOKUP(5,D1:D6,B1:B6,,-1,2)", "e:#N/A"},
                     {"_xlfn.XLOOKUP(45,E1:E6,B1:B6,,-1,-2)", "n:3"},
                     {"_xlfn.XLOOKUP(45,E1:E6,B1:B6,,1,-2)", "n:2"},
                     {"_xlfn.XLOOKUP(&quot;dog&quot;,F1:F5,B1:B5,,0,2)", "n:4"},
                     {"_xlfn.XLOOKUP(&quot;b&quot;,F1:F5,B1:B5,,1,2)", "n:2"},
                 },
                 LookupRows());
}

TEST(FileConformanceLookupLibrary, XMatch) {
  CheckFileCases({
                     {"_xlfn.XMATCH(&quot;banana&quot;,A1:A10)", "n:2"},
                     {"_xlfn.XMATCH(&quot;banana&quot;,A1:A10,0,-1)", "n:5"},
                     {"_xlfn.XMATCH(35,D1:D6)", "e:#N/A"},
                     {"_xlfn.XMATCH(35,D1:D6,-1)", "n:3"},
                     {"_xlfn.XMATCH(35,D1:D6,1)", "n:4"},
                     {"_xlfn.XMATCH(&quot;c*&quot;,F1:F5,2)", "n:3"},
                     {"_xlfn.XMATCH(45,E1:E6,1,-2)", "n:2"},
                     {"_xlfn.XMATCH(40,D1:D6,0,2)", "n:4"},
                     {"_xlfn.XMATCH(4,H1:L1)", "n:4"},
                     {"SUM(_xlfn.XMATCH({20,30},D1:D6))", "n:5"},
                     {"_xlfn.XMATCH(1,D1:E6)", "e:#VALUE!"},
                     {"_xlfn.XMATCH(1,D1:D6,5)", "e:#VALUE!"},
                     {"_xlfn.XMATCH(#N/A,D1:D6)", "e:#N/A"},
                 },
                 LookupRows());
}

TEST(FileConformanceLookupLibrary, FilterSortAndSortBy) {
  CheckFileCases({
                     {"SUM(_xlfn._xlws.FILTER(B1:B10,B1:B10&gt;5))", "n:40"},
                     {"ROWS(_xlfn._xlws.FILTER(B1:C10,B1:B10&gt;5))", "n:5"},
                     {"COLUMNS(_xlfn._xlws.FILTER(B1:C10,B1:B10&gt;5))", "n:2"},
                     {"INDEX(_xlfn._xlws.FILTER(C1:C10,B1:B10&gt;8),1)", "s:c9"},
                     {"INDEX(_xlfn._xlws.FILTER(D1:D6,(D1:D6&gt;20)*(D1:D6&lt;50)),2)", "n:40"},
                     {"SUM(_xlfn._xlws.FILTER(H1:L1,H1:L1&gt;3))", "n:9"},  // columns by an include row
                     {"_xlfn._xlws.FILTER(B1:B10,B1:B10&gt;50)", "e:#CALC!"},
                     {"_xlfn._xlws.FILTER(B1:B10,B1:B10&gt;50,&quot;none&quot;)", "s:none"},
                     {"_xlfn._xlws.FILTER(B1:B10,B1:B5&gt;1)", "e:#VALUE!"},
                     {"_xlfn._xlws.FILTER(B1:B10,A1:A10)", "e:#VALUE!"},  // texts do not say yes or no
                     {"_xlfn._xlws.FILTER(B1:B3,{1;#N/A;1})", "e:#N/A"},
                     {"INDEX(_xlfn.SORTBY(F1:F5,E1:E5),1)", "s:eel"},
                     {"INDEX(_xlfn.SORTBY(F1:F5,E1:E5,-1),1)", "s:ant"},
                     {"INDEX(_xlfn.SORTBY(C1:C3,{2;1;2},1,B1:B3,-1),2)", "s:c3"},  // the second key breaks ties
                     {"INDEX(_xlfn.SORTBY(C1:C3,{2;1;2}),3)", "s:c3"},  // stable
                     {"INDEX(_xlfn.SORTBY(H2:L2,H1:L1,-1),1,1)", "s:five"},
                     {"INDEX(_xlfn._xlws.SORT(A1:B10,{1,2},{1,-1}),2,2)", "n:9"},  // keys with their own orders
                     {"INDEX(_xlfn._xlws.SORT(A1:B10,{1,2}),2,2)", "n:4"},
                     {"_xlfn._xlws.SORT(A1:B10,{1,3})", "e:#VALUE!"},
                     {"INDEX(_xlfn._xlws.SORT(D1:D6*-1),1)", "n:-60"},
                     {"_xlfn.SORTBY(F1:F5,E1:E4)", "e:#VALUE!"},
                     {"_xlfn.SORTBY(F1:F5,E1:E5,2)", "e:#VALUE!"},
                 },
                 LookupRows());
}

TEST(FileConformanceLookupLibrary, AddressAreasAndHyperlink) {
  CheckFileCases({
                     {"ADDRESS(2,3)", "s:$C$2"},
                     {"ADDRESS(2,3,2)", "s:C$2"},
                     {"ADDRESS(2,3,3)", "s:$C2"},
                     {"ADDRESS(2,3,4)", "s:C2"},
                     {"ADDRESS(2,3,1,FALSE)", "s:R2C3"},
                     {"ADDRESS(2,3,2,FALSE)", "s:R2C[3]"},
                     {"ADDRESS(2,3,3,FALSE)", "s:R[2]C3"},
                     {"ADDRESS(2,3,4,FALSE)", "s:R[2]C[3]"},
                     {"ADDRESS(2.9,3.9)", "s:$C$2"},
                     {"ADDRESS(1,27,1,TRUE,&quot;Sheet2&quot;)", "s:Sheet2!$AA$1"},
                     {"ADDRESS(1,1,1,TRUE,&quot;My Sheet&quot;)", "s:'My Sheet'!$A$1"},
                     {"ADDRESS(1048576,16384)", "s:$XFD$1048576"},
                     {"ADDRESS(0,1)", "e:#VALUE!"},
                     {"ADDRESS(1,16385)", "e:#VALUE!"},
                     {"ADDRESS(1,1,5)", "e:#VALUE!"},
                     {"ADDRESS(&quot;x&quot;,1)", "e:#VALUE!"},
                     {"ADDRESS(1/0,1)", "e:#DIV/0!"},
                     {"AREAS(A1:B2)", "n:1"},
                     {"AREAS(A1)", "n:1"},
                     {"AREAS((A1:B2,C3,D4:E5))", "n:3"},
                     {"HYPERLINK(&quot;http://example.com&quot;,&quot;Site&quot;)", "s:Site"},
                     {"HYPERLINK(&quot;http://example.com&quot;)", "s:http://example.com"},
                     {"HYPERLINK(&quot;http://example.com&quot;,5)", "n:5"},
                     {"HYPERLINK(1/0,&quot;a&quot;)", "e:#DIV/0!"},
                 },
                 LookupRows());
}

TEST(FileConformanceLookupLibrary, IndexChooseAndPositions) {
  CheckFileCases({
                     {"INDEX((A1:B3,D1:E6),2,2,2)", "n:50"},
                     {"INDEX((A1:B3,D1:E6),1,1)", "s:apple"},
                     {"INDEX((A1:B3,D1:E6),1,1,3)", "e:#REF!"},
                     {"SUM(INDEX((A1:B3,D1:E6),0,1,2))", "n:210"},
                     {"SUM(INDEX(D1:E6,0,2))", "n:210"},
                     {"SUM(INDEX(D1:E6,2,0))", "n:70"},
                     {"SUM(INDEX(D1:E6,2))", "n:70"},  // a column left out is the whole row
                     {"SUM(INDEX({1,2;3,4},0,2))", "n:6"},
                     {"INDEX(D1:E6,7,1)", "e:#REF!"},
                     {"SUM(D1:INDEX(D1:D6,3))", "n:60"},
                     {"ROWS(INDEX(D1:E6,0,1))", "n:6"},
                     {"CHOOSE(2,&quot;a&quot;,&quot;b&quot;,&quot;c&quot;)", "s:b"},
                     {"SUM(CHOOSE(2,B1:B3,D1:D3))", "n:60"},
                     {"VLOOKUP(&quot;c2&quot;,CHOOSE({1,2},C1:C10,B1:B10),2,FALSE)", "n:2"},
                     {"CHOOSE(4,&quot;a&quot;,&quot;b&quot;,&quot;c&quot;)", "e:#VALUE!"},
                     {"SUM(ROW(A2:A4))", "n:9"},
                     {"SUM(COLUMN(B1:D1))", "n:9"},
                     {"ROWS({1,2;3,4;5,6})", "n:3"},
                     {"COLUMNS({1,2;3,4;5,6})", "n:2"},
                     {"ROWS(_xlfn._xlws.FILTER(B1:B10,B1:B10&gt;7))", "n:3"},
                     {"ROWS(A:A)", "n:1048576"},
                     {"ROWS((A1:A2,C1:C2))", "e:#REF!"},
                     {"LOOKUP(3,H1:L2)", "s:three"},  // a table wider than high: across
                     {"LOOKUP(&quot;cow&quot;,F1:F5)", "s:cat"},
                     {"LOOKUP(0,D1:D6)", "e:#N/A"},
                     {"ROWS(_xlfn.TRIMRANGE(B1:B30))", "n:10"},
                     {"ROWS(_xlfn.TRIMRANGE(B:B))", "n:10"},
                     {"SUM(_xlfn.TRIMRANGE(B1:B30))", "n:55"},
                     {"ROWS(_xlfn.TRIMRANGE(B1:B30,1))", "n:30"},  // leading blanks only: none
                     {"COLUMNS(_xlfn.TRIMRANGE(G1:M2))", "n:5"},
                     {"COLUMNS(_xlfn.TRIMRANGE(G1:M2,3,2))", "n:6"},
                 },
                 LookupRows());
}

// The value of a cell of the sheet as the cases expect it.
std::string ValueAt(Sheet* sheet, int32_t row, int32_t column) {
  quadrell::Cell* cell = sheet->GetCellDirect(row, column);
  return cell ? FileValueText(cell->GetValue()) : "";
}

TEST(FileConformanceLookupLibrary, OffsetAndIndirectFollowTheCellsTheyReach) {
  // Z1 reads A2 through OFFSET, Z2 A3 through INDIRECT, Z3 A2 as R1C1 text
  // relative to its own row, Z4 the sum of what OFFSET spans.
  std::string rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                     "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>";
  FileBook book;
  book.sheets[0].second = rows;
  std::vector<FileCase> cases = {
      {"OFFSET(A1,1,0)", "n:2"},
      {"INDIRECT(&quot;A&quot;&amp;3)", "n:3"},
      {"INDIRECT(&quot;R[-1]C1&quot;,FALSE)", "n:2"},
      {"SUM(OFFSET(A1,0,0,B1))", "n:1"},
      {"INDIRECT(&quot;R[-3]C[-25]&quot;,FALSE)", "n:2"},
  };
  CheckFileCases(book, cases);
  auto workbook = LoadXlsxFromMemory(FileCasePackage(book, cases), nullptr);
  ASSERT_TRUE(workbook);
  Sheet* sheet = workbook->GetSheet(0);
  sheet->GetCellDirect(2, 0)->SetInput(u"20", u"en");
  sheet->GetCellDirect(3, 0)->SetInput(u"30", u"en");
  // Without waiting for the volatile recalculation, the readers show the new values.
  EXPECT_EQ(ValueAt(sheet, 1, 25), "n:20");
  EXPECT_EQ(ValueAt(sheet, 2, 25), "n:30");
  EXPECT_EQ(ValueAt(sheet, 3, 25), "n:20");
  // The area follows the height B1 gives: growing it reaches the next rows.
  sheet->GetCellDirect(1, 1)->SetInput(u"3", u"en");
  EXPECT_EQ(ValueAt(sheet, 4, 25), "n:51");
  sheet->GetCellDirect(3, 0)->SetInput(u"100", u"en");
  EXPECT_EQ(ValueAt(sheet, 4, 25), "n:121");
  // An OFFSET moved elsewhere stops reading the old cell.
  sheet->GetCellDirect(1, 1)->SetInput(u"1", u"en");
  EXPECT_EQ(ValueAt(sheet, 4, 25), "n:1");
  sheet->GetCellDirect(3, 0)->SetInput(u"7", u"en");
  EXPECT_EQ(ValueAt(sheet, 4, 25), "n:1");
}

}  // namespace
}  // namespace quadrell::test
