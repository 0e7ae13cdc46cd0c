// Formula building and recalculation: a long chain, many formulas over one
// range (fan-in), a lattice whose naive depth-first recalculation would be
// exponential, compiling a typical formula, single calls of the
// distributions and special functions, and calls of logical and LAMBDA functions.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "formula/Formula.h"
#include "model/Action.h"
#include "model/Cell.h"
#include "model/Host.h"
#include "model/Sheet.h"
#include "model/Workbook.h"
#include "value/Unicode.h"

using namespace quadrell;

namespace {

class BenchHost final : public Host {
 public:
  std::u16string_view FormulaLanguage() const override { return u"en"; }
  void UpdateCellInViews(int32_t, int32_t) override { ++repaints; }
  void AddAction(std::unique_ptr<Action>&&) override {}
  void Refresh() override {}
  int64_t repaints = 0;
};

std::u16string Number(int64_t n) { return AsciiToUtf16(std::to_string(n)); }

struct Book {
  BenchHost host;
  Workbook workbook{u"bench", &host};
  Sheet* sheet = workbook.GetActiveSheet();
};

std::vector<std::u16string> ChainTexts(int rows) {
  std::vector<std::u16string> texts;
  texts.reserve(static_cast<size_t>(rows));
  for (int r = 2; r <= rows; ++r) texts.push_back(u"=A" + Number(r - 1) + u"+1");
  return texts;
}

void BuildChain(Book& book, const std::vector<std::u16string>& texts) {
  book.sheet->GetCellDirect(1, 0)->SetInput(u"1");
  for (size_t i = 0; i < texts.size(); ++i) book.sheet->GetCellDirect(static_cast<int32_t>(i) + 2, 0)->SetInput(texts[i]);
}

// A1 = 1, A2..An = A(n-1)+1, typed in order.
void BM_ChainBuild(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  std::vector<std::u16string> texts = ChainTexts(rows);
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<Book>();
    state.ResumeTiming();
    BuildChain(*book, texts);
    state.PauseTiming();
    if (book->sheet->GetCellText(rows, 0) != Number(rows)) state.SkipWithError("wrong chain value");
    book.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChainBuild)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Typing into A1 updates every cell of the chain.
void BM_ChainRecalculate(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  Book book;
  BuildChain(book, ChainTexts(rows));
  int64_t top = 5;
  for (auto _ : state) {
    book.sheet->GetCellDirect(1, 0)->SetInput(Number(top));
    state.PauseTiming();
    if (book.sheet->GetCellText(rows, 0) != Number(top + rows - 1)) state.SkipWithError("stale chain value");
    top = top == 5 ? 6 : 5;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChainRecalculate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A million formulas, each over a range of three cells (B r = SUM(A r:A r+2)),
// and a row in the middle deleted and put back by its undo record. The
// ranges that lose the row shrink, the others only move; only the readers of
// the row recalculate.
void BM_DeleteRowAmongFormulas(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Book book;
  {
    DeferredRecalculation load;
    for (int r = 1; r <= rows + 2; ++r) book.sheet->GetCellDirect(r, 0)->SetInput(Number(r % 10));
    for (int r = 1; r <= rows; ++r) {
      book.sheet->GetCellDirect(r, 1)->SetInput(u"=SUM(A" + Number(r) + u":A" + Number(r + 2) + u")");
    }
  }
  const int at = rows / 2;
  for (auto _ : state) {
    LineAction deletion(book.sheet, LineAction::kDeleteRow, at);
    deletion.Do();
    state.PauseTiming();
    // The formula two rows up lost its last row, the one above lost its middle one.
    std::u16string shrunk = book.sheet->GetCellDirect(at - 2, 1)->GetInput();
    if (shrunk != u"=SUM(A" + Number(at - 2) + u":A" + Number(at - 1) + u")") state.SkipWithError("range not shrunk");
    state.ResumeTiming();
    deletion.Undo();
    state.PauseTiming();
    if (book.sheet->GetCellDirect(at - 2, 1)->GetInput() != u"=SUM(A" + Number(at - 2) + u":A" + Number(at) + u")") {
      state.SkipWithError("range not restored");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteRowAmongFormulas)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A1:A1000 numbers; B1:B10000 each =SUM(A1:A1000).
void BuildFanIn(Book& book) {
  for (int r = 1; r <= 1000; ++r) book.sheet->GetCellDirect(r, 0)->SetInput(Number(r));
  for (int r = 1; r <= 10000; ++r) book.sheet->GetCellDirect(r, 1)->SetInput(u"=SUM(A1:A1000)");
}

void BM_FanInBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<Book>();
    state.ResumeTiming();
    BuildFanIn(*book);
    state.PauseTiming();
    if (book->sheet->GetCellText(10000, 1) != u"500500") state.SkipWithError("wrong sum");
    book.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FanInBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FanInRecalculate(benchmark::State& state) {
  Book book;
  BuildFanIn(book);
  int64_t top = 1001;
  for (auto _ : state) {
    book.sheet->GetCellDirect(1, 0)->SetInput(Number(top));
    state.PauseTiming();
    if (book.sheet->GetCellText(10000, 1) != Number(500500 - 1 + top)) state.SkipWithError("stale sum");
    top = top == 1001 ? 1002 : 1001;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FanInRecalculate)->Unit(benchmark::kMillisecond)->Iterations(10);

// 40 rows where B(n) = B(n-1)+C(n-1) and C(n) = B(n-1)+C(n-1).
void BM_LatticeRecalculate(benchmark::State& state) {
  Book book;
  book.sheet->GetCellDirect(1, 1)->SetInput(u"1");
  book.sheet->GetCellDirect(1, 2)->SetInput(u"1");
  for (int r = 2; r <= 40; ++r) {
    std::u16string f = u"=B" + Number(r - 1) + u"+C" + Number(r - 1);
    book.sheet->GetCellDirect(r, 1)->SetInput(f);
    book.sheet->GetCellDirect(r, 2)->SetInput(f);
  }
  int64_t top = 2;
  for (auto _ : state) {
    book.sheet->GetCellDirect(1, 1)->SetInput(Number(top));
    top = top == 2 ? 3 : 2;
  }
}
BENCHMARK(BM_LatticeRecalculate)->Unit(benchmark::kMicrosecond);

void BM_CompileFormula(benchmark::State& state) {
  Book book;
  bool german = state.range(0) == 1;
  const char16_t* text = german ? u"=SUMME(A1:B20;3)*C7-1" : u"=SUM(A1:B20,3)*C7-1";
  for (auto _ : state) {
    std::unique_ptr<Formula> f = CompileFormula(text, book.sheet, german ? u"de" : u"en");
    benchmark::DoNotOptimize(f->GetRoot());
  }
}
BENCHMARK(BM_CompileFormula)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

// One call of a distribution or special function, typed and computed again:
// the inverses search for their value, the others evaluate a series.
void BM_DistributionCall(benchmark::State& state) {
  static const char16_t* const kCalls[] = {
      u"=NORM.S.DIST(1.3,TRUE)",        u"=NORM.INV(0.3,1,2)",         u"=T.INV.2T(0.05,12)",
      u"=BETA.INV(0.4,8,10)",           u"=GAMMA.INV(0.2,9,2)",        u"=F.INV.RT(0.01,6,4)",
      u"=BINOM.INV(100000,0.3,0.7)",    u"=HYPGEOM.DIST(40,400,800,2000,TRUE)", u"=BESSELK(1.5,7)",
      u"=T.TEST(A1:A50,B1:B50,2,3)",
  };
  Book book;
  for (int r = 1; r <= 50; ++r) {
    book.sheet->GetCellDirect(r, 0)->SetInput(Number(r * 7 % 23));
    book.sheet->GetCellDirect(r, 1)->SetInput(Number(r * 5 % 19));
  }
  const char16_t* text = kCalls[state.range(0)];
  std::unique_ptr<Formula> f = CompileFormula(text, book.sheet, u"en");
  for (auto _ : state) benchmark::DoNotOptimize(f->GetRoot()->Evaluate());
  state.SetLabel(Utf16ToUtf8(text));
}
BENCHMARK(BM_DistributionCall)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// One call of a logical or LAMBDA function of a file's formula over 100
// numbers, computed again and again: SWITCH, LET over a range, REDUCE with a LAMBDA.
void BM_LogicalCall(benchmark::State& state) {
  Book book;
  for (int r = 1; r <= 100; ++r) book.sheet->GetCellDirect(r, 0)->SetInput(Number(r));
  const char16_t* texts[] = {
      u"=_xlfn.SWITCH(A7,1,\"a\",7,\"b\",\"c\")",
      u"=_xlfn.LET(_xlpm.x,A1:A100,SUMPRODUCT(_xlpm.x*2))",
      u"=_xlfn.REDUCE(0,A1:A100,_xlfn.LAMBDA(_xlpm.a,_xlpm.v,_xlpm.a+_xlpm.v))",
  };
  std::unique_ptr<Formula> f = CompileFormula(texts[state.range(0)], book.sheet, u"xlsx");
  if (!f->GetRoot()) state.SkipWithError("not read");
  for (auto _ : state) benchmark::DoNotOptimize(f->Evaluate());
}
BENCHMARK(BM_LogicalCall)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
// One call of a file's math function per recalculation: A1 changes, the
// formula in L1 reading it computes again. A2:A10001 hold numbers.
void BM_FileMathCall(benchmark::State& state) {
  static const char16_t* const kFormulas[] = {
      u"=SIN(A1)*COS(A1)+ATAN2(A1,2)",        u"=GCD(A1,360)+COMBIN(40,A1)+FACT(A1)",
      u"=SUBTOTAL(109,A1:A10001)",            u"=_xlfn.AGGREGATE(14,6,A1:A10001,3)",
      u"=SUM(A:A)",                            u"=MDETERM(A1:J10)",
      u"=_xlfn.FLOOR.MATH(A1*1.7,0.3)",        u"=SUMPRODUCT(SQRT(A1:A1000))",
  };
  const char16_t* text = kFormulas[state.range(0)];
  Book book;
  for (int r = 2; r <= 10001; ++r) book.sheet->GetCellDirect(r, 0)->SetInput(Number(r % 97));
  for (int r = 1; r <= 10; ++r) {
    for (int c = 1; c < 10; ++c) book.sheet->GetCellDirect(r, c)->SetInput(Number((r * 7 + c * 13) % 11));
  }
  book.sheet->GetCellDirect(1, 11)->SetFileFormula(text, nullptr);
  int64_t x = 3;
  for (auto _ : state) {
    book.sheet->GetCellDirect(1, 0)->SetInput(Number(x));
    x = x == 3 ? 5 : 3;
  }
  state.SetLabel(Utf16ToUtf8(text));
}
BENCHMARK(BM_FileMathCall)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
