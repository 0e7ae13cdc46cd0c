// Tables of a file and the references that name their parts: the values the
// file's own programs compute, written back as read.
#include "loadsave/FileConformance.h"

namespace quadrell::test {
namespace {

std::string InlineText(const std::string& cell, const std::string& text) {
  return "<c r=\"" + cell + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
std::string Number(const std::string& cell, const std::string& number) {
  return "<c r=\"" + cell + "\"><v>" + number + "</v></c>";
}

// Sales (A1:C5): a header row, three data rows and a totals row; Odd (E1:F3):
// column names that need escapes, no totals row.
FileBook TablesBook() {
  FileBook book;
  book.sheets[0].second =
      "<row r=\"1\">" + InlineText("A1", "Region") + InlineText("B1", "Units") + InlineText("C1", "Unit Price") + InlineText("E1", "#Id") +
      InlineText("F1", "Cost [EUR]") + "</row>" +
      "<row r=\"2\">" + InlineText("A2", "North") + Number("B2", "10") + Number("C2", "2.5") + Number("E2", "1") +
      Number("F2", "7") + "</row>" +
      "<row r=\"3\">" + InlineText("A3", "South") + Number("B3", "20") + Number("C3", "3") + Number("E3", "2") +
      Number("F3", "8") + "</row>" +
      "<row r=\"4\">" + InlineText("A4", "North") + Number("B4", "5") + Number("C4", "4") + "</row>" +
      "<row r=\"5\">" + InlineText("A5", "Total") + Number("B5", "35") + "</row>";
  book.sheetExtra = {"<tableParts count=\"2\"><tablePart r:id=\"rId1\"/><tablePart r:id=\"rId2\"/></tableParts>"};
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  book.members = {
      {"xl/worksheets/_rels/sheet1.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" "
       "Target=\"../tables/table1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" "
       "Target=\"../tables/table2.xml\"/></Relationships>"},
      {"xl/tables/table1.xml",
       "<table " + ns + " id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"A1:C5\" totalsRowCount=\"1\">"
       "<autoFilter ref=\"A1:C4\"/><tableColumns count=\"3\">"
       "<tableColumn id=\"1\" name=\"Region\" totalsRowLabel=\"Total\"/>"
       "<tableColumn id=\"2\" name=\"Units\" totalsRowFunction=\"sum\"/>"
       "<tableColumn id=\"3\" name=\"Unit Price\"/></tableColumns>"
       "<tableStyleInfo name=\"TableStyleMedium2\" showRowStripes=\"1\"/></table>"},
      {"xl/tables/table2.xml",
       "<table " + ns + " id=\"2\" name=\"Odd\" displayName=\"Odd\" ref=\"E1:F3\">"
       "<autoFilter ref=\"E1:F3\"/><tableColumns count=\"2\">"
       "<tableColumn id=\"1\" name=\"#Id\"/><tableColumn id=\"2\" name=\"Cost [EUR]\"/></tableColumns></table>"},
  };
  return book;
}

TEST(FileConformanceTables, StructuredReferences) {
  // Case i stands in row i: the "this row" cases sit in the rows of the data.
  CheckFileCases(TablesBook(), {
                                   {"SUM(Sales[Units])", "n:35"},
                                   {"Sales[[#This Row],[Units]]", "n:10"},
                                   {"Sales[[#This Row],[Units]]*Sales[[#This Row],[Unit Price]]", "n:60"},
                                   {"Sales[@Units]+Sales[@[Unit Price]]", "n:9"},
                                   {"ROWS(Sales[#All])", "n:5"},
                                   {"ROWS(Sales[#Data])", "n:3"},
                                   {"COLUMNS(Sales[#Headers])", "n:3"},
                                   {"SUM(Sales[#Totals])", "n:35"},
                                   {"SUM(Sales[[Units]:[Unit Price]])", "n:44.5"},
                                   {"SUM(Sales[[#Data],[#Totals],[Units]])", "n:70"},
                                   {"ROWS(Sales[[#Headers],[#Data],[Region]])", "n:4"},
                                   {"SUM(Sales[Unit Price])", "n:9.5"},
                                   {"INDEX(Sales[Region],2)", "s:South"},
                                   {"VLOOKUP(&quot;South&quot;,Sales[#Data],2,FALSE)", "n:20"},
                                   {"SUM(Sales[])", "n:44.5"},
                                   {"SUM(Sales)", "n:44.5"},
                                   {"ROWS(Sales)", "n:3"},
                                   {"NoSuchTable", "e:#NAME?"},
                                   {"SUM(Odd['#Id])", "n:3"},
                                   {"SUM(Odd[Cost '[EUR']])", "n:15"},
                                   {"SUM(Odd[[#All],[Cost '[EUR']]])", "n:15"},
                                   {"ROWS(Sales[[#Data],[#Totals]])", "n:4"},
                               });
}

}  // namespace
}  // namespace quadrell::test
