#pragma once
// The names a workbook defines for ranges, constants and formulas (Sales,
// TaxRate), each for the whole workbook or for one sheet. Formulas that use a
// name read its definition; the definition's references move with inserted
// and deleted lines, and the names are written back with the workbook.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quadrell {

class Formula;
class Sheet;

class DefinedNames {
 public:
  struct Name {
    std::u16string name;     // as the file spells it
    Sheet* scope = nullptr;  // the sheet it belongs to; null for the whole workbook
    std::u16string text;     // the definition as read, without "="
    bool hidden = false;
    // The attributes of the file's element besides name, localSheetId and hidden, kept as read.
    std::vector<std::pair<std::string, std::string>> attributes;
    // The definition compiled on its home sheet, so its references follow the
    // lines; null for names kept exactly as read (built-in names of other
    // programs, definitions that do not parse).
    std::unique_ptr<Formula> formula;
  };

  DefinedNames();
  ~DefinedNames();
  DefinedNames(const DefinedNames&) = delete;
  DefinedNames& operator=(const DefinedNames&) = delete;

  // Adds a name whose definition is read on the home sheet (its scope, or any
  // sheet of the workbook for a workbook name). A name defined twice in the
  // same scope keeps its first definition.
  Name* Add(std::u16string_view name, Sheet* scope, std::u16string_view text, bool hidden, Sheet* home);
  // The name a formula on the sheet means: the sheet's own first, then the
  // workbook's. Compared without regard to case; null when none.
  const Name* Find(std::u16string_view name, const Sheet* formulaSheet) const;
  // The name of exactly that scope.
  const Name* FindInScope(std::u16string_view name, const Sheet* scope) const;
  const std::vector<std::unique_ptr<Name>>& All() const { return names_; }
  bool Empty() const { return names_.empty(); }
  // The definition as it stands now, without "=".
  static std::u16string CurrentText(const Name& name);
  // True for the names other programs give a meaning of their own (_xlnm.Print_Area ...).
  static bool IsBuiltIn(std::u16string_view name);

 private:
  std::vector<std::unique_ptr<Name>> names_;
};

}  // namespace quadrell
