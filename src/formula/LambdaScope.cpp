#include "formula/LambdaScope.h"

#include <atomic>

#include "formula/FormulaConstant.h"
#include "formula/FormulaFunction.h"
#include "formula/FormulaParameter.h"

namespace quadrell {

namespace {

// Each level of a call costs a few frames of the evaluation: far below the
// stack even of a worker thread.
constexpr int kMaxCallDepth = 200;
// Calls made inside one outermost call: a function that calls itself twice at
// each step would otherwise take ages before it reached the depth.
constexpr int64_t kMaxNestedCalls = 1'000'000;

struct LambdaState {
  Environment environment;
  int depth = 0;
  int64_t nestedCalls = 0;
};

// Evaluation never leaves its thread, so the chain in force is the thread's.
thread_local LambdaState gLambda;

const Value* CalcError() {
  static const Value* value = NewError(u"#CALC!");
  return value;
}

std::shared_ptr<const Matrix> Shared(std::unique_ptr<Matrix> m) { return std::shared_ptr<const Matrix>(std::move(m)); }

}  // namespace

const Value* LambdaMatrix::GetAt(int32_t, int32_t) const { return CalcError(); }

void LambdaMatrix::BindOwnName(std::u16string upperName, FormulaNode* definition) {
  auto b = std::make_shared<Binding>();
  b->name = std::move(upperName);
  b->reference = definition;
  b->next = environment_;
  environment_ = std::move(b);
}

size_t LambdaMatrix::ParameterCount() const { return lambda_->ArgumentCount() > 0 ? lambda_->ArgumentCount() - 1 : 0; }

const LambdaMatrix* AsLambda(const Matrix* m) {
  if (auto* shared = dynamic_cast<const SharedMatrix*>(m)) m = &shared->Inner();
  return dynamic_cast<const LambdaMatrix*>(m);
}

const Binding* FindBinding(uintptr_t key) {
  for (const Binding* b = gLambda.environment.get(); b; b = b->next.get()) {
    if (b->key == key) return b;
  }
  return nullptr;
}

const Binding* FindNameBinding(std::u16string_view upperName) {
  for (const Binding* b = gLambda.environment.get(); b; b = b->next.get()) {
    if (b->key == 0 && b->name == upperName) return b;
  }
  return nullptr;
}

uintptr_t NewParameterKey() {
  static std::atomic<uintptr_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

const Environment& CurrentEnvironment() { return gLambda.environment; }

LambdaArgument ArgumentOfValue(const Value* value) {
  LambdaArgument a;
  a.value = std::make_shared<SingleValueMatrix>(value ? value : EmptyValue());
  return a;
}

LambdaArgument ArgumentOfMatrix(std::unique_ptr<Matrix> m) {
  LambdaArgument a;
  a.value = Shared(std::move(m));
  return a;
}

LambdaArgument ArgumentOf(FormulaNode* node) {
  LambdaArgument a;
  if (!node) {
    a.omitted = true;
    return a;
  }
  switch (node->Kind()) {
    case FormulaNodeKind::Range:
    case FormulaNodeKind::Value:
      a.reference = node;
      return a;
    case FormulaNodeKind::Constant:
      if (IsOmittedArgument(node)) {
        a.omitted = true;
        return a;
      }
      break;
    case FormulaNodeKind::Parameter:
      if (const Binding* b = FindBinding(static_cast<FormulaParameter*>(node)->Key())) {
        a.value = b->value;
        a.reference = b->reference;
        a.omitted = b->omitted;
        return a;
      }
      break;
    default:
      break;
  }
  a.value = Shared(node->Evaluate());
  return a;
}

namespace {

Environment Prepended(uintptr_t key, LambdaArgument argument, Environment next) {
  auto b = std::make_shared<Binding>();
  b->key = key;
  b->value = std::move(argument.value);
  b->reference = argument.reference;
  b->omitted = argument.omitted;
  b->next = std::move(next);
  return b;
}

}  // namespace

BindingScope::BindingScope() : saved_(gLambda.environment) {}

BindingScope::~BindingScope() { gLambda.environment = std::move(saved_); }

void BindingScope::Bind(uintptr_t key, LambdaArgument argument) {
  gLambda.environment = Prepended(key, std::move(argument), gLambda.environment);
}

std::unique_ptr<Matrix> CallLambda(const LambdaMatrix& function, std::vector<LambdaArgument> arguments) {
  FormulaFunction* lambda = function.Lambda();
  size_t parameters = function.ParameterCount();
  if (arguments.size() > parameters) return SingleValue(NewError(u"#VALUE!"));
  for (size_t i = arguments.size(); i < parameters; ++i) {
    auto* p = static_cast<FormulaParameter*>(lambda->Argument(i));
    if (!p->IsOptional()) return SingleValue(NewError(u"#VALUE!"));
  }
  if (gLambda.depth >= kMaxCallDepth) return SingleValue(NewError(u"#NUM!"));
  if (gLambda.depth == 0) gLambda.nestedCalls = 0;
  if (++gLambda.nestedCalls > kMaxNestedCalls && gLambda.depth > 0) return SingleValue(NewError(u"#NUM!"));
  Environment inside = function.Captured();
  for (size_t i = 0; i < parameters; ++i) {
    auto* p = static_cast<FormulaParameter*>(lambda->Argument(i));
    LambdaArgument a;
    if (i < arguments.size()) {
      a = std::move(arguments[i]);
    } else {
      a.omitted = true;
    }
    inside = Prepended(p->Key(), std::move(a), std::move(inside));
  }
  BindingScope scope;  // puts back the caller's chain
  gLambda.environment = std::move(inside);
  ++gLambda.depth;
  std::unique_ptr<Matrix> result = lambda->Argument(parameters)->Evaluate();
  --gLambda.depth;
  return result;
}

}  // namespace quadrell
