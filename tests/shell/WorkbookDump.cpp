#include "WorkbookDump.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "model/Cell.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/PivotTable.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Style.h"
#include "model/Util.h"
#include "model/Workbook.h"
#include "object/Comment.h"
#include "object/Image.h"
#include "object/LineChart.h"
#include "object/SheetAnchor.h"
#include "value/Unicode.h"
#include "value/Value.h"

namespace quadrell::test {

namespace {

std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

std::string Quoted(std::u16string_view text) { return "\"" + U8(text) + "\""; }

std::string Hex(uint64_t n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(n));
  return buffer;
}

std::string Number(double n) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", n);
  return buffer;
}

std::string Position(int32_t row, int32_t column) { return U8(ColumnName(column)) + std::to_string(row); }

std::string Border(const char* side, const BorderLine& line) {
  if (line.lineStyle == kBorderNone && line.colour == 0) return "";
  return std::string(" ") + side + "=" + std::to_string(line.lineStyle) + "/" + Hex(line.colour);
}

// Only what differs from the default record, so that lines stay short.
std::string StyleText(const StyleRecord* style) {
  if (!style) return "none";
  static const StyleRecord kDefault = NewDefaultStyle();
  std::string text;
  if (style->font != kDefault.font) {
    text += " font=" + U8(style->font->face) + "/" + std::to_string(style->font->size) + "/" + Hex(style->font->flags);
  }
  text += Border("top", style->top) + Border("bottom", style->bottom) + Border("left", style->left) +
          Border("right", style->right);
  if (style->fillColor != kDefault.fillColor) text += " fill=" + Hex(style->fillColor);
  if (style->textColor != kDefault.textColor) text += " text=" + Hex(style->textColor);
  if (style->verticalAlignment != kDefault.verticalAlignment) text += " v=" + std::to_string(style->verticalAlignment);
  if (style->horizontalAlignment != kDefault.horizontalAlignment) {
    text += " h=" + std::to_string(style->horizontalAlignment);
  }
  if (style->indent != kDefault.indent) text += " indent=" + std::to_string(style->indent);
  if (style->textFlow != kDefault.textFlow) text += " flow=" + std::to_string(style->textFlow);
  if (style->numberFormatId != kDefault.numberFormatId) text += " format=" + std::to_string(style->numberFormatId);
  return text.empty() ? "default" : "{" + text.substr(1) + "}";
}

std::string ValueText(const Value* value) {
  if (!value) return "null";
  std::string text = std::to_string(static_cast<int>(value->Kind())) + ":";
  switch (value->Kind()) {
    case ValueKind::Empty:
      break;
    case ValueKind::Number:
    case ValueKind::DateTime:
      text += Number(value->Number());
      break;
    case ValueKind::Hyperlink:
      text += Quoted(value->Text()) + "->" + Quoted(value->Link());
      break;
    default:
      text += Quoted(value->Text());
      break;
  }
  if (value->Format() != 0) text += "/f" + std::to_string(value->Format());
  return text;
}

std::string BlockText(const ChartBlock& block) {
  return Position(block.firstRow, block.firstColumn) + ":" + Position(block.lastRow, block.lastColumn);
}

std::string PlaceText(const SheetPosition& p) {
  if (!p.cell) return "nowhere";
  return Position(p.cell->GetRowIndex(), p.cell->GetColumnIndex()) + "+" + std::to_string(p.x) + "," +
         std::to_string(p.y);
}

std::string ListText(const std::vector<int32_t>& list) {
  std::string text = "[";
  for (size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + std::to_string(list[i]);
  return text + "]";
}

// A cell nobody could tell from a missing one.
bool Blank(const Cell& cell) {
  return cell.IsInputEmpty() && !cell.HasFormula() && cell.GetValue()->Kind() == ValueKind::Empty &&
         !cell.HasStyle() && !cell.GetComment() && cell.GetColumnSpan() == 1 && cell.GetRowSpan() == 1 &&
         !cell.GetMergeMaster();
}

void DumpCells(Sheet& sheet, const std::string& prefix, std::vector<std::string>& out) {
  std::vector<std::pair<int32_t, const Row*>> rows;
  sheet.ForEachRow([&](int32_t number, const Row& row) { rows.emplace_back(number, &row); });
  std::sort(rows.begin(), rows.end());
  for (auto [number, row] : rows) {
    std::string line = prefix + "row " + std::to_string(number) + " height=" + std::to_string(row->GetHeight());
    if (row->IsManualHeight()) line += " manual";
    if (row->IsHidden()) line += " hidden=" + std::to_string(row->GetStoredHeight());
    if (row->HasStyle()) line += " style=" + StyleText(row->GetOwnStyle());
    // Rows of the default height without a style of their own look like no row at all.
    if (row->GetHeight() != 18 || row->IsManualHeight() || row->IsHidden() || row->HasStyle()) out.push_back(line);
    std::vector<std::pair<int32_t, Cell*>> cells;
    row->ForEachCell([&](int32_t column, Cell* cell) { cells.emplace_back(column, cell); });
    std::sort(cells.begin(), cells.end());
    for (auto [column, cell] : cells) {
      if (Blank(*cell)) continue;
      std::string c = prefix + Position(number, column);
      // Without a formula the input is the value's text.
      if (cell->HasFormula()) c += " in=" + Quoted(cell->GetInput());
      c += " value=" + ValueText(cell->GetValue());
      c += " style=" + StyleText(cell->GetStyle());
      if (cell->GetColumnSpan() != 1 || cell->GetRowSpan() != 1) {
        c += " span=" + std::to_string(cell->GetColumnSpan()) + "x" + std::to_string(cell->GetRowSpan());
      }
      if (Cell* master = cell->GetMergeMaster(); master && master != cell) {
        c += " mergedInto=" + Position(master->GetRowIndex(), master->GetColumnIndex());
      }
      if (CommentRecord* note = cell->GetComment()) c += " comment=" + Quoted(note->GetAuthor() + u": " + note->GetText());
      out.push_back(c);
    }
  }
  for (int32_t c = 0; c <= sheet.GetMaxColumn(); ++c) {
    const Column* column = sheet.FindColumn(c);
    if (!column) continue;
    if (column->GetWidth() == 98 && !column->IsHidden() && !column->HasStyle()) continue;
    std::string line = prefix + "column " + U8(ColumnName(c)) + " width=" + std::to_string(column->GetWidth());
    if (column->IsHidden()) line += " hidden=" + std::to_string(column->GetStoredWidth());
    if (column->HasStyle()) line += " style=" + StyleText(column->GetOwnStyle());
    out.push_back(line);
  }
}

void DumpFilter(Sheet& sheet, const std::string& prefix, std::vector<std::string>& out) {
  Filter* filter = sheet.GetFilter();
  if (!filter) return;
  const AreaRange* area = filter->GetRange();
  std::string line = prefix + "filter " + Position(area->GetFirstRow(), area->GetFirstColumn()) + ":" +
                     Position(area->GetLastRow(), area->GetLastColumn()) + " shows";
  for (const FilterRowEntry& e : filter->GetEntries()) {
    line += " " + (e.row ? std::to_string(e.row->GetIndex()) : std::string("?")) + (e.hidden ? "(hidden)" : "");
  }
  out.push_back(line);
  for (int32_t c = area->GetFirstColumn(); c <= area->GetLastColumn(); ++c) {
    const ColumnFilterSettings* settings = filter->GetColumnSettings(c);
    if (!settings || (settings->showAll && settings->selected.empty())) continue;
    std::string s = prefix + "filter column " + U8(ColumnName(c)) + (settings->showAll ? " all" : "");
    for (const auto& [text, shown] : settings->selected) s += " " + Quoted(text) + "=" + (shown ? "1" : "0");
    out.push_back(s);
  }
}

void DumpObjects(Sheet& sheet, const std::string& prefix, std::vector<std::string>& out) {
  sheet.ResetObjects(1);
  int index = 0;
  while (SheetAnchor* anchor = sheet.NextObject()) {
    if (dynamic_cast<Comment*>(anchor->GetObject())) continue;
    std::string line = prefix + "object " + std::to_string(index++);
    if (auto* placed = dynamic_cast<ObjectAnchor*>(anchor)) {
      ObjectAnchor::Placement p = placed->GetPlacement();
      line += " at " + PlaceText(p.topLeft) + " to " + PlaceText(p.bottomRight) + " size " + std::to_string(p.width) +
              "x" + std::to_string(p.height);
    }
    Object* object = anchor->GetObject();
    if (auto* image = dynamic_cast<Image*>(object)) {
      line += " image " + Quoted(image->GetFileName()) + " bytes=" + std::to_string(image->GetBytes().size()) + "/" +
              Hex(std::hash<std::string>{}(image->GetBytes()));
    } else if (auto* chart = dynamic_cast<LineChart*>(object)) {
      const ChartSetup& s = chart->GetSetup();
      line += " chart type=" + std::to_string(s.type) + " title=" + Quoted(s.title) + (s.showTitle ? " titled" : "") +
              (s.showLegend ? " legend" : "") + " data=" + BlockText(s.data) +
              " header=" + (s.header ? BlockText(*s.header) : std::string("none")) + " plot=" + Number(s.plotTop) +
              "," + Number(s.plotBottom) + "," + Number(s.plotLeft) + "," + Number(s.plotRight) +
              " titleAt=" + Number(s.titleTop) + "," + Number(s.titleCenterX) + " legendAt=" + Number(s.legendTop) +
              "," + Number(s.legendLeft) + "," + Number(s.legendRight);
    } else {
      line += " kind=" + std::to_string(anchor->GetKind());
    }
    out.push_back(line);
  }
}

void DumpPivotTables(Sheet& sheet, const std::string& prefix, std::vector<std::string>& out) {
  for (int32_t i = 0; i < sheet.GetPivotTableCount(); ++i) {
    PivotTable* pivot = sheet.GetPivotTable(i);
    const AreaRange& source = pivot->GetSourceRange();
    PivotTable::Fields f = pivot->GetFields();
    out.push_back(prefix + "pivot " + std::to_string(i) + " of " +
                  (pivot->GetSourceSheet() ? Quoted(pivot->GetSourceSheet()->GetName()) : std::string("?")) + "!" +
                  Position(source.GetFirstRow(), source.GetFirstColumn()) + ":" +
                  Position(source.GetLastRow(), source.GetLastColumn()) + " rows=" + ListText(f.rows) +
                  " columns=" + ListText(f.columns) + " filters=" + ListText(f.filters) + " values=" +
                  ListText(f.values));
  }
}

}  // namespace

std::vector<std::string> DumpWorkbook(const Workbook& workbook) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < workbook.GetSheetCount(); ++i) {
    Sheet& sheet = *workbook.GetSheet(i);
    std::string prefix = U8(sheet.GetName()) + "!";
    out.push_back("sheet " + std::to_string(i) + " " + Quoted(sheet.GetName()) + " tab=" + Hex(sheet.GetTabColor()) +
                  " style=" + StyleText(sheet.GetStyle()));
    DumpCells(sheet, prefix, out);
    DumpFilter(sheet, prefix, out);
    DumpObjects(sheet, prefix, out);
    DumpPivotTables(sheet, prefix, out);
  }
  return out;
}

std::string DumpDifference(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::multiset<std::string> a(before.begin(), before.end());
  std::multiset<std::string> b(after.begin(), after.end());
  std::string text;
  for (const std::string& line : before) {
    auto found = b.find(line);
    if (found == b.end()) {
      text += "  - " + line + "\n";
    } else {
      b.erase(found);
    }
  }
  for (const std::string& line : after) {
    auto found = a.find(line);
    if (found == a.end()) {
      text += "  + " + line + "\n";
    } else {
      a.erase(found);
    }
  }
  // The same lines in another order (sheets or objects moved).
  if (text.empty() && before != after) text = "  the same lines in another order\n";
  return text;
}

}  // namespace quadrell::test
