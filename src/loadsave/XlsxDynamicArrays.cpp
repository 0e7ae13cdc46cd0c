/*
 * Reads the cell-metadata part into a table of which cm indexes mark dynamic arrays, and writes
 * the one fixed part that marks them. Reading resolves each cellMetadata block through its rc
 * records. In each record, t picks a metadataType by its 1-based position. For an XLDAPR type, v
 * picks a block of the XLDAPR future metadata by its 0-based position, and that block's properties
 * must set fDynamic.
 */
#include "loadsave/XlsxDynamicArrays.h"

#include <string_view>

#include "loadsave/Container.h"

namespace quadrell {

namespace {

// The name without its namespace prefix: "xda:dynamicArrayProperties".
std::string_view LocalName(const XmlNode* node) {
  std::string_view name = node->Name();
  size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const XmlNode* ChildNamed(const XmlNode* parent, std::string_view name) {
  // Matches by local name, so prefixed and unprefixed elements both count; a null parent yields
  // null.
  for (const XmlNode* c = parent ? parent->FirstChild() : nullptr; c; c = c->NextSibling()) {
    if (LocalName(c) == name) return c;
  }
  return nullptr;
}

// Whether the block holds dynamic-array properties with fDynamic set (they sit
// three levels down; a deeper search would let a file make the walk recurse).
bool HoldsDynamicFlag(const XmlNode* node, int depth = 0) {
  // Called on a block at depth 0, the properties turn up in the loop at depth 2 (bk, extLst, ext),
  // so stopping past depth 4 leaves room while never following an arbitrarily deep tree.
  if (depth > 4) return false;
  for (const XmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
    if (LocalName(c) == "dynamicArrayProperties") {
      std::string_view flag = c->Attribute("fDynamic");
      if (flag == "1" || flag == "true") return true;
    } else if (HoldsDynamicFlag(c, depth + 1)) {
      return true;
    }
  }
  return false;
}

int64_t Number(std::string_view text) {
  int64_t n = 0;
  // At most nine digits, so the value stays below 10^9 without overflow; empty text, a sign or any
  // other character gives -1, which both callers treat as out of range.
  if (text.empty() || text.size() > 9) return -1;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::vector<bool> DynamicArrayMarks(const XmlDocument* metadata) {
  std::vector<bool> marks;
  const XmlNode* root = metadata ? metadata->Root() : nullptr;
  if (!root) return marks;
  // Types counted from 1.
  std::vector<std::string> types(1);
  // Slot 0 stays empty so that t="1" indexes the first entry directly; every child of
  // metadataTypes takes a slot, whatever its element name.
  if (const XmlNode* list = ChildNamed(root, "metadataTypes")) {
    for (const XmlNode* t = list->FirstChild(); t; t = t->NextSibling()) types.emplace_back(t->Attribute("name"));
  }
  // The XLDAPR blocks of the future metadata, counted from 0.
  std::vector<bool> dynamicBlocks;
  for (const XmlNode* f = root->FirstChild(); f; f = f->NextSibling()) {
    if (LocalName(f) != "futureMetadata" || f->Attribute("name") != "XLDAPR") continue;
    // Blocks of several XLDAPR futureMetadata elements are numbered on as one list.
    for (const XmlNode* bk = f->FirstChild(); bk; bk = bk->NextSibling()) dynamicBlocks.push_back(HoldsDynamicFlag(bk));
  }
  const XmlNode* cells = ChildNamed(root, "cellMetadata");
  if (!cells) return marks;
  // Slot 0 is unused and each cellMetadata block takes the next index, so the part written by
  // DynamicArrayMetadata gives {false, true} and cm=1 is dynamic.
  marks.push_back(false);
  for (const XmlNode* bk = cells->FirstChild(); bk; bk = bk->NextSibling()) {
    bool dynamic = false;
    for (const XmlNode* rc = bk->FirstChild(); rc; rc = rc->NextSibling()) {
      int64_t type = Number(rc->Attribute("t"));
      int64_t value = Number(rc->Attribute("v"));
      if (type < 1 || type >= static_cast<int64_t>(types.size()) || types[static_cast<size_t>(type)] != "XLDAPR") continue;
      // One qualifying rc record is enough to mark the whole block.
      dynamic = dynamic || (value >= 0 && value < static_cast<int64_t>(dynamicBlocks.size()) &&
                            dynamicBlocks[static_cast<size_t>(value)]);
    }
    marks.push_back(dynamic);
  }
  return marks;
}

std::string DynamicArrayMetadata() {
  return "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\">"
         "<metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\" copy=\"1\" "
         "pasteAll=\"1\" pasteValues=\"1\" merge=\"1\" splitFirst=\"1\" rowColShift=\"1\" clearFormats=\"1\" "
         "clearComments=\"1\" assign=\"1\" coerce=\"1\" cellMeta=\"1\"/></metadataTypes>"
         "<futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst>"
         "<ext uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\">"
         "<xda:dynamicArrayProperties fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>"
         "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata></metadata>";
}

}  // namespace quadrell
