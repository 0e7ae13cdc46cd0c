// Lookups and criteria of file formulas: exact and ordered matches, wildcards,
// duplicates, keys not found, every criterion operator over numbers, texts
// and blanks, and whole-column ranges that must count the empty rows below
// the used area without reading them.
#include "FileConformance.h"

namespace quadrell::test {
namespace {

std::string Cell(const std::string& name, const std::string& value) {
  if (value.empty()) return "";
  if (value[0] == 's') return "<c r=\"" + name + "\" t=\"inlineStr\"><is><t>" + value.substr(2) + "</t></is></c>";
  return "<c r=\"" + name + "\"><v>" + value.substr(2) + "</v></c>";
}

// A: keys in no order (texts of two cases, duplicates, a blank, a literal
// asterisk, a number held as text); B: 1..20. F:G an ascending table, H a
// descending column, I:J ascending texts, K1:O2 a table across.
std::string LookupRows() {
  const char* keys[] = {"s:apple", "s:Banana", "n:10", "n:20", "s:banana", "n:30", "s:Cherry pie",
                        "",        "s:cherry", "n:20", "s:a*b",    "n:40", "s:10", "n:50",
                        "n:60",    "n:70",     "n:80", "n:90",     "n:100", "n:110"};
  const char* texts[] = {"ant", "bee", "cat", "dog", "eel"};
  const char* across[] = {"one", "two", "three", "four", "five"};
  std::string rows;
  for (int r = 1; r <= 20; ++r) {
    std::string n = std::to_string(r);
    std::string cells = Cell("A" + n, keys[r - 1]) + Cell("B" + n, "n:" + n) + Cell("F" + n, "n:" + std::to_string(10 * r)) +
                        Cell("G" + n, "s:g" + n) + Cell("H" + n, "n:" + std::to_string(210 - 10 * r));
    if (r <= 5) cells += Cell("I" + n, std::string("s:") + texts[r - 1]) + Cell("J" + n, "n:" + n);
    if (r <= 2) {
      for (int c = 0; c < 5; ++c) {
        std::string at = std::string(1, static_cast<char>('K' + c)) + n;
        cells += r == 1 ? Cell(at, "n:" + std::to_string(c + 1)) : Cell(at, std::string("s:") + across[c]);
      }
    }
    rows += "<row r=\"" + n + "\">" + cells + "</row>";
  }
  return rows;
}

TEST(FileConformanceLookup, ExactMatches) {
  CheckFileCases({
                     {"VLOOKUP(&quot;banana&quot;,A1:B20,2,FALSE)", "n:2"},  // first of two, without case
                     {"VLOOKUP(20,A1:B20,2,FALSE)", "n:4"},                  // first duplicate
                     {"VLOOKUP(25,A1:B20,2,FALSE)", "e:#N/A"},
                     {"VLOOKUP(&quot;durian&quot;,A1:B20,2,0)", "e:#N/A"},
                     {"VLOOKUP(&quot;b*&quot;,A1:B20,2,FALSE)", "n:2"},
                     {"VLOOKUP(&quot;?pple&quot;,A1:B20,2,FALSE)", "n:1"},
                     {"VLOOKUP(&quot;a~*b&quot;,A1:B20,2,FALSE)", "n:11"},
                     {"VLOOKUP(&quot;10&quot;,A1:B20,2,FALSE)", "n:13"},  // a text finds the text only
                     {"VLOOKUP(10,A1:B20,2,FALSE)", "n:3"},
                     {"VLOOKUP(20,A1:B20,3,FALSE)", "e:#REF!"},
                     {"VLOOKUP(20,A1:B20,0,FALSE)", "e:#VALUE!"},
                     {"MATCH(&quot;cherry&quot;,A1:A20,0)", "n:9"},
                     {"MATCH(40,A1:A20,0)", "n:12"},
                     {"MATCH(41,A1:A20,0)", "e:#N/A"},
                     {"INDEX(B1:B20,MATCH(30,A1:A20,0))", "n:6"},
                     {"INDEX(B1:B20,MATCH(31,A1:A20,0))", "e:#N/A"},  // not #VALUE!
                     {"VLOOKUP(20,A1:B20,MATCH(5,F1:F20,0),FALSE)", "e:#N/A"},
                     {"HLOOKUP(3,K1:O2,2,FALSE)", "s:three"},
                     {"HLOOKUP(6,K1:O2,2,FALSE)", "e:#N/A"},
                 },
                 LookupRows());
}

TEST(FileConformanceLookup, OrderedMatches) {
  CheckFileCases({
                     {"VLOOKUP(55,F1:G20,2)", "s:g5"},
                     {"VLOOKUP(60,F1:G20,2,TRUE)", "s:g6"},
                     {"VLOOKUP(5,F1:G20,2,TRUE)", "e:#N/A"},
                     {"VLOOKUP(1000,F1:G20,2)", "s:g20"},
                     {"MATCH(55,F1:F20,1)", "n:5"},
                     {"MATCH(55,F1:F20)", "n:5"},
                     {"MATCH(200,F1:F20)", "n:20"},
                     {"MATCH(55,H1:H20,-1)", "n:15"},
                     {"MATCH(250,H1:H20,-1)", "e:#N/A"},
                     {"MATCH(&quot;cow&quot;,I1:I5,1)", "n:3"},
                     {"MATCH(&quot;Zebra&quot;,I1:I5)", "n:5"},
                     {"MATCH(&quot;aa&quot;,I1:I5)", "e:#N/A"},
                     {"VLOOKUP(&quot;DOG&quot;,I1:J5,2,TRUE)", "n:4"},
                     {"HLOOKUP(3.5,K1:O2,2)", "s:three"},
                     {"LOOKUP(55,F1:F20,G1:G20)", "s:g5"},
                     {"LOOKUP(55,F1:G20)", "s:g5"},
                 },
                 LookupRows());
}

TEST(FileConformanceLookup, Criteria) {
  CheckFileCases({
                     {"COUNTIFS(A1:A20,&quot;banana&quot;)", "n:2"},
                     {"COUNTIFS(A1:A20,&quot;b*&quot;)", "n:2"},
                     {"COUNTIFS(A1:A20,&quot;*e*&quot;)", "n:3"},
                     {"COUNTIFS(A1:A20,&quot;?????&quot;)", "n:1"},
                     {"COUNTIFS(A1:A20,&quot;a~*b&quot;)", "n:1"},
                     {"COUNTIFS(A1:A20,&quot;*&quot;)", "n:7"},
                     {"COUNTIFS(A1:A20,20)", "n:2"},
                     {"COUNTIFS(A1:A20,&quot;20&quot;)", "n:2"},
                     {"COUNTIFS(A1:A20,&quot;&gt;=50&quot;)", "n:7"},
                     {"COUNTIFS(A1:A20,&quot;&gt;30&quot;)", "n:8"},
                     {"COUNTIFS(A1:A20,&quot;&lt;=20&quot;)", "n:3"},
                     {"COUNTIFS(A1:A20,&quot;&lt;&gt;20&quot;)", "n:18"},
                     {"COUNTIFS(A1:A20,&quot;&quot;)", "n:1"},
                     {"COUNTIFS(A1:A20,&quot;=&quot;)", "n:1"},
                     {"COUNTIFS(A1:A20,&quot;&lt;&gt;&quot;)", "n:19"},
                     {"COUNTIFS(A1:A20,&quot;&gt;b&quot;)", "n:4"},
                     {"COUNTIFS(A1:A20,&quot;&lt;c&quot;)", "n:5"},
                     {"COUNTIFS(A1:A20,&quot;&gt;15&quot;,B1:B20,&quot;&lt;10&quot;)", "n:2"},
                     {"SUMIF(A1:A20,&quot;banana&quot;,B1:B20)", "n:7"},
                     {"SUMIF(A1:A20,&quot;&gt;=50&quot;,B1:B20)", "n:119"},
                     {"SUMIF(A1:A20,&quot;&gt;=50&quot;)", "n:560"},
                     {"SUMIFS(B1:B20,A1:A20,&quot;&gt;15&quot;,A1:A20,&quot;&lt;45&quot;)", "n:32"},
                     {"SUMIFS(B1:B20,A1:A20,&quot;banana&quot;,B1:B20,&quot;&gt;3&quot;)", "n:5"},
                     {"AVERAGEIF(A1:A20,&quot;c*&quot;,B1:B20)", "n:8"},
                     {"AVERAGEIF(A1:A20,&quot;zzz&quot;,B1:B20)", "e:#DIV/0!"},
                 },
                 LookupRows());
}

// Ranges down to the sheet's last row: the empty rows below the data count
// where a criterion takes blanks, and lookups find what the data holds.
TEST(FileConformanceLookup, WholeColumns) {
  CheckFileCases({
                     {"COUNTIFS(A1:A1048576,&quot;&quot;)", "n:1048557"},
                     {"COUNTIFS(A1:A1048576,&quot;&lt;&gt;&quot;)", "n:19"},
                     {"COUNTIFS(A1:A1048576,&quot;&lt;&gt;20&quot;,B1:B1048576,&quot;&quot;)", "n:1048556"},
                     {"SUMIFS(B1:B1048576,A1:A1048576,&quot;&gt;=50&quot;)", "n:119"},
                     {"SUMIF(A1:A1048576,&quot;&lt;&gt;&quot;,B1:B1048576)", "n:202"},
                     {"MATCH(&quot;cherry&quot;,A1:A1048576,0)", "n:9"},
                     {"VLOOKUP(110,A1:B1048576,2,FALSE)", "n:20"},
                     {"MATCH(1000,F1:F1048576)", "n:20"},
                 },
                 LookupRows());
}

}  // namespace
}  // namespace quadrell::test
