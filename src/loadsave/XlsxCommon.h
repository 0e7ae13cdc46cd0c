#pragma once
// Facts of the SpreadsheetML format shared by its reader and writer.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quadrell {

// The grid the format can address; anything beyond is not read.
constexpr int64_t kXlsxMaxRows = 1048576;
constexpr int64_t kXlsxMaxColumns = 16384;
// Drawing positions and sizes count English Metric Units.
constexpr int64_t kEmuPerPixel = 9525;
// Merged areas of one sheet together, in cells, that a file may ask for.
constexpr int64_t kMaxMergedCells = 1000000;
// The most text, in UTF-8 bytes as the part holds it, that one cell (its
// value, inline text or formula) or one shared string may carry, and that
// the shared strings may carry together. A reader treats a part beyond them
// as damaged; the writer refuses a longer cell text and writes texts beyond
// the shared total inline in their cells.
constexpr size_t kXlsxMaxCellText = size_t{16} << 20;
constexpr size_t kXlsxMaxSharedStringsText = size_t{256} << 20;
// The most bytes one picture file may hold; a reader leaves larger ones out.
constexpr size_t kXlsxMaxPictureBytes = size_t{256} << 20;

// Border line styles by their names in the file; any other style is written,
// and any other name read, as "thin".
struct BorderStyleName {
  uint8_t style;
  std::string_view name;
};
constexpr BorderStyleName kBorderStyleNames[] = {
    {1, "dotted"}, {2, "dashed"}, {3, "hair"}, {4, "thin"}, {5, "medium"}, {6, "double"},
};

}  // namespace quadrell
