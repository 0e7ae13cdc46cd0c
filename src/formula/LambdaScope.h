#pragma once
// The names LET and LAMBDA bind while a formula computes, and the functions a
// LAMBDA stands for. Bindings form a chain from the innermost outwards; a
// LAMBDA's value keeps the chain it was made in, so its body sees the names
// around it wherever it is called. Calls nest only to a bounded depth, so a
// function that calls itself through a defined name ends in an error instead
// of exhausting the stack.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "value/Matrix.h"

namespace quadrell {

class FormulaFunction;
class FormulaNode;

struct Binding;
using Environment = std::shared_ptr<const Binding>;

struct Binding {
  uintptr_t key = 0;            // a parameter's key; 0 for a defined name
  std::u16string name;          // a defined name in upper case, bound to its own LAMBDA
  std::shared_ptr<const Matrix> value;
  FormulaNode* reference = nullptr;  // a cell or range bound as itself, or the LAMBDA of a name
  bool omitted = false;              // an optional parameter the call left out
  Environment next;
};

// The value of a LAMBDA: one #CALC! where a value is wanted (a cell cannot
// show a function), callable with the chain it was made in.
class LambdaMatrix final : public Matrix {
 public:
  LambdaMatrix(FormulaFunction* lambda, Environment environment)
      : lambda_(lambda), environment_(std::move(environment)) {}
  int32_t Columns() const override { return 1; }
  int32_t Rows() const override { return 1; }
  int64_t ValueCount() const override { return 1; }
  const Value* GetAt(int32_t, int32_t) const override;

  FormulaFunction* Lambda() const { return lambda_; }
  const Environment& Captured() const { return environment_; }
  // The function is the definition of a name: calls of that name inside its
  // body find it again.
  void BindOwnName(std::u16string upperName, FormulaNode* definition);
  // The number of parameters it takes.
  size_t ParameterCount() const;

 private:
  FormulaFunction* lambda_;
  Environment environment_;
};

// A matrix shared by every use of one bound name.
class SharedMatrix final : public Matrix {
 public:
  explicit SharedMatrix(std::shared_ptr<const Matrix> inner) : inner_(std::move(inner)) {}
  int32_t Columns() const override { return inner_->Columns(); }
  int32_t Rows() const override { return inner_->Rows(); }
  int64_t ValueCount() const override { return inner_->ValueCount(); }
  const Value* GetAt(int32_t column, int32_t row) const override { return inner_->GetAt(column, row); }
  const Matrix& Inner() const { return *inner_; }

 private:
  std::shared_ptr<const Matrix> inner_;
};

// The function a matrix stands for, or null.
const LambdaMatrix* AsLambda(const Matrix* m);

// The innermost binding of the key (or of the defined name), or null.
const Binding* FindBinding(uintptr_t key);
const Binding* FindNameBinding(std::u16string_view upperName);
// A new key for a parameter, unique in the process.
uintptr_t NewParameterKey();

// What a call passes for one parameter.
struct LambdaArgument {
  std::shared_ptr<const Matrix> value;
  FormulaNode* reference = nullptr;
  bool omitted = false;
};

// The argument a node gives in the current chain: a cell or range reference
// as itself, a bound name as what it is bound to, anything else evaluated.
// An omitted argument (an empty place between separators) is marked so.
LambdaArgument ArgumentOf(FormulaNode* node);
LambdaArgument ArgumentOfValue(const Value* value);
LambdaArgument ArgumentOfMatrix(std::unique_ptr<Matrix> m);

// Calls the function with the arguments; #VALUE! for a count it does not
// take, #NUM! past the depth or the number of calls allowed.
std::unique_ptr<Matrix> CallLambda(const LambdaMatrix& function, std::vector<LambdaArgument> arguments);

// Evaluates the node with further bindings in front of the current chain.
class BindingScope {
 public:
  BindingScope();
  ~BindingScope();
  BindingScope(const BindingScope&) = delete;
  BindingScope& operator=(const BindingScope&) = delete;
  // Binds the key from now on, for the rest of the scope.
  void Bind(uintptr_t key, LambdaArgument argument);

 private:
  Environment saved_;
};

// The chain now in force.
const Environment& CurrentEnvironment();

}  // namespace quadrell
