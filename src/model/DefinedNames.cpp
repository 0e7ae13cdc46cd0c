#include "model/DefinedNames.h"

#include "formula/FileTranslation.h"
#include "formula/Formula.h"
#include "formula/TextCase.h"

namespace quadrell {

DefinedNames::DefinedNames() = default;
DefinedNames::~DefinedNames() = default;

bool DefinedNames::IsBuiltIn(std::u16string_view name) {
  return UpperCase(name.substr(0, 6)) == u"_XLNM.";
}

DefinedNames::Name* DefinedNames::Add(std::u16string_view name, Sheet* scope, std::u16string_view text, bool hidden,
                                      Sheet* home) {
  if (name.empty() || FindInScope(name, scope)) return nullptr;
  auto entry = std::make_unique<Name>();
  entry->name.assign(name);
  entry->scope = scope;
  entry->text.assign(!text.empty() && text[0] == u'=' ? text.substr(1) : text);
  entry->hidden = hidden;
  if (!IsBuiltIn(name) && home) {
    std::u16string source = u"=" + NormalizeFileFormula(entry->text);
    std::unique_ptr<Formula> formula = CompileFormula(source, home, u"xlsx");
    if (formula && !formula->KeepsText()) entry->formula = std::move(formula);
  }
  names_.push_back(std::move(entry));
  return names_.back().get();
}

const DefinedNames::Name* DefinedNames::FindInScope(std::u16string_view name, const Sheet* scope) const {
  std::u16string wanted = UpperCase(name);
  for (const auto& n : names_) {
    if (n->scope == scope && UpperCase(n->name) == wanted) return n.get();
  }
  return nullptr;
}

const DefinedNames::Name* DefinedNames::Find(std::u16string_view name, const Sheet* formulaSheet) const {
  if (names_.empty()) return nullptr;
  if (formulaSheet) {
    if (const Name* own = FindInScope(name, formulaSheet)) return own;
  }
  return FindInScope(name, nullptr);
}

std::u16string DefinedNames::CurrentText(const Name& name) {
  return name.formula ? name.formula->ToText(u"xlsx") : name.text;
}

}  // namespace quadrell
