// The writing half of the XLSX format.
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "context/ApplicationContext.h"
#include "loadsave/Container.h"
#include "loadsave/FileProgress.h"
#include "loadsave/LoadSaveXlsx.h"
#include "loadsave/XlsxCommon.h"
#include "loadsave/XlsxDynamicArrays.h"
#include "loadsave/XlsxTables.h"
#include "model/Cell.h"
#include "model/DefinedNames.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Table.h"
#include "model/Util.h"
#include "model/Workbook.h"
#include "object/Comment.h"
#include "loadsave/XlsxCharts.h"
#include "object/Image.h"
#include "object/LineChart.h"
#include "object/SheetAnchor.h"
#include "value/NumberFormat.h"
#include "value/NumberText.h"
#include "value/Unicode.h"
#include "value/ValueFormat.h"

namespace quadrell {

namespace {

// The error codes other programs know, for the errors a formula computes;
// empty for errors that stay texts.
std::string_view FileErrorCode(const Value* value) {
  // Only values of the error kind can yield a code; any other value yields an empty view, which
  // the writer reads as "no file error".
  if (value->Kind() != ValueKind::Error) return {};
  std::u16string_view t = value->Text();
  // Both Quadrell's own word and the file's code give the same file code, so an error read from a
  // file is written back unchanged.
  if (t == u"Ref" || t == u"#REF!") return "#REF!";
  if (t == u"Div by zero" || t == u"#DIV/0!") return "#DIV/0!";
  // A text too long for a cell is the value error in other programs.
  if (t == u"Text Too Long") return "#VALUE!";
  // Any other error text must equal one of these codes exactly. A text such as "#n/a" matches
  // none, gets an empty view, and is then written as an ordinary text or a formula's text result.
  for (std::string_view code : {"#N/A", "#VALUE!", "#NUM!", "#NAME?", "#NULL!", "#SPILL!", "#CALC!", "#GETTING_DATA"}) {
    // Lengths are compared first. Then each UTF-16 unit is compared with the narrow code's
    // character by value, so only pure ASCII texts can match.
    if (t.size() == code.size() && std::equal(code.begin(), code.end(), t.begin())) return code;
  }
  // Unknown error words stay texts in the file.
  return {};
}

// A spilled result's cells show values of the formula of its first cell only.
bool OwnsFormula(const Cell* cell) {
  // True for a formula cell outside any matrix, and for the anchor at offset (0, 0) of a matrix.
  // For a 2 × 2 spill anchored at B1, only B1 owns the formula; C1, B2 and C2 only carry values.
  return cell->HasFormula() &&
         !(cell->IsMatrixMember() && (cell->GetMatrixColumnOffset() != 0 || cell->GetMatrixRowOffset() != 0));
}

}  // namespace

namespace {

// The namespaces of the SpreadsheetML main schema, of relationship ids used inside parts (r:id),
// and of the package's relationship parts.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
// Width in pixels of a column nobody set. At 7 pixels a character it is the 14 of defaultColWidth,
// so such columns need no col element.
constexpr int32_t kDefaultWidth = 98;
// Height in pixels of an untouched row. At 0.75 points a pixel it is the 13.50 of
// defaultRowHeight, so such rows need no ht attribute.
constexpr int32_t kDefaultHeight = 18;

// Decimal text of an integer, used for every id, count, index and row number the parts carry.
std::string Str(int64_t n) { return IntegerText(n); }
std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

// The extent of the spill anchored at the cell: 1 × 1 when it spills nothing.
void SpillExtent(Cell* cell, int32_t column, int32_t row, int32_t& columns, int32_t& rows) {
  // Every anchor counts itself, so a cell outside a matrix reports 1 × 1.
  columns = rows = 1;
  if (!cell->IsMatrixMember()) return;
  Sheet* sheet = cell->GetSheet();
  // True only when the cell at offset (i, j) from the anchor belongs to a matrix at exactly those
  // offsets. The scans right and down stop at a gap or at a cell of another matrix.
  auto member = [&](int32_t i, int32_t j) {
    Row* r = sheet ? sheet->FindRow(row + j) : nullptr;
    Cell* c = r ? r->FindCell(column + i) : nullptr;
    return c && c->IsMatrixMember() && c->GetMatrixColumnOffset() == i && c->GetMatrixRowOffset() == j;
  };
  while (member(columns, 0)) ++columns;
  while (member(0, rows)) ++rows;
}

// The area an array formula is written over ("B1:C3"), and whether it is a
// dynamic array: an array formula of a file keeps its area; a dynamic array
// of a file and a result Quadrell spills are written with the area they fill.
void ArrayOfCell(Cell* cell, int32_t column, int32_t row, std::string& area, bool& dynamic) {
  // Cells without a formula get no file shape and are measured only if they are matrix members.
  const Formula* f = cell->GetFormula();
  FileShape shape = f ? f->GetFileShape() : FileShape::kNone;
  int32_t columns = 1, rows = 1;
  // An area formula, or a dynamic array whose text is kept as read, takes the size the formula
  // recorded.
  if (shape == FileShape::kArea || (shape == FileShape::kDynamic && f->KeepsText())) {
    columns = f->AreaColumns();
    rows = f->AreaRows();
  } else if (shape == FileShape::kDynamic || (shape == FileShape::kNone && cell->IsMatrixMember())) {
    SpillExtent(cell, column, row, columns, rows);
  } else {
    // An ordinary formula leaves `area` empty and `dynamic` untouched, so the caller writes a
    // plain f element.
    return;
  }
  // Only the kArea shape is a classic array formula; every other case is written as a dynamic
  // array.
  dynamic = shape != FileShape::kArea;
  // With 0-based columns, column 1 and row 1 give "B1". A 2 × 3 extent then extends it to "B1:C3".
  area = U8(ColumnName(column)) + Str(row);
  // A 1 × 1 area stays a single address without a colon.
  if (columns > 1 || rows > 1) area += ":" + U8(ColumnName(column + columns - 1)) + Str(row + rows - 1);
}


// Pictures and charts are placed as the reader takes them back.
constexpr int64_t kMaxObjectPixels = 100000;
// Sizes are kept between 1 and 100000 pixels: a zero or negative width still writes one pixel.
int64_t ObjectSize(int64_t pixels) { return std::clamp<int64_t>(pixels, 1, kMaxObjectPixels); }
// Offsets are kept between 0 and 100000 pixels: a negative offset within a cell becomes 0.
int64_t ObjectOffset(int64_t pixels) { return std::clamp<int64_t>(pixels, 0, kMaxObjectPixels); }

// The drawing's anchor of an object from cell to cell, moving with its cells.
XmlNode* AppendCellAnchor(XmlNode* drawing, const SheetAnchor& anchor) {
  // Each object gets a twoCellAnchor whose from and to corners name the cells of the anchor's
  // top-left and bottom-right points.
  XmlNode* two = drawing->AppendChild("xdr:twoCellAnchor")->SetAttribute("editAs", "oneCell");
  // Both corners are written the same way, from the corner's cell and its pixel offsets within
  // that cell.
  for (auto [name, p] : {std::pair{"xdr:from", &anchor.GetTopLeft()}, std::pair{"xdr:to", &anchor.GetBottomRight()}}) {
    XmlNode* node = two->AppendChild(name);
    // Column indices are 0-based on both sides and pass through unchanged.
    node->AppendChild("xdr:col")->SetText(Str(p->cell->GetColumnIndex()));
    // Pixel offsets become EMU by multiplying with kEmuPerPixel.
    node->AppendChild("xdr:colOff")->SetText(Str(ObjectOffset(p->x) * kEmuPerPixel));
    // Rows here count from 1, while the drawing counts from 0: row 5 is written as 4.
    node->AppendChild("xdr:row")->SetText(Str(p->cell->GetRowIndex() - 1));
    node->AppendChild("xdr:rowOff")->SetText(Str(ObjectOffset(p->y) * kEmuPerPixel));
  }
  return two;
}

// Shortest text that reads back as exactly the same double.
std::string NumberText(double x) {
  // std::to_chars without a precision writes the shortest form that reads back exactly. Its
  // longest result, about 24 characters, fits in 32.
  char buffer[32];
  // Without a format argument the form is fixed or scientific, whichever is shorter.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// Ten decimals at most, trailing zeros and point removed ("14" for 98 pixels).
std::string TrimmedDecimals(double x, int decimals) {
  // FixedForm gives exactly `decimals` digits after the point. 98 / 7 gives "14.0000000000".
  std::string text = FixedForm(x, decimals);
  // Zeros are only trimmed after a point, so an integer text such as "140" keeps its zero.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    // "14." loses its point and becomes "14".
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// Whether the underscore at i starts a text of the _xHHHH_ form.
bool StartsEscapeForm(std::u16string_view text, size_t i) {
  // The form takes seven units: underscore, x, four hex digits, underscore. So i + 6 must still
  // lie inside the text.
  if (text[i] != u'_' || i + 6 >= text.size() || text[i + 1] != u'x' || text[i + 6] != u'_') return false;
  // The four middle units must all be hex digits, in either case as HexDigitValue accepts them.
  for (size_t k = i + 2; k < i + 6; ++k) {
    if (HexDigitValue(text[k]) < 0) return false;
  }
  return true;
}

// A text of a cell, a shared string or a comment as the part carries it.
// Characters XML 1.0 cannot hold (control characters other than tab, LF and
// CR, lone surrogates, U+FFFE and U+FFFF) take the _xHHHH_ form readers turn
// back, and an underscore that would start such a form is itself written
// _x005F_: every text reads back as itself.
std::string FileText(std::u16string_view text) {
  // Escapes are written with upper-case hex digits.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Most texts are ASCII, one byte per unit, so the input length is a good first reserve.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Printable ASCII other than the underscore is copied byte by byte.
    if (c >= 0x20 && c < 0x80 && c != u'_') {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A well-formed surrogate pair becomes one four-byte UTF-8 character: D83D DE00 gives 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8CodePoint(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
      // The low surrogate was consumed with its pair.
      ++i;
      continue;
    }
    // Tab, line feed and carriage return are the only control characters XML 1.0 carries as they
    // are.
    bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
    // An underscore is escaped only when the units after it would read as an escape. A plain "a_b"
    // stays as it is.
    if (control || IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF ||
        (c == u'_' && StartsEscapeForm(text, i))) {
      // The unit's four hex digits, high nibble first: U+0001 becomes "_x0001_" and the underscore
      // becomes "_x005F_".
      const char form[] = {'_', 'x', kHex[c >> 12], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15], '_'};
      out.append(form, sizeof form);
      continue;
    }
    // Other BMP characters, and an underscore that starts no form, are written as UTF-8.
    AppendUtf8CodePoint(out, c);
  }
  return out;
}

// Leading or trailing white space survives other readers only when marked.
bool KeepsSpace(std::string_view text) {
  // Only space, tab, LF and CR count; other blanks do not ask for xml:space.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // An empty text needs no marking.
  return !text.empty() && (blank(text.front()) || blank(text.back()));
}

// Sizes as other programs take them: a column at most 255 characters wide,
// a row at most 409 points high, fonts of 1 to 409 points.
constexpr int32_t kMaxColumnPixels = 255 * 7;
// 545 pixels × 0.75 = 408.75 points, just under the 409-point limit.
constexpr int32_t kMaxRowPixels = 545;  // 408.75 points
// Font sizes are clamped to 1…409 when the font is written.
constexpr int32_t kMaxFontSize = 409;

// Elements and leaf text of a tree part, as a reader counts them against its bounds.
bool FitsReadBounds(const XmlDocument& document) {
  // The tree is walked depth-first without recursion, counting each element and the length of its
  // own text.
  size_t elements = 0, text = 0;
  const XmlNode* node = document.Root();
  while (node) {
    ++elements;
    text += node->Text().size();
    // Descend first.
    if (node->FirstChild()) {
      node = node->FirstChild();
      continue;
    }
    while (node && !node->NextSibling()) node = node->Parent();
    // After climbing to an ancestor that has a next sibling, continue there. The walk ends when
    // the climb runs out of parents.
    if (node) node = node->NextSibling();
  }
  // The same two limits XmlParser applies on reading, so a part passing here is one the reader
  // takes whole.
  return elements <= XmlParser::kMaxTreeElements && text <= XmlParser::kMaxTreeText;
}

std::string_view BorderStyleNameOf(int style) {
  // Linear lookup in the shared name table; the table is small.
  for (const BorderStyleName& entry : kBorderStyleNames) {
    if (entry.style == style) return entry.name;
  }
  // A style missing from the table is written as a thin line, so a border is never lost.
  return "thin";
}

// The number format id as the file writes it. Our date format has an id that
// other programs read as a locale's own format; the short date of the format
// shows the same day.
FormatId FileFormatId(FormatId id) { return id == kFormatDate ? kFormatShortDate : id; }

// The format a value is written under. A date or time value always goes under
// a date or time format, so that every reader takes its number for the file's
// serial of that day and not for a count.
FormatId FileFormatOf(const Value* value) {
  // Booleans always go under General; their own t="b" carries the meaning.
  if (value->IsBoolean()) return kFormatGeneral;
  FormatId format = value->Format();
  // A date or time value under a number format readers do not see as a date would be read back as
  // a plain count.
  if (value->Kind() == ValueKind::DateTime && !IsDateFormatInFile(format)) {
    double n = value->Number();
    // A whole day such as 45000.0 takes the short date; 45000.5 takes date and time, so its time
    // of day shows.
    return n == std::floor(n) ? kFormatShortDate : kFormatDateTime;
  }
  return format;
}

// Builds the styles part as entries are first met. Each distinct font, fill, border and cell
// format gets the next position in its list, and each list's count attribute follows. Ids handed
// out are positions in the part, so they must match node order.
class StyleRegistry {
 public:
  StyleRegistry() {
    // The tree starts with the entries every id 0 refers to: one font, two fills, one border, one
    // master format and one cell format.
    XmlNode* root = document_.AppendRoot("styleSheet");
    root->SetAttribute("xmlns", kMain);
    // Created up front so custom formats can be appended in place; Finish removes it if it stays
    // empty.
    numFmts_ = root->AppendChild("numFmts");
    // Font 0 is a plain Arial 10 that the default cell format uses.
    fonts_ = root->AppendChild("fonts")->SetAttribute("count", "1");
    XmlNode* font = fonts_->AppendChild("font");
    font->AppendChild("sz")->SetAttribute("val", "10");
    font->AppendChild("name")->SetAttribute("val", "Arial");
    font->AppendChild("family")->SetAttribute("val", "2");
    // Fill ids 0 and 1 are the "none" and "gray125" fills a styles part starts with.
    fills_ = root->AppendChild("fills")->SetAttribute("count", "2");
    fills_->AppendChild("fill")->AppendChild("patternFill")->SetAttribute("patternType", "none");
    fills_->AppendChild("fill")->AppendChild("patternFill")->SetAttribute("patternType", "gray125");
    // Border 0 has every side empty.
    borders_ = root->AppendChild("borders")->SetAttribute("count", "1");
    XmlNode* border = borders_->AppendChild("border");
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) border->AppendChild(side);
    // The single master format the cell formats refer to through xfId 0.
    XmlNode* styleXfs = root->AppendChild("cellStyleXfs")->SetAttribute("count", "1");
    styleXfs->AppendChild("xf")
        ->SetAttribute("applyProtection", "1")
        ->SetAttribute("applyAlignment", "1")
        ->SetAttribute("borderId", "0")
        ->SetAttribute("applyFont", "1")
        ->SetAttribute("fillId", "0")
        ->SetAttribute("fontId", "0");
    // Cell format 0 is used by every cell written without an s attribute.
    cellXfs_ = root->AppendChild("cellXfs")->SetAttribute("count", "1");
    XmlNode* xf = cellXfs_->AppendChild("xf");
    xf->SetAttribute("numFmtId", "0")
        ->SetAttribute("applyProtection", "1")
        ->SetAttribute("applyAlignment", "1")
        ->SetAttribute("applyFont", "1")
        ->SetAttribute("borderId", "0")
        ->SetAttribute("fillId", "0")
        ->SetAttribute("fontId", "0")
        ->SetAttribute("xfId", "0");
    xf->AppendChild("alignment")
        ->SetAttribute("shrinkToFit", "0")
        ->SetAttribute("indent", "0")
        ->SetAttribute("wrapText", "0")
        ->SetAttribute("textRotation", "0")
        ->SetAttribute("vertical", "center")
        ->SetAttribute("horizontal", "general");
    xf->AppendChild("protection")->SetAttribute("hidden", "0");
    // One named cell style, tied to master format 0.
    root->AppendChild("cellStyles")
        ->SetAttribute("count", "1")
        ->AppendChild("cellStyle")
        ->SetAttribute("name", "Standard")
        ->SetAttribute("xfId", "0")
        ->SetAttribute("builtinId", "0");
    // No differential formats or table styles are defined.
    root->AppendChild("dxfs")->SetAttribute("count", "0");
    root->AppendChild("tableStyles")->SetAttribute("count", "0");
    // Reserves font id 0 for the font written above. Real keys contain dashes, so none can collide
    // with this one.
    fontIds_["placeholder"] = 0;
    // A white fill maps to fill 0, so a white cell is written with no fill at all.
    fillIds_[kWhite] = 0;
    fillIds_[0xFFFFFFFFu] = 1;  // stands for the gray125 template fill
    // The key of a border whose four line styles are all 0, mapped to the empty border 0.
    borderIds_["0,0,0,0"] = 0;
    // Reserves cell format 0; real keys start with "B".
    cellFormatIds_["placeholder"] = 0;
    // Registered at once, so the default font in black always gets id 1.
    RegisterFont(GetDefaultFont(), kBlack);
  }

  // Fonts are shared by flags, size, face and colour together; the same face in another colour is
  // another entry.
  int RegisterFont(const FontRecord* font, Colour colour) {
    std::string key = Str(font->flags) + "-" + Str(font->size) + "-" + U8(font->face) + "-" + Str(colour);
    // The new id is the map's size before insertion, which equals the number of font nodes already
    // written.
    auto [it, added] = fontIds_.emplace(key, static_cast<int>(fontIds_.size()));
    // A known font returns its id and appends nothing.
    if (!added) return it->second;
    XmlNode* node = fonts_->AppendChild("font");
    if (font->flags & kFontFlagBold) node->AppendChild("b");
    if (font->flags & kFontFlagItalic) node->AppendChild("i");
    if (font->flags & kFontFlagUnderline) node->AppendChild("u");
    if (font->flags & kFontFlagStrikeOut) node->AppendChild("strike");
    // A size of 0 writes 1, and 500 writes 409.
    node->AppendChild("sz")->SetAttribute("val", Str(std::clamp(font->size, 1, kMaxFontSize)));
    // Colour 0 writes no color element.
    if (colour != 0) node->AppendChild("color")->SetAttribute("rgb", U8(ColorToHex(colour)));
    node->AppendChild("name")->SetAttribute("val", U8(font->face));
    node->AppendChild("family")->SetAttribute("val", "2");
    // Ids are dense from 0, so the count is the newest id + 1.
    fonts_->SetAttribute("count", Str(it->second + 1));
    return it->second;
  }

  // Fills are keyed by colour alone.
  int RegisterFill(Colour colour) {
    auto [it, added] = fillIds_.emplace(colour, static_cast<int>(fillIds_.size()));
    if (!added) return it->second;
    // Every new fill is a solid pattern in its colour.
    fills_->AppendChild("fill")
        ->AppendChild("patternFill")
        ->SetAttribute("patternType", "solid")
        ->AppendChild("fgColor")
        ->SetAttribute("rgb", U8(ColorToHex(colour)));
    fills_->SetAttribute("count", Str(it->second + 1));
    return it->second;
  }

  // Borders are keyed by the four line styles only; colours are not part of the key, and every
  // drawn side is black.
  int RegisterBorder(const StyleRecord& s) {
    std::string key = Str(s.bottom.lineStyle) + "," + Str(s.left.lineStyle) + "," + Str(s.top.lineStyle) + "," +
                      Str(s.right.lineStyle);
    auto [it, added] = borderIds_.emplace(key, static_cast<int>(borderIds_.size()));
    if (!added) return it->second;
    XmlNode* border = borders_->AppendChild("border");
    // Sides go in the order the schema expects: left, right, top, bottom.
    for (auto [name, line] : {std::pair{"left", s.left}, {"right", s.right}, {"top", s.top}, {"bottom", s.bottom}}) {
      XmlNode* side = border->AppendChild(name);
      // A side with style 0 stays an empty element: no line.
      if (line.lineStyle != 0) {
        side->SetAttribute("style", BorderStyleNameOf(line.lineStyle));
        side->AppendChild("color")->SetAttribute("rgb", "FF000000");
      }
    }
    // The diagonal is always empty.
    border->AppendChild("diagonal");
    borders_->SetAttribute("count", Str(it->second + 1));
    return it->second;
  }

  int RegisterCellFormat(int border, int font, int vertical, int horizontal, int fill, int indent, int flow,
                         FormatId format) {
    // Mapping before building the key makes kFormatDate and kFormatShortDate share one entry.
    format = FileFormatId(format);
    // The letters only separate the numbers. The three Fs stand at different places, so two keys
    // match only when all eight values do.
    std::string key = "B" + Str(border) + "F" + Str(font) + "H" + Str(horizontal) + "V" + Str(vertical) + "F" +
                      Str(fill) + "I" + Str(indent) + "T" + Str(flow) + "F" + Str(format);
    auto [it, added] = cellFormatIds_.emplace(key, static_cast<int>(cellFormatIds_.size()));
    if (!added) return it->second;
    // A custom number format is defined only when a cell format first uses it.
    NoteNumberFormat(format);
    XmlNode* xf = cellXfs_->AppendChild("xf");
    xf->SetAttribute("numFmtId", Str(format))
        ->SetAttribute("applyProtection", "1")
        ->SetAttribute("applyAlignment", "1")
        ->SetAttribute("applyBorder", "1")
        ->SetAttribute("applyFont", "1")
        ->SetAttribute("borderId", Str(border))
        ->SetAttribute("fillId", Str(fill))
        ->SetAttribute("applyFill", "1")
        ->SetAttribute("fontId", Str(font))
        ->SetAttribute("xfId", "0");
    // The alignment element is written only when some setting is nonzero or the text wraps.
    if (vertical != 0 || horizontal != 0 || indent != 0 || flow == kTextFlowLineBreak) {
      XmlNode* alignment = xf->AppendChild("alignment");
      // Indents beyond 250 are written as 250.
      if (indent != 0) alignment->SetAttribute("indent", Str(std::min(indent, 250)));
      if (flow == kTextFlowLineBreak) alignment->SetAttribute("wrapText", "1");
      // Vertical and horizontal values other than the named constants add no attribute.
      if (vertical == kVerticalMiddle) alignment->SetAttribute("vertical", "center");
      if (vertical == kVerticalTop) alignment->SetAttribute("vertical", "top");
      if (horizontal == kHorizontalLeft) alignment->SetAttribute("horizontal", "left");
      if (horizontal == kHorizontalCenter) alignment->SetAttribute("horizontal", "center");
      if (horizontal == kHorizontalRight) alignment->SetAttribute("horizontal", "right");
    }
    // The count follows the newest id, as for the other lists.
    cellXfs_->SetAttribute("count", Str(it->second + 1));
    return it->second;
  }

  // The cell-format id of a style with a number format; cached per interned record.
  int Register(const StyleRecord* style, FormatId format) {
    // The cache keys on the record's address. Records with equal contents at different addresses
    // still meet the same cell format through the key maps below.
    auto key = std::pair{style, format};
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    // Border, font and fill ids come first, since the cell format's key is built from them.
    int border = RegisterBorder(*style);
    int font = RegisterFont(style->font, style->textColor);
    int fill = RegisterFill(style->fillColor);
    int id = RegisterCellFormat(border, font, style->verticalAlignment, style->horizontalAlignment, fill,
                                style->indent, style->textFlow, format);
    cache_.emplace(key, id);
    return id;
  }

  // Custom formats are defined in the part, so other programs show them too.
  void NoteNumberFormat(FormatId format) {
    // Built-in ids below kFirstCustomFormat need no definition. A failed insert means this format
    // is already in the part.
    if (format < kFirstCustomFormat || !customWritten_.insert(format).second) return;
    const ValueFormat* custom = FindValueFormat(format);
    // An id with no known format adds no numFmt element. It stays in the set, so it is not looked
    // up again.
    if (!custom) return;
    numFmts_->AppendChild("numFmt")->SetAttribute("numFmtId", Str(format))->SetAttribute("formatCode", U8(custom->Code()));
    // The count is the size of the set of formats noted so far.
    numFmts_->SetAttribute("count", Str(static_cast<int64_t>(customWritten_.size())));
  }

  XmlDocument& Finish() {
    // May delete the numFmts node that NoteNumberFormat appends to. So it comes after the last
    // registration: the writer calls it once all sheets are written.
    if (!numFmts_->FirstChild()) document_.Delete(numFmts_);
    return document_;
  }

 private:
  struct PairHash {
    size_t operator()(const std::pair<const StyleRecord*, FormatId>& p) const {
      // Mixes the record's address and the format id into one hash.
      return std::hash<const void*>()(p.first) * 31 + static_cast<size_t>(p.second);
    }
  };
  XmlDocument document_;
  XmlNode* numFmts_;
  XmlNode* fonts_;
  XmlNode* fills_;
  XmlNode* borders_;
  XmlNode* cellXfs_;
  std::unordered_map<std::string, int> fontIds_;
  std::unordered_map<Colour, int> fillIds_;
  std::unordered_map<std::string, int> borderIds_;
  std::unordered_map<std::string, int> cellFormatIds_;
  std::unordered_map<std::pair<const StyleRecord*, FormatId>, int, PairHash> cache_;
  std::set<FormatId> customWritten_;
};

// Collects the distinct cell texts as si items, streamed into one string, and counts every use.
// Finish wraps the items in the sst element once both totals are known.
class SharedStrings {
 public:
  // The position of the text (as decimal text). A new text that is too long
  // for any cell, or that the shared strings cannot take any more within the
  // readers' bound, gets "" and its file form in `inlineText` instead.
  std::string Add(std::u16string_view text, std::string& inlineText) {
    // The key is the text as the cell holds it; two texts count as the same only if they are equal
    // unit by unit.
    std::u16string key(text);
    // A repeated text adds a use but no new item.
    if (auto found = positions_.find(key); found != positions_.end()) {
      ++count_;
      return Str(found->second);
    }
    // The bounds are measured on the text in its file form, escapes included.
    std::string utf8 = FileText(text);
    // A text too long for any cell, or one that would take the items past their total bound, is
    // not added to the items.
    if (utf8.size() > kXlsxMaxCellText || bytes_ + utf8.size() > kXlsxMaxSharedStringsText) {
      // Such a text is not remembered, so each later use is tested and placed in its cell again.
      inlineText = std::move(utf8);
      return {};
    }
    ++count_;
    bytes_ += utf8.size();
    // Positions count from 0 in order of first use.
    int64_t position = static_cast<int64_t>(positions_.size());
    positions_.emplace(std::move(key), position);
    writer_.Start("si");
    writer_.Start("t");
    // Leading or trailing blanks are kept by marking the t element.
    if (KeepsSpace(utf8)) writer_.Attribute("xml:space", "preserve");
    writer_.Text(utf8);
    writer_.End();
    writer_.End();
    return Str(position);
  }
  // The header goes in front of the items only now, since count and uniqueCount are known only
  // after the last cell.
  std::string Finish() {
    std::string out;
    // This writer only writes the XML declaration into `out`.
    XmlWriter head(out);
    head.Declaration();
    out += "\n<sst xmlns=\"";
    out += kMain;
    // For example, 5 cells using 3 distinct texts give count 5 and uniqueCount 3.
    out += "\" count=\"" + Str(count_) + "\" uniqueCount=\"" + Str(static_cast<int64_t>(positions_.size())) + "\">";
    out += items_;
    out += "\n</sst>";
    return out;
  }

 private:
  std::unordered_map<std::u16string, int64_t> positions_;
  std::string items_;
  // Writes into items_. It is declared after items_, so items_ already exists when the writer is
  // constructed.
  XmlWriter writer_{items_};
  int64_t count_ = 0;
  // Compared against kXlsxMaxSharedStringsText before each new item.
  size_t bytes_ = 0;  // the text of the items, as a reader counts it
};

// An empty relationships part; callers add entries, and Write and WriteSheet add them without the
// helper where the Type or TargetMode differs.
std::unique_ptr<XmlDocument> Relationships() {
  auto document = std::make_unique<XmlDocument>();
  document->AppendRoot("Relationships")->SetAttribute("xmlns", kPackageRel);
  return document;
}

// The type is joined to the relationship namespace: "worksheet" becomes
// ".../officeDocument/2006/relationships/worksheet".
void AddRelationship(XmlDocument& rels, std::string_view id, std::string_view type, std::string_view target) {
  rels.Root()
      ->AppendChild("Relationship")
      ->SetAttribute("Id", id)
      ->SetAttribute("Type", std::string(kRel) + "/" + std::string(type))
      ->SetAttribute("Target", target);
}

// Other programs refuse sheet names with these characters or characters XML
// cannot carry, longer than 31 or empty.
std::u16string FileSheetName(std::u16string_view name, int position) {
  // Returns the name the sheet carries in the file; the writer makes it unique in a second step.
  std::u16string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    // A well-formed surrogate pair is kept whole; a lone surrogate is replaced below.
    bool pair = IsHighSurrogate(c) && i + 1 < name.size() && IsLowSurrogate(name[i + 1]);
    if (pair) {
      out += name.substr(i++, 2);
      continue;
    }
    bool refused = c < 0x20 || IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF ||
                   std::u16string_view(u"[]:*?/\\").find(c) != std::u16string_view::npos;
    // Each refused unit becomes an underscore: "Q1/Q2" is written "Q1_Q2".
    out += refused ? u'_' : c;
  }
  // Cut without splitting a character in two.
  if (out.size() > 31) out.resize(IsLowSurrogate(out[31]) ? 30 : 31);
  // An empty name is built from the localised text for "sheet" and the sheet's 1-based position.
  if (out.empty()) out = Text("sheet") + AsciiToUtf16(Str(position));
  return out;
}

// A cell of the current row chosen for writing: its column and the id of its cell format (0 for
// none).
struct PendingCell {
  Cell* cell;
  int32_t column;
  int style;
};

// Writes a workbook's package part by part, keeping the state the parts share. That state is the
// styles and shared strings every sheet fills, the workbook-wide counters of pictures, charts and
// tables, and the running total of bytes. Write is called once; after a false result, Refusal
// gives the reason if a bound was the cause.
class Writer {
 public:
  // Progress is only counted when asked for.
  Writer(Workbook& workbook, FileProgress* progress = nullptr) : workbook_(workbook), progress_(progress) {
    if (!progress) return;
    int64_t rows = 0;
    // The total is the sum of each sheet's last row, matching the row loop of WriteSheet.
    for (int32_t i = 0; i < workbook.GetSheetCount(); ++i) rows += workbook.GetSheet(i)->GetMaxRow();
    progress->SetTotal(rows);
  }

  // Why the workbook was not written, when it holds what a reader would refuse.
  const std::u16string& Refusal() const { return refusal_; }

  // The parts go in this order: properties, package relationships, workbook, sheets, metadata,
  // workbook relationships, content types, and last styles and shared strings, which the sheets
  // fill as they are written.
  bool Write(PackageWriter& package) {
    // The sheet count fixes the workbook's relationship ids below.
    int count = workbook_.GetSheetCount();
    XmlDocument app;
    XmlNode* properties = app.AppendRoot("Properties");
    properties->SetAttribute("xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
    properties->SetAttribute("xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
    properties->AppendChild("Application")->SetText("quadrell " QUADRELL_VERSION);
    // Each later step is joined with &&, so after the first failure no further part is added.
    bool ok = WriteReadablePart(app, package, "docProps/app.xml");

    auto rels = Relationships();
    // The package points at the workbook part as rId1.
    AddRelationship(*rels, "rId1", "officeDocument", "xl/workbook.xml");
    AddRelationship(*rels, "rId2", "extended-properties", "docProps/app.xml");
    ok = ok && WriteReadablePart(*rels, package, "_rels/.rels");

    auto workbookRels = Relationships();
    // Sheets take rId1 to rIdN, so styles take N + 1, shared strings N + 2 and metadata N + 3.
    // With 3 sheets these are rId4, rId5 and rId6.
    AddRelationship(*workbookRels, "rId" + Str(count + 1), "styles", "styles.xml");
    AddRelationship(*workbookRels, "rId" + Str(count + 2), "sharedStrings", "sharedStrings.xml");
    for (int i = 1; i <= count; ++i)
      AddRelationship(*workbookRels, "rId" + Str(i), "worksheet", "worksheets/sheet" + Str(i) + ".xml");

    XmlDocument book;
    XmlNode* root = book.AppendRoot("workbook");
    root->SetAttribute("xmlns", kMain)->SetAttribute("xmlns:r", kRel);
    XmlNode* workbookPr = root->AppendChild("workbookPr");
    // The 1904 date system is marked only when the workbook uses it; readers assume 1900
    // otherwise.
    if (workbook_.UsesDate1904()) workbookPr->SetAttribute("date1904", "1");
    XmlNode* sheets = root->AppendChild("sheets");
    // Two records are kept. `used` counts how often a name, cleaned or suffixed, was met.
    // `written` holds the names already given to sheets.
    std::map<std::u16string, int> used;  // how often each name was met
    std::set<std::u16string> written;
    std::vector<std::u16string> fileNames;
    for (int i = 1; i <= count; ++i) {
      // The position i is only used when the cleaned name would be empty.
      std::u16string name = FileSheetName(workbook_.GetSheet(i - 1)->GetName(), i);
      std::u16string unique = name;
      // A name met before, or one equal to a suffixed name already given, gets a suffix.
      if (used[name] > 0 || written.count(name)) {
        // The suffix count starts at the times the name was met. Three sheets named "Data" become
        // "Data", "Data (1)" and "Data (2)".
        for (int k = used[name];; ++k) {
          std::u16string suffix = u" (" + AsciiToUtf16(Str(k)) + u")";
          // The name is cut so that name and suffix stay within 31 units: a 31-unit name with "
          // (1)" keeps 27.
          size_t cut = std::min(name.size(), 31 - std::min<size_t>(31, suffix.size()));
          // The cut moves back one unit rather than split a surrogate pair.
          if (cut > 0 && cut < name.size() && IsLowSurrogate(name[cut])) --cut;
          unique = name.substr(0, cut) + suffix;
          if (!written.count(unique)) break;
        }
        // The suffixed name counts as met, so a later sheet really named "Data (1)" gets a suffix
        // of its own.
        ++used[unique];
      }
      ++used[name];
      written.insert(unique);
      fileNames.push_back(unique);
      sheets->AppendChild("sheet")
          ->SetAttribute("name", U8(unique))
          ->SetAttribute("sheetId", Str(i))
          ->SetAttribute("r:id", "rId" + Str(i));
    }
    // Kept so charts can name their sheet as the file names it.
    sheetFileNames_ = fileNames;
    // An auto-filter's area is also named, as other programs expect; without
    // the name some of them drop the filter.
    XmlNode* names = root->AppendChild("definedNames");
    for (int i = 1; i <= count; ++i) {
      Filter* filter = workbook_.GetSheet(i - 1)->GetFilter();
      const AreaRange* area = filter ? filter->GetRange() : nullptr;
      if (!area) continue;
      // The sheet name is quoted, with its quotes doubled: "Bob's" gives 'Bob''s'!.
      std::string quoted = "'";
      for (char c : U8(fileNames[i - 1])) quoted += c == '\'' ? std::string("''") : std::string(1, c);
      quoted += "'!";
      // Absolute corners, so the area reads as $A$1:$C$10.
      auto corner = [](int32_t column, int32_t row) { return "$" + U8(ColumnName(column)) + "$" + Str(row); };
      // localSheetId counts sheets from 0, while i counts from 1.
      names->AppendChild("definedName")
          ->SetAttribute("name", "_xlnm._FilterDatabase")
          ->SetAttribute("localSheetId", Str(i - 1))
          ->SetAttribute("hidden", "1")
          ->SetText(quoted + corner(area->GetFirstColumn(), area->GetFirstRow()) + ":" +
                    corner(area->GetLastColumn(), area->GetLastRow()));
    }
    // The names the workbook defines, with their definitions as they stand
    // now; the filter areas named above are not written twice.
    for (const auto& name : workbook_.GetDefinedNames().All()) {
      // A name scoped to a sheet the workbook no longer holds is not written.
      int32_t scope = name->scope ? workbook_.IndexOfSheet(name->scope) : -1;
      if (name->scope && scope < 0) continue;
      // The sheet's filter area was named above, so a read copy of that name is skipped.
      if (scope >= 0 && name->name == u"_xlnm._FilterDatabase" && workbook_.GetSheet(scope)->GetFilter()) continue;
      XmlNode* node = names->AppendChild("definedName")->SetAttribute("name", U8(name->name));
      // Other attributes the name carries are written as they are.
      for (const auto& [key, value] : name->attributes) node->SetAttribute(key, value);
      if (scope >= 0) node->SetAttribute("localSheetId", Str(scope));
      if (name->hidden) node->SetAttribute("hidden", "1");
      // The definition as it stands now, after any edits to the sheets it refers to.
      node->SetText(U8(DefinedNames::CurrentText(*name)));
    }
    // An empty calcPr element.
    root->AppendChild("calcPr");
    ok = ok && WriteReadablePart(book, package, "xl/workbook.xml");

    std::vector<int> drawings;
    // Sheets are written in order; the loop stops at the first failure.
    for (int i = 1; i <= count && ok; ++i) ok = WriteSheet(package, workbook_.GetSheet(i - 1), i, drawings);
    // Written after the sheets, which tell whether a dynamic array needs the metadata part.
    if (dynamicArrays_) {
      // The metadata relationship's type is already a full URI, so it is added without
      // AddRelationship, which would prefix the namespace.
      workbookRels->Root()
          ->AppendChild("Relationship")
          ->SetAttribute("Id", "rId" + Str(count + 3))
          ->SetAttribute("Type", kMetadataRelation)
          ->SetAttribute("Target", "metadata.xml");
      ok = ok && Add(package, kMetadataPart, DynamicArrayMetadata());
    }
    // The workbook's relationships can be written only now, once it is known whether metadata was
    // added.
    ok = ok && WriteReadablePart(*workbookRels, package, "xl/_rels/workbook.xml.rels");

    XmlDocument types;
    XmlNode* typesRoot = types.AppendRoot("Types");
    typesRoot->SetAttribute("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
    // Default entries give a content type to every member with an extension; Override entries name
    // single parts.
    auto addDefault = [&](const char* extension, const char* type) {
      typesRoot->AppendChild("Default")->SetAttribute("Extension", extension)->SetAttribute("ContentType", type);
    };
    auto addOverride = [&](const std::string& part, const char* type) {
      typesRoot->AppendChild("Override")->SetAttribute("PartName", part)->SetAttribute("ContentType", type);
    };
    // Common picture types are always declared.
    addDefault("png", "image/png");
    addDefault("jpeg", "image/jpeg");
    addDefault("jpg", "image/jpeg");
    // Every member needs a content type; pictures of other kinds get theirs.
    for (const std::string& extension : mediaExtensions_) {
      // Extensions declared elsewhere in this part are skipped, so none appears twice.
      if (extension == "png" || extension == "jpeg" || extension == "jpg" || extension == "rels" || extension == "xml")
        continue;
      // Picture extensions without a known type are declared as octet streams.
      std::string type = extension == "gif" ? "image/gif"
                         : extension == "tif" || extension == "tiff" ? "image/tiff"
                         : extension == "bmp" ? "image/bmp"
                                              : "application/octet-stream";
      typesRoot->AppendChild("Default")->SetAttribute("Extension", extension)->SetAttribute("ContentType", type);
    }
    addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
    addOverride("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    addOverride("/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    addOverride("/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
    for (int i = 1; i <= count; ++i)
      addOverride("/xl/worksheets/sheet" + Str(i) + ".xml",
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    addOverride("/xl/sharedStrings.xml",
                "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
    // The metadata part is declared only when it was written.
    if (dynamicArrays_) addOverride(std::string("/") + kMetadataPart, kMetadataContentType);
    // Drawing, chart, comment and table parts are declared by the numbers their writers recorded.
    for (int i : drawings)
      addOverride("/xl/drawings/drawing" + Str(i) + ".xml", "application/vnd.openxmlformats-officedocument.drawing+xml");
    for (int i : charts_)
      addOverride("/xl/charts/chart" + Str(i) + ".xml", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    // Comment boxes live in .vml members, declared by extension once any sheet has comments.
    if (!commentSheets_.empty()) addDefault("vml", "application/vnd.openxmlformats-officedocument.vmlDrawing");
    for (int i : commentSheets_)
      addOverride("/xl/comments" + Str(i) + ".xml",
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml");
    for (int i : tableNumbers_)
      addOverride("/xl/tables/table" + Str(i) + ".xml",
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml");
    // Written after every sheet, since only then are the drawings, charts, comments and tables
    // known.
    ok = ok && WriteReadablePart(types, package, "[Content_Types].xml");
    // The styles part is complete only after every sheet has registered its formats.
    ok = ok && WriteReadablePart(styles_.Finish(), package, "xl/styles.xml");
    // Shared strings bring their own XML text, kept within bounds as items are added, so it goes
    // through Add rather than WriteReadablePart.
    ok = ok && Add(package, "xl/sharedStrings.xml", strings_.Finish());
    return ok;
  }

 private:
  // Writes the sheet's pictures and its drawing part; the relationship number of the drawing, or 0.
  bool WriteDrawing(PackageWriter& package, Sheet* sheet, int i, XmlDocument& drawing, XmlDocument& drawingRels) {
    // Fills the sheet's drawing and its relationships. Pictures and chart parts go into the
    // package at once; false on a failure or a refusal.
    XmlNode* root = drawing.AppendRoot("xdr:wsDr");
    root->SetAttribute("xmlns:xdr", "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")
        ->SetAttribute("xmlns:r", kRel)
        ->SetAttribute("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main");
    drawingRels.AppendRoot("Relationships")->SetAttribute("xmlns", kPackageRel);
    // Relationship number within the drawing, shared by charts and pictures in the order the
    // objects are met.
    int k = 1;
    bool ok = true;
    // Restarts the sheet's object iteration before NextObject walks it.
    sheet->ResetObjects(1);
    while (SheetAnchor* anchor = sheet->NextObject()) {
      // Charts are written by WriteChart; k advances whether or not that succeeded.
      if (auto* chart = dynamic_cast<LineChart*>(anchor->GetObject())) {
        ok = ok && WriteChart(package, *chart, *anchor, i, root, drawingRels, k);
        ++k;
        continue;
      }
      // Objects that are neither line charts nor pictures are left out and take no number.
      if (anchor->GetKind() != kObjectImage) continue;
      auto* image = static_cast<Image*>(anchor->GetObject());
      // Part names allow few characters; an extension is letters and digits, lower case.
      std::string extension, fileName = U8(image->GetFileName());
      // Only ASCII letters and digits of the file name's extension are kept, lower-cased:
      // "Photo.JPG" gives "jpg".
      for (char c : Extension(fileName))
        if (std::isalnum(static_cast<unsigned char>(c))) extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // A name without a usable extension takes the picture's default one.
      if (extension.empty()) extension = image->DefaultExtension();
      // Each extension used gets a content type in Write.
      mediaExtensions_.insert(extension);
      // Media names are numbered across the workbook, so pictures of different sheets never share
      // a member.
      std::string media = "image" + Str(imageCounter_) + "." + extension;
      // A picture larger than the reader accepts refuses the whole save.
      if (image->GetBytes().size() > kXlsxMaxPictureBytes)
        return Refuse(TextWithArgument("xlsx:partTooLarge", Utf8ToUtf16("xl/media/" + media)));
      ok = ok && Add(package, "xl/media/" + media, image->GetBytes());
      AddRelationship(drawingRels, "rId" + Str(k), "image", "../media/" + media);
      XmlNode* two = AppendCellAnchor(root, *anchor);
      XmlNode* pic = two->AppendChild("xdr:pic");
      XmlNode* nv = pic->AppendChild("xdr:nvPicPr");
      // The description carries the file name; name and id come from the workbook-wide picture
      // number.
      nv->AppendChild("xdr:cNvPr")
          ->SetAttribute("descr", U8(image->GetFileName()))
          ->SetAttribute("name", "Bild " + Str(imageCounter_))
          ->SetAttribute("id", Str(imageCounter_));
      nv->AppendChild("xdr:cNvPicPr")->AppendChild("a:picLocks")->SetAttribute("noChangeAspect", "1");
      XmlNode* fill = pic->AppendChild("xdr:blipFill");
      fill->AppendChild("a:blip")->SetAttribute("r:embed", "rId" + Str(k));
      fill->AppendChild("a:stretch")->AppendChild("a:fillRect");
      XmlNode* shape = pic->AppendChild("xdr:spPr");
      XmlNode* xfrm = shape->AppendChild("a:xfrm");
      xfrm->AppendChild("a:off")->SetAttribute("y", "0")->SetAttribute("x", "0");
      // The object's own size, unless its anchor holds a placed size of its own.
      int32_t width = anchor->GetObject()->GetObjectWidth(), height = anchor->GetObject()->GetObjectHeight();
      if (auto* placed = dynamic_cast<ObjectAnchor*>(anchor)) {
        width = placed->GetWidth();
        height = placed->GetHeight();
      }
      // The extent is written in EMU, from sizes clamped to 1…100000 pixels.
      xfrm->AppendChild("a:ext")
          ->SetAttribute("cy", Str(ObjectSize(height) * kEmuPerPixel))
          ->SetAttribute("cx", Str(ObjectSize(width) * kEmuPerPixel));
      shape->AppendChild("a:prstGeom")->SetAttribute("prst", "rect")->AppendChild("a:avLst");
      two->AppendChild("xdr:clientData");
      ++imageCounter_;
      ++k;
    }
    (void)i;
    return ok;
  }

  // A chart: its part, its relationship and the frame in the drawing that shows it where it stands.
  bool WriteChart(PackageWriter& package, LineChart& chart, const SheetAnchor& anchor, int i, XmlNode* root,
                  XmlDocument& drawingRels, int k) {
    // Chart numbers run across the workbook; each number is recorded for its content type.
    int number = chartCounter_++;
    charts_.push_back(number);
    XmlDocument part;
    // The sheet name as written in the file, so the chart's references match the workbook part. A
    // sheet beyond the recorded names falls back to "Sheet1".
    std::u16string sheetName = i - 1 < static_cast<int>(sheetFileNames_.size()) ? sheetFileNames_[i - 1] : u"Sheet1";
    BuildChartPart(chart, sheetName, part);
    bool ok = WriteReadablePart(part, package, "xl/charts/chart" + Str(number) + ".xml");
    // The drawing refers to the chart part by the relationship number k that the caller gave it.
    AddRelationship(drawingRels, "rId" + Str(k), "chart", "../charts/chart" + Str(number) + ".xml");
    XmlNode* two = AppendCellAnchor(root, anchor);
    XmlNode* frame = two->AppendChild("xdr:graphicFrame")->SetAttribute("macro", "");
    XmlNode* nv = frame->AppendChild("xdr:nvGraphicFramePr");
    // The frame's id is 1000 plus the chart's number; its name carries the chart's number.
    nv->AppendChild("xdr:cNvPr")->SetAttribute("id", Str(1000 + number))->SetAttribute("name", "Chart " + Str(number));
    nv->AppendChild("xdr:cNvGraphicFramePr");
    // The chart's own size, unless its anchor holds a placed size.
    int32_t width = chart.GetObjectWidth(), height = chart.GetObjectHeight();
    if (auto* placed = dynamic_cast<const ObjectAnchor*>(&anchor)) {
      width = placed->GetWidth();
      height = placed->GetHeight();
    }
    XmlNode* xfrm = frame->AppendChild("xdr:xfrm");
    xfrm->AppendChild("a:off")->SetAttribute("x", "0")->SetAttribute("y", "0");
    xfrm->AppendChild("a:ext")
        ->SetAttribute("cx", Str(ObjectSize(width) * kEmuPerPixel))
        ->SetAttribute("cy", Str(ObjectSize(height) * kEmuPerPixel));
    XmlNode* data = frame->AppendChild("a:graphic")
                        ->AppendChild("a:graphicData")
                        ->SetAttribute("uri", "http://schemas.openxmlformats.org/drawingml/2006/chart");
    // The chart element names its own namespace prefix, since the drawing's root does not declare
    // c.
    data->AppendChild("c:chart")
        ->SetAttribute("xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart")
        ->SetAttribute("r:id", "rId" + Str(k));
    two->AppendChild("xdr:clientData");
    return ok;
  }

  // The worksheet member is open from BeginMember to EndMember and takes the sheet's XML in
  // pieces. The sheet's other parts go in before it opens (pictures, charts) or after it ends
  // (tables, drawing, comments, relationships).
  bool WriteSheet(PackageWriter& package, Sheet* sheet, int i, std::vector<int>& drawings) {
    bool hasDrawing = sheet->ObjectCount() > 0;
    bool ok = true;
    XmlDocument drawing, drawingRels;
    auto sheetRels = Relationships();
    int drawingRelation = 0;
    // A sheet with objects has a drawing; its pictures and charts are added to the package before
    // the worksheet member opens.
    if (hasDrawing) {
      ok = WriteDrawing(package, sheet, i, drawing, drawingRels);
      // The drawing is always the sheet's rId1; links, comments and tables are numbered after it.
      AddRelationship(*sheetRels, "rId1", "drawing", "../drawings/drawing" + Str(i) + ".xml");
      drawingRelation = 1;
    }

    // The part goes to the package in pieces of about this size as its rows
    // are written: a big sheet is never held whole.
    constexpr size_t kPieceBytes = size_t{1} << 20;
    std::string out;
    // Room for a piece plus a quarter, so a piece that passes 1 MiB with its last row rarely grows
    // the buffer.
    out.reserve(kPieceBytes + (kPieceBytes >> 2));
    std::string partName = "xl/worksheets/sheet" + Str(i) + ".xml";
    // The member stays open until the last piece is appended.
    ok = ok && package.BeginMember(partName);
    XmlWriter w(out);
    // Rows stand on lines of their own; their cells follow on the row's line.
    w.SetIndentDepth(2);
    w.Declaration();
    w.Start("worksheet");
    w.Attribute("xmlns", kMain);
    w.Attribute("xmlns:r", kRel);
    // Namespace declarations on the root, whether or not anything below uses them.
    w.Attribute("xmlns:mx", "http://schemas.microsoft.com/office/mac/excel/2008/main");
    w.Attribute("xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006");
    w.Attribute("xmlns:mv", "urn:schemas-microsoft-com:mac:vml");
    w.Attribute("xmlns:x14", "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main");
    w.Attribute("xmlns:x14ac", "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac");
    w.Attribute("xmlns:xm", "http://schemas.microsoft.com/office/excel/2006/main");
    w.Start("sheetPr");
    w.Start("tabColor");
    // The tab colour is always written, whatever it is.
    w.Attribute("rgb", U8(ColorToHex(sheet->GetTabColor())));
    w.End();
    w.End();
    if (const Sheet::FrozenPanes& panes = sheet->GetFrozenPanes(); panes.Any()) {
      // Frozen panes as other programs keep them: the split counted from the
      // view's top-left cell, and the first cell of the scrolling pane.
      int32_t xSplit = std::max(panes.scrollColumn - panes.firstColumn, 0);
      int32_t ySplit = std::max(panes.scrollRow - panes.firstRow, 0);
      w.Start("sheetViews");
      w.Start("sheetView");
      w.Attribute("workbookViewId", "0");
      // The view's own top-left cell is written only when it is not A1.
      if (panes.firstColumn > 0 || panes.firstRow > 1) {
        w.Attribute("topLeftCell", U8(ColumnName(panes.firstColumn)) + Str(std::max(panes.firstRow, 1)));
      }
      w.Start("pane");
      if (xSplit > 0) w.Attribute("xSplit", Str(xSplit));
      if (ySplit > 0) w.Attribute("ySplit", Str(ySplit));
      w.Attribute("topLeftCell", U8(ColumnName(panes.scrollColumn)) + Str(std::max(panes.scrollRow, 1)));
      // The scrolling pane with both splits is bottom right; with rows only bottom left; with
      // columns only top right.
      w.Attribute("activePane", xSplit > 0 && ySplit > 0 ? "bottomRight" : ySplit > 0 ? "bottomLeft" : "topRight");
      w.Attribute("state", "frozen");
      w.End();
      w.End();
      w.End();
    }
    w.Start("sheetFormatPr");
    // The defaults match kDefaultHeight (18 × 0.75) and kDefaultWidth (98 / 7).
    w.Attribute("defaultRowHeight", "13.50");
    w.Attribute("defaultColWidth", "14");
    w.Attribute("customHeight", "1");
    w.End();

    bool colsOpen = false;
    // Columns are scanned from 0 to the last used one; each written column gets its own col
    // element.
    for (int32_t c = 0; c <= sheet->GetMaxColumn(); ++c) {
      Column* column = sheet->FindColumn(c);
      // A column's style is registered without a number format.
      int id = column && column->HasStyle() ? styles_.Register(column->GetOwnStyle(), 0) : 0;
      int32_t width = sheet->GetColumnWidth(c);
      // A column of default width with no style that is not hidden needs no entry.
      if (width == kDefaultWidth && id == 0 && !(column && column->IsHidden())) continue;
      // The cols element opens with the first column that needs one, so a sheet of default columns
      // writes none.
      if (!colsOpen) w.Start("cols");
      colsOpen = true;
      w.Start("col");
      w.Attribute("customWidth", "1");
      // Width in characters is pixels / 7, with pixels clamped to 0…1785: 140 pixels gives "20",
      // 100 pixels "14.2857141495".
      w.Attribute("width", TrimmedDecimals(static_cast<float>(std::clamp(width, 0, kMaxColumnPixels)) / 7.0f, 10));
      // File columns count from 1; each element covers one column.
      w.Attribute("min", Str(c + 1));
      w.Attribute("max", Str(c + 1));
      if (id != 0) w.Attribute("style", Str(id));
      if (column && column->IsHidden()) w.Attribute("hidden", "1");
      w.End();
    }
    if (colsOpen) w.End();

    // Rows the filter hides are written hidden.
    std::set<const Row*> hiddenRows;
    // The rows the filter hides are collected by their row objects and matched when each row is
    // written.
    Filter* filter = sheet->GetFilter();
    if (filter) {
      // Entries are numbered from 1 below the filter's header row.
      for (int32_t d = 1; d <= filter->GetEntryCount(); ++d) {
        const FilterRowEntry* e = filter->GetRowEntry(filter->GetHeaderRow() + d);
        if (e && e->hidden) hiddenRows.insert(e->row);
      }
    }
    std::vector<std::string> merges;
    // The total of cells covered by merged areas: a 3 × 2 area adds 6.
    int64_t mergedCells = 0;
    // Address and relationship id, or for a place in the workbook ("#Sheet!A1") address and location.
    struct Link {
      std::string address, id, location;
    };
    std::vector<Link> links;
    // Set once an external link adds a relationship, so the sheet's relationships part is written.
    bool externalLinks = false;
    struct Note {
      int32_t column, row;
      const CommentRecord* record;
      bool shown;
    };
    std::vector<Note> notes;
    // The sheet's own look when it differs from the default; null otherwise.
    const StyleRecord* sheetLook = sheet->GetStyle() != GetDefaultStyle() ? sheet->GetStyle() : nullptr;
    // Link, comment and table relationships are numbered after the drawing's.
    int nextRelation = drawingRelation + 1;
    w.Start("sheetData");
    std::vector<PendingCell> pending;
    // Rows 1 to the last; rows that do not exist are skipped.
    for (int32_t r = 1; r <= sheet->GetMaxRow(); ++r) {
      // A cancelled save ends here; the package is never written.
      if (progress_ && r % 1024 == 0 && !progress_->Advance(1024)) return false;
      Row* row = sheet->FindRow(r);
      if (!row) continue;
      // Each row collects its cells first, so it can be skipped when nothing in it needs writing.
      pending.clear();
      for (int32_t c = 0; c <= row->GetLastColumn(); ++c) {
        Cell* cell = row->FindCell(c);
        if (!cell) continue;
        // A cell spanning several columns or rows starts a merged area.
        int32_t span = cell->GetColumnSpan(), rowSpan = cell->GetRowSpan();
        if (span >= 2 || rowSpan >= 2) {
          // A cell at B2 spanning 2 columns and 3 rows gives "B2:C4".
          merges.push_back(U8(cell->GetName()) + ":" + U8(ColumnName(c + span - 1)) + Str(r + rowSpan - 1));
          mergedCells += int64_t{span} * rowSpan;
        }
        const Value* value = cell->GetValue();
        int id = 0;
        FormatId format = FileFormatOf(value);
        // A sheet whose unstyled cells look other than ours (as read from
        // another program's file) gives them its look explicitly.
        if (cell->HasStyle() || format != 0 ||
            (sheetLook && value->Kind() != ValueKind::Empty && cell->GetStyle() == sheetLook)) {
          // The cell's format id comes from its style together with the format its value is
          // written under.
          id = styles_.Register(cell->GetStyle(), format);
        }
        // A comment counts as shown when the sheet holds an object for it.
        if (const CommentRecord* note = cell->GetComment())
          notes.push_back({c, r, note, sheet->GetCommentObject(note) != nullptr});
        // An empty text is no value to keep.
        bool empty = value->Kind() == ValueKind::Empty || (value->Kind() == ValueKind::Text && value->Text().empty());
        // A cell with no value, no format and no formula of its own is left out.
        if (empty && id == 0 && !OwnsFormula(cell)) continue;
        pending.push_back({cell, c, id});
      }
      // A row's own style gets a cell format of its own, without a number format.
      int rowStyle = row->HasStyle() ? styles_.Register(row->GetOwnStyle(), 0) : 0;
      int32_t height = row->GetHeight();
      // A row with no cells to write, default height and no style is left out.
      if (pending.empty() && height == kDefaultHeight && rowStyle == 0) continue;
      w.Start("row");
      if (height != kDefaultHeight) {
        w.Attribute("customHeight", "1");
        // Heights go in points, pixels × 0.75 with pixels clamped to 0…545: 24 pixels give
        // "18.00".
        w.Attribute("ht", FixedForm(std::clamp(height, 0, kMaxRowPixels) * 0.75, 2));
      }
      // Hidden by the row itself or by the sheet's filter.
      if (row->IsHidden() || hiddenRows.count(row)) w.Attribute("hidden", "1");
      if (rowStyle != 0) {
        w.Attribute("customFormat", "1");
        w.Attribute("s", Str(rowStyle));
      }
      w.Attribute("r", Str(r));
      for (const PendingCell& p : pending) {
        Cell* cell = p.cell;
        const Value* value = cell->GetValue();
        // The address of the cell, e.g. "C7".
        std::string address = U8(ColumnName(p.column)) + Str(r);
        w.Start("c");
        w.Attribute("r", address);
        if (p.style != 0) w.Attribute("s", Str(p.style));
        std::string arrayArea;
        bool dynamicArray = false;
        // Only a cell that owns its formula can carry an array area.
        if (OwnsFormula(cell)) ArrayOfCell(cell, p.column, r, arrayArea, dynamicArray);
        if (dynamicArray) {
          // The dynamic-array flag makes Write add the metadata part and its relationship.
          w.Attribute("cm", "1");
          dynamicArrays_ = true;
        }
        // A formula without an array area is a plain f element; an array writes t="array" and the
        // area in ref.
        auto writeFormula = [&](const std::string& text) {
          if (arrayArea.empty()) {
            w.TextElement("f", text);
            return;
          }
          w.Start("f");
          w.Attribute("t", "array");
          w.Attribute("ref", arrayArea);
          w.Text(text);
          w.End();
        };
        std::string formula;
        if (OwnsFormula(cell)) {
          // A formula is written whatever it computes: an empty result keeps it too.
          std::u16string text = cell->GetFileFormulaText();
          // The leading "=" is dropped: "=SUM(A1:A3)" is written "SUM(A1:A3)". A text without one
          // is kept whole.
          formula = U8(std::u16string_view(text).substr(text.empty() || text[0] != u'=' ? 0 : 1));
          // A formula text beyond the reader's cell bound refuses the whole save.
          if (formula.size() > kXlsxMaxCellText) return RefuseText(sheet, address);
        }
        // An empty value, or an empty text, is no value to write.
        bool hasValue = value->Kind() != ValueKind::Empty && !(value->Kind() == ValueKind::Text && value->Text().empty());
        // "Syntax Error" is Quadrell's word for a formula it could not read, no value for other programs.
        if (value->Kind() == ValueKind::Error && value->Text() == u"Syntax Error") hasValue = false;
        // A formula with no value writes only its f element, with no type and no v.
        if (!hasValue && !formula.empty()) {
          writeFormula(formula);
        } else if (hasValue) {
          bool number = value->Kind() == ValueKind::Number || value->Kind() == ValueKind::DateTime;
          std::string v;
          std::string_view fileError = FileErrorCode(value);
          // Booleans are numbers with a boolean mark, so they are tested before other numbers.
          if (number && value->IsBoolean()) {
            // A boolean type of its own: a number format of -1 is no valid file id.
            w.Attribute("t", "b");
            // Any nonzero number is true.
            v = value->Number() != 0 ? "1" : "0";
          } else if (number && std::isfinite(value->Number())) {
            w.Attribute("t", "n");
            // The number goes through SerialToFile under the format the value is written under, in
            // the workbook's date system. A plain number passes unchanged; a date gets the file's
            // serial.
            v = NumberText(SerialToFile(value->Number(), FileFormatOf(value), workbook_.UsesDate1904()));
          } else if (number && (!formula.empty() || cell->IsMatrixMember())) {
            // Files hold no infinity or NaN: such a computed result is the number error.
            w.Attribute("t", "e");
            // A non-finite number without a formula or matrix passes this branch and the next, and
            // is written as its display text.
            v = "#NUM!";
          } else if (!fileError.empty()) {
            w.Attribute("t", "e");
            // An error with a known code is written as that code.
            v = std::string(fileError);
          } else if (!formula.empty()) {
            // A formula's text result is no shared string.
            w.Attribute("t", "str");
            // The text of a formula's result is written inside the cell, escaped as FileText does.
            v = FileText(DisplayText(value));
            // A result text beyond the cell bound refuses the whole save.
            if (v.size() > kXlsxMaxCellText) return RefuseText(sheet, address);
          } else {
            std::string inlineText;
            // Plain texts and unknown error words go to the shared strings, written by their
            // position.
            v = strings_.Add(DisplayText(value), inlineText);
            // An empty position means the shared strings did not take the text; its file form came
            // back in inlineText.
            if (v.empty()) {
              // Past the shared strings' bound a text goes into its cell.
              if (inlineText.size() > kXlsxMaxCellText) return RefuseText(sheet, address);
              // The text is written inside the cell as an inline string.
              w.Attribute("t", "inlineStr");
              w.Start("is");
              w.Start("t");
              if (KeepsSpace(inlineText)) w.Attribute("xml:space", "preserve");
              w.Text(inlineText);
              w.End();
              w.End();
            } else {
              w.Attribute("t", "s");
            }
          }
          // The f element comes before v within the cell.
          if (!formula.empty()) writeFormula(formula);
          // The inline-string branch leaves v empty, so such a cell has no v element.
          if (!v.empty()) w.TextElement("v", v);
        }
        w.End();
        // A link starting with "#" points into the workbook. "#Sheet2!A1" is written as the
        // location "Sheet2!A1", with no relationship.
        if (value->Kind() == ValueKind::Hyperlink && value->Link().starts_with(u"#")) {
          links.push_back({address, {}, U8(value->Link().substr(1))});
        } else if (value->Kind() == ValueKind::Hyperlink) {
          // Other links get the sheet's next relationship id, with an external target.
          std::string id = "rId" + Str(nextRelation++);
          links.push_back({address, id, {}});
          externalLinks = true;
          sheetRels->Root()
              ->AppendChild("Relationship")
              ->SetAttribute("Id", id)
              ->SetAttribute("Type", std::string(kRel) + "/hyperlink")
              ->SetAttribute("Target", U8(value->Link()))
              ->SetAttribute("TargetMode", "External");
        }
      }
      w.End();
      // Once the buffer passes 1 MiB after a row, it goes to the package; clear() keeps its
      // capacity for the next piece.
      if (out.size() >= kPieceBytes) {
        ok = ok && Append(package, out);
        out.clear();
      }
    }
    // The elements after the rows are counted against the reader's tree bound.
    w.End();  // sheetData
    // What follows the rows is read as a tree, within the reader's bounds;
    // merging makes every cell of the areas, within a budget of cells.
    size_t treeElements = 16 + merges.size() + links.size();
    // Merged areas beyond the cell budget refuse the save, naming the worksheet part.
    if (mergedCells > kMaxMergedCells) return Refuse(TextWithArgument("xlsx:partTooLarge", AsciiToUtf16(partName)));
    if (filter) {
      const AreaRange* area = filter->GetRange();
      w.Start("autoFilter");
      // The filter's whole area, e.g. "A1:D20".
      w.Attribute("ref", U8(area->ToString()));
      for (int32_t c = area->GetFirstColumn(); c <= area->GetLastColumn(); ++c) {
        const ColumnFilterSettings* settings = filter->GetColumnSettings(c);
        // Columns with no settings, or showing all values, get no filterColumn.
        if (!settings || settings->showAll) continue;
        w.Start("filterColumn");
        // colId counts from the area's first column: column D in an area starting at B is 2.
        w.Attribute("colId", Str(c - area->GetFirstColumn()));
        w.Start("filters");
        // filterColumn and filters add two elements to the count.
        treeElements += 2;
        for (const auto& [text, shown] : settings->selected) {
          // Only the values that stay shown are listed.
          if (!shown) continue;
          ++treeElements;
          w.Start("filter");
          w.Attribute("val", U8(text));
          w.End();
        }
        w.End();
        w.End();
      }
      w.End();
    }
    // Merges and links were counted in advance, so the check also covers the elements written
    // below.
    if (treeElements > XmlParser::kMaxTreeElements) {
      return Refuse(TextWithArgument("xlsx:partTooLarge", AsciiToUtf16(partName)));
    }
    if (!merges.empty()) {
      w.Start("mergeCells");
      // One mergeCell per recorded area, with their number as the count.
      w.Attribute("count", Str(static_cast<int64_t>(merges.size())));
      for (const std::string& ref : merges) {
        w.Start("mergeCell");
        w.Attribute("ref", ref);
        w.End();
      }
      w.End();
    }
    if (!links.empty()) {
      w.Start("hyperlinks");
      for (const Link& link : links) {
        w.Start("hyperlink");
        w.Attribute("ref", link.address);
        // An internal link carries its location; an external one carries its relationship id.
        if (link.id.empty()) {
          w.Attribute("location", link.location);
        } else {
          w.Attribute("r:id", link.id);
        }
        w.End();
      }
      w.End();
    }
    if (hasDrawing) {
      w.Start("drawing");
      // The drawing was given rId1 before the rows were written.
      w.Attribute("r:id", "rId" + Str(drawingRelation));
      w.End();
    }
    // Comments: the part with the texts, and the legacy drawing of their boxes
    // that other programs need to show them.
    XmlDocument comments, vml;
    if (!notes.empty()) {
      // Comments take two relationships: the comments part and the drawing of their boxes.
      std::string commentsId = "rId" + Str(nextRelation++), vmlId = "rId" + Str(nextRelation++);
      AddRelationship(*sheetRels, commentsId, "comments", "../comments" + Str(i) + ".xml");
      AddRelationship(*sheetRels, vmlId, "vmlDrawing", "../drawings/vmlDrawing" + Str(i) + ".vml");
      w.Start("legacyDrawing");
      w.Attribute("r:id", vmlId);
      w.End();
      XmlNode* root = comments.AppendRoot("comments");
      root->SetAttribute("xmlns", kMain);
      XmlNode* authors = root->AppendChild("authors");
      XmlNode* list = root->AppendChild("commentList");
      // Authors are numbered in order of first appearance, and each appears once in the list.
      std::map<std::u16string, int> authorIds;
      XmlNode* xml = vml.AppendRoot("xml");
      xml->SetAttribute("xmlns:v", "urn:schemas-microsoft-com:vml")
          ->SetAttribute("xmlns:o", "urn:schemas-microsoft-com:office:office")
          ->SetAttribute("xmlns:x", "urn:schemas-microsoft-com:office:excel");
      xml->AppendChild("o:shapelayout")
          ->SetAttribute("v:ext", "edit")
          ->AppendChild("o:idmap")
          ->SetAttribute("v:ext", "edit")
          ->SetAttribute("data", Str(i));
      XmlNode* type = xml->AppendChild("v:shapetype");
      type->SetAttribute("id", "_x0000_t202")
          ->SetAttribute("coordsize", "21600,21600")
          ->SetAttribute("o:spt", "202")
          ->SetAttribute("path", "m,l,21600r21600,l21600,xe");
      type->AppendChild("v:stroke")->SetAttribute("joinstyle", "miter");
      type->AppendChild("v:path")->SetAttribute("gradientshapeok", "t")->SetAttribute("o:connecttype", "rect");
      int k = 0;
      for (const Note& note : notes) {
        std::string ref = U8(ColumnName(note.column)) + Str(note.row);
        // A new author gets the next number and its entry in the list.
        auto [author, added] = authorIds.emplace(note.record->GetAuthor(), static_cast<int>(authorIds.size()));
        if (added) authors->AppendChild("author")->SetText(FileText(note.record->GetAuthor()));
        XmlNode* comment = list->AppendChild("comment")->SetAttribute("ref", ref)->SetAttribute("authorId", Str(author->second));
        comment->AppendChild("text")
            ->AppendChild("r")
            ->AppendChild("t")
            ->SetAttribute("xml:space", "preserve")
            ->SetText(FileText(note.record->GetText()));
        XmlNode* shape = xml->AppendChild("v:shape");
        // Shape ids follow i × 1024 + 1 + k: the first note of sheet 2 is _x0000_s2049.
        shape->SetAttribute("id", "_x0000_s" + Str(static_cast<int64_t>(i) * 1024 + 1 + k++))
            ->SetAttribute("type", "#_x0000_t202")
            ->SetAttribute("style", std::string("position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;"
                                                "height:59.25pt;z-index:1;visibility:") +
                                        (note.shown ? "visible" : "hidden"))
            ->SetAttribute("fillcolor", "#ffffe1")
            ->SetAttribute("o:insetmode", "auto");
        shape->AppendChild("v:fill")->SetAttribute("color2", "#ffffe1");
        shape->AppendChild("v:shadow")->SetAttribute("on", "t")->SetAttribute("color", "black")->SetAttribute("obscured", "t");
        shape->AppendChild("v:path")->SetAttribute("o:connecttype", "none");
        shape->AppendChild("v:textbox")->SetAttribute("style", "mso-direction-alt:auto")->AppendChild("div")->SetAttribute(
            "style", "text-align:left");
        XmlNode* data = shape->AppendChild("x:ClientData")->SetAttribute("ObjectType", "Note");
        data->AppendChild("x:MoveWithCells");
        data->AppendChild("x:SizeWithCells");
        // The comment's column and row, both counted from 0.
        int64_t c0 = note.column, r0 = note.row - 1;
        // A note at B3 (column 1, row 2) writes the anchor "2, 15, 1, 10, 4, 15, 5, 4".
        data->AppendChild("x:Anchor")->SetText(Str(c0 + 1) + ", 15, " + Str(r0 > 0 ? r0 - 1 : 0) + ", 10, " + Str(c0 + 3) +
                                                ", 15, " + Str(r0 + 3) + ", 4");
        data->AppendChild("x:AutoFill")->SetText("False");
        data->AppendChild("x:Row")->SetText(Str(r0));
        data->AppendChild("x:Column")->SetText(Str(c0));
        // The Visible element is only written for a shown comment.
        if (note.shown) data->AppendChild("x:Visible");
      }
    }
    // Tables: their parts follow the worksheet, numbered across the workbook.
    std::vector<std::pair<std::string, std::unique_ptr<XmlDocument>>> tableParts;
    for (int32_t k = 0; k < sheet->GetTableCount(); ++k) {
      const Table* table = sheet->GetTable(k);
      // A table whose first row or column lies past its last is left out.
      if (table->FirstRow() > table->LastRow() || table->FirstColumn() > table->LastColumn()) continue;
      std::unique_ptr<XmlDocument> part = TablePart(*table);
      // Ids are the workbook's: one read twice or none gets a free one.
      uint32_t id = table->GetId();
      // A table with id 0, or one whose id was already written, gets one past the largest written.
      // Ids 3 and 3 give 3 and 4.
      if (id == 0 || !tableIds_.insert(id).second) {
        id = tableIds_.empty() ? 1 : *tableIds_.rbegin() + 1;
        tableIds_.insert(id);
        // The part's id attribute is overwritten with the new id.
        part->Root()->SetAttribute("id", Str(id));
      }
      // Table parts are numbered across the workbook; the number names the member and is recorded
      // for its content type.
      int number = static_cast<int>(tableNumbers_.size()) + 1;
      tableNumbers_.push_back(number);
      std::string relation = "rId" + Str(nextRelation++);
      AddRelationship(*sheetRels, relation, "table", "../tables/table" + Str(number) + ".xml");
      tableParts.emplace_back(relation, std::move(part));
    }
    if (!tableParts.empty()) {
      w.Start("tableParts");
      w.Attribute("count", Str(static_cast<int64_t>(tableParts.size())));
      for (const auto& [relation, part] : tableParts) {
        w.Start("tablePart");
        w.Attribute("r:id", relation);
        w.End();
      }
      w.End();
    }
    w.End();  // worksheet
    // The rest of the sheet goes in as the last piece, then the member ends.
    ok = ok && Append(package, out) && package.EndMember();
    // Assigning a new string frees the buffer's memory, which clear() would keep.
    out = std::string();
    for (size_t k = 0; k < tableParts.size(); ++k) {
      // The numbers of this sheet's tables are the last tableParts.size() entries of
      // tableNumbers_.
      int number = tableNumbers_[tableNumbers_.size() - tableParts.size() + k];
      ok = ok && WriteReadablePart(*tableParts[k].second, package, "xl/tables/table" + Str(number) + ".xml");
    }
    // The drawing is declared in Write by the sheet numbers recorded here.
    if (hasDrawing) {
      drawings.push_back(i);
      ok = ok && WriteReadablePart(drawing, package, "xl/drawings/drawing" + Str(i) + ".xml");
      ok = ok && WriteReadablePart(drawingRels, package, "xl/drawings/_rels/drawing" + Str(i) + ".xml.rels");
    }
    if (!notes.empty()) {
      // The sheet number names the comments part and its box drawing, and is recorded for their
      // content types.
      commentSheets_.push_back(i);
      ok = ok && WriteReadablePart(comments, package, "xl/comments" + Str(i) + ".xml");
      ok = ok && WriteReadablePart(vml, package, "xl/drawings/vmlDrawing" + Str(i) + ".vml");
    }
    // The relationships part is written only when something in the sheet refers to it.
    if (hasDrawing || externalLinks || !notes.empty() || !tableParts.empty())
      ok = ok && WriteReadablePart(*sheetRels, package, "xl/worksheets/_rels/sheet" + Str(i) + ".xml.rels");
    return ok;
  }

  // Ends the save: the workbook holds what the file could not give back.
  bool Refuse(std::u16string reason) {
    // Only the first reason is kept, so Refusal names what stopped the save first.
    if (refusal_.empty()) refusal_ = std::move(reason);
    return false;
  }
  bool RefuseText(const Sheet* sheet, std::string_view address) {
    // The reason names the sheet as the workbook calls it, and the cell, e.g. "Data!C7".
    return Refuse(TextWithArgument("xlsx:textTooLong", sheet->GetName() + u"!" + AsciiToUtf16(address)));
  }

  // A tree part a reader parses whole: refused beyond the reader's bounds.
  bool WriteReadablePart(const XmlDocument& document, PackageWriter& package, const std::string& name) {
    // A part beyond the reader's element or text bound is not written; the reason names the part.
    if (!FitsReadBounds(document)) return Refuse(TextWithArgument("xlsx:partTooLarge", Utf8ToUtf16(name)));
    std::string text;
    document.SerializeTo(text, true);
    return Add(package, name, text);
  }

  // Members go to the package counted: a reader refuses a package that
  // inflates to more than its bound.
  bool Add(PackageWriter& package, std::string_view name, std::string_view bytes) {
    // Bytes are counted before the member is added, so the total includes the part that passes the
    // bound.
    return Counted(bytes.size()) && package.AddMember(name, bytes);
  }
  bool Append(PackageWriter& package, std::string_view bytes) {
    // Pieces of a streamed member are counted like whole members.
    return Counted(bytes.size()) && package.AppendToMember(bytes);
  }
  bool Counted(size_t bytes) {
    inflated_ += bytes;
    // Past kMaxPackageInflatedSize, Refuse records the reason and gives false, so the || yields
    // false.
    return inflated_ <= kMaxPackageInflatedSize || Refuse(Text("xlsx:tooLarge"));
  }

  Workbook& workbook_;
  std::u16string refusal_;
  uint64_t inflated_ = 0;  // the members' bytes so far
  FileProgress* progress_;
  std::vector<int> commentSheets_;  // numbers of the sheets with comments
  bool dynamicArrays_ = false;      // a cell was written as a dynamic array
  std::vector<int> tableNumbers_;   // the numbers of the table parts written
  std::set<uint32_t> tableIds_;     // the table ids written
  StyleRegistry styles_;
  SharedStrings strings_;
  // Picture numbers run across the workbook from 1, naming media members and shape ids.
  int imageCounter_ = 1;
  int chartCounter_ = 1;
  std::vector<int> charts_;  // the numbers of the chart parts written
  // The sheets' names as written, in sheet order, filled by Write before any sheet is written.
  std::vector<std::u16string> sheetFileNames_;
  std::set<std::string> mediaExtensions_;
};

}  // namespace

bool SaveXlsxToMemory(Workbook& workbook, std::string& bytes, std::string* reason) {
  PackageWriter package;
  // No progress: the in-memory save is neither counted nor cancellable.
  Writer writer(workbook);
  if (!writer.Write(package)) {
    // With no recorded refusal, the package itself failed; a generic reason is given.
    if (reason) *reason = writer.Refusal().empty() ? "the package could not be built" : Utf16ToUtf8(writer.Refusal());
    return false;
  }
  // The finished package's bytes go into `bytes`; the result reports whether that worked.
  return package.Finish(bytes);
}

bool SaveXlsx(Workbook& workbook, const std::string& path, std::string* reason, FileProgress* progress) {
  PackageWriter package;
  Writer writer(workbook, progress);
  // Write stops at a cancel, a refusal or a package failure.
  if (!writer.Write(package)) {
    if (reason) {
      *reason = progress && progress->Cancelled() ? "cancelled"
                : writer.Refusal().empty()         ? "the package could not be built"
                                                   : Utf16ToUtf8(writer.Refusal());
    }
    return false;
  }
  // A cancel that Write did not see, e.g. one made after the last full step of rows, still writes
  // nothing.
  if (progress && progress->Cancelled()) {
    if (reason) *reason = "cancelled";
    return false;
  }
  return package.WriteFile(path, reason);
}

}  // namespace quadrell
