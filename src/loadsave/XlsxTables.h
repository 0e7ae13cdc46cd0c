#pragma once
// Tables of a worksheet (xl/tables/tableN.xml, listed by the sheet's
// relationships and its <tableParts>): read into the sheet's tables before
// its cells, so that formulas naming them compile, and written back from
// the table with what the part held beyond it kept as it was.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quadrell {

class Sheet;
class Table;
class XlsxDamage;
class XmlDocument;

// The table parts of a package by member name, as their bytes.
using TablePartMap = std::map<std::string, std::string, std::less<>>;

// Whether the member is a table part the reader keeps.
bool IsTablePart(std::string_view member);
// Adds to the sheet every table its relationships list. A listed part that
// is missing, damaged or names no usable block is counted as lost.
void ReadTables(Sheet* sheet, const XmlDocument* sheetRelations, const TablePartMap& tableParts, XlsxDamage& lost);
// The table's part: the one read, with what the table holds now written into it.
std::unique_ptr<XmlDocument> TablePart(const Table& table);

}  // namespace quadrell
