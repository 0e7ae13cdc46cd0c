// The financial functions that search (IRR, XIRR, RATE, YIELD, ODDFYIELD) and
// those that walk periods (VDB, CUMIPMT, ACCRINT): the time of one call, as a
// cell recomputes when one of its inputs changes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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
  void UpdateCellInViews(int32_t, int32_t) override {}
  void AddAction(std::unique_ptr<Action>&&) override {}
  void Refresh() override {}
};

std::u16string Number(int64_t n) { return AsciiToUtf16(std::to_string(n)); }

// A1:A120 cash flows (a payment, then receipts), B1:B120 their dates a month
// apart; C1 the formula under test, which reads A1.
void BM_FinancialCall(benchmark::State& state, const char16_t* formula) {
  BenchHost host;
  Workbook workbook{u"bench", &host};
  Sheet* sheet = workbook.GetActiveSheet();
  sheet->GetCellDirect(1, 0)->SetInput(u"-5000");
  for (int r = 2; r <= 120; ++r) sheet->GetCellDirect(r, 0)->SetInput(Number(40 + r % 17));
  for (int r = 1; r <= 120; ++r) sheet->GetCellDirect(r, 1)->SetInput(Number(40000 + 30 * r));
  sheet->GetCellDirect(1, 2)->SetInput(formula);
  int64_t first = -5000;
  for (auto _ : state) {
    first = first == -5000 ? -5001 : -5000;
    sheet->GetCellDirect(1, 0)->SetInput(Number(first));
  }
  benchmark::DoNotOptimize(sheet->GetCellDirect(1, 2)->GetValue());
}

BENCHMARK_CAPTURE(BM_FinancialCall, IRR, u"=IRR(A1:A120)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinancialCall, XIRR, u"=XIRR(A1:A120,B1:B120)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinancialCall, RATE, u"=RATE(360,A1/10,100000)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinancialCall, YIELD, u"=YIELD(40000,40000-A1*2,0.05,98,100,2,1)")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinancialCall, ODDFYIELD,
                  u"=ODDFYIELD(39763,44256,39736,39873,0.0575,84.5-A1/5000,100,2,1)")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinancialCall, VDB, u"=VDB(-A1,300,360,0,360)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinancialCall, CUMIPMT, u"=CUMIPMT(0.01,360,-A1,1,360,0)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinancialCall, ACCRINT, u"=ACCRINT(1,2,40000-A1,0.05,1000,4,1)")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
