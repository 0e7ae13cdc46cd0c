// Tables in files: read into the sheet, computed through their references,
// following inserted rows and columns, and written back with what the part
// held beyond them.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "loadsave/FileConformance.h"
#include "model/Table.h"

namespace quadrell {
namespace {

using test::FileBook;

// Builds one cell element. The t attribute is left out when type is empty, so CellXml("B2",
// "<v>10</v>") gives a plain number cell <c r="B2"><v>10</v></c>.
std::string CellXml(const std::string& name, const std::string& inner, const std::string& type = "") {
  return "<c r=\"" + name + "\"" + (type.empty() ? "" : " t=\"" + type + "\"") + ">" + inner + "</c>";
}
std::string Label(const std::string& name, const std::string& text) {
  // An inline string cell, so the package needs no shared strings part.
  return CellXml(name, "<is><t>" + text + "</t></is>", "inlineStr");
}
std::string Num(const std::string& name, const std::string& number) { return CellXml(name, "<v>" + number + "</v>"); }
std::string Formula(const std::string& name, const std::string& formula) {
  // Writes only the formula with no cached value, so every number checked later must come from
  // computing it on load.
  return CellXml(name, "<f>" + formula + "</f>");
}

// Relationship rId1 points the sheet at the table part. The tablePart added in SalesBook names the
// same rId1, and the table is found through that link.
constexpr const char* kRelations =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" "
    "Target=\"../tables/table1.xml\"/></Relationships>";

// Sales (A1:D4) with a calculated column Amount, written in the long form in
// D2 and without the table's name in D3 and D4; F1 sums a column. The part
// holds what the model does not: a sort state, an extension, an id of another namespace.
FileBook SalesBook(const std::string& tablePart = "") {
  FileBook book;
  // Row 1 holds the four headers that name the table's columns, plus F1 outside the table summing
  // Units: 10+20+5 = 35. Amount per row is 10*2 = 20, 20*3 = 60 and 5*4 = 20.
  book.sheets[0].second =
      "<row r=\"1\">" + Label("A1", "Region") + Label("B1", "Units") + Label("C1", "Price") + Label("D1", "Amount") +
      Formula("F1", "SUM(Sales[Units])") + "</row>" +
      "<row r=\"2\">" + Label("A2", "North") + Num("B2", "10") + Num("C2", "2") +
      Formula("D2", "Sales[[#This Row],[Units]]*Sales[[#This Row],[Price]]") + "</row>" +
      "<row r=\"3\">" + Label("A3", "South") + Num("B3", "20") + Num("C3", "3") + Formula("D3", "[@Units]*[@Price]") +
      "</row>" +
      "<row r=\"4\">" + Label("A4", "West") + Num("B4", "5") + Num("C4", "4") + Formula("D4", "[@Units]*[@Price]") +
      "</row>";
  // Names rId1 of kRelations as the sheet's one table.
  book.sheetExtra = {"<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>"};
  // An empty tablePart selects the full Sales part. The broken-part test passes its own text here
  // while the sheet and relations stay the same.
  std::string part =
      tablePart.empty()
          ? "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" id=\"3\" "
            "xr:uid=\"{11111111-2222-3333-4444-555555555555}\" name=\"Table3\" displayName=\"Sales\" ref=\"A1:D4\">"
            "<autoFilter ref=\"A1:D4\"/><sortState ref=\"A2:D4\"><sortCondition ref=\"B2:B4\"/></sortState>"
            "<tableColumns count=\"4\"><tableColumn id=\"1\" name=\"Region\"/><tableColumn id=\"2\" name=\"Units\"/>"
            "<tableColumn id=\"3\" name=\"Price\"/><tableColumn id=\"4\" name=\"Amount\" dataDxfId=\"0\">"
            "<calculatedColumnFormula>Sales[[#This Row],[Units]]*Sales[[#This Row],[Price]]</calculatedColumnFormula>"
            "</tableColumn></tableColumns>"
            "<tableStyleInfo name=\"TableStyleLight9\" showFirstColumn=\"0\" showRowStripes=\"1\"/>"
            "<extLst><ext uri=\"{504A1905-F514-4f6f-8877-14C23A59335A}\"><keep xmlns=\"urn:kept\" a=\"1\"/></ext></extLst>"
            "</table>"
          : tablePart;
  // The rels member must be there too, or the tablePart id has nothing to point at.
  book.members = {{"xl/worksheets/_rels/sheet1.xml.rels", kRelations}, {"xl/tables/table1.xml", part}};
  return book;
}

// damage, when given, receives the text that names damaged parts; the tests expect it empty for a
// sound file.
std::unique_ptr<Workbook> Load(const std::string& package, std::u16string* damage = nullptr) {
  return LoadXlsxFromMemory(package, nullptr, damage);
}

// Walks every member and keeps the bytes of the one with the given name. The result is empty when
// the package does not open or has no such member.
std::string Member(const std::string& package, const std::string& name) {
  auto reader = PackageReader::OpenMemory(package);
  std::string bytes;
  while (reader && reader->Next()) {
    if (reader->Name() == name) reader->Read(bytes);
  }
  return bytes;
}

// The cell and its value must exist, as neither pointer is checked.
double NumberAt(Sheet* sheet, int32_t row, int32_t column) {
  return sheet->GetCellDirect(row, column)->GetValue()->Number();
}

TEST(XlsxTables, ReadComputedAndWrittenBackWithWhatTheyHold) {
  std::u16string damage;
  auto book = Load(test::FileCasePackage(SalesBook(), {}), &damage);
  ASSERT_TRUE(book);
  EXPECT_TRUE(damage.empty()) << Utf16ToUtf8(damage);
  Sheet* sheet = book->GetSheet(0);
  ASSERT_EQ(sheet->GetTableCount(), 1);
  const Table* table = sheet->GetTable(0);
  EXPECT_EQ(table->GetName(), u"Sales");
  // The file's name Table3 and id 3 are kept apart from the display name Sales that formulas use.
  EXPECT_EQ(table->GetFileName(), u"Table3");
  EXPECT_EQ(table->GetId(), 3u);
  // Rows count from 1 and columns from 0 here, so ref A1:D4 gives rows 1 to 4 and columns 0 to 3.
  EXPECT_EQ(table->FirstRow(), 1);
  EXPECT_EQ(table->LastRow(), 4);
  EXPECT_EQ(table->FirstColumn(), 0);
  EXPECT_EQ(table->LastColumn(), 3);
  EXPECT_EQ(table->HeaderRows(), 1);
  EXPECT_EQ(table->TotalsRows(), 0);
  ASSERT_EQ(table->Columns().size(), 4u);
  EXPECT_EQ(table->Columns()[2].name, u"Price");
  EXPECT_EQ(table->Columns()[3].calculatedFormula, u"Sales[[#This Row],[Units]]*Sales[[#This Row],[Price]]");
  EXPECT_EQ(table->GetStyleName(), u"TableStyleLight9");
  // The long form in D2 and the [@...] form in D3 and D4 give 20, 60 and 20, and F1 sums Units to
  // 35.
  EXPECT_EQ(NumberAt(sheet, 2, 3), 20);
  EXPECT_EQ(NumberAt(sheet, 3, 3), 60);
  EXPECT_EQ(NumberAt(sheet, 4, 3), 20);
  EXPECT_EQ(NumberAt(sheet, 1, 5), 35);
  // A changed input reaches the formulas that name the table.
  sheet->GetCellDirect(3, 1)->SetInput(u"30");
  // B3 goes from 20 to 30, so D3 becomes 30*3 = 90 and F1 becomes 10+30+5 = 45.
  EXPECT_EQ(NumberAt(sheet, 3, 3), 90);
  EXPECT_EQ(NumberAt(sheet, 1, 5), 45);

  std::string saved;
  ASSERT_TRUE(SaveXlsxToMemory(*book, saved));
  std::string part = Member(saved, "xl/tables/table1.xml");
  // Every piece must come back in the saved table part: the sort state, the extension and the
  // revision id the model does not use, and the column formula, style, range and both names.
  for (const char* kept : {"sortState", "sortCondition", "extLst", "urn:kept", "xr:uid=\"{11111111-2222-3333-4444-555555555555}\"",
                           "dataDxfId=\"0\"", "calculatedColumnFormula", "TableStyleLight9", "ref=\"A1:D4\"",
                           "displayName=\"Sales\"", "name=\"Table3\""}) {
    EXPECT_NE(part.find(kept), std::string::npos) << kept << " lost from " << part;
  }
  // The content types and the sheet relations must still list the table part.
  EXPECT_NE(Member(saved, "[Content_Types].xml").find("/xl/tables/table1.xml"), std::string::npos);
  EXPECT_NE(Member(saved, "xl/worksheets/_rels/sheet1.xml.rels").find("../tables/table1.xml"), std::string::npos);
  std::string sheetXml = Member(saved, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheetXml.find("<tablePart r:id="), std::string::npos);
  // The short [@Units] form is saved as written, not turned into the long form.
  EXPECT_EQ(test::FindSavedCell(sheetXml, "D3").formula, "[@Units]*[@Price]");
  // The long form is compared after unescaping, so an escaped form in the saved XML also matches.
  EXPECT_EQ(test::XmlUnescaped(test::FindSavedCell(sheetXml, "D2").formula),
            "Sales[[#This Row],[Units]]*Sales[[#This Row],[Price]]");

  auto again = Load(saved, &damage);
  ASSERT_TRUE(again);
  EXPECT_TRUE(damage.empty()) << Utf16ToUtf8(damage);
  ASSERT_EQ(again->GetSheet(0)->GetTableCount(), 1);
  // The reloaded book has one table again and computes F1 to 45 from the changed input.
  EXPECT_EQ(NumberAt(again->GetSheet(0), 1, 5), 45);

  // Other programs see the same table.
  test::TempFolder folder;
  std::string path = folder.File("tables.xlsx");
  ASSERT_TRUE(SaveXlsx(*book, path));
  // The script prints each table as name=ref:columns, with tables joined by ';'.
  std::string seen = test::RunPython(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "print(';'.join(t.displayName + '=' + t.ref + ':' + ','.join(c.name for c in t.tableColumns) for t in ws.tables.values()))\n",
      path);
  // Without openpyxl the check is skipped instead of failed.
  if (seen.find("No module named") == std::string::npos) {
    EXPECT_EQ(seen, "Sales=A1:D4:Region,Units,Price,Amount\n");
  }
}

TEST(XlsxTables, FollowInsertedAndDeletedLines) {
  auto book = Load(test::FileCasePackage(SalesBook(), {}));
  ASSERT_TRUE(book);
  Sheet* sheet = book->GetSheet(0);
  const Table* table = sheet->GetTable(0);
  // A row inside the table widens it and every reference to a column.
  sheet->InsertRow(3);
  EXPECT_EQ(table->LastRow(), 5);
  sheet->GetCellDirect(3, 1)->SetInput(u"7");
  // The new row 3 starts empty; Units 7 there makes the sum 35+7 = 42.
  EXPECT_EQ(NumberAt(sheet, 1, 5), 42);
  // A row above moves it; one below leaves it.
  sheet->InsertRow(1);
  sheet->InsertRow(8);
  EXPECT_EQ(table->FirstRow(), 2);
  EXPECT_EQ(table->LastRow(), 6);
  // The rows are now header 2, North 3, the new row 4, South 5 and West 6. Deleting row 4 drops
  // the 7, so the table ends at row 5 and F2, where F1 moved to, sums back to 35.
  sheet->DeleteRow(4);
  EXPECT_EQ(table->LastRow(), 5);
  EXPECT_EQ(NumberAt(sheet, 2, 5), 35);
  // A column inside is a new column of the table; the calculated column still finds its own.
  sheet->InsertColumn(2);
  ASSERT_EQ(table->Columns().size(), 5u);
  EXPECT_EQ(table->Columns()[2].name, u"Column5");
  EXPECT_EQ(table->ColumnNamed(u"price"), 3);
  // Row 4 is South and column 4 now holds Amount: 20*3 = 60, so the formula still finds Units and
  // Price by name.
  EXPECT_EQ(NumberAt(sheet, 4, 4), 60);
  // Removing Region moves the table back to columns 0 to 3.
  sheet->DeleteColumn(0);
  EXPECT_EQ(table->FirstColumn(), 0);
  EXPECT_EQ(table->LastColumn(), 3);

  std::string saved;
  ASSERT_TRUE(SaveXlsxToMemory(*book, saved));
  std::string part = Member(saved, "xl/tables/table1.xml");
  // The saved ref covers rows 2 to 5 and columns A to D, with four columns and no Region column.
  EXPECT_NE(part.find("ref=\"A2:D5\""), std::string::npos) << part;
  EXPECT_NE(part.find("count=\"4\""), std::string::npos) << part;
  EXPECT_EQ(part.find("name=\"Region\""), std::string::npos) << part;
  auto again = Load(saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(NumberAt(again->GetSheet(0), 2, 5), 35);
}

TEST(XlsxTables, BrokenPartsAreCountedAndUnknownNamesKeepTheCachedValue) {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  struct Case {
    const char* what;
    std::string part;
  };
  std::vector<Case> cases = {
      {"no block", "<table " + ns + " id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"nowhere\"/>"},
      {"columns that do not fit", "<table " + ns + " id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"A1:D4\">"
                                  "<tableColumns count=\"1\"><tableColumn id=\"1\" name=\"A\"/></tableColumns></table>"},
      {"not well-formed", "<table " + ns + " id=\"1\" name=\"Sales\""},
  };
  for (const Case& c : cases) {
    std::u16string damage;
    auto book = Load(test::FileCasePackage(SalesBook(c.part), {}), &damage);
    ASSERT_TRUE(book) << c.what;
    // Each case names the table part in the damage text and drops the table, yet the book still
    // loads.
    EXPECT_NE(Utf16ToUtf8(damage).find("xl/tables/table1.xml"), std::string::npos) << c.what;
    EXPECT_EQ(book->GetSheet(0)->GetTableCount(), 0) << c.what;
  }
  // A reference to a table or column that does not exist is not computed.
  FileBook book = SalesBook();
  // A9 names an unknown table and B9 an unknown column of Sales, with cached values 3 and 4.
  book.sheets[0].second += "<row r=\"9\">" + CellXml("A9", "<f>SUM(Nope[Units])</f><v>3</v>") +
                           CellXml("B9", "<f>SUM(Sales[Nope])</f><v>4</v>") + "</row>";
  auto loaded = Load(test::FileCasePackage(book, {}));
  ASSERT_TRUE(loaded);
  // Neither formula is computed, so the cached values stay.
  EXPECT_EQ(NumberAt(loaded->GetSheet(0), 9, 0), 3);
  EXPECT_EQ(NumberAt(loaded->GetSheet(0), 9, 1), 4);
  std::string saved;
  ASSERT_TRUE(SaveXlsxToMemory(*loaded, saved));
  // The formula text is written back unchanged.
  EXPECT_EQ(test::FindSavedCell(Member(saved, "xl/worksheets/sheet1.xml"), "A9").formula, "SUM(Nope[Units])");
}

}  // namespace
}  // namespace quadrell
