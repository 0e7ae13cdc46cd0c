#pragma once
// Formulas typed by the user. Quadrell's own language comes first; a text it
// does not read (a VLOOKUP with its match argument, XLOOKUP, SVERWEIS with
// four arguments) is read in the language of spreadsheet files instead and
// computes what other programs compute. With fileFirst every typed formula is
// read in the file language when it can be.
#include <memory>
#include <string>
#include <string_view>

#include "formula/Formula.h"

namespace quadrell {

class Sheet;

// text begins with "="; language is "de" or "en".
std::unique_ptr<Formula> CompileTypedFormula(std::u16string_view text, Sheet* sheet, std::u16string_view language,
                                             bool fileFirst);

// A typed formula ("=" included) rewritten in the file language: English
// names, "," between arguments, "." as decimal point. Empty when it names a
// function of the other language.
std::u16string TypedToFileText(std::u16string_view text, std::u16string_view language);

// A formula in the file language (without "=") as the user reads and types
// it in the language: no "_xlfn." prefixes; in German the German names, ";"
// between arguments and the decimal comma.
std::u16string FileToTypedText(std::u16string_view text, std::u16string_view language);

}  // namespace quadrell
