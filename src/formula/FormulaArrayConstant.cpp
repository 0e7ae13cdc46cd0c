#include "formula/FormulaArrayConstant.h"

#include "formula/FormulaConstant.h"

namespace quadrell {

FormulaArrayConstant::FormulaArrayConstant(int32_t columns, int32_t rows, std::vector<const Value*> values)
    : FormulaNode(FormulaNodeKind::Array), columns_(columns), rows_(rows), values_(std::move(values)) {
  // Never empty, so the first value always exists.
  if (values_.empty() || columns_ < 1 || rows_ < 1 || values_.size() != static_cast<size_t>(columns_) * rows_) {
    columns_ = rows_ = 1;
    values_.assign(1, NewError(u"#VALUE!"));
  }
}

std::unique_ptr<Matrix> FormulaArrayConstant::Evaluate() {
  if (values_.size() == 1) return SingleValue(values_[0]);
  auto m = std::make_unique<ArrayMatrix>(columns_, rows_);
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < columns_; ++c) m->SetAt(c, r, values_[static_cast<size_t>(r) * columns_ + c]);
  }
  return m;
}

void FormulaArrayConstant::AppendText(std::u16string& out, std::u16string_view language) const {
  const bool german = !IsEnglish(language);
  out += u'{';
  for (int32_t r = 0; r < rows_; ++r) {
    if (r > 0) out += german ? u'|' : u';';
    for (int32_t c = 0; c < columns_; ++c) {
      if (c > 0) out += german ? u';' : u',';
      const Value* v = values_[static_cast<size_t>(r) * columns_ + c];
      if (v->IsBoolean()) {
        bool flag = v->Number() != 0;
        out += german ? (flag ? u"WAHR" : u"FALSCH") : (flag ? u"TRUE" : u"FALSE");
      } else if (v->Kind() == ValueKind::Error) {
        out += v->Text();
      } else {
        FormulaConstant(v).AppendText(out, language);
      }
    }
  }
  out += u'}';
}

}  // namespace quadrell
