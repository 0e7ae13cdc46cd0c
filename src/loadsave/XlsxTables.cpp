/*
 * Moves worksheet tables between their package parts and the model. ReadTables follows a sheet's
 * table relationships to parts gathered earlier by member name. ReadTable checks the block, the
 * name and any overlap before adding a Table that keeps the part's bytes. TablePart parses those
 * kept bytes again and overwrites only what the model owns, so the rest of the part is written
 * back as it was read.
 */
#include "loadsave/XlsxTables.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "formula/FormulaValue.h"
#include "loadsave/Container.h"
#include "loadsave/XlsxCommon.h"
#include "loadsave/XlsxDamage.h"
#include "model/Sheet.h"
#include "model/Table.h"
#include "model/Util.h"
#include "model/Workbook.h"
#include "value/NumberText.h"
#include "value/Unicode.h"

namespace quadrell {

namespace {

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// "A1:C5" into its corners (a single cell gives it twice); false for anything else.
bool ReadBlock(std::string_view text, int32_t& r1, int32_t& c1, int32_t& r2, int32_t& c2) {
  std::u16string ref = Utf8ToUtf16(text);
  size_t colon = ref.find(u':');
  ReferenceParts a, b;
  // Without a colon both corners come from the same text, so "B2" gives a one-cell block.
  std::u16string first = ref.substr(0, colon), second = colon == std::u16string::npos ? first : ref.substr(colon + 1);
  if (!ReadReference(first, a) || !ReadReference(second, b) || !a.OnGrid() || !b.OnGrid()) return false;
  std::u16string again;
  AppendReference(again, a.column, a.row, a.absoluteColumn, a.absoluteRow);
  // The first corner must read back exactly as AppendReference writes it, $ marks included; text
  // that parses but would be written differently is refused.
  if (again != first) return false;
  // The corners are put in order, so "C5:A1" gives the same block as "A1:C5".
  r1 = std::min(a.row, b.row);
  r2 = std::max(a.row, b.row);
  c1 = std::min(a.column, b.column);
  c2 = std::max(a.column, b.column);
  return true;
}

std::string BlockText(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  std::u16string out;
  AppendReference(out, c1, r1, false, false);
  if (r1 != r2 || c1 != c2) {
    out += u':';
    AppendReference(out, c2, r2, false, false);
  }
  return Utf16ToUtf8(out);
}

int64_t AttributeNumber(const XmlNode* node, std::string_view name, int64_t fallback) {
  if (!node->HasAttribute(name)) return fallback;
  return ReadInteger(Utf8ToUtf16(node->Attribute(name)));
}

std::u16string ChildText(const XmlNode* node, std::string_view name) {
  const XmlNode* child = node->FirstChildNamed(name);
  return child ? Utf8ToUtf16(child->Text()) : std::u16string();
}

bool Overlaps(const Sheet* sheet, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  for (int32_t k = 0; k < sheet->GetTableCount(); ++k) {
    const Table* t = sheet->GetTable(k);
    if (r1 <= t->LastRow() && r2 >= t->FirstRow() && c1 <= t->LastColumn() && c2 >= t->FirstColumn()) return true;
  }
  return false;
}

// The table of one part; false when the part names no usable table.
bool ReadTable(Sheet* sheet, const std::string& bytes) {
  std::unique_ptr<XmlDocument> document = XmlDocument::Parse(bytes);
  const XmlNode* root = document ? document->Root() : nullptr;
  if (!root || root->Name() != "table") return false;
  int32_t r1, c1, r2, c2;
  if (!ReadBlock(root->Attribute("ref"), r1, c1, r2, c2)) return false;
  std::u16string name = Utf8ToUtf16(root->Attribute("displayName"));
  if (name.empty()) name = Utf8ToUtf16(root->Attribute("name"));
  // The table is refused when it has no name, when Table::Find finds that name in the workbook, or
  // when its block meets a table already on this sheet.
  if (name.empty() || Table::Find(sheet->GetWorkbook(), name) || Overlaps(sheet, r1, c1, r2, c2)) return false;
  auto table = std::make_unique<Table>(sheet, name, r1, c1, r2, c2);
  // The file name is kept apart from the display name and falls back to it when the part has no
  // name attribute.
  table->SetFileName(root->HasAttribute("name") ? Utf8ToUtf16(root->Attribute("name")) : name);
  // A missing id reads as 0, and any value read is clamped to the uint32 range before the cast.
  table->SetId(static_cast<uint32_t>(std::clamp<int64_t>(AttributeNumber(root, "id", 0), 0, UINT32_MAX)));
  table->SetHeaderRows(static_cast<int32_t>(AttributeNumber(root, "headerRowCount", 1)));
  table->SetTotalsRows(static_cast<int32_t>(AttributeNumber(root, "totalsRowCount", 0)));
  // The header and totals counts may leave no data rows, with the first data row just past the
  // last, but a block too small for them is refused and the new Table is destroyed.
  if (table->DataFirstRow() > table->DataLastRow() + 1) return false;
  std::vector<TableColumn> columns;
  if (const XmlNode* list = root->FirstChildNamed("tableColumns")) {
    for (const XmlNode* c = list->FirstChild(); c; c = c->NextSibling()) {
      if (c->Name() != "tableColumn") continue;
      TableColumn column;
      column.name = Utf8ToUtf16(c->Attribute("name"));
      column.id = static_cast<uint32_t>(std::clamp<int64_t>(AttributeNumber(c, "id", 0), 0, UINT32_MAX));
      column.totalsFunction = Utf8ToUtf16(c->Attribute("totalsRowFunction"));
      column.totalsLabel = Utf8ToUtf16(c->Attribute("totalsRowLabel"));
      column.totalsFormula = ChildText(c, "totalsRowFormula");
      column.calculatedFormula = ChildText(c, "calculatedColumnFormula");
      columns.push_back(std::move(column));
    }
  }
  // When the model refuses the columns, the table is dropped before it reaches the sheet.
  if (!table->SetColumns(std::move(columns))) return false;
  if (const XmlNode* style = root->FirstChildNamed("tableStyleInfo")) table->SetStyleName(Utf8ToUtf16(style->Attribute("name")));
  table->SetKeptPart(bytes);
  sheet->AddTable(std::move(table));
  return true;
}

// The column's element, with what it held beyond the model kept.
void SetColumn(XmlNode* element, const TableColumn& column) {
  element->SetAttribute("id", IntegerText(column.id))->SetAttribute("name", Utf16ToUtf8(column.name));
  auto optional = [&](std::string_view attribute, const std::u16string& value) {
    // An attribute already in the part is rewritten even when the model's value is empty, so it
    // stays with an empty value; an absent one is added only for a non-empty value.
    if (!value.empty() || element->HasAttribute(attribute)) element->SetAttribute(attribute, Utf16ToUtf8(value));
  };
  optional("totalsRowFunction", column.totalsFunction);
  optional("totalsRowLabel", column.totalsLabel);
  auto child = [&](std::string_view name, const std::u16string& text) {
    XmlNode* node = element->FirstChildNamed(name);
    // In the same way a formula element is created only for non-empty text, while an existing one
    // takes the model's text, even when that text is empty.
    if (!node && !text.empty()) node = element->AppendChild(name);
    if (node) node->SetText(Utf16ToUtf8(text));
  };
  child("calculatedColumnFormula", column.calculatedFormula);
  child("totalsRowFormula", column.totalsFormula);
}

}  // namespace

bool IsTablePart(std::string_view member) { return member.starts_with("xl/tables/") && Extension(member) == "xml"; }

void ReadTables(Sheet* sheet, const XmlDocument* sheetRelations, const TablePartMap& tableParts, XlsxDamage& lost) {
  if (!sheetRelations || !sheetRelations->Root()) return;
  for (const XmlNode* r = sheetRelations->Root()->FirstChild(); r; r = r->NextSibling()) {
    if (!r->Attribute("Type").ends_with("/table") || r->Attribute("TargetMode") == "External") continue;
    std::string_view target = r->Attribute("Target");
    // Targets resolve from the worksheets folder: "/xl/tables/table1.xml" and
    // "../tables/table1.xml" both give xl/tables/table1.xml, and a bare "table1.xml" gives
    // xl/worksheets/table1.xml.
    std::string member = target.starts_with("/")     ? std::string(target.substr(1))
                         : target.starts_with("../") ? "xl/" + std::string(target.substr(3))
                                                     : "xl/worksheets/" + std::string(target);
    auto found = tableParts.find(member);
    // AddMember counts the member as a lost table only when its name lies under xl/tables/; other
    // names map to kNone and are not reported.
    if (found == tableParts.end() || !ReadTable(sheet, found->second)) lost.AddMember(member);
  }
}

std::unique_ptr<XmlDocument> TablePart(const Table& table) {
  std::unique_ptr<XmlDocument> document;
  if (!table.GetKeptPart().empty()) document = XmlDocument::Parse(table.GetKeptPart());
  // A kept part that no longer parses, or whose root is not a table, is replaced by a bare table
  // element.
  if (!document || !document->Root() || document->Root()->Name() != "table") {
    document = std::make_unique<XmlDocument>();
    document->AppendRoot("table")->SetAttribute("xmlns", kMain);
  }
  XmlNode* root = document->Root();
  root->SetAttribute("id", IntegerText(table.GetId()))
      ->SetAttribute("name", Utf16ToUtf8(table.GetFileName()))
      ->SetAttribute("displayName", Utf16ToUtf8(table.GetName()))
      ->SetAttribute("ref", BlockText(table.FirstRow(), table.FirstColumn(), table.LastRow(), table.LastColumn()));
  // headerRowCount and totalsRowCount are written only when they differ from their defaults of 1
  // and 0, or when the part already held them.
  if (table.HeaderRows() != 1 || root->HasAttribute("headerRowCount"))
    root->SetAttribute("headerRowCount", IntegerText(table.HeaderRows()));
  if (table.TotalsRows() != 0 || root->HasAttribute("totalsRowCount")) {
    root->SetAttribute("totalsRowCount", IntegerText(table.TotalsRows()));
  }
  // The filter covers the header and data rows, not the totals.
  if (XmlNode* filter = root->FirstChildNamed("autoFilter")) {
    if (table.HeaderRows() > 0) {
      // The max keeps the filter on at least the first row when the table has no data rows.
      filter->SetAttribute("ref", BlockText(table.FirstRow(), table.FirstColumn(), std::max(table.FirstRow(), table.DataLastRow()),
                                            table.LastColumn()));
    } else {
      // With no header rows, the part's filter element is removed.
      document->Delete(filter);
    }
  }
  XmlNode* list = root->FirstChildNamed("tableColumns");
  if (!list) {
    // Its place is after the filter and sort state, before the style.
    list = root->AppendChild("tableColumns");
  }
  // Columns keep their elements by id; new ones are made, gone ones dropped.
  std::vector<XmlNode*> old;
  for (XmlNode* c = list->FirstChild(); c; c = c->NextSibling()) old.push_back(c);
  std::vector<XmlNode*> kept(table.Columns().size(), nullptr);
  for (size_t i = 0; i < table.Columns().size(); ++i) {
    // Each model column takes the first unclaimed old element with its id, and the claimed element
    // is nulled. Two columns sharing one id therefore get two different elements, and any old
    // element left non-null matched no column.
    for (XmlNode*& o : old) {
      if (o && o->Name() == "tableColumn" && AttributeNumber(o, "id", -1) == table.Columns()[i].id) {
        kept[i] = o;
        o = nullptr;
        break;
      }
    }
  }
  bool sameOrder = old.size() == kept.size() && std::all_of(old.begin(), old.end(), [](XmlNode* o) { return !o; });
  // Child counts from 1 here. The elements are reused in place only when every old element was
  // claimed and each one sits at its column's position; otherwise the list is rebuilt and whatever
  // the old elements held beyond the model is dropped.
  for (size_t i = 0; sameOrder && i < kept.size(); ++i) sameOrder = list->Child(static_cast<int>(i) + 1) == kept[i];
  if (sameOrder) {
    for (size_t i = 0; i < kept.size(); ++i) SetColumn(kept[i], table.Columns()[i]);
  } else {
    // Rebuilt in the table's order from what the model holds.
    while (list->FirstChild()) document->Delete(list->FirstChild());
    for (const TableColumn& column : table.Columns()) SetColumn(list->AppendChild("tableColumn"), column);
  }
  list->SetAttribute("count", IntegerText(static_cast<int64_t>(table.Columns().size())));
  // An existing tableStyleInfo stays as it was read, name included; a new one turns on row stripes
  // only.
  if (!root->FirstChildNamed("tableStyleInfo") && !table.GetStyleName().empty()) {
    root->AppendChild("tableStyleInfo")
        ->SetAttribute("name", Utf16ToUtf8(table.GetStyleName()))
        ->SetAttribute("showFirstColumn", "0")
        ->SetAttribute("showLastColumn", "0")
        ->SetAttribute("showRowStripes", "1")
        ->SetAttribute("showColumnStripes", "0");
  }
  return document;
}

}  // namespace quadrell
