#include "formula/FormulaParameter.h"

#include "formula/LambdaScope.h"

namespace quadrell {

namespace {
const Value* NameError() {
  static const Value* value = NewError(u"#NAME?");
  return value;
}
}  // namespace

std::unique_ptr<Matrix> FormulaParameter::Evaluate() {
  const Binding* b = declaration_ ? nullptr : FindBinding(key_);
  if (!b) return SingleValue(NameError());
  if (b->reference) return b->reference->Evaluate();
  if (b->omitted || !b->value) return SingleValue(EmptyValue());
  return std::make_unique<SharedMatrix>(b->value);
}

const Value* FormulaParameter::EvaluateValue() {
  const Binding* b = declaration_ ? nullptr : FindBinding(key_);
  if (!b) return NameError();
  if (b->reference) return b->reference->EvaluateValue();
  if (b->omitted || !b->value) return EmptyValue();
  const Value* v = b->value->GetAt(0, 0);
  return v ? v : EmptyValue();
}

FormulaNode* FormulaParameter::BoundReference() const {
  const Binding* b = declaration_ ? nullptr : FindBinding(key_);
  return b ? b->reference : nullptr;
}

void FormulaParameter::AppendText(std::u16string& out, std::u16string_view language) const {
  bool file = language == u"xlsx";
  if (optional_ && declaration_) out += u'[';
  if (file) out += u"_xlpm.";
  out += spelling_;
  if (optional_ && declaration_) out += u']';
}

}  // namespace quadrell
