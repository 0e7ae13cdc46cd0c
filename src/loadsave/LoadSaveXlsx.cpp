#include "loadsave/LoadSaveXlsx.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>
#include <thread>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "context/ApplicationContext.h"
#include "formula/FileTranslation.h"
#include "loadsave/Container.h"
#include "loadsave/FileProgress.h"
#include "loadsave/XlsxCharts.h"
#include "loadsave/XlsxCommon.h"
#include "loadsave/XlsxDamage.h"
#include "loadsave/XlsxDynamicArrays.h"
#include "loadsave/XlsxTables.h"
#include "model/Cell.h"
#include "model/DefinedNames.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Util.h"
#include "model/Workbook.h"
#include "object/Comment.h"
#include "object/Image.h"
#include "object/LineChart.h"
#include "object/SheetAnchor.h"
#include "value/Date.h"
#include "value/NumberFormat.h"
#include "value/NumberText.h"
#include "value/Unicode.h"
#include "value/ValueFormat.h"

namespace quadrell {

// ---------------------------------------------------------------------------
// Shared with the writer

namespace {

// Ids of the file format's built-in number formats that show dates or times.
bool IsBuiltInFileDate(FormatId id) { return (id >= 14 && id <= 17) || id == 22 || id == 58; }
bool IsBuiltInFileTime(FormatId id) { return (id >= 18 && id <= 21) || (id >= 45 && id <= 47); }

enum class DateKind { None, Date, Time };

DateKind DateKindOf(FormatId id) {
  if (id < kFirstCustomFormat) {
    if (IsBuiltInFileTime(id)) return DateKind::Time;
    if (IsBuiltInFileDate(id) || IsDateTimeFormat(id)) return DateKind::Date;
    return DateKind::None;
  }
  const ValueFormat* format = FindValueFormat(id);
  if (!format || !format->HasDatePart()) return DateKind::None;
  return format->IsTimeOnly() ? DateKind::Time : DateKind::Date;
}

}  // namespace

bool IsDateFormatInFile(FormatId format) { return DateKindOf(format) != DateKind::None; }

// A time of day or a duration counts hours from 0 in both systems: only
// dates move, and a duration of more than a day keeps its days.
double SerialFromFile(double serial, FormatId format, bool date1904) {
  if (DateKindOf(format) != DateKind::Date) return serial;
  return SerialFromFileSerial(serial, date1904);
}

double SerialToFile(double serial, FormatId format, bool date1904) {
  if (DateKindOf(format) != DateKind::Date) return serial;
  return FileSerialFromSerial(serial, date1904);
}

Colour IndexedColor(int64_t index) {
  static const uint32_t kTable[64] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF, 0xFF0000,
      0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
      0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080,
      0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
      0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699,
      0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
  if (index == 81) return kWhite;
  if (index < 1 || index > 63) return kBlack;
  uint32_t rgb = kTable[index];
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

int64_t AttributeInteger(const XmlNode* node, std::string_view name) {
  if (!node) return 0;
  return ReadInteger(Utf8ToUtf16(node->Attribute(name)));
}

std::u16string Attribute16(const XmlNode* node, std::string_view name) {
  return node ? Utf8ToUtf16(node->Attribute(name)) : std::u16string();
}

// Text written in the _xHHHH_ form (characters XML cannot carry) turned back.
std::u16string DecodeEscapes(std::u16string text) {
  if (text.find(u"_x") == std::u16string::npos) return text;
  std::u16string out;
  out.reserve(text.size());
  auto hex = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      int a = hex(text[i + 2]), b = hex(text[i + 3]), c = hex(text[i + 4]), d = hex(text[i + 5]);
      if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
        out += static_cast<char16_t>((a << 12) | (b << 8) | (c << 4) | d);
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A cell reference "AB12" read from UTF-8: column (0-based) and row; -1 where absent or absurd.
void ReadReference(std::string_view text, int32_t& column, int32_t& row) {
  size_t i = 0;
  int64_t c = 0;
  while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
    if (c <= kXlsxMaxColumns) c = c * 26 + ((text[i] | 0x20) - 'a' + 1);
    ++i;
  }
  column = (i == 0 || c > kXlsxMaxColumns) ? -1 : static_cast<int32_t>(c - 1);
  int64_t r = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (r <= kXlsxMaxRows) r = r * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  row = (digits == 0 || r < 1 || r > kXlsxMaxRows) ? -1 : static_cast<int32_t>(r);
}

// Leading spaces, a sign and decimal digits; 0 for anything else. Saturates far beyond any index.
int64_t ReadInteger8(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int64_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (n < (int64_t{1} << 50)) n = n * 10 + (text[i] - '0');
  return negative ? -n : n;
}

// A plain decimal number as a file writes it ("-12.5", "1E-3"): read directly
// instead of going through the typed-input rules.
bool IsPlainNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exponent = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

struct SheetEntry {
  int64_t number = 0;
  int index = 0;  // position of the member in the directory
  std::string member;
  std::string path;  // "worksheets/sheet1.xml"
  std::u16string name;
};

// A colour as the style sheet names it: rgb, then indexed, then theme, a later
// one winning. The theme's colours are known only once every part is read.
struct ColourReference {
  std::optional<Colour> fixed;
  bool themed = false;
  int64_t theme = 0;
};

// An integer attribute, read by the same rules as the file's other integers.
int64_t IntegerOf(std::string_view text) { return ReadInteger(Utf8ToUtf16(text)); }

// The value of the attribute, empty when absent; `present` says which.
std::string_view AttributeOf(const char** attributes, std::string_view name, bool* present = nullptr) {
  for (const char** a = attributes; a[0]; a += 2) {
    if (name == a[0]) {
      if (present) *present = true;
      return a[1];
    }
  }
  if (present) *present = false;
  return {};
}

ColourReference ReadColourReference(const char** attributes) {
  ColourReference colour;
  bool present = false;
  std::string_view rgb = AttributeOf(attributes, "rgb", &present);
  if (present) colour.fixed = HexToColor(Utf8ToUtf16(rgb));
  std::string_view indexed = AttributeOf(attributes, "indexed", &present);
  if (present) colour.fixed = IndexedColor(IntegerOf(indexed));
  std::string_view theme = AttributeOf(attributes, "theme", &present);
  if (present) {
    colour.themed = true;
    colour.theme = IntegerOf(theme);
  }
  return colour;
}

// The style sheet's lists as read, a few bytes an entry. A cell format becomes
// an interned style (with its font and number format) only when a cell uses
// it: a file of many thousands of formats pays for those its cells show.
class StyleTables {
 public:
  struct NumberFormatEntry {
    int64_t id;
    std::u16string code;
  };
  struct FillEntry {
    bool solid = false;
    bool coloured = false;  // a solid fill with an fgColor
    ColourReference colour;
  };
  struct BorderEntry {
    BorderLine left, right, top, bottom;
  };
  struct FontEntry {
    uint32_t flags = 0;
    bool named = false;
    std::u16string face;
    int64_t size = 0;
    bool coloured = false;
    ColourReference colour;
  };
  struct CellFormatEntry {
    int64_t numFmtId = 0, fontId = 0, fillId = 0, borderId = 0;
    bool aligned = false;
    uint8_t indent = 0;
    uint8_t vertical = kVerticalBottom;
    uint8_t horizontal = kHorizontalGeneral;
    bool wrap = false;
  };

  std::vector<Colour> themeColours = std::vector<Colour>(10, kBlack);
  std::vector<NumberFormatEntry> numberFormats;
  std::vector<FillEntry> fills;
  std::vector<BorderEntry> borders;
  std::vector<FontEntry> fonts;
  std::vector<CellFormatEntry> cellFormats;

  void ClearLists() {
    numberFormats.clear();
    fills.clear();
    borders.clear();
    fonts.clear();
    cellFormats.clear();
    styles_.clear();
    formatIds_.clear();
    customCodes_.clear();
  }

  int32_t CellFormatCount() const { return static_cast<int32_t>(cellFormats.size()); }

  // The interned style of the cell format at the position (within the count).
  const StyleRecord* Style(int32_t position) {
    if (static_cast<size_t>(position) < styles_.size() && styles_[position]) return styles_[position];
    return Make(position);
  }
  // The value format the cell format gives its cells.
  FormatId Format(int32_t position) {
    Style(position);
    return formatIds_[position];
  }

 private:
  std::optional<Colour> Resolve(const ColourReference& colour) const {
    if (colour.themed) return colour.theme >= 0 && colour.theme < 10 ? themeColours[colour.theme] : kBlack;
    return colour.fixed;
  }

  const StyleRecord* Make(int32_t position) {
    if (styles_.size() != cellFormats.size()) {
      styles_.assign(cellFormats.size(), nullptr);
      formatIds_.assign(cellFormats.size(), kFormatGeneral);
    }
    const CellFormatEntry& xf = cellFormats[position];
    StyleRecord style = NewDefaultStyle();
    if (xf.fontId >= 0 && xf.fontId < static_cast<int64_t>(fonts.size())) {
      const FontEntry& font = fonts[xf.fontId];
      int64_t size = font.size < 1 ? 10 : std::min<int64_t>(font.size, 409);  // the largest size the format allows
      style.font = GetFont(font.named ? font.face : u"Arial", static_cast<int32_t>(size), font.flags);
      style.textColor = font.coloured ? Resolve(font.colour).value_or(kBlack) : kBlack;
    }
    if (xf.fillId >= 0 && xf.fillId < static_cast<int64_t>(fills.size())) {
      const FillEntry& fill = fills[xf.fillId];
      std::optional<Colour> colour = kWhite;
      if (fill.solid) colour = fill.coloured ? Resolve(fill.colour) : std::nullopt;
      style.fillColor = colour.value_or(kBlack);
    }
    style.numberFormatId = static_cast<FormatId>(Clamp(xf.numFmtId, INT16_MIN, INT16_MAX));
    if (xf.borderId >= 0 && xf.borderId < static_cast<int64_t>(borders.size())) {
      const BorderEntry& b = borders[xf.borderId];
      style.left = b.left;
      style.right = b.right;
      style.top = b.top;
      style.bottom = b.bottom;
    }
    // Without an alignment of its own a cell of the file sits at the bottom.
    style.verticalAlignment = kVerticalBottom;
    if (xf.aligned) {
      style.indent = xf.indent;
      style.verticalAlignment = xf.vertical;
      style.horizontalAlignment = xf.horizontal;
      if (xf.wrap) style.textFlow = kTextFlowLineBreak;
    }
    // The style keeps the format as the program knows it, so numbers typed
    // into the cell later take it too.
    if (std::optional<FormatId> custom = CustomFormat(xf.numFmtId)) style.numberFormatId = *custom;
    formatIds_[position] = style.numberFormatId;
    return styles_[position] = InternStyle(style);
  }

  // The program's id for a format the file defines; the last definition of an id counts.
  std::optional<FormatId> CustomFormat(int64_t numFmtId) {
    if (numberFormats.empty()) return std::nullopt;
    if (customCodes_.empty()) {
      for (size_t i = 0; i < numberFormats.size(); ++i) customCodes_[numberFormats[i].id] = i;
    }
    auto code = customCodes_.find(numFmtId);
    if (code == customCodes_.end()) return std::nullopt;
    return InternValueFormat(numberFormats[code->second].code);
  }

  std::vector<const StyleRecord*> styles_;
  std::vector<FormatId> formatIds_;
  std::unordered_map<int64_t, size_t> customCodes_;  // numFmtId -> position in numberFormats
};

void ReadTheme(const XmlDocument* theme, StyleTables& tables) {
  if (!theme || !theme->Root()) return;
  const XmlNode* scheme = theme->Root()->Find("a:themeElements/a:clrScheme");
  if (!scheme) return;
  static const char* kNames[10] = {"a:lt1", "a:dk1", "a:lt2", "a:dk2", "a:accent1",
                                   "a:accent2", "a:accent3", "a:accent4", "a:accent5", "a:accent6"};
  for (int i = 0; i < 10; ++i) {
    const XmlNode* entry = scheme->FirstChildNamed(kNames[i]);
    const XmlNode* first = entry ? entry->FirstChild() : nullptr;
    if (!first) continue;
    // System colours carry their value as lastClr; the others as val.
    std::string_view attribute = first->HasAttribute("lastClr") || i < 2 ? "lastClr" : "val";
    if (!first->HasAttribute(attribute)) attribute = "val";
    tables.themeColours[i] = HexToColor(Utf8ToUtf16(first->Attribute(attribute)));
  }
}

// The names the writer gives line styles read back as those styles, so a
// saved dotted or double border survives reopening.
uint8_t BorderStyleOf(std::string_view name) {
  if (name.empty()) return kBorderNone;
  for (const BorderStyleName& entry : kBorderStyleNames) {
    if (entry.name == name) return entry.style;
  }
  return kBorderThin;
}

// Reads the lists of the style sheet as its part streams past: a sheet of
// tens of thousands of styles is never held as a tree. Of each list only the
// first counts, and of each kind of child in an entry only the first.
class StyleSheetReader : public XmlStreamHandler {
 public:
  explicit StyleSheetReader(StyleTables& tables) : tables_(tables) {}
  void SetParser(XmlParser& parser) { parser_ = &parser; }

  void StartElement(const char* name, const char** attributes) override {
    ++depth_;
    if (depth_ == 1) {
      list_ = ListOf(name);
      if (list_ != kNone && (listsSeen_ & (1u << list_))) list_ = kNone;
      if (list_ != kNone) listsSeen_ |= 1u << list_;
    } else if (list_ == kNone) {
      return;
    } else if (depth_ == 2) {
      StartEntry(attributes);
    } else if (depth_ == 3) {
      EntryChild(name, attributes);
    } else if (depth_ == 4 && inPattern_ && NameIs(name, "fgColor") && First(kFgColor)) {
      StyleTables::FillEntry& fill = tables_.fills.back();
      fill.coloured = true;
      fill.colour = ReadColourReference(attributes);
    }
  }
  void EndElement(const char*) override {
    if (depth_ == 3) inPattern_ = false;
    if (depth_ == 1) list_ = kNone;
    --depth_;
  }
  void CharacterData(const char*, int) override {}

 private:
  enum List { kNumFmts, kFonts, kFills, kBorders, kCellXfs, kNone };
  // The children an entry reads, each once.
  enum Child { kBold, kItalic, kUnderline, kStrike, kName, kSize, kColour, kPattern, kFgColor, kLeft, kRight, kTop,
               kBottom, kAlignment };
  // Far beyond the 64,000 cell formats other programs allow: more entries count as damage.
  static constexpr size_t kMaxEntries = size_t{1} << 20;
  static constexpr size_t kMaxCodeBytes = size_t{16} << 20;

  static List ListOf(const char* name) {
    if (NameIs(name, "numFmts")) return kNumFmts;
    if (NameIs(name, "fonts")) return kFonts;
    if (NameIs(name, "fills")) return kFills;
    if (NameIs(name, "borders")) return kBorders;
    if (NameIs(name, "cellXfs")) return kCellXfs;
    return kNone;
  }

  bool First(Child child) {
    if (childrenSeen_ & (1u << child)) return false;
    childrenSeen_ |= 1u << child;
    return true;
  }

  void StartEntry(const char** attributes) {
    childrenSeen_ = 0;
    inPattern_ = false;
    if (++entries_ > kMaxEntries) return Damage();
    switch (list_) {
      case kNumFmts: {
        std::string_view code = AttributeOf(attributes, "formatCode");
        codeBytes_ += code.size();
        if (codeBytes_ > kMaxCodeBytes) return Damage();
        tables_.numberFormats.push_back({IntegerOf(AttributeOf(attributes, "numFmtId")), Utf8ToUtf16(code)});
        break;
      }
      case kFonts:
        tables_.fonts.emplace_back();
        break;
      case kFills:
        tables_.fills.emplace_back();
        break;
      case kBorders:
        tables_.borders.emplace_back();
        break;
      case kCellXfs: {
        StyleTables::CellFormatEntry& xf = tables_.cellFormats.emplace_back();
        xf.numFmtId = IntegerOf(AttributeOf(attributes, "numFmtId"));
        xf.fontId = IntegerOf(AttributeOf(attributes, "fontId"));
        xf.fillId = IntegerOf(AttributeOf(attributes, "fillId"));
        xf.borderId = IntegerOf(AttributeOf(attributes, "borderId"));
        break;
      }
      case kNone:
        break;
    }
  }

  void EntryChild(const char* name, const char** attributes) {
    switch (list_) {
      case kFonts: {
        StyleTables::FontEntry& font = tables_.fonts.back();
        // A flag element is on unless its val switches it off ("0", "false", "none").
        auto flag = [&](Child child, uint32_t bit) {
          std::string_view val = AttributeOf(attributes, "val");
          if (First(child) && val != "0" && val != "false" && val != "none") font.flags |= bit;
        };
        if (NameIs(name, "b")) {
          flag(kBold, kFontFlagBold);
        } else if (NameIs(name, "i")) {
          flag(kItalic, kFontFlagItalic);
        } else if (NameIs(name, "u")) {
          flag(kUnderline, kFontFlagUnderline);
        } else if (NameIs(name, "strike")) {
          flag(kStrike, kFontFlagStrikeOut);
        } else if (NameIs(name, "name") && First(kName)) {
          font.named = true;
          font.face = Utf8ToUtf16(AttributeOf(attributes, "val"));
        } else if (NameIs(name, "sz") && First(kSize)) {
          font.size = IntegerOf(AttributeOf(attributes, "val"));
        } else if (NameIs(name, "color") && First(kColour)) {
          font.coloured = true;
          font.colour = ReadColourReference(attributes);
        }
        break;
      }
      case kFills:
        if (NameIs(name, "patternFill") && First(kPattern)) {
          inPattern_ = true;
          tables_.fills.back().solid = AttributeOf(attributes, "patternType") == "solid";
        }
        break;
      case kBorders: {
        StyleTables::BorderEntry& border = tables_.borders.back();
        auto side = [&](Child child, BorderLine& line) {
          if (First(child)) line.lineStyle = BorderStyleOf(AttributeOf(attributes, "style"));
        };
        if (NameIs(name, "left")) {
          side(kLeft, border.left);
        } else if (NameIs(name, "right")) {
          side(kRight, border.right);
        } else if (NameIs(name, "top")) {
          side(kTop, border.top);
        } else if (NameIs(name, "bottom")) {
          side(kBottom, border.bottom);
        }
        break;
      }
      case kCellXfs:
        if (NameIs(name, "alignment") && First(kAlignment)) {
          StyleTables::CellFormatEntry& xf = tables_.cellFormats.back();
          xf.aligned = true;
          xf.indent = static_cast<uint8_t>(Clamp(IntegerOf(AttributeOf(attributes, "indent")), 0, 250));
          std::string_view vertical = AttributeOf(attributes, "vertical");
          xf.vertical = vertical == "center" ? kVerticalMiddle : vertical == "top" ? kVerticalTop : kVerticalBottom;
          std::string_view horizontal = AttributeOf(attributes, "horizontal");
          // No horizontal alignment, or "general", is the standard one (numbers
          // right, texts left), as the writer leaves it out for it.
          xf.horizontal = horizontal == "center"  ? kHorizontalCenter
                          : horizontal == "right" ? kHorizontalRight
                          : horizontal.empty() || horizontal == "general" ? kHorizontalGeneral
                                                                          : kHorizontalLeft;
          std::string_view wrap = AttributeOf(attributes, "wrapText");
          xf.wrap = IntegerOf(wrap) != 0 || wrap == "true";
        }
        break;
      case kNumFmts:
      case kNone:
        break;
    }
  }

  void Damage() {
    list_ = kNone;
    if (parser_) parser_->Stop();
  }

  StyleTables& tables_;
  XmlParser* parser_ = nullptr;
  int depth_ = 0;
  List list_ = kNone;
  uint32_t listsSeen_ = 0;
  uint32_t childrenSeen_ = 0;
  bool inPattern_ = false;
  size_t entries_ = 0;
  size_t codeBytes_ = 0;
};

// The style sheet into the tables; false (and no styles) when the part is damaged.
bool ReadStyles(PackageReader& reader, StyleTables& tables) {
  tables.ClearLists();
  XmlDocument sheet;
  StyleSheetReader handler(tables);
  XmlParser parser(sheet, "*", &handler);
  handler.SetParser(parser);
  if (reader.ReadInto(parser) && sheet.Root()) return true;
  tables.ClearLists();
  return false;
}

// The longest text one cell or shared string may carry in a file (UTF-8
// bytes); a longer one makes its part count as damaged.
constexpr size_t kMaxCellText = kXlsxMaxCellText;

// What the cells of a worksheet say, in the order they stream past: read on
// the parsing thread, applied to the sheet on the loading one.
struct CellRecord {
  enum Kind : uint8_t { kRow, kCell };
  enum Type : uint8_t { kNumber, kShared, kInline, kString, kBoolean, kError, kOther };
  Kind kind = kCell;
  Type type = kNumber;
  bool hidden = false;       // rows
  bool customHeight = false; // rows: the height was set by hand
  bool hasFormula = false;   // cells: an f element
  bool hasValue = false;     // a v element
  bool hasInline = false;    // an is element
  int32_t style = -1;        // position in the cell formats, -1 for none (rows: customFormat's)
  int64_t number = 0;        // rows: the row number; cells: the column
  int64_t sharedIndex = -1;  // the group of a shared formula
  int64_t cellMetadata = 0;  // cells: the cm attribute (a dynamic array's mark)
  bool arrayFormula = false; // cells: an f of type array
  int32_t areaColumns = 1, areaRows = 1;  // the ref of an array formula
  double height = -1;        // rows: ht in points, -1 for none
  uint32_t formula = 0, formulaLength = 0;
  uint32_t value = 0, valueLength = 0;
};

struct CellChunk {
  std::vector<CellRecord> records;
  std::string text;  // the formula, value and inline texts of the records
  std::string_view Text(uint32_t at, uint32_t length) const { return std::string_view(text).substr(at, length); }
};

// One col element of a worksheet: columns first..last (from 0), pixels -1
// when it sets no width of its own.
struct ColumnSpan {
  int32_t first, last, pixels;
  bool hidden;
  bool operator==(const ColumnSpan&) const = default;
};

// Reads a col element's attributes; false for one that sets nothing.
bool ReadColumnSpan(const char** attributes, ColumnSpan& span) {
  int64_t first = 0, last = 0;
  double width = std::numeric_limits<double>::quiet_NaN();
  bool hidden = false;
  for (const char** a = attributes; a[0]; a += 2) {
    std::string_view name(a[0]), value(a[1]);
    if (name == "min") {
      first = ReadInteger8(a[1]);
    } else if (name == "max") {
      last = ReadInteger8(a[1]);
    } else if (name == "width") {
      width = ReadDecimal(value);
    } else if (name == "hidden") {
      hidden = value == "1" || value == "true";
    }
  }
  bool hasWidth = std::isfinite(width);
  if (first < 1 || first > kXlsxMaxColumns || last < first || (!hasWidth && !hidden)) return false;
  last = std::min<int64_t>(last, kXlsxMaxColumns);
  int32_t px = -1;
  if (hasWidth) {
    double pixels = std::round(static_cast<float>(width) * 7);
    px = static_cast<int32_t>(pixels < 0 ? 0 : pixels > 20000 ? 20000 : pixels);
  }
  span = {static_cast<int32_t>(first - 1), static_cast<int32_t>(last - 1), px, hidden};
  return true;
}

bool ReadArea(std::string_view text, int32_t& c1, int32_t& r1, int32_t& c2, int32_t& r2);

// The most cells an array formula of a file fills with its result.
constexpr int64_t kMaxArrayArea = int64_t{1} << 16;

// Chunks handed from the parsing thread to the loading one.
using ChunkQueue = BoundedQueue<CellChunk, 4>;

// Reads the sheetData events into records; touches nothing of the model.
class SheetDataScanner : public XmlStreamHandler {
 public:
  SheetDataScanner(ChunkQueue& queue, int32_t cellFormats) : queue_(queue), cellFormats_(cellFormats) {}

  void StartElement(const char* name, const char** attributes) override {
    if (NameIs(name, "row")) {
      StartRow(attributes);
    } else if (NameIs(name, "col")) {
      // Column spans are few in real files; a file repeating one millions of
      // times keeps one copy of each run.
      ColumnSpan span;
      if (ReadColumnSpan(attributes, span) && (columns_.empty() || !(columns_.back() == span))) columns_.push_back(span);
    } else if (NameIs(name, "c")) {
      StartCell(attributes);
    } else if (inCell_) {
      if (NameIs(name, "f")) {
        collect_ = &formula_;
        formula_.clear();
        cell_.sharedIndex = -1;
        bool shared = false;
        for (const char** a = attributes; a[0]; a += 2) {
          if (NameIs(a[0], "t")) shared = NameIs(a[1], "shared");
          if (NameIs(a[0], "t")) cell_.arrayFormula = NameIs(a[1], "array");
          if (NameIs(a[0], "si")) cell_.sharedIndex = ReadInteger8(a[1]);
          if (NameIs(a[0], "ref")) ReadFormulaArea(a[1]);
        }
        if (!shared) cell_.sharedIndex = -1;
        cell_.hasFormula = true;
      } else if (NameIs(name, "v")) {
        collect_ = &value_;
        value_.clear();
        cell_.hasValue = true;
      } else if (NameIs(name, "is")) {
        inInline_ = true;
        inline_.clear();
        cell_.hasInline = true;
      } else if (inInline_ && NameIs(name, "rPh")) {
        inPhonetic_ = true;  // phonetic guides are no part of the text
      } else if (inInline_ && !inPhonetic_ && NameIs(name, "t")) {
        collect_ = &inline_;
      }
    }
  }

  void EndElement(const char* name) override {
    if (NameIs(name, "c")) {
      FinishCell();
    } else if (NameIs(name, "is")) {
      inInline_ = false;
    } else if (NameIs(name, "rPh")) {
      inPhonetic_ = false;
    }
    collect_ = nullptr;
  }

  void CharacterData(const char* text, int length) override {
    if (!collect_) return;
    if (collect_->size() + static_cast<size_t>(length) > kMaxCellText) {
      collect_ = nullptr;
      if (parser_) parser_->Stop();  // the sheet counts as damaged from here
      return;
    }
    collect_->append(text, static_cast<size_t>(length));
  }

  void SetParser(XmlParser& parser) { parser_ = &parser; }
  const std::vector<ColumnSpan>& Columns() const { return columns_; }
  // Cells left out: outside the grid, or in another row than their reference
  // says; and cells whose style index is beyond the table.
  int64_t OutsideGrid() const { return outsideGrid_; }
  int64_t Misplaced() const { return misplaced_; }
  int64_t MissingStyles() const { return missingStyles_; }

  // Hands on what is left; the queue is closed by the caller.
  void Flush() {
    // A consumer that stopped taking chunks (the load was cancelled) wants no more parsing.
    if (!chunk_.records.empty() && !queue_.Push(std::move(chunk_)) && parser_) parser_->Stop();
    chunk_ = CellChunk();
  }

 private:
  // Small chunks: the queue's chunks in flight are memory a big load holds on top of its cells.
  void Add(const CellRecord& record) {
    chunk_.records.push_back(record);
    if (chunk_.records.size() >= 2048 || chunk_.text.size() >= (size_t{1} << 18)) Flush();
  }
  uint32_t Store(const std::string& text) {
    uint32_t at = static_cast<uint32_t>(chunk_.text.size());
    chunk_.text += text;
    return at;
  }

  void StartRow(const char** attributes) {
    CellRecord row;
    row.kind = CellRecord::kRow;
    bool numbered = false;
    int64_t s = -1;
    bool customFormat = false;
    for (const char** a = attributes; a[0]; a += 2) {
      if (NameIs(a[0], "r")) {
        row.number = ReadInteger8(a[1]);
        numbered = a[1][0] != 0;
      } else if (NameIs(a[0], "ht") && a[1][0]) {
        double points = ReadDecimal(std::string_view(a[1]));
        if (std::isfinite(points) && points >= 0) row.height = std::min(points, 2000.0);
      } else if (NameIs(a[0], "hidden")) {
        row.hidden = NameIs(a[1], "1") || NameIs(a[1], "true");
      } else if (NameIs(a[0], "customHeight")) {
        row.customHeight = NameIs(a[1], "1") || NameIs(a[1], "true");
      } else if (NameIs(a[0], "customFormat")) {
        customFormat = NameIs(a[1], "1") || NameIs(a[1], "true");
      } else if (NameIs(a[0], "s")) {
        s = ReadInteger8(a[1]);
      }
    }
    // A row's s counts only with customFormat.
    if (customFormat && s >= 0 && s < cellFormats_) row.style = static_cast<int32_t>(s);
    // Rows without a number follow the previous one.
    if (!numbered) row.number = rowNumber_ + 1;
    rowNumber_ = row.number;
    lastColumn_ = -1;
    Add(row);
  }

  void StartCell(const char** attributes) {
    inCell_ = true;
    cell_ = CellRecord();
    formula_.clear();
    value_.clear();
    inline_.clear();
    int64_t s = 0;
    int32_t column = -2;
    int32_t row = -2;
    for (const char** a = attributes; a[0]; a += 2) {
      if (NameIs(a[0], "r") && a[1][0]) {
        ReadReference(a[1], column, row);
      } else if (NameIs(a[0], "s")) {
        s = ReadInteger8(a[1]);
      } else if (NameIs(a[0], "cm")) {
        cell_.cellMetadata = ReadInteger8(a[1]);
      } else if (NameIs(a[0], "t")) {
        const char* t = a[1];
        cell_.type = (!t[0] || NameIs(t, "n")) ? CellRecord::kNumber
                     : NameIs(t, "s")         ? CellRecord::kShared
                     : NameIs(t, "inlineStr") ? CellRecord::kInline
                     : NameIs(t, "str")       ? CellRecord::kString
                     : NameIs(t, "b")         ? CellRecord::kBoolean
                     : NameIs(t, "e")         ? CellRecord::kError
                                                        : CellRecord::kOther;
      }
    }
    if (column == -2) column = lastColumn_ + 1;  // no reference: the next column
    lastColumn_ = column;
    cell_.number = PlaceCell(column, row);
    cell_.style = s >= 0 && s < cellFormats_ ? static_cast<int32_t>(s) : -1;
    // Index 0 is the default style, also of a file without a style table.
    if (cell_.number >= 0 && cell_.style < 0 && s != 0) ++missingStyles_;
  }

  // The size of an array formula's area; its first cell is the formula's own.
  void ReadFormulaArea(const char* ref) {
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ReadArea(ref, c1, r1, c2, r2) || c2 < c1 || r2 < r1) return;
    cell_.areaColumns = static_cast<int32_t>(std::min<int64_t>(c2 - c1 + 1, kXlsxMaxColumns));
    cell_.areaRows = static_cast<int32_t>(std::min<int64_t>(int64_t{r2} - r1 + 1, kXlsxMaxRows));
  }

  // The column the cell is read into, or -1 when it is left out. The row
  // element places its cells: a reference naming another row is damage, and
  // the cell must not overwrite the one its row holds at that column.
  int32_t PlaceCell(int32_t column, int32_t row) {
    if (rowNumber_ < 1 || rowNumber_ > kXlsxMaxRows || column < 0 || column >= kXlsxMaxColumns) {
      ++outsideGrid_;
      return -1;
    }
    if (row != -2 && row != rowNumber_) {
      ++misplaced_;
      return -1;
    }
    return column;
  }

  void FinishCell() {
    inCell_ = false;
    collect_ = nullptr;
    if (cell_.number < 0) return;
    cell_.formula = Store(formula_);
    cell_.formulaLength = static_cast<uint32_t>(formula_.size());
    const std::string& text = cell_.type == CellRecord::kInline || (cell_.hasInline && !cell_.hasValue) ? inline_ : value_;
    cell_.value = Store(text);
    cell_.valueLength = static_cast<uint32_t>(text.size());
    Add(cell_);
  }

  ChunkQueue& queue_;
  std::vector<ColumnSpan> columns_;
  XmlParser* parser_ = nullptr;
  int32_t cellFormats_;
  CellChunk chunk_;
  CellRecord cell_;
  int64_t rowNumber_ = 0;
  int32_t lastColumn_ = -1;
  int64_t outsideGrid_ = 0;
  int64_t misplaced_ = 0;
  int64_t missingStyles_ = 0;
  bool inCell_ = false;
  bool inInline_ = false;
  bool inPhonetic_ = false;
  std::string formula_;
  std::string value_;
  std::string inline_;
  std::string* collect_ = nullptr;
};

// Applies the records to the sheet.
class SheetDataBuilder {
 public:
  SheetDataBuilder(Sheet* sheet, StyleTables& styles, const std::vector<std::u16string>& strings)
      : sheet_(sheet), styles_(styles), strings_(strings), date1904_(sheet->GetWorkbook()->UsesDate1904()) {
    // Cells without a style look as the file's first one says (a file's
    // unstyled cells sit at the bottom, ours in the middle): the sheet's own
    // style, so that no cell pays for it.
    if (styles.CellFormatCount() > 0 && styles.Style(0) != GetDefaultStyle()) sheet->SetStyle(*styles.Style(0));
  }

  void Apply(const CellChunk& chunk) {
    const auto& records = chunk.records;
    for (size_t i = 0; i < records.size(); ++i) {
      const CellRecord& record = records[i];
      if (record.kind == CellRecord::kRow) {
        StartRow(record);
        if (row_) ReserveRow(records, i + 1);
      } else if (rowInSheet_ && record.number >= 0 && record.number < kXlsxMaxColumns) {
        if (!row_) {
          row_ = sheet_->GetRow(static_cast<int32_t>(rowNumber_));
          ReserveRow(records, i);
        }
        column_ = static_cast<int32_t>(record.number);
        FinishCell(record, chunk, row_->GetCell(column_));
      }
    }
  }

  // Cells whose shared-string index is beyond the table.
  int64_t MissingTexts() const { return missingTexts_; }

 private:
  // The row's cells in this chunk size its cell table once.
  void ReserveRow(const std::vector<CellRecord>& records, size_t from) {
    int64_t last = -1;
    int32_t count = 0;
    for (size_t k = from; k < records.size() && records[k].kind == CellRecord::kCell; ++k, ++count) {
      last = std::max(last, records[k].number);
    }
    if (last >= 0 && last < kXlsxMaxColumns) row_->ReserveCells(static_cast<int32_t>(last), count);
  }

  // A row that holds no cell and shows nothing of its own (only empty or
  // default attributes) gets no object: it would neither change the sheet's
  // look nor its size. Its first cell makes it.
  void StartRow(const CellRecord& record) {
    rowNumber_ = record.number;
    row_ = nullptr;
    rowInSheet_ = record.number >= 1 && record.number <= kXlsxMaxRows;
    if (!rowInSheet_) return;
    int32_t height = record.height >= 0 ? static_cast<int32_t>(std::lround(record.height / 0.75)) : -1;
    bool sized = height >= 0 && (height != kDefaultRowHeight || record.customHeight);
    const StyleRecord* style = record.style >= 0 ? styles_.Style(record.style) : nullptr;
    if (style == sheet_->GetStyle()) style = nullptr;
    if (!sized && !style && !record.hidden) return;
    row_ = sheet_->GetRow(static_cast<int32_t>(record.number));
    if (sized) row_->SetHeight(height, true);
    if (style) row_->SetStyle(*style);
    if (record.hidden) row_->SetHidden(true);
  }

  void FinishCell(const CellRecord& r, const CellChunk& chunk, Cell* cell) {
    if (r.style >= 0) SetStyleKeepingBorders(cell, *styles_.Style(r.style));
    FormatId format = r.style >= 0 ? styles_.Format(r.style) : kFormatGeneral;
    std::string_view formula = chunk.Text(r.formula, r.formulaLength);
    std::string_view value = chunk.Text(r.value, r.valueLength);

    bool formulaSet = false;
    if (r.hasFormula && !formula.empty() && r.arrayFormula) {
      SetArrayFormula(r, u"=" + Utf8ToUtf16(formula), CachedValue(r, value, format), cell);
      formulaSet = true;
    } else if (r.hasFormula && !formula.empty()) {
      std::u16string text = u"=" + Utf8ToUtf16(formula);
      cell->SetFileFormula(text, CachedValue(r, value, format));
      formulaSet = true;
      if (r.sharedIndex >= 0) sharedMasters_[r.sharedIndex] = {text, static_cast<int32_t>(rowNumber_), column_};
    } else if (r.hasFormula && r.sharedIndex >= 0) {
      // A formula shared with the group's first cell, moved to this one.
      auto master = sharedMasters_.find(r.sharedIndex);
      if (master != sharedMasters_.end()) {
        const SharedMaster& m = master->second;
        cell->SetFileFormula(ShiftFormulaText(m.text, column_ - m.column, static_cast<int32_t>(rowNumber_) - m.row),
                             CachedValue(r, value, format));
        formulaSet = true;
      }
    }
    if (!formulaSet && InComputedArea()) return;  // the array formula's result goes there
    if (!formulaSet) {
      // A string of the file is the text it holds: "00123", "1.2.10" or
      // "=x" typed as text elsewhere must not turn into a number, date or formula.
      if (r.type == CellRecord::kShared && r.hasValue) {
        int64_t index = ReadInteger8(value);
        bool known = index >= 0 && index < static_cast<int64_t>(strings_.size());
        if (!known) ++missingTexts_;
        SetText(cell, known ? std::u16string_view(strings_[index]) : std::u16string_view());
        return;
      } else if (r.type == CellRecord::kInline || (r.hasInline && !r.hasValue)) {
        SetText(cell, DecodeEscapes(Utf8ToUtf16(value)));
        return;
      } else if (r.type == CellRecord::kString && r.hasValue) {
        SetText(cell, DecodeEscapes(Utf8ToUtf16(value)));
        return;
      } else if (r.type == CellRecord::kBoolean && r.hasValue) {
        cell->SetValueAsInput(BooleanValue(ReadDecimal(value) != 0));
        return;
      } else if (r.type == CellRecord::kError && r.hasValue) {
        // An error value stays one: formulas reading the cell pass it on.
        cell->SetValueAsInput(NewError(Utf8ToUtf16(value)));
        return;
      } else if (r.hasValue) {
        if (r.type == CellRecord::kNumber && IsPlainNumber(value)) {
          // Numbers straight in, with their format and the date system converted.
          // Displays render numbers from the number itself; keeping no text for
          // them saves a sixth of a big sheet's memory.
          ValueRecord record;
          record.kind = ValueKind::Number;
          record.number = SerialFromFile(ReadDecimal(value), format, date1904_);
          record.formatId = format;
          cell->SetValueAsInput(Intern(record));
          return;
        }
        cell->SetInput(Utf8ToUtf16(value));
      }
    }
    const Value* loaded = cell->GetValue();
    if (loaded->Format() == format) return;
    cell->SetValue(WithFormat(loaded, format));
  }

  // An array formula over its area, or a dynamic array when the cell bears
  // the mark. The values the file cached in the rest of the area are the
  // result's: they are left out when the formula is computed here.
  void SetArrayFormula(const CellRecord& r, const std::u16string& text, const Value* cached, Cell* cell) {
    bool dynamic = IsDynamicArrayMark(dynamicMarks_, r.cellMetadata);
    cell->SetFileFormula(text, cached, dynamic ? FileShape::kDynamic : FileShape::kArea, r.areaColumns, r.areaRows);
    const Formula* f = cell->GetFormula();
    // An area larger than any result spills keeps what the file cached.
    int64_t size = int64_t{r.areaColumns} * r.areaRows;
    if (!f || f->KeepsText() || size == 1 || size > kMaxArrayArea) return;
    computedAreas_.push_back({static_cast<int32_t>(rowNumber_), column_,
                              static_cast<int32_t>(std::min<int64_t>(rowNumber_ + r.areaRows - 1, kXlsxMaxRows)),
                              column_ + r.areaColumns - 1});
  }

  // Whether the current cell lies in the area of a computed array formula
  // (areas whose rows are past are forgotten: rows come in order).
  bool InComputedArea() {
    if (computedAreas_.empty()) return false;
    std::erase_if(computedAreas_, [&](const Area& a) { return a.lastRow < rowNumber_; });
    for (const Area& a : computedAreas_) {
      if (rowNumber_ >= a.firstRow && column_ >= a.firstColumn && column_ <= a.lastColumn) return true;
    }
    return false;
  }

 public:
  void SetDynamicArrayMarks(const std::vector<bool>& marks) { dynamicMarks_ = marks; }

 private:
  // The value a file cached for a formula, shown while Quadrell cannot compute it.
  const Value* CachedValue(const CellRecord& r, std::string_view value, FormatId format) const {
    if (!r.hasValue) return nullptr;
    switch (r.type) {
      case CellRecord::kShared: {
        int64_t index = ReadInteger8(value);
        return NewText(index >= 0 && index < static_cast<int64_t>(strings_.size()) ? std::u16string_view(strings_[index])
                                                                                     : std::u16string_view());
      }
      case CellRecord::kString:
      case CellRecord::kInline:
        return NewText(DecodeEscapes(Utf8ToUtf16(value)));
      case CellRecord::kBoolean:
        return BooleanValue(ReadDecimal(value) != 0);
      case CellRecord::kError:
        return NewError(Utf8ToUtf16(value));
      default:
        if (!IsPlainNumber(value)) return NewText(Utf8ToUtf16(value));
        return NewNumber(SerialFromFile(ReadDecimal(value), format, date1904_), format);
    }
  }

  static void SetText(Cell* cell, std::u16string_view text) {
    if (text.empty()) {
      cell->SetInput(text);
      return;
    }
    cell->SetValueAsInput(NewText(text));
  }

  // Neighbouring cells share their facing borders in the model, while a file
  // gives each cell its own: a side that this cell leaves empty keeps the line
  // the cell before it (left or above) already has there.
  void SetStyleKeepingBorders(Cell* cell, const StyleRecord& style) {
    const StyleRecord* left = nullptr;
    const StyleRecord* above = nullptr;
    if (column_ > 0 && style.left.lineStyle == kBorderNone) {
      if (Cell* n = row_->FindCell(column_ - 1)) left = n->GetStyle();
    }
    if (rowNumber_ > 1 && style.top.lineStyle == kBorderNone) {
      if (Row* r = sheet_->FindRow(static_cast<int32_t>(rowNumber_ - 1)))
        if (Cell* n = r->FindCell(column_)) above = n->GetStyle();
    }
    bool fromLeft = left && left->right.lineStyle != kBorderNone;
    bool fromAbove = above && above->bottom.lineStyle != kBorderNone;
    if (!fromLeft && !fromAbove) {
      cell->SetStyle(style);
      return;
    }
    StyleRecord copy = style;
    if (fromLeft) copy.left = left->right;
    if (fromAbove) copy.top = above->bottom;
    cell->SetStyle(copy);
  }

  Sheet* sheet_;
  StyleTables& styles_;
  const std::vector<std::u16string>& strings_;
  bool date1904_;
  int64_t missingTexts_ = 0;
  Row* row_ = nullptr;  // null until the row needs its object
  bool rowInSheet_ = false;
  int64_t rowNumber_ = 0;
  int32_t column_ = 0;
  struct SharedMaster {
    std::u16string text;
    int32_t row;
    int32_t column;
  };
  std::unordered_map<int64_t, SharedMaster> sharedMasters_;
  struct Area {
    int32_t firstRow, firstColumn, lastRow, lastColumn;
  };
  std::vector<Area> computedAreas_;
  std::vector<bool> dynamicMarks_;
};

// The shared strings as their part streams past: each si is one text.
class SharedStringReader : public XmlStreamHandler {
 public:
  explicit SharedStringReader(std::vector<std::u16string>& strings) : strings_(strings) {}
  void SetParser(XmlParser& parser) { parser_ = &parser; }
  void StartElement(const char* name, const char**) override {
    ++depth_;
    if (depth_ == 1) {
      current_.clear();
      inItem_ = std::strcmp(name, "si") == 0;
      sawDirect_ = false;
    } else if (inItem_ && std::strcmp(name, "t") == 0 && !phonetic_) {
      // The item's own t, or the t of one of its rich-text runs.
      collect_ = depth_ == 2 || (depth_ == 3 && run_);
      if (depth_ == 2) sawDirect_ = true;
    } else if (inItem_ && depth_ == 2) {
      run_ = std::strcmp(name, "r") == 0;
      phonetic_ = std::strcmp(name, "rPh") == 0;
    }
  }
  void EndElement(const char*) override {
    if (depth_ == 1 && inItem_) strings_.push_back(DecodeEscapes(Utf8ToUtf16(current_)));
    if (depth_ == 2) run_ = phonetic_ = false;
    collect_ = false;
    --depth_;
  }
  void CharacterData(const char* text, int length) override {
    if (!collect_) return;
    total_ += static_cast<size_t>(length);
    // Beyond the bounds the part counts as damaged: the strings so far stay.
    if (current_.size() + static_cast<size_t>(length) > kMaxCellText || total_ > kMaxStringsText) {
      collect_ = false;
      if (parser_) parser_->Stop();
      return;
    }
    current_.append(text, static_cast<size_t>(length));
  }

 private:
  static constexpr size_t kMaxStringsText = kXlsxMaxSharedStringsText;
  XmlParser* parser_ = nullptr;
  size_t total_ = 0;
  std::vector<std::u16string>& strings_;
  std::string current_;
  int depth_ = 0;
  bool inItem_ = false;
  bool run_ = false;
  bool phonetic_ = false;
  bool collect_ = false;
  bool sawDirect_ = false;
};

// Where the package comes from: a file or bytes, reopened for each pass.
struct PackageSource {
  const std::string* path = nullptr;
  std::string_view bytes;
  std::unique_ptr<PackageReader> Open() const {
    return path ? PackageReader::Open(*path) : PackageReader::OpenMemory(bytes);
  }
};

const XmlNode* FindRelationship(const XmlDocument* rels, std::string_view attribute, std::string_view value) {
  if (!rels || !rels->Root()) return nullptr;
  for (const XmlNode* r = rels->Root()->FirstChild(); r; r = r->NextSibling())
    if (r->Attribute(attribute) == value) return r;
  return nullptr;
}

const XmlDocument* Part(const PartMap& parts, std::string_view name) {
  auto found = parts.find(name);
  return found == parts.end() ? nullptr : found->second.get();
}

// The parsed part the package refers to; null, and counted as lost, when it
// is damaged or missing. (Damaged parts are in the map without a document.)
const XmlDocument* NeededPart(const PartMap& parts, const std::string& name, XlsxDamage::Kind kind, XlsxDamage& lost) {
  const XmlDocument* part = Part(parts, name);
  if (part && part->Root()) return part;
  lost.AddPart(kind, name);
  return nullptr;
}

// A part read, but damaged: it is in the map without a document.
bool IsDamagedPart(const PartMap& parts, std::string_view name) {
  auto found = parts.find(name);
  return found != parts.end() && !found->second;
}

std::string DrawingRelationsName(std::string_view drawing) {
  return "xl/drawings/_rels/" + std::string(FilePart(drawing)) + ".rels";
}

// "A1:C3" into its corners; a single reference gives the same cell twice.
bool ReadArea(std::string_view text, int32_t& c1, int32_t& r1, int32_t& c2, int32_t& r2) {
  size_t colon = text.find(':');
  ReadReference(text.substr(0, colon), c1, r1);
  if (colon == std::string_view::npos) {
    c2 = c1;
    r2 = r1;
  } else {
    ReadReference(text.substr(colon + 1), c2, r2);
  }
  return c1 >= 0 && r1 >= 1 && c2 >= 0 && r2 >= 1;
}

// A picture anchored on a sheet, made once the media it shows is read.
struct PendingPicture {
  Sheet* sheet;
  int32_t row, column, dx, dy, width, height;
  std::u16string description;
  std::string media;  // the member's name
};

// What of the charts read cannot be shown as they were, said once after loading.
thread_local std::vector<std::u16string>* tChartProblems = nullptr;

// A chart in a graphic frame: made over its sheet's cells (read by now).
void ReadChartFrame(Sheet* sheet, const XmlNode* anchor, const XmlNode* frame, const std::string& drawingName,
                    const XmlDocument* drawingRels, const PartMap& parts, XlsxDamage& lost) {
  const XmlNode* chartRef = frame->Find("a:graphic/a:graphicData/c:chart");
  if (!chartRef) {
    for (const XmlNode* data = frame->Find("a:graphic/a:graphicData"); data; data = nullptr) {
      for (const XmlNode* c = data->FirstChild(); c; c = c->NextSibling()) {
        if (c->Name().ends_with(":chart") || c->Name() == "chart") chartRef = c;
      }
    }
  }
  if (!chartRef) return;
  const XmlNode* target = FindRelationship(drawingRels, "Id", chartRef->Attribute("r:id"));
  if (!target) {
    lost.AddPart(XlsxDamage::Kind::kDrawing, DrawingRelationsName(drawingName));
    return;
  }
  std::string name = "xl/charts/" + std::string(FilePart(target->Attribute("Target")));
  const XmlDocument* part = NeededPart(parts, name, XlsxDamage::Kind::kChart, lost);
  if (!part) return;
  ChartImport read = ReadChartPart(*part, sheet->GetName());
  if (!read.problem.empty() && tChartProblems) tChartProblems->push_back(read.problem);
  if (!read.ok) return;
  auto number = [](const XmlNode* node) { return node ? ReadInteger(Utf8ToUtf16(node->Text())) : 0; };
  const XmlNode* from = anchor->FirstChildNamed("xdr:from");
  const XmlNode* to = anchor->FirstChildNamed("xdr:to");
  int64_t column = number(from ? from->FirstChildNamed("xdr:col") : nullptr);
  int64_t row = number(from ? from->FirstChildNamed("xdr:row") : nullptr) + 1;
  int64_t dx = number(from ? from->FirstChildNamed("xdr:colOff") : nullptr) / kEmuPerPixel;
  int64_t dy = number(from ? from->FirstChildNamed("xdr:rowOff") : nullptr) / kEmuPerPixel;
  if (column < 0 || column >= kXlsxMaxColumns || row < 1 || row > kXlsxMaxRows) {
    lost.AddPart(XlsxDamage::Kind::kDrawing, drawingName);
    return;
  }
  int64_t width = AttributeInteger(frame->Find("xdr:xfrm/a:ext"), "cx") / kEmuPerPixel;
  int64_t height = AttributeInteger(frame->Find("xdr:xfrm/a:ext"), "cy") / kEmuPerPixel;
  if (const XmlNode* ext = anchor->FirstChildNamed("xdr:ext"); ext && (width <= 0 || height <= 0)) {
    width = AttributeInteger(ext, "cx") / kEmuPerPixel;
    height = AttributeInteger(ext, "cy") / kEmuPerPixel;
  }
  if ((width <= 0 || height <= 0) && to) {
    // The size from the corners over the sheet's columns and rows.
    int64_t toColumn = Clamp(number(to->FirstChildNamed("xdr:col")), column, column + 200);
    int64_t toRow = Clamp(number(to->FirstChildNamed("xdr:row")) + 1, row, row + 2000);
    width = -dx + number(to->FirstChildNamed("xdr:colOff")) / kEmuPerPixel;
    for (int64_t c = column; c < toColumn; ++c) width += sheet->GetColumnWidth(static_cast<int32_t>(c));
    height = -dy + number(to->FirstChildNamed("xdr:rowOff")) / kEmuPerPixel;
    for (int64_t r = row; r < toRow; ++r) height += sheet->GetRowHeight(static_cast<int32_t>(r));
  }
  if (width <= 0 || height <= 0) {
    width = LineChart::kDefaultWidth;
    height = LineChart::kDefaultHeight;
  }
  auto chart = std::make_unique<LineChart>(sheet, read.setup, static_cast<int32_t>(Clamp(width, 1, 100000)),
                                           static_cast<int32_t>(Clamp(height, 1, 100000)));
  int32_t w = chart->GetObjectWidth(), h = chart->GetObjectHeight();
  Cell* cell = sheet->GetCellDirect(static_cast<int32_t>(row), static_cast<int32_t>(column));
  auto placed = std::make_unique<ObjectAnchor>(sheet, cell, std::move(chart), static_cast<int32_t>(Clamp(dx, 0, 100000)),
                                               static_cast<int32_t>(Clamp(dy, 0, 100000)));
  (void)w;
  (void)h;
  sheet->AddObject(std::move(placed));
}

void ReadPictures(Sheet* sheet, const XmlNode* drawing, const XmlDocument* sheetRels, const std::string& sheetRelsName,
                  const PartMap& parts, std::vector<PendingPicture>& pictures, XlsxDamage& lost) {
  const XmlNode* relation = FindRelationship(sheetRels, "Id", drawing->Attribute("r:id"));
  if (!relation) {
    lost.AddPart(XlsxDamage::Kind::kSheetRelations, sheetRelsName);
    return;
  }
  std::string name = "xl/drawings/" + std::string(FilePart(relation->Attribute("Target")));
  const XmlDocument* document = NeededPart(parts, name, XlsxDamage::Kind::kDrawing, lost);
  if (!document) return;
  std::string drawingRelsName = DrawingRelationsName(name);
  const XmlDocument* drawingRels = Part(parts, drawingRelsName);
  for (const XmlNode* anchor = document->Root()->FirstChild(); anchor; anchor = anchor->NextSibling()) {
    if (const XmlNode* frame = anchor->FirstChildNamed("xdr:graphicFrame")) {
      ReadChartFrame(sheet, anchor, frame, name, drawingRels, parts, lost);
      continue;
    }
    const XmlNode* pic = anchor->FirstChildNamed("xdr:pic");
    if (!pic) continue;
    const XmlNode* from = anchor->FirstChildNamed("xdr:from");
    auto number = [](const XmlNode* node) { return node ? ReadInteger(Utf8ToUtf16(node->Text())) : 0; };
    int64_t column = number(from ? from->FirstChildNamed("xdr:col") : nullptr);
    int64_t row = number(from ? from->FirstChildNamed("xdr:row") : nullptr) + 1;
    int64_t dx = number(from ? from->FirstChildNamed("xdr:colOff") : nullptr) / kEmuPerPixel;
    int64_t dy = number(from ? from->FirstChildNamed("xdr:rowOff") : nullptr) / kEmuPerPixel;
    const XmlNode* ext = pic->Find("xdr:spPr/a:xfrm/a:ext");
    // A one-cell anchor may give the size only on the anchor itself.
    if (!ext) ext = anchor->FirstChildNamed("xdr:ext");
    int64_t width = AttributeInteger(ext, "cx") / kEmuPerPixel;
    int64_t height = AttributeInteger(ext, "cy") / kEmuPerPixel;
    if (column < 0 || column >= kXlsxMaxColumns || row < 1 || row > kXlsxMaxRows) {
      lost.AddPart(XlsxDamage::Kind::kDrawing, name);
      continue;
    }
    // A linked picture (r:link) has no bytes in the package.
    const XmlNode* blip = pic->Find("xdr:blipFill/a:blip");
    std::string_view embed = blip ? blip->Attribute("r:embed") : std::string_view();
    if (embed.empty()) continue;
    const XmlNode* target = FindRelationship(drawingRels, "Id", embed);
    if (!target) {
      lost.AddPart(XlsxDamage::Kind::kDrawing, drawingRelsName);
      continue;
    }
    pictures.push_back({sheet, static_cast<int32_t>(row), static_cast<int32_t>(column),
                        static_cast<int32_t>(Clamp(dx, 0, 100000)), static_cast<int32_t>(Clamp(dy, 0, 100000)),
                        static_cast<int32_t>(Clamp(width, 1, 100000)), static_cast<int32_t>(Clamp(height, 1, 100000)),
                        Attribute16(pic->Find("xdr:nvPicPr/xdr:cNvPr"), "descr"),
                        "xl/media/" + std::string(FilePart(target->Attribute("Target")))});
  }
}

// The most bytes one picture file may hold: larger ones are left out, with a message.
constexpr size_t kMaxPictureBytes = kXlsxMaxPictureBytes;

// Reads each media member some picture shows, once, in one more pass over
// the package, and places the pictures in the order they were anchored.
// Pictures whose file is missing, damaged or too large are counted as lost.
void ReadPictureMedia(const PackageSource& source, const std::map<std::string, int, std::less<>>& members,
                      std::vector<PendingPicture>& pictures, XlsxDamage& lost) {
  std::unordered_map<int, std::string> wanted;  // member index -> name
  for (const PendingPicture& p : pictures) {
    if (auto found = members.find(p.media); found != members.end()) {
      wanted.emplace(found->second, p.media);
    } else {
      lost.AddPart(XlsxDamage::Kind::kPicture, p.media);
    }
  }
  if (wanted.empty()) return;
  MediaMap media;
  std::unique_ptr<PackageReader> reader = source.Open();
  size_t seen = 0;
  for (int index = 0; reader && reader->Next() && seen < wanted.size(); ++index) {
    auto found = wanted.find(index);
    if (found == wanted.end()) continue;
    ++seen;
    std::string bytes;
    if (reader->Read(bytes, kMaxPictureBytes)) {
      media[found->second] = std::move(bytes);
    } else if (!reader->Damaged() && !reader->Broken()) {
      lost.AddPictureTooLarge(found->second);
      media[found->second];  // told of as too large, not as damaged
    }
  }
  // What could not be read, whatever stopped it.
  for (const auto& [index, name] : wanted) {
    if (!media.contains(name)) lost.AddPart(XlsxDamage::Kind::kPicture, name);
  }
  std::unordered_map<std::string, std::shared_ptr<const PictureData>> decoded;
  for (const PendingPicture& p : pictures) {
    auto bytes = media.find(p.media);
    if (bytes == media.end()) continue;
    // Judged once: a file that is no picture places none of its pictures.
    auto [slot, first] = decoded.try_emplace(p.media);
    std::shared_ptr<const PictureData>& picture = slot->second;
    if (!first && !picture) continue;
    if (!picture) picture = PictureFromBytes(std::move(bytes->second));
    if (!picture) continue;
    Cell* cell = p.sheet->GetCellDirect(p.row, p.column);
    p.sheet->AddObject(std::make_unique<ObjectAnchor>(
        p.sheet, cell, std::make_unique<Image>(picture, p.width, p.height, p.description), p.dx, p.dy));
  }
}

// A filter over the area, with the value lists of its columns. The file lists
// the values shown; every other value of the column is hidden.
void ReadAutoFilter(Sheet* sheet, const XmlNode* autoFilter) {
  int32_t c1, r1, c2, r2;
  if (!ReadArea(autoFilter->Attribute("ref"), c1, r1, c2, r2)) return;
  if (c1 > c2) std::swap(c1, c2);
  if (r1 > r2) std::swap(r1, r2);
  // The rows of the area become the filter's entries: not beyond the data.
  r2 = std::max(r1, std::min(r2, sheet->GetMaxRow()));
  c2 = std::max(c1, std::min(c2, std::max(sheet->GetMaxColumn(), c1)));
  auto filter = std::make_unique<Filter>(sheet, AreaRange(c1, r1, c2, r2, sheet));
  Filter* placed = filter.get();
  sheet->SetFilter(std::move(filter));
  for (const XmlNode* column = autoFilter->FirstChild(); column; column = column->NextSibling()) {
    if (column->Name() != "filterColumn") continue;
    int64_t colId = AttributeInteger(column, "colId");
    const XmlNode* filters = column->FirstChildNamed("filters");
    if (colId < 0 || colId > c2 - c1 || !filters) continue;
    int32_t c = c1 + static_cast<int32_t>(colId);
    ColumnFilterSettings settings;
    settings.showAll = false;
    for (int32_t r = r1 + 1; r <= r2; ++r) {
      Row* row = sheet->FindRow(r);
      Cell* cell = row ? row->FindCell(c) : nullptr;
      settings.selected[cell ? cell->GetText() : std::u16string()] = false;
    }
    for (const XmlNode* f = filters->FirstChild(); f; f = f->NextSibling())
      if (f->Name() == "filter") settings.selected[Attribute16(f, "val")] = true;
    placed->ApplyColumnFilter(settings, c);
  }
}

// A later col element wins where spans overlap. The spans are taken from the
// last one back, each column set once: the work follows the elements and the
// columns, not their product.
void ReadColumnWidths(Sheet* sheet, const std::vector<ColumnSpan>& spans) {
  if (spans.empty()) return;
  // nextFree[c]: the first column from c on not yet set (path-halving).
  std::vector<int32_t> nextFree(static_cast<size_t>(kXlsxMaxColumns) + 1);
  for (size_t c = 0; c < nextFree.size(); ++c) nextFree[c] = static_cast<int32_t>(c);
  auto find = [&](int32_t c) {
    while (nextFree[c] != c) {
      nextFree[c] = nextFree[nextFree[c]];
      c = nextFree[c];
    }
    return c;
  };
  std::vector<int32_t> width(static_cast<size_t>(kXlsxMaxColumns), -1);
  std::vector<char> hidden(static_cast<size_t>(kXlsxMaxColumns), 0);
  for (size_t i = spans.size(); i-- > 0;) {
    for (int32_t c = find(spans[i].first); c <= spans[i].last; c = find(c)) {
      width[c] = spans[i].pixels;
      hidden[c] = spans[i].hidden;
      nextFree[c] = c + 1;
    }
  }
  for (int32_t c = 0; c < kXlsxMaxColumns; ++c) {
    if (width[c] >= 0) sheet->GetColumn(c)->SetWidth(width[c]);
    if (hidden[c]) sheet->GetColumn(c)->SetHidden(true);
  }
}

// Merging an area again would undo the merge; overlapping ones are broken files.
bool OverlapsMerge(Sheet* sheet, int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
  for (int32_t r = r1; r <= r2; ++r) {
    Row* row = sheet->FindRow(r);
    if (!row) continue;
    for (int32_t c = c1; c <= c2; ++c) {
      Cell* cell = row->FindCell(c);
      if (cell && (cell->GetMergeMaster() || cell->GetColumnSpan() != 1 || cell->GetRowSpan() != 1)) return true;
    }
  }
  return false;
}

// The member a worksheet's relationship points at: "../comments1.xml" and
// "/xl/comments/comment1.xml" alike.
std::string SheetTarget(std::string_view target) {
  if (target.starts_with("/")) return std::string(target.substr(1));
  if (target.starts_with("../")) return "xl/" + std::string(target.substr(3));
  return "xl/worksheets/" + std::string(target);
}

// A rich text's characters: its own <t> and those of its runs.
void CollectText(const XmlNode* node, std::string& out) {
  for (const XmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (child->Name() == "t") {
      out += child->Text();
    } else if (child->Name() == "r") {
      if (const XmlNode* t = child->FirstChildNamed("t")) out += t->Text();
    }
  }
}

// Comments with their authors, and which of them the legacy drawing shows.
void ReadComments(Sheet* sheet, const XmlDocument* relations, const PartMap& parts, XlsxDamage& lost) {
  if (!relations || !relations->Root()) return;
  const XmlDocument* comments = nullptr;
  const XmlDocument* vml = nullptr;
  std::string commentsName, vmlName;
  for (const XmlNode* r = relations->Root()->FirstChild(); r; r = r->NextSibling()) {
    std::string_view type = r->Attribute("Type");
    if (type.ends_with("/comments")) {
      commentsName = SheetTarget(r->Attribute("Target"));
      comments = NeededPart(parts, commentsName, XlsxDamage::Kind::kComments, lost);
    }
    if (type.ends_with("/vmlDrawing")) {
      vmlName = SheetTarget(r->Attribute("Target"));
      vml = NeededPart(parts, vmlName, XlsxDamage::Kind::kCommentShapes, lost);
    }
  }
  if (!comments) return;
  std::vector<std::u16string> authors;
  if (const XmlNode* list = comments->Root()->FirstChildNamed("authors"))
    for (const XmlNode* a = list->FirstChild(); a; a = a->NextSibling()) authors.push_back(DecodeEscapes(Utf8ToUtf16(a->Text())));
  const XmlNode* list = comments->Root()->FirstChildNamed("commentList");
  for (const XmlNode* c = list ? list->FirstChild() : nullptr; c; c = c->NextSibling()) {
    int32_t c1, r1, c2, r2;
    if (!ReadArea(c->Attribute("ref"), c1, r1, c2, r2) || c1 >= kXlsxMaxColumns || r1 > kXlsxMaxRows) {
      lost.AddPart(XlsxDamage::Kind::kComments, commentsName);
      continue;
    }
    std::string text;
    if (const XmlNode* t = c->FirstChildNamed("text")) CollectText(t, text);
    int64_t author = AttributeInteger(c, "authorId");
    Cell* cell = sheet->GetCellDirect(r1, c1);
    cell->SetComment(KeepRecord(std::make_unique<CommentRecord>(
        author >= 0 && author < static_cast<int64_t>(authors.size()) ? authors[author] : std::u16string(),
        DecodeEscapes(Utf8ToUtf16(text)), cell)));
  }
  if (!vml) return;
  for (const XmlNode* shape = vml->Root()->FirstChild(); shape; shape = shape->NextSibling()) {
    const XmlNode* data = shape->FirstChildNamed("x:ClientData");
    if (!data || !data->FirstChildNamed("x:Visible")) continue;
    const XmlNode* row = data->FirstChildNamed("x:Row");
    const XmlNode* column = data->FirstChildNamed("x:Column");
    if (!row || !column) continue;
    int64_t r = ReadInteger(Utf8ToUtf16(row->Text())) + 1, col = ReadInteger(Utf8ToUtf16(column->Text()));
    if (r < 1 || r > kXlsxMaxRows || col < 0 || col >= kXlsxMaxColumns) continue;
    Cell* cell = sheet->GetCellDirect(static_cast<int32_t>(r), static_cast<int32_t>(col));
    if (cell->GetComment()) ShowComment(sheet, cell);
  }
}

void ReadSheetParts(Sheet* sheet, const SheetEntry& entry, const XmlDocument& worksheet, const PartMap& parts,
                    std::vector<PendingPicture>& pictures, XlsxDamage& lost) {
  const XmlNode* root = worksheet.Root();
  if (!root) return;
  // The sheet's relationships lead to its drawing, comments and link targets.
  std::string relsName = "xl/worksheets/_rels/" + std::string(FilePart(entry.path)) + ".rels";
  const XmlDocument* relations = Part(parts, relsName);
  if (IsDamagedPart(parts, relsName)) lost.AddPart(XlsxDamage::Kind::kSheetRelations, relsName);
  if (const XmlNode* legacy = root->FirstChildNamed("legacyDrawing");
      legacy && !FindRelationship(relations, "Id", legacy->Attribute("r:id")))
    lost.AddPart(XlsxDamage::Kind::kSheetRelations, relsName);
  if (const XmlNode* drawing = root->FirstChildNamed("drawing"))
    ReadPictures(sheet, drawing, relations, relsName, parts, pictures, lost);
  if (const XmlNode* autoFilter = root->FirstChildNamed("autoFilter")) ReadAutoFilter(sheet, autoFilter);
  if (const XmlNode* links = root->FirstChildNamed("hyperlinks")) {
    for (const XmlNode* link = links->FirstChild(); link; link = link->NextSibling()) {
      std::string_view id = link->Attribute("r:id");
      const XmlNode* relation = FindRelationship(relations, "Id", id);
      if (!relation && !id.empty()) lost.AddPart(XlsxDamage::Kind::kSheetRelations, relsName);
      std::string_view location = link->Attribute("location");
      int32_t c1, r1, c2, r2;
      if ((!relation && location.empty()) || !ReadArea(link->Attribute("ref"), c1, r1, c2, r2)) continue;
      // A place in the workbook ("Sheet!A1") is kept as "#Sheet!A1".
      std::u16string target = relation ? Utf8ToUtf16(relation->Attribute("Target")) : std::u16string();
      if (!location.empty()) target += u"#" + Utf8ToUtf16(location);
      Cell* cell = sheet->GetCellDirect(r1, c1);
      cell->SetValue(NewHyperlink(cell->GetText(), target));
    }
  }
  ReadComments(sheet, relations, parts, lost);
  if (const XmlNode* merges = root->FirstChildNamed("mergeCells")) {
    // Merging creates every cell of the area: absurd areas are left alone.
    int64_t budget = kMaxMergedCells;
    for (const XmlNode* merge = merges->FirstChild(); merge; merge = merge->NextSibling()) {
      int32_t c1, r1, c2, r2;
      if (!ReadArea(merge->Attribute("ref"), c1, r1, c2, r2)) continue;
      if (c1 > c2) std::swap(c1, c2);
      if (r1 > r2) std::swap(r1, r2);
      int64_t area = int64_t{c2 - c1 + 1} * (r2 - r1 + 1);
      if (area == 1 || area > budget || OverlapsMerge(sheet, c1, r1, c2, r2)) continue;
      budget -= area;
      sheet->SetSelection(std::make_unique<AreaRange>(c1, r1, c2, r2, sheet));
      sheet->MergeCells(false);
    }
  }
  if (const XmlNode* pane = root->Find("sheetViews/sheetView/pane")) {
    std::string_view state = pane->Attribute("state");
    if (state == "frozen" || state == "frozenSplit") {
      int32_t fc = 0, fr = 1, c2 = 0, r2 = 1;
      const XmlNode* view = root->Find("sheetViews/sheetView");
      if (!view || !ReadArea(view->Attribute("topLeftCell"), fc, fr, c2, r2)) fc = 0, fr = 1;
      int64_t xSplit = 0, ySplit = 0;
      std::string_view xs = pane->Attribute("xSplit"), ys = pane->Attribute("ySplit");
      std::from_chars(xs.data(), xs.data() + xs.size(), xSplit);
      std::from_chars(ys.data(), ys.data() + ys.size(), ySplit);
      xSplit = std::clamp<int64_t>(xSplit, 0, kSheetColumns - 1 - fc);
      ySplit = std::clamp<int64_t>(ySplit, 0, kSheetRows - fr);
      if (xSplit > 0 || ySplit > 0) {
        sheet->SetFrozenPanes(Sheet::FrozenPanes{fc, fr, fc + static_cast<int32_t>(xSplit), fr + static_cast<int32_t>(ySplit)});
      }
    }
  }
  const XmlNode* selection = root->Find("sheetViews/sheetView/selection");
  int32_t c1 = 0, r1 = 1, c2 = 0, r2 = 1;
  if (!selection || !ReadArea(selection->Attribute("activeCell"), c1, r1, c2, r2)) c1 = c2 = 0, r1 = r2 = 1;
  sheet->SetSelection(std::make_unique<AreaRange>(c1, r1, c2, r2, sheet));
}

// A part parsed into a tree as it is inflated; null when it is not well-formed
// or passes the tree's bounds. With `whole`, a damaged part keeps the tree
// read before the damage (null when there is none) and `whole` says so.
std::unique_ptr<XmlDocument> ParseMember(PackageReader& reader, bool* whole = nullptr) {
  auto document = std::make_unique<XmlDocument>();
  XmlParser parser(*document);
  bool ok = reader.ReadInto(parser);
  if (whole) *whole = ok;
  if ((!ok && !whole) || !document->Root()) return nullptr;
  return document;
}

// The parts a worksheet leads to: its relationships, drawings and theirs.
// Others are never inflated.
bool IsSheetPart(std::string_view name) {
  if (name.starts_with("xl/comments") && Extension(name) == "xml") return true;
  return (name.starts_with("xl/worksheets/_rels/") || name.starts_with("xl/drawings/") ||
          name.starts_with("xl/charts/")) &&
         (Extension(name) == "xml" || Extension(name) == "rels" || Extension(name) == "vml");
}

constexpr std::string_view kWorkbookRelationsName = "xl/_rels/workbook.xml.rels";

// Cells of the sheet that were left out, or read without their text or style.
void CountLostCells(const Sheet* sheet, const SheetEntry& entry, const SheetDataScanner& scanner,
                    const SheetDataBuilder& builder, XlsxDamage& lost) {
  std::u16string where = sheet->GetName().empty() ? Utf8ToUtf16(entry.member) : sheet->GetName();
  lost.AddCells(XlsxDamage::Kind::kCellsOutsideGrid, where, scanner.OutsideGrid());
  lost.AddCells(XlsxDamage::Kind::kCellsMisplaced, where, scanner.Misplaced());
  lost.AddCells(XlsxDamage::Kind::kCellTextsMissing, where, builder.MissingTexts());
  lost.AddCells(XlsxDamage::Kind::kCellStylesMissing, where, scanner.MissingStyles());
}

// The member a relationship of the workbook part points at: "worksheets/sheet1.xml"
// and "/xl/worksheets/sheet1.xml" alike.
std::string WorkbookTarget(std::string_view target) {
  if (target.starts_with("/")) return std::string(target.substr(1));
  return "xl/" + std::string(target);
}

// The names the workbook part defines, each for the whole workbook or for the
// sheet its localSheetId counts to in the part's list of sheets. Read before
// any cell, so the formulas that use them find them.
void ReadDefinedNames(Workbook& workbook, const XmlDocument* workbookPart, Sheet* initial) {
  const XmlNode* list = workbookPart ? workbookPart->Root()->FirstChildNamed("definedNames") : nullptr;
  if (!list) return;
  std::vector<Sheet*> listed;
  if (const XmlNode* sheets = workbookPart->Root()->FirstChildNamed("sheets")) {
    for (const XmlNode* s = sheets->FirstChild(); s; s = s->NextSibling()) {
      Sheet* found = nullptr;
      std::u16string name = Attribute16(s, "name");
      for (int32_t i = 0; i < workbook.GetSheetCount() && !found; ++i) {
        Sheet* candidate = workbook.GetSheet(i);
        if (candidate != initial && candidate->GetName() == name) found = candidate;
      }
      listed.push_back(found);
    }
  }
  Sheet* home = nullptr;
  for (Sheet* s : listed) {
    if (s && !home) home = s;
  }
  if (!home) home = workbook.GetSheet(workbook.GetSheetCount() - 1);
  DefinedNames& names = workbook.GetDefinedNames();
  for (const XmlNode* n = list->FirstChild(); n; n = n->NextSibling()) {
    if (n->Name() != "definedName") continue;
    Sheet* scope = nullptr;
    if (n->HasAttribute("localSheetId")) {
      int64_t index = AttributeInteger(n, "localSheetId");
      // A name of a sheet the file does not list has nothing to belong to.
      if (index < 0 || index >= static_cast<int64_t>(listed.size()) || !listed[static_cast<size_t>(index)]) continue;
      scope = listed[static_cast<size_t>(index)];
    }
    std::string_view hidden = n->Attribute("hidden");
    DefinedNames::Name* name = names.Add(Attribute16(n, "name"), scope, Utf8ToUtf16(n->Text()),
                                         hidden == "1" || hidden == "true", scope ? scope : home);
    if (!name) continue;
    for (const auto& [key, value] : n->Attributes()) {
      if (key != "name" && key != "localSheetId" && key != "hidden") name->attributes.emplace_back(key, value);
    }
  }
}

// Each worksheet member gets the name of its sheet element in the workbook
// part, found through the relationship ids. Where the relationships are
// damaged or missing, the sheet elements left over go in their order with
// the members as writers number them: the first with sheet1.xml, the second
// with sheet2.xml. Parts the relationships list but the package lacks, and
// sheets left without their name, are counted as lost.
void NameSheets(std::vector<SheetEntry>& sheets, const XmlDocument* workbookPart, const XmlDocument* relations,
                bool relationsWhole, const std::unordered_set<std::string>& members, XlsxDamage& lost) {
  std::vector<const XmlNode*> listed;
  if (const XmlNode* list = workbookPart ? workbookPart->Root()->FirstChildNamed("sheets") : nullptr) {
    for (const XmlNode* s = list->FirstChild(); s; s = s->NextSibling()) listed.push_back(s);
  }
  // Relationships and sheet names by id, so many sheets cost no search each.
  std::unordered_map<std::string, std::string> idOfTarget;
  for (const XmlNode* r = relations ? relations->Root()->FirstChild() : nullptr; r; r = r->NextSibling()) {
    idOfTarget.emplace(std::string(r->Attribute("Target")), std::string(r->Attribute("Id")));
    std::string_view type = r->Attribute("Type");
    if (r->Attribute("TargetMode") != "External" &&
        (type.ends_with("/worksheet") || type.ends_with("/styles") || type.ends_with("/sharedStrings") ||
         type.ends_with("/theme"))) {
      std::string member = WorkbookTarget(r->Attribute("Target"));
      if (!members.contains(member)) {
        lost.AddMember(member);
      } else if (type.ends_with("/worksheet") && !member.starts_with("xl/worksheets/sheet")) {
        lost.AddPart(XlsxDamage::Kind::kWorksheet, member);  // a member name the reader does not look for
      }
    }
  }
  std::unordered_map<std::string, std::u16string> nameOfId;
  for (const XmlNode* s : listed) nameOfId.emplace(std::string(s->Attribute("r:id")), Attribute16(s, "name"));
  std::unordered_set<std::u16string> taken;
  for (SheetEntry& entry : sheets) {
    // Targets are relative to the workbook part, or absolute within the package.
    auto id = idOfTarget.find(entry.path);
    if (id == idOfTarget.end()) id = idOfTarget.find("/xl/" + entry.path);
    if (id == idOfTarget.end()) {
      if (relationsWhole) lost.AddPart(XlsxDamage::Kind::kWorkbookRelations, kWorkbookRelationsName);
      continue;
    }
    auto found = nameOfId.find(id->second);
    if (found != nameOfId.end()) {
      entry.name = found->second;
      taken.insert(entry.name);
    } else if (workbookPart) {
      lost.AddPart(XlsxDamage::Kind::kWorkbook, "xl/workbook.xml");
    }
  }
  if (relationsWhole) return;
  // A damaged part was counted when it was read.
  if (!members.contains(std::string(kWorkbookRelationsName)))
    lost.AddPart(XlsxDamage::Kind::kWorkbookRelations, kWorkbookRelationsName);
  for (SheetEntry& entry : sheets) {
    if (!entry.name.empty() || entry.number < 1 || entry.number > static_cast<int64_t>(listed.size())) continue;
    std::u16string name = Attribute16(listed[static_cast<size_t>(entry.number - 1)], "name");
    if (taken.insert(name).second) entry.name = name;
  }
}

// Parts the content types list that the reader uses but the package lacks.
void CheckListedParts(const XmlDocument* contentTypes, const std::unordered_set<std::string>& members,
                      XlsxDamage& lost) {
  if (!contentTypes || !contentTypes->Root()) return;
  for (const XmlNode* o = contentTypes->Root()->FirstChild(); o; o = o->NextSibling()) {
    if (o->Name() != "Override") continue;
    std::string_view name = o->Attribute("PartName");
    if (name.starts_with("/")) name.remove_prefix(1);
    std::string member(name);
    if (!members.contains(member)) lost.AddMember(member);
  }
}

std::unique_ptr<Workbook> Load(const PackageSource& source, Host* host, std::u16string* damage,
                               FileProgress* progress = nullptr) {
  if (damage) damage->clear();
  std::unique_ptr<PackageReader> reader = source.Open();
  if (!reader) return nullptr;

  std::vector<SheetEntry> sheets;
  PartMap parts;
  std::map<std::string, int, std::less<>> mediaMembers;
  std::unique_ptr<XmlDocument> workbookPart, workbookRels, theme, contentTypes;
  StyleTables tables;
  std::vector<std::u16string> strings;
  std::vector<bool> dynamicMarks;  // which cm attributes mark dynamic arrays
  TablePartMap tableParts;
  // Every member's name, to tell a part the package lacks from one it holds.
  std::unordered_set<std::string> members;
  XlsxDamage lost;
  bool workbookRelsWhole = false;
  const std::string kSheetPrefix = "xl/worksheets/sheet";
  for (int index = 0; reader->Next(); ++index) {
    const std::string& name = reader->Name();
    members.insert(name);
    if (name.compare(0, kSheetPrefix.size(), kSheetPrefix) == 0) {
      // Read later, streamed into the sheet it fills.
      SheetEntry entry;
      entry.number = ReadInteger(Utf8ToUtf16(name.substr(kSheetPrefix.size())));
      entry.index = index;
      entry.member = name;
      entry.path = name.substr(3);
      sheets.push_back(std::move(entry));
    } else if (name == "xl/sharedStrings.xml") {
      // The strings read before any damage are kept.
      XmlDocument ignored;
      SharedStringReader handler(strings);
      XmlParser parser(ignored, "*", &handler);
      handler.SetParser(parser);
      if (!reader->ReadInto(parser)) lost.AddMember(name);
    } else if (name == "xl/styles.xml") {
      if (!ReadStyles(*reader, tables)) lost.AddMember(name);
    } else if (name == "xl/workbook.xml" || name == kWorkbookRelationsName || name == "xl/theme/theme1.xml") {
      // What was read before any damage is kept.
      bool whole = true;
      std::unique_ptr<XmlDocument> document = ParseMember(*reader, &whole);
      if (!whole) lost.AddMember(name);
      if (name == kWorkbookRelationsName) workbookRelsWhole = whole;
      (name == "xl/workbook.xml" ? workbookPart : name == "xl/theme/theme1.xml" ? theme : workbookRels) =
          std::move(document);
    } else if (name == "[Content_Types].xml") {
      contentTypes = ParseMember(*reader);
    } else if (name == kMetadataPart) {
      dynamicMarks = DynamicArrayMarks(ParseMember(*reader).get());
    } else if (IsTablePart(name)) {
      // Kept as bytes: a table goes back to the file with what it held.
      std::string bytes;
      if (reader->Read(bytes, kXlsxMaxCellText)) tableParts[name] = std::move(bytes);
      else lost.AddMember(name);
    } else if (IsSheetPart(name)) {
      // A damaged part stays in the map without a document.
      parts[name] = ParseMember(*reader);
    } else if (name.starts_with("xl/media/") && !reader->IsDirectory()) {
      mediaMembers[name] = index;  // inflated only when a picture shows it
    }
    if (reader->Broken()) return nullptr;
  }
  if (reader->Broken()) return nullptr;
  // A ZIP file without a workbook part is some other kind of package; one
  // whose workbook part is damaged still has its worksheets to read.
  if (workbookPart ? workbookPart->Root()->Name() != "workbook"
                   : !members.contains("xl/workbook.xml") || sheets.empty())
    return nullptr;

  std::stable_sort(sheets.begin(), sheets.end(),
                   [](const SheetEntry& a, const SheetEntry& b) { return a.number < b.number; });
  NameSheets(sheets, workbookPart.get(), workbookRels.get(), workbookRelsWhole, members, lost);
  CheckListedParts(contentTypes.get(), members, lost);
  contentTypes.reset();

  ReadTheme(theme.get(), tables);
  theme.reset();

  auto workbook = std::make_unique<Workbook>(Text("unknownName"), host);
  if (const XmlNode* pr = workbookPart ? workbookPart->Root()->FirstChildNamed("workbookPr") : nullptr) {
    std::string_view flag = pr->Attribute("date1904");
    workbook->SetDate1904(flag == "1" || flag == "true");
  }
  // Formulas are computed once every sheet is in.
  DeferredRecalculation deferred;
  Sheet* initial = workbook->GetActiveSheet();
  // The sheets in their order, filled as their members come past in one pass.
  std::unordered_map<int, std::pair<const SheetEntry*, Sheet*>> sheetAt;
  for (const SheetEntry& entry : sheets) {
    Sheet* sheet = workbook->AddSheet(entry.name);
    sheet->SetName(entry.name);
    sheetAt[entry.index] = {&entry, sheet};
  }
  ReadDefinedNames(*workbook, workbookPart.get(), initial);
  // Tables before any cell: formulas name them.
  for (const SheetEntry& entry : sheets) {
    std::string relsName = "xl/worksheets/_rels/" + std::string(FilePart(entry.path)) + ".rels";
    ReadTables(sheetAt[entry.index].second, Part(parts, relsName), tableParts, lost);
  }
  tableParts.clear();
  std::vector<PendingPicture> pictures;
  std::vector<std::u16string> chartProblems;
  tChartProblems = &chartProblems;
  struct Forget {
    ~Forget() { tChartProblems = nullptr; }
  } forget;
  if (!sheets.empty()) {
    reader = source.Open();
    if (!reader) return nullptr;
    for (int index = 0; reader->Next(); ++index) {
      auto found = sheetAt.find(index);
      if (found == sheetAt.end()) continue;
      const SheetEntry& entry = *found->second.first;
      Sheet* sheet = found->second.second;
      // One thread parses the worksheet while this one fills the sheet.
      XmlDocument worksheet;
      ChunkQueue queue;
      SheetDataScanner scanner(queue, tables.CellFormatCount());
      // The cells and the column spans stream past; neither is kept as a tree.
      XmlParser parser(worksheet, "sheetData|cols", &scanner);
      scanner.SetParser(parser);
      bool parsed = false;
      std::thread parsing([&] {
        parsed = reader->ReadInto(parser);
        scanner.Flush();
        queue.Close();
      });
      SheetDataBuilder builder(sheet, tables, strings);
      builder.SetDynamicArrayMarks(dynamicMarks);
      CellChunk chunk;
      while (queue.Pop(chunk)) {
        builder.Apply(chunk);
        auto rows = std::count_if(chunk.records.begin(), chunk.records.end(),
                                  [](const CellRecord& r) { return r.kind == CellRecord::kRow; });
        if (progress && !progress->Advance(rows)) queue.Stop();
      }
      parsing.join();
      if (progress && progress->Cancelled()) return nullptr;
      if (reader->Broken()) return nullptr;
      ReadColumnWidths(sheet, scanner.Columns());
      CountLostCells(sheet, entry, scanner, builder, lost);
      // A worksheet cut short or not well-formed keeps what was read before the damage.
      if (!parsed || !worksheet.Root()) lost.AddSheet(entry.member, sheet->GetName());
      ReadSheetParts(sheet, entry, worksheet, parts, pictures, lost);
    }
    if (reader->Broken()) return nullptr;
  }
  ReadPictureMedia(source, mediaMembers, pictures, lost);
  if (!chartProblems.empty()) {
    std::u16string details;
    for (const std::u16string& p : chartProblems) {
      if (details.find(p) != std::u16string::npos) continue;
      if (!details.empty()) details += u"; ";
      details += p;
    }
    workbook->SetLoadNotice(TextWithArgument("chart:notShown", details));
  }
  if (workbook->GetSheetCount() > 1) workbook->RemoveSheet(initial);
  workbook->SetActiveSheet(workbook->GetSheet(0));
  parts.clear();
  if (damage) *damage = lost.Message();
  // Parsing leaves much freed memory behind.
  malloc_trim(0);
  return workbook;
}

}  // namespace

std::unique_ptr<Workbook> LoadXlsx(const std::string& path, Host* host, std::u16string* damage,
                                   FileProgress* progress) {
  PackageSource source;
  source.path = &path;
  return Load(source, host, damage, progress);
}

std::unique_ptr<Workbook> LoadXlsxFromMemory(std::string_view bytes, Host* host, std::u16string* damage) {
  PackageSource source;
  source.bytes = bytes;
  return Load(source, host, damage);
}

}  // namespace quadrell
