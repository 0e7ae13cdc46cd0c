// The statistics, regression and database functions over 10,000 rows: the
// time of one call, as the recalculation that a changed input cell causes.
#include <benchmark/benchmark.h>

#include <iterator>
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

constexpr int kRows = 10000;

constexpr const char16_t* kFormulas[] = {
    u"=AVERAGEA(A2:A10001)",
    u"=STDEV.S(A:A)",
    u"=MEDIAN(A2:A10001)",
    u"=PERCENTILE.INC(A2:A10001,0.3)",
    u"=MODE.SNGL(A2:A10001)",
    u"=RANK.AVG(50,A2:A10001)",
    u"=MAXIFS(A2:A10001,B2:B10001,\"k1*\")",
    u"=CORREL(A2:A10001,C2:C10001)",
    u"=INDEX(LINEST(A2:A10001,C2:D10001,TRUE,TRUE),3,1)",
    u"=DSUM(A1:D10001,\"Value\",F1:F2)",
};

// A: values 0..99 with repeats, B: ten categories, C and D: two variables.
void BM_StatisticsCall(benchmark::State& state) {
  BenchHost host;
  Workbook workbook(u"bench", &host);
  Sheet* sheet = workbook.GetActiveSheet();
  sheet->GetCellDirect(1, 0)->SetInput(u"Value");
  sheet->GetCellDirect(1, 1)->SetInput(u"Kind");
  sheet->GetCellDirect(1, 2)->SetInput(u"X");
  sheet->GetCellDirect(1, 3)->SetInput(u"Z");
  for (int r = 2; r <= kRows + 1; ++r) {
    sheet->GetCellDirect(r, 0)->SetInput(Number((r * 37) % 100));
    sheet->GetCellDirect(r, 1)->SetInput(u"k" + Number(r % 10));
    sheet->GetCellDirect(r, 2)->SetInput(Number(r));
    sheet->GetCellDirect(r, 3)->SetInput(Number((r * 13) % 17));
  }
  sheet->GetCellDirect(1, 5)->SetInput(u"Kind");
  sheet->GetCellDirect(2, 5)->SetInput(u"k3");
  const char16_t* formula = kFormulas[state.range(0)];
  sheet->GetCellDirect(1, 7)->SetInput(formula);
  int64_t value = 1;
  for (auto _ : state) {
    // A changed value of column A recalculates the formula once.
    sheet->GetCellDirect(2, 0)->SetInput(Number(value));
    value = value == 1 ? 2 : 1;
    benchmark::DoNotOptimize(sheet->GetCellDirect(1, 7)->GetValue());
  }
  state.SetLabel(Utf16ToUtf8(formula));
}
BENCHMARK(BM_StatisticsCall)
    ->DenseRange(0, static_cast<int64_t>(std::size(kFormulas)) - 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
