#pragma once
// The German names of the functions of spreadsheet files, as German users of
// other spreadsheet programs know them (SVERWEIS, XVERWEIS, RMZ, ...), and
// the argument forms of file functions whose Quadrell namesake takes fewer.
#include <string>
#include <string_view>

namespace quadrell {

struct FunctionEntry;

// The German name of a file function given by its English name (upper case,
// without "_xlfn."); empty when the table has none.
std::u16string_view GermanFileName(std::u16string_view english);
// The English name of a German file function name (upper case); empty when none.
std::u16string_view EnglishOfGermanFileName(std::u16string_view german);

// A signature (letters as in the registry) that describes how a file formula
// may call the function, where it takes more than Quadrell's own; empty otherwise.
std::string_view FileSignature(std::u16string_view english);

// Entries that only carry translated file calls (COUNT.X, VLOOKUP.X): nobody types them.
bool IsInternalEntry(const FunctionEntry& entry);

}  // namespace quadrell
