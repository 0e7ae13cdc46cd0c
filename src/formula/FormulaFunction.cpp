#include "formula/FormulaFunction.h"

#include "formula/ArrayEvaluation.h"
#include "formula/FileTranslation.h"
#include "formula/FormulaParameter.h"

namespace quadrell {

namespace {
std::u16string_view Separator(std::u16string_view language) { return IsEnglish(language) ? u"," : u";"; }

// An argument that is a LET or LAMBDA name bound to cells, replaced by those
// cells while the call computes. A call met again inside its own computation
// (a LAMBDA calling itself) finds its names here, under what replaced them.
struct Substitution {
  const FormulaFunction* call;
  size_t index;
  FormulaNode* parameter;
};
thread_local std::vector<Substitution> gSubstitutions;

FormulaNode* SubstitutedParameter(const FormulaFunction* call, size_t index) {
  for (auto it = gSubstitutions.rbegin(); it != gSubstitutions.rend(); ++it) {
    if (it->call == call && it->index == index) return it->parameter;
  }
  return nullptr;
}
}  // namespace

FormulaFunction::FormulaFunction(std::vector<std::unique_ptr<FormulaNode>> arguments, const FunctionEntry* entry,
                                 Sheet* sheet)
    : FormulaNode(FormulaNodeKind::Function), entry_(entry), sheet_(sheet) {
  for (auto& a : arguments) {
    arguments_.push_back(a.get());
    a.release();
  }
}
static_assert(sizeof(FormulaFunction) <= 6 * sizeof(void*), "a call stays six words");

FormulaFunction::~FormulaFunction() {
  for (FormulaNode* a : arguments_) delete a;
}

std::unique_ptr<Matrix> FormulaFunction::Evaluate() {
  // Functions read references by their kind of node (a range counts its
  // booleans differently from an array): a name bound to cells lends the call
  // the cells' own node for as long as it computes.
  size_t mark = gSubstitutions.size();
  std::vector<std::pair<size_t, FormulaNode*>> restore;
  for (size_t i = 0; i < arguments_.size(); ++i) {
    FormulaNode* a = arguments_[i];
    if (a->Kind() != FormulaNodeKind::Parameter && mark > 0) {
      if (FormulaNode* p = SubstitutedParameter(this, i)) a = p;
    }
    if (a->Kind() != FormulaNodeKind::Parameter) continue;
    FormulaNode* bound = static_cast<FormulaParameter*>(a)->BoundReference();
    FormulaNode* target = bound ? bound : a;
    if (target == arguments_[i]) continue;
    restore.emplace_back(i, arguments_[i]);
    gSubstitutions.push_back({this, i, a});
    arguments_[i] = target;
  }
  if (restore.empty()) return EvaluateCall();
  std::unique_ptr<Matrix> result = EvaluateCall();
  for (auto it = restore.rbegin(); it != restore.rend(); ++it) arguments_[it->first] = it->second;
  gSubstitutions.resize(mark);
  return result;
}

std::unique_ptr<Matrix> FormulaFunction::EvaluateCall() {
  if (InArrayEvaluation()) {
    if (std::unique_ptr<Matrix> lifted = EvaluatePerPosition(*this)) return lifted;
  } else if (fileMeaning_ && TakesArrays(*entry_)) {
    ArrayEvaluationScope arrays;
    return (entry_->fileImplementation ? entry_->fileImplementation : entry_->implementation)(*this);
  }
  return (fileMeaning_ && entry_->fileImplementation ? entry_->fileImplementation : entry_->implementation)(*this);
}

void FormulaFunction::ResetCells() {
  for (FormulaNode* a : arguments_) a->ResetCells();
  cursor_ = 0;
}

bool FormulaFunction::HasNextCell() {
  while (cursor_ < arguments_.size()) {
    if (arguments_[cursor_]->HasNextCell()) return true;
    ++cursor_;
  }
  return false;
}

Cell* FormulaFunction::NextCell() { return HasNextCell() ? arguments_[cursor_]->NextCell() : nullptr; }

void FormulaFunction::ResetRanges() {
  for (FormulaNode* a : arguments_) a->ResetRanges();
  cursor_ = 0;
}

bool FormulaFunction::HasNextRange() {
  while (cursor_ < arguments_.size()) {
    if (arguments_[cursor_]->HasNextRange()) return true;
    ++cursor_;
  }
  return false;
}

Range* FormulaFunction::NextRange() { return HasNextRange() ? arguments_[cursor_]->NextRange() : nullptr; }

std::unique_ptr<FormulaNode> FormulaFunction::CopyShifted(int32_t columnOffset, int32_t rowOffset) const {
  std::vector<std::unique_ptr<FormulaNode>> copies;
  copies.reserve(arguments_.size());
  for (const FormulaNode* a : arguments_) copies.push_back(a->CopyShifted(columnOffset, rowOffset));
  auto copy = std::make_unique<FormulaFunction>(std::move(copies), entry_, sheet_);
  copy->fileMeaning_ = fileMeaning_;
  return copy;
}

void FormulaFunction::AppendText(std::u16string& out, std::u16string_view language) const {
  if (entry_->english == u"CALL.X" && !arguments_.empty()) {
    // A call of a LAMBDA: what gives the function, then its arguments.
    arguments_[0]->AppendText(out, language);
    out += u'(';
    for (size_t i = 1; i < arguments_.size(); ++i) {
      if (i > 1) out += language == u"xlsx" ? std::u16string_view(u",") : Separator(language);
      arguments_[i]->AppendText(out, language);
    }
    out += u')';
    return;
  }
  if (language == u"xlsx") {
    AppendFileCall(out, *this);
    return;
  }
  out += entry_->Name(language);
  out += u'(';
  for (size_t i = 0; i < arguments_.size(); ++i) {
    if (i > 0) out += Separator(language);
    arguments_[i]->AppendText(out, language);
  }
  out += u')';
}

void FormulaFunction::VisitReferences(ReferenceVisitor& visitor) {
  for (FormulaNode* a : arguments_) a->VisitReferences(visitor);
}

int64_t FormulaFunction::CountCells() const {
  int64_t n = 0;
  for (const FormulaNode* a : arguments_) n += a->CountCells();
  return n;
}

bool FormulaFunction::HasBrokenReference() const {
  for (const FormulaNode* a : arguments_) {
    if (a->HasBrokenReference()) return true;
  }
  return false;
}

}  // namespace quadrell
