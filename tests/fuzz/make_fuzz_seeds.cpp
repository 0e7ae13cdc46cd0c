// Writes seed inputs for the file fuzz targets: small workbooks as this
// program writes them, whole, cut short and with bytes changed, as packages
// and as their members (so the XML itself gets mutated), and delimited texts
// in each encoding the reader knows. Run from the repository's top folder:
//   build/fuzz/tests/fuzz/make_fuzz_seeds tests/fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "loadsave/Container.h"
#include "loadsave/LoadSaveXlsx.h"
#include "model/Cell.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "object/Comment.h"
#include "object/Image.h"
#include "object/ImageCodec.h"
#include "object/LineChart.h"
#include "object/SheetAnchor.h"
#include "value/NumberFormat.h"

namespace quadrell {
namespace {

// Values of every kind, texts that need escaping, styles, a merge, a
// comment, a filter and frozen panes, and a second sheet reading the first.
std::unique_ptr<Workbook> KindsBook() {
  auto book = std::make_unique<Workbook>(u"kinds", nullptr);
  Sheet* s = book->GetActiveSheet();
  s->SetName(u"Data");
  s->GetCellDirect(1, 0)->SetInput(u"name");
  s->GetCellDirect(1, 1)->SetInput(u"amount");
  s->GetCellDirect(2, 0)->SetValue(NewText(std::u16string{u'a', 0x01, u'_', u'x', u'0', u'0', u'4', u'1', u'_', 0xD800}));
  s->GetCellDirect(2, 1)->SetInput(u"12.5");
  s->GetCellDirect(3, 0)->SetInput(u"1.2.2020");
  s->GetCellDirect(3, 1)->SetInput(u"25%");
  s->GetCellDirect(4, 0)->SetValue(BooleanValue(true));
  s->GetCellDirect(4, 1)->SetInput(u"=B2*2", u"en");
  s->GetCellDirect(5, 0)->SetValue(NewHyperlink(u"site", u"https://example.org/"));
  s->GetCellDirect(5, 1)->SetInput(u"=NA()", u"en");
  s->GetCellDirect(6, 0)->SetValue(NewHyperlink(u"there", u"#Data!A1"));
  s->GetCellDirect(6, 1)->SetInput(u"=\"t\"&A1", u"en");
  StyleRecord style = s->GetCellDirect(7, 0)->CopyStyle();
  style.font = GetFont(u"Courier New", 14, kFontFlagBold | kFontFlagItalic);
  style.textColor = 0x0000FF;
  style.fillColor = 0x00FFFF;
  style.bottom.lineStyle = kBorderDouble;
  style.horizontalAlignment = kHorizontalRight;
  style.textFlow = kTextFlowLineBreak;
  s->GetCellDirect(7, 0)->SetStyle(style);
  s->GetCellDirect(7, 0)->SetInput(u"  styled  ");
  s->GetCellDirect(8, 0)->SetInput(u"merged");
  s->SetSelection(std::make_unique<AreaRange>(0, 8, 1, 9, s));
  s->MergeCells(false);
  s->GetColumn(1)->SetWidth(150);
  s->GetRow(2)->SetHeight(30, true);
  Cell* noted = s->GetCellDirect(2, 1);
  noted->SetComment(KeepRecord(std::make_unique<CommentRecord>(u"author", u"a note", noted)));
  s->SetFilter(std::make_unique<Filter>(s, AreaRange(0, 1, 1, 6, s)));
  s->SetFrozenPanes(Sheet::FrozenPanes{0, 1, 1, 2});
  Sheet* second = book->AddSheet(u"More");
  second->SetName(u"More");
  second->GetCellDirect(1, 0)->SetInput(u"=SUM(Data!B2:B3)", u"en");
  second->GetCellDirect(2, 0)->SetInput(u"\u00E4\u20AC\U0001F600");
  return book;
}

// A picture and a chart over a small table.
std::unique_ptr<Workbook> DrawingBook() {
  auto book = std::make_unique<Workbook>(u"drawing", nullptr);
  Sheet* s = book->GetActiveSheet();
  for (int r = 1; r <= 4; ++r) {
    s->GetCellDirect(r, 0)->SetValue(NewNumber(r));
    s->GetCellDirect(r, 1)->SetValue(NewNumber(r * r));
  }
  PixelImage pixels(4, 3);
  for (auto& b : pixels.rgba) b = 200;
  if (auto jpeg = EncodeJpeg(pixels)) {
    if (auto image = ImageFromMemory(*jpeg, 40, 30, u"photo.jpg"))
      s->AddObject(std::make_unique<ObjectAnchor>(s, s->GetCellDirect(2, 3), std::move(image), 5, 3));
  }
  auto chart = std::make_unique<LineChart>(s, ChartBlock{0, 1, 1, 4}, kChartLine);
  s->AddObject(std::make_unique<ObjectAnchor>(s, s->GetCellDirect(6, 3), std::move(chart), 0, 0));
  return book;
}

void Save(const std::filesystem::path& path, const std::string& bytes) {
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// The members of a package in the form the XLSX target builds packages from:
// "name\n" and the content, members separated by a zero byte.
std::string Members(const std::string& package) {
  std::string out;
  auto reader = PackageReader::OpenMemory(package);
  std::string bytes;
  while (reader && reader->Next()) {
    if (!reader->Read(bytes)) continue;
    if (!out.empty()) out += '\0';
    out += reader->Name() + "\n" + bytes;
  }
  return out;
}

// A few bytes changed at places a fixed sequence picks, the same every run.
std::string Flipped(std::string bytes, uint32_t seed) {
  for (int k = 0; k < 8 && !bytes.empty(); ++k) {
    seed = seed * 1664525u + 1013904223u;
    bytes[seed % bytes.size()] ^= static_cast<char>(1u << (seed >> 29));
  }
  return bytes;
}

void WriteWorkbookSeeds(const std::filesystem::path& folder, const std::string& name, Workbook& book) {
  std::string package;
  if (!SaveXlsxToMemory(book, package)) return;
  Save(folder / ("seed-" + name + ".xlsx"), package);
  for (size_t part : {size_t{3}, size_t{2}}) {
    Save(folder / ("seed-" + name + "-cut" + std::to_string(part) + ".xlsx"), package.substr(0, package.size() * (part - 1) / part));
  }
  Save(folder / ("seed-" + name + "-cut-directory.xlsx"), package.substr(0, package.size() - 30));
  for (uint32_t seed : {1u, 2u}) {
    Save(folder / ("seed-" + name + "-flip" + std::to_string(seed) + ".xlsx"), Flipped(package, seed));
  }
  std::string members = Members(package);
  Save(folder / ("seed-" + name + ".members"), members);
  Save(folder / ("seed-" + name + "-cut.members"), members.substr(0, members.size() * 2 / 3));
  Save(folder / ("seed-" + name + "-flip.members"), Flipped(members, 3));
}

void WriteTextSeeds(const std::filesystem::path& folder) {
  auto utf16 = [](std::u16string_view text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
      char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
      bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
  };
  const std::u16string table = u"name;amount\r\n\"a;b\";1,5\r\n\u00E4\u20AC;\U0001F600\r\n\"two\nlines\";=A2&\"x\"\r\n";
  Save(folder / "seed-utf8.csv", "name;amount\r\n\"a;b\";1,5\r\n\xC3\xA4\xE2\x82\xAC;x\r\n");
  Save(folder / "seed-utf8-mark.csv", "\xEF\xBB\xBFname\tamount\r\n\"quoted\"\t2\r\n");
  Save(folder / "seed-utf16le.csv", utf16(table, true));
  Save(folder / "seed-utf16be-odd.tsv", utf16(u"a\tb\r\n\xD800\tc", false) + "z");
  Save(folder / "seed-cp1252.csv", "Gr\xFC\xDF" "e;\x80\x81\x8D\x8F\x90\x9D\x9F\r\n\"caf\xE9\";\"open\r\n");
  Save(folder / "seed-utf8-then-cp1252.csv", "\xC3\xA4;1\r\n\xE4;2\r\n");
}

}  // namespace
}  // namespace quadrell

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS-FOLDER\n");
    return 2;
  }
  std::filesystem::path corpus = argv[1];
  std::filesystem::create_directories(corpus / "xlsx");
  std::filesystem::create_directories(corpus / "csv");
  quadrell::WriteWorkbookSeeds(corpus / "xlsx", "kinds", *quadrell::KindsBook());
  quadrell::WriteWorkbookSeeds(corpus / "xlsx", "drawing", *quadrell::DrawingBook());
  quadrell::WriteTextSeeds(corpus / "csv");
  return 0;
}
