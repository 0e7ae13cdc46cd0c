#include "loadsave/XlsxDamage.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "context/ApplicationContext.h"
#include "loadsave/Container.h"
#include "loadsave/LoadSaveXlsx.h"
#include "model/Cell.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "object/Comment.h"
#include "object/Image.h"
#include "object/ImageCodec.h"
#include "object/LineChart.h"
#include "object/SheetAnchor.h"
#include "value/Unicode.h"
#include "value/Value.h"

namespace quadrell {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

std::string Pack(const Members& members) {
  PackageWriter writer;
  for (const auto& [name, bytes] : members) EXPECT_TRUE(writer.AddMember(name, bytes));
  std::string zip;
  EXPECT_TRUE(writer.Finish(zip));
  return zip;
}

Members Unpack(const std::string& zip) {
  Members members;
  auto reader = PackageReader::OpenMemory(zip);
  while (reader && reader->Next()) {
    std::string bytes;
    EXPECT_TRUE(reader->Read(bytes));
    members.emplace_back(reader->Name(), std::move(bytes));
  }
  return members;
}

// Flips the CRC-32 the central directory gives the member: its data inflates
// as ever but no longer matches.
void BreakChecksum(std::string& zip, const std::string& member) {
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
    size_t nameLength = static_cast<uint8_t>(zip[at + 28]) | static_cast<uint8_t>(zip[at + 29]) << 8;
    if (zip.compare(at + 46, nameLength, member) != 0) continue;
    zip[at + 16] = static_cast<char>(zip[at + 16] ^ 0x55);
    return;
  }
  ADD_FAILURE() << member << " not in the directory";
}

// Something of every kind a package spreads over its parts: two named sheets,
// a shared text with a fill, a picture, a chart, a comment shown on the sheet
// and a link, written by our own writer.
Members SampleMembers() {
  Workbook book(u"b", nullptr);
  Sheet* data = book.GetActiveSheet();
  data->SetName(u"Data sheet");
  Cell* a1 = data->GetCellDirect(1, 0);
  a1->SetInput(u"North");
  StyleRecord filled = a1->CopyStyle();
  filled.fillColor = 0x00FF00;
  a1->SetStyle(filled);
  for (int r = 2; r <= 5; ++r) data->GetCellDirect(r, 1)->SetValue(NewNumber(r * 1.5));
  data->GetCellDirect(7, 0)->SetValue(NewHyperlink(u"site", u"https://example.org/"));
  data->AddObject(std::make_unique<ObjectAnchor>(
      data, data->GetCellDirect(2, 3), std::make_unique<LineChart>(data, ChartBlock{1, 2, 1, 5}, kChartLine), 0, 0));
  PixelImage pixels(6, 4);
  for (auto& b : pixels.rgba) b = 200;
  data->AddObject(std::make_unique<ObjectAnchor>(data, data->GetCellDirect(9, 1),
                                                 ImageFromMemory(*EncodeJpeg(pixels), 60, 40, u"photo.jpg"), 0, 0));
  Cell* noted = data->GetCellDirect(3, 0);
  noted->SetComment(KeepRecord(std::make_unique<CommentRecord>(u"Ann", u"look here", noted)));
  ShowComment(data, noted);
  book.AddSheet(u"Second")->GetCellDirect(1, 0)->SetValue(NewNumber(2));
  std::string zip;
  EXPECT_TRUE(SaveXlsxToMemory(book, zip));
  return Unpack(zip);
}

// What of the sample a load brought back.
struct Loaded {
  std::vector<std::u16string> names;
  std::u16string a1;
  bool filled = false;
  int pictures = 0, charts = 0;
  bool comment = false, commentShown = false, link = false;
  bool operator==(const Loaded&) const = default;
};

void PrintTo(const Loaded& l, std::ostream* out) {
  *out << "{names";
  for (const auto& n : l.names) *out << " '" << Utf16ToUtf8(n) << "'";
  *out << ", A1 '" << Utf16ToUtf8(l.a1) << "', filled " << l.filled << ", pictures " << l.pictures << ", charts "
       << l.charts << ", comment " << l.comment << ", shown " << l.commentShown << ", link " << l.link << "}";
}

Loaded Observe(Workbook& book) {
  Loaded seen;
  for (int32_t i = 0; i < book.GetSheetCount(); ++i) seen.names.push_back(book.GetSheet(i)->GetName());
  Sheet* s = book.GetSheet(0);
  seen.a1 = s->GetCellText(1, 0);
  seen.filled = s->GetCellDirect(1, 0)->GetStyle()->fillColor == 0x00FF00;
  s->ResetObjects(1);
  while (SheetAnchor* anchor = s->NextObject()) {
    seen.pictures += anchor->GetKind() == kObjectImage;
    seen.charts += anchor->GetKind() == kObjectChart;
  }
  const CommentRecord* comment = s->GetCellDirect(3, 0)->GetComment();
  seen.comment = comment && comment->GetText() == u"look here";
  seen.commentShown = comment && s->GetCommentObject(comment);
  seen.link = s->GetCellDirect(7, 0)->GetValue()->Kind() == ValueKind::Hyperlink;
  return seen;
}

std::string MediaOf(const Members& members) {
  for (const auto& [name, bytes] : members)
    if (name.starts_with("xl/media/")) return name;
  return "xl/media/missing";
}

// Each part damaged or taken away: the message names it, and everything
// that did not live in it loads as before.
TEST(XlsxDamage, EveryLostPartIsNamedAndTheRestLoads) {
  const Members sample = SampleMembers();
  const Loaded whole{{u"Data sheet", u"Second"}, u"North", true, 1, 1, true, true, true};
  {
    std::u16string damage = u"stale";
    auto book = LoadXlsxFromMemory(Pack(sample), nullptr, &damage);
    ASSERT_TRUE(book);
    EXPECT_EQ(damage, u"");
    ASSERT_EQ(Observe(*book), whole);
  }
  enum Harm { kCut, kRemove, kBadChecksum };
  struct Case {
    std::string member;
    Harm harm;
    std::function<void(Loaded&)> loses;
  } cases[] = {
      // Sheets keep their names: by the ids where the relationships are read,
      // by the members' numbers where they are gone.
      {"xl/_rels/workbook.xml.rels", kCut, [](Loaded&) {}},
      {"xl/_rels/workbook.xml.rels", kRemove, [](Loaded&) {}},
      // Without their names the sheets lose the chart that refers to its cells by the name.
      {"xl/workbook.xml", kCut, [](Loaded& l) { l.names = {u"", u""}, l.charts = 0; }},
      {"xl/worksheets/sheet1.xml", kBadChecksum, [](Loaded&) {}},
      {"xl/worksheets/sheet2.xml", kRemove, [](Loaded& l) { l.names = {u"Data sheet"}; }},
      {"xl/worksheets/_rels/sheet1.xml.rels", kCut,
       [](Loaded& l) { l.pictures = l.charts = 0, l.comment = l.commentShown = l.link = false; }},
      {"xl/drawings/drawing1.xml", kCut, [](Loaded& l) { l.pictures = l.charts = 0; }},
      {"xl/drawings/_rels/drawing1.xml.rels", kRemove, [](Loaded& l) { l.pictures = l.charts = 0; }},
      {"xl/charts/chart1.xml", kBadChecksum, [](Loaded& l) { l.charts = 0; }},
      {MediaOf(sample), kRemove, [](Loaded& l) { l.pictures = 0; }},
      {MediaOf(sample), kBadChecksum, [](Loaded& l) { l.pictures = 0; }},
      {"xl/comments1.xml", kCut, [](Loaded& l) { l.comment = l.commentShown = false; }},
      {"xl/drawings/vmlDrawing1.vml", kRemove, [](Loaded& l) { l.commentShown = false; }},
      {"xl/styles.xml", kCut, [](Loaded& l) { l.filled = false; }},
      {"xl/sharedStrings.xml", kRemove, [](Loaded& l) { l.a1 = u""; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member + (c.harm == kCut ? " cut short" : c.harm == kRemove ? " removed" : " with a wrong CRC"));
    Members members;
    for (const auto& [name, bytes] : sample) {
      if (name != c.member) {
        members.emplace_back(name, bytes);
      } else if (c.harm == kCut) {
        members.emplace_back(name, bytes.substr(0, bytes.size() / 2));
      } else if (c.harm == kBadChecksum) {
        members.emplace_back(name, bytes);
      }
    }
    std::string zip = Pack(members);
    if (c.harm == kBadChecksum) BreakChecksum(zip, c.member);
    std::u16string damage;
    auto book = LoadXlsxFromMemory(zip, nullptr, &damage);
    ASSERT_TRUE(book);
    EXPECT_NE(damage.find(Utf8ToUtf16(c.member)), std::u16string::npos) << Utf16ToUtf8(damage);
    Loaded expected = whole;
    c.loses(expected);
    EXPECT_EQ(Observe(*book), expected);
  }
  // A theme that is no XML, though nothing refers to it: its colours are lost.
  Members members = sample;
  members.emplace_back("xl/theme/theme1.xml", "<a:theme><a:themeElements>");
  std::u16string damage;
  auto book = LoadXlsxFromMemory(Pack(members), nullptr, &damage);
  ASSERT_TRUE(book);
  EXPECT_NE(damage.find(u"the theme colours (xl/theme/theme1.xml)"), std::u16string::npos) << Utf16ToUtf8(damage);
  EXPECT_EQ(Observe(*book), whole);
}

// A package by hand: a workbook of one sheet "First" with shared texts and
// two cell styles.
std::string CellPackage(const std::string& rows) {
  return Pack({{"xl/workbook.xml",
                "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"First\" r:id=\"rId1\"/></sheets></workbook>"},
               {"xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
               {"xl/sharedStrings.xml", "<sst><si><t>zero</t></si><si><t>one</t></si></sst>"},
               {"xl/styles.xml", "<styleSheet><cellXfs><xf/><xf numFmtId=\"10\"/></cellXfs></styleSheet>"},
               {"xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>" + rows +
                    "</sheetData></worksheet>"}});
}

// Cells that cannot be placed, or lack their text or style, are counted per
// sheet; the row element places a cell, never a reference naming another row.
TEST(XlsxDamage, CellsLeftOutOrReadInPartAreCounted) {
  struct Case {
    const char* what;
    std::string rows;
    const char16_t* told;  // nullptr: nothing is lost
    int32_t row, column;
    const char16_t* text;  // what that cell then holds
  } cases[] = {
      {"row below the grid", "<row r=\"1048577\"><c r=\"A1048577\"><v>9</v></c><c><v>9</v></c></row>",
       u"cells outside the grid on sheet \"First\": 2", 1048576, 0, u""},
      {"column beyond XFD", "<row r=\"2\"><c r=\"XFE2\"><v>9</v></c><c r=\"B2\"><v>3</v></c></row>",
       u"cells outside the grid on sheet \"First\": 1", 2, 1, u"3"},
      {"reference without column", "<row r=\"2\"><c r=\"2147483648\"><v>9</v></c></row>",
       u"cells outside the grid on sheet \"First\": 1", 2, 0, u""},
      {"row zero inside row 1", "<row r=\"1\"><c r=\"A0\"><v>9</v></c></row>",
       u"cells whose reference contradicts their row on sheet \"First\": 1", 1, 0, u"one"},
      {"a later row's reference", "<row r=\"2\"><c r=\"B3\"><v>9</v></c></row>",
       u"cells whose reference contradicts their row on sheet \"First\": 1", 3, 1, u""},
      {"shared text beyond the table", "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c t=\"s\"><v>-1</v></c></row>",
       u"the texts of cells on sheet \"First\": 2", 2, 0, u""},
      {"style beyond the table", "<row r=\"2\"><c r=\"A2\" s=\"2\"><v>5</v></c><c r=\"B2\" s=\"1\"><v>5</v></c></row>",
       u"the styles of cells on sheet \"First\": 1", 2, 0, u"5"},
      {"cells and rows without a reference follow", "<row><c><v>7</v></c><c s=\"0\"><v>8</v></c></row>", nullptr, 2,
       1, u"8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string damage;
    auto book = LoadXlsxFromMemory(CellPackage(c.rows), nullptr, &damage);
    ASSERT_TRUE(book);
    Sheet* s = book->GetSheet(0);
    EXPECT_EQ(s->GetCellText(1, 0), u"one");
    EXPECT_EQ(s->GetCellText(c.row, c.column), c.text);
    if (c.told) {
      EXPECT_NE(damage.find(c.told), std::u16string::npos) << Utf16ToUtf8(damage);
    } else {
      EXPECT_EQ(damage, u"");
    }
  }
}

// Many losses make one readable message: each once, the first few by name.
TEST(XlsxDamage, ManyLossesAreNamedOnceEachAndTheRestCounted) {
  XlsxDamage lost;
  EXPECT_TRUE(lost.Message().empty());
  lost.AddSheet("xl/worksheets/sheet1.xml", u"Data");
  lost.AddMember("xl/worksheets/sheet1.xml");
  for (int i = 1; i <= 4; ++i) lost.AddMember("xl/drawings/drawing" + std::to_string(i) + ".xml");
  lost.AddMember("xl/drawings/drawing1.xml");
  lost.AddMember("docProps/app.xml");  // not read: not lost
  lost.AddCells(XlsxDamage::Kind::kCellsOutsideGrid, u"S", 2);
  lost.AddCells(XlsxDamage::Kind::kCellsOutsideGrid, u"S", 3);
  lost.AddMember("xl/charts/chart1.xml");
  lost.AddMember("xl/media/image1.png");
  std::u16string message = lost.Message();
  EXPECT_EQ(message,
            u"The file is damaged or incomplete; everything else in it was read. Not read: cells of the sheet \"Data\" "
            u"(xl/worksheets/sheet1.xml); drawing xl/drawings/drawing1.xml; drawing xl/drawings/drawing2.xml; drawing "
            u"xl/drawings/drawing3.xml; drawing xl/drawings/drawing4.xml; and 3 more.");
  lost.AddPictureTooLarge("xl/media/huge.png");
  EXPECT_TRUE(
      lost.Message().ends_with(u"and 3 more. The picture xl/media/huge.png is larger than 256 MB and is left out."));
  LoadLanguage(u"de");
  EXPECT_TRUE(lost.Message().starts_with(u"Die Datei ist beschädigt oder unvollständig"))
      << Utf16ToUtf8(lost.Message());
  LoadLanguage(u"en");
}

}  // namespace
}  // namespace quadrell
