#pragma once
// Workbooks as SpreadsheetML packages (.xlsx): reading into a new workbook and
// writing a whole workbook.
#include <memory>
#include <string>
#include <string_view>

#include "model/Style.h"
#include "value/Value.h"

namespace quadrell {

class FileProgress;
class Host;
class Workbook;

// The new workbook, or null when the file is no ZIP package, its directory is
// damaged, it would inflate to an absurd size, or it holds no workbook. Parts
// that are damaged (not well-formed, cut short, failing to inflate or their
// CRC-32) or missing where the package lists or refers to them, and cells
// that cannot be placed, are left out, keeping what was read before the
// damage: `damage` then says for the user what was left out; it is emptied
// otherwise. With a progress, the rows read are reported and a cancelled load
// gives null.
std::unique_ptr<Workbook> LoadXlsx(const std::string& path, Host* host, std::u16string* damage = nullptr,
                                   FileProgress* progress = nullptr);
// The same over the bytes of a package in memory.
std::unique_ptr<Workbook> LoadXlsxFromMemory(std::string_view bytes, Host* host, std::u16string* damage = nullptr);

// Writes the package through a temporary file renamed over the target, so a
// failure leaves an existing file as it was; false (with the reason) on failure.
// Nothing is written that the reader would refuse: a workbook holding a cell
// text beyond a reader's bound, or more styles, comments, links, merged areas
// or filter values than a part can carry, is refused with the reason. With a
// progress, the rows written are reported, and a cancelled save writes nothing.
bool SaveXlsx(Workbook& workbook, const std::string& path, std::string* reason = nullptr,
              FileProgress* progress = nullptr);
// The package's bytes.
bool SaveXlsxToMemory(Workbook& workbook, std::string& bytes, std::string* reason = nullptr);

// Files count days in the 1900 date system of other spreadsheet programs,
// which has a 29 February 1900: from 1 March 1900 on a file's serial is ours
// + 2, before it + 1; in the 1904 system it is ours - 1460. Times and
// durations (under a format without a date) and numbers under other formats
// are the same on both sides.
double SerialFromFile(double serial, FormatId format, bool date1904 = false);
double SerialToFile(double serial, FormatId format, bool date1904 = false);
// True when the file's readers count a number under the format as a date or time.
bool IsDateFormatInFile(FormatId format);

// The default indexed-colour table of SpreadsheetML: 1 to 63 its entries,
// 81 white, anything else black.
Colour IndexedColor(int64_t index);

}  // namespace quadrell
