#pragma once
// The markers that make a formula of a file a dynamic array: the cell's "cm"
// attribute names a block of the metadata part whose type is XLDAPR with its
// dynamic flag set. Without them other programs read an array formula as a
// fixed one over its area.
#include <cstdint>
#include <string>
#include <vector>

namespace quadrell {

class XmlDocument;

// The metadata part's name, its content type and its relationship type from the workbook.
constexpr const char* kMetadataPart = "xl/metadata.xml";
constexpr const char* kMetadataContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml";
constexpr const char* kMetadataRelation = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sheetMetadata";

// For each cell-metadata index (counted from 1, as "cm" gives it; index 0 is
// unused) whether it marks a dynamic array. Empty for no or unreadable metadata.
std::vector<bool> DynamicArrayMarks(const XmlDocument* metadata);

// True when cm names a dynamic-array mark.
inline bool IsDynamicArrayMark(const std::vector<bool>& marks, int64_t cm) {
  return cm > 0 && cm < static_cast<int64_t>(marks.size()) && marks[static_cast<size_t>(cm)];
}

// The metadata part written with a dynamic array: one XLDAPR block, cm="1".
std::string DynamicArrayMetadata();

}  // namespace quadrell
