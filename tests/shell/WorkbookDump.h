#pragma once
// A workbook written out as text, one line per thing a user can change and a
// file keeps: sheets in order with their names, tab colours and default
// styles; rows and columns with their sizes, hidden marks and styles; every
// cell that holds something with its input, value, style, merge and comment;
// the filter with its shown order and column settings; the objects with their
// anchors and content; the pivot tables with their fields. Whether a comment
// is shown on the sheet is left out: opening and closing a note is looking at
// it, not editing it (the comment itself is part of its cell). Two dumps are
// equal exactly when a user could not tell the workbooks apart, and the lines
// that differ say where they differ.
#include <string>
#include <vector>

namespace quadrell {

class Workbook;

namespace test {

std::vector<std::string> DumpWorkbook(const Workbook& workbook);

// The lines of the two dumps that differ, marked "-" (only in before) and "+"
// (only in after); empty when the dumps are equal.
std::string DumpDifference(const std::vector<std::string>& before, const std::vector<std::string>& after);

}  // namespace test
}  // namespace quadrell
