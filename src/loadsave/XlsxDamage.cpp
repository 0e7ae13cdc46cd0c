/*
 * Gathers, while a package is read, which members and which cells of which sheets were lost, and
 * turns them into one message for the user. Members are sorted into kinds by their names through
 * KindOfMember. Part kinds are kept once per member, while the four cell kinds, declared last in
 * the enum, are summed per sheet. Message names the first items in the order they came, counts the
 * rest, and adds the first picture left out for its size.
 */
#include "loadsave/XlsxDamage.h"

#include "context/ApplicationContext.h"
#include "loadsave/Container.h"
#include "value/Unicode.h"

namespace quadrell {

namespace {

// The key of the user text for a kind. Message fills a cell kind's text with the sheet as $1 and
// the count as $2, and a part kind's text with the member as $1. kNone has no text and gives an
// empty key.
const char* KeyOf(XlsxDamage::Kind kind) {
  using Kind = XlsxDamage::Kind;
  switch (kind) {
    case Kind::kWorkbook: return "loadLost:workbook";
    case Kind::kWorkbookRelations: return "loadLost:workbookRels";
    case Kind::kWorksheet: return "loadLost:worksheet";
    case Kind::kSheetRelations: return "loadLost:sheetRels";
    case Kind::kStyles: return "loadLost:styles";
    case Kind::kSharedStrings: return "loadLost:sharedStrings";
    case Kind::kTheme: return "loadLost:theme";
    case Kind::kDrawing: return "loadLost:drawing";
    case Kind::kChart: return "loadLost:chart";
    case Kind::kComments: return "loadLost:comments";
    case Kind::kCommentShapes: return "loadLost:commentShapes";
    case Kind::kPicture: return "loadLost:picture";
    case Kind::kTable: return "loadLost:table";
    case Kind::kCellsOutsideGrid: return "loadLost:outsideGrid";
    case Kind::kCellsMisplaced: return "loadLost:misplaced";
    case Kind::kCellTextsMissing: return "loadLost:texts";
    case Kind::kCellStylesMissing: return "loadLost:cellStyles";
    case Kind::kNone: break;
  }
  return "";
}

// Relies on the four cell kinds being declared last in the enum, so any kind added after
// kCellsOutsideGrid would be taken for counted cells.
bool IsCellKind(XlsxDamage::Kind kind) { return kind >= XlsxDamage::Kind::kCellsOutsideGrid; }

// The second argument goes in first, so that a first holding "$2" stays as it is.
std::u16string ItemText(std::string_view key, std::u16string_view first, std::u16string_view second) {
  std::u16string text = Text(key);
  if (size_t at = text.find(u"$2"); at != std::u16string::npos) text.replace(at, 2, second);
  if (size_t at = text.find(u"$1"); at != std::u16string::npos) text.replace(at, 2, first);
  return text;
}

}  // namespace

XlsxDamage::Kind XlsxDamage::KindOfMember(std::string_view member) {
  if (member == "xl/workbook.xml") return Kind::kWorkbook;
  if (member == "xl/_rels/workbook.xml.rels") return Kind::kWorkbookRelations;
  if (member == "xl/styles.xml") return Kind::kStyles;
  if (member == "xl/sharedStrings.xml") return Kind::kSharedStrings;
  if (member == "xl/theme/theme1.xml") return Kind::kTheme;
  // Only the workbook, its relations, the styles, the shared strings and the first theme are
  // matched exactly; the folders below go by prefix, so xl/worksheets/sheet3.xml is a worksheet
  // and xl/worksheets/_rels/sheet3.xml.rels its relations.
  if (member.starts_with("xl/worksheets/_rels/")) return Kind::kSheetRelations;
  if (member.starts_with("xl/worksheets/sheet")) return Kind::kWorksheet;
  // The legacy drawing of a sheet says which of its comments are shown.
  if (member.starts_with("xl/drawings/")) return Extension(member) == "vml" ? Kind::kCommentShapes : Kind::kDrawing;
  // Beside its charts the folder holds their style and colour parts, which are not read.
  if (member.starts_with("xl/charts/chart")) return Kind::kChart;
  if (member.starts_with("xl/comments")) return Kind::kComments;
  if (member.starts_with("xl/media/")) return Kind::kPicture;
  if (member.starts_with("xl/tables/")) return Kind::kTable;
  return Kind::kNone;
}

void XlsxDamage::AddMember(std::string_view member) { AddPart(KindOfMember(member), member); }

void XlsxDamage::AddPart(Kind kind, std::string_view member) {
  // Part items are matched by member alone, whatever their kind, so a member added twice is listed
  // once with the kind it came with first; cell items, whose subject is a sheet name, are never
  // compared.
  if (kind == Kind::kNone || IsCellKind(kind)) return;
  std::u16string subject = Utf8ToUtf16(member);
  for (const Item& item : items_) {
    if (!IsCellKind(item.kind) && item.subject == subject) return;
  }
  items_.push_back({kind, std::move(subject), 0, {}});
}

void XlsxDamage::AddSheet(std::string_view member, std::u16string_view sheet) {
  AddPart(Kind::kWorksheet, member);
  for (Item& item : items_) {
    // When the member was listed earlier under another kind, no worksheet item matches and the
    // sheet's name is not attached.
    if (item.kind == Kind::kWorksheet && item.subject == Utf8ToUtf16(member)) item.sheet = sheet;
  }
}

void XlsxDamage::AddCells(Kind kind, std::u16string_view sheet, int64_t count) {
  if (!IsCellKind(kind) || count <= 0) return;
  for (Item& item : items_) {
    // Counts of one kind on one sheet add up: misplaced cells added as 3 and then as 4 on the same
    // sheet give one item with 7.
    if (item.kind == kind && item.subject == sheet) {
      item.count += count;
      return;
    }
  }
  items_.push_back({kind, std::u16string(sheet), count, {}});
}

void XlsxDamage::AddPictureTooLarge(std::string_view member) {
  if (tooLarge_.empty()) tooLarge_ = member;
}

std::u16string XlsxDamage::Message() const {
  std::u16string message;
  if (!items_.empty()) {
    std::u16string list;
    // Items are named in the order they were added; with 8 items the first 5 are named and a last
    // entry counts the other 3.
    for (size_t i = 0; i < items_.size() && i < kNamedItems; ++i) {
      const Item& item = items_[i];
      if (!list.empty()) list += u"; ";
      if (IsCellKind(item.kind)) {
        list += ItemText(KeyOf(item.kind), item.subject, Utf8ToUtf16(std::to_string(item.count)));
      } else if (!item.sheet.empty()) {
        list += ItemText("loadLost:sheet", item.subject, item.sheet);
      } else {
        list += ItemText(KeyOf(item.kind), item.subject, {});
      }
    }
    if (items_.size() > kNamedItems) {
      list += u"; " + TextWithArgument("loadDamagedMore", Utf8ToUtf16(std::to_string(items_.size() - kNamedItems)));
    }
    message = TextWithArgument("loadDamaged", list);
  }
  // The picture note follows the damage list, or stands alone when nothing else was lost.
  if (!tooLarge_.empty()) {
    if (!message.empty()) message += u" ";
    message += TextWithArgument("loadPictureTooLarge", Utf8ToUtf16(tooLarge_));
  }
  return message;
}

}  // namespace quadrell
