// Response-time statistics: the integer rules, the empty and short series, and long series
// whose sums would overflow 32 bits.

#include "engine/results.h"
#include "support/hostfixture.h"

namespace {

// One series of responses together with the expected text for each of the five result keys.
struct StatsCase {
    std::vector<int> values;
    QString count, avg, std, min, max;
};

// Lets gtest name a failing case by its values instead of by raw bytes.
void PrintTo(const StatsCase& c, std::ostream* os) {
    *os << c.values.size() << " values";
    for (int v : c.values) *os << ' ' << v;
}

class RspStatsTest : public HostTest, public ::testing::WithParamInterface<StatsCase> {};

TEST_P(RspStatsTest, WritesTheFiveKeysInOrder) {
    form();
    host().StartSession();
    host().SetResultSection(QStringLiteral("VDStest1"));
    TQRspStats stats;
    for (int v : GetParam().values) stats.Add(v);
    // Writes Count, AvgRsp, StdRsp, MinRsp and MaxRsp, each appended to the given prefix, under
    // the current section.
    stats.WriteStats(&host(), QStringLiteral("Attempt1Cor"));
    const StatsCase& c = GetParam();
    EXPECT_EQ(results(), QStringList({
                             QStringLiteral("VDStest1\tAttempt1CorCount\t") + c.count,
                             QStringLiteral("VDStest1\tAttempt1CorAvgRsp\t") + c.avg,
                             QStringLiteral("VDStest1\tAttempt1CorStdRsp\t") + c.std,
                             QStringLiteral("VDStest1\tAttempt1CorMinRsp\t") + c.min,
                             QStringLiteral("VDStest1\tAttempt1CorMaxRsp\t") + c.max,
                         }));
}

// The expected values fit t = Sum*Sum/n and var = (SumSq - t)/(n - 1) in integer arithmetic, with
// the truncated square root as the deviation. For {0, 3}: t = 9/2 = 4, var = 9 - 4 = 5, std 2. For
// {400, 500, 600}: (770000 - 750000)/2 = 10000, std 100. A single value has no deviation, and an
// empty series has no statistics at all.
INSTANTIATE_TEST_SUITE_P(
    Series, RspStatsTest,
    ::testing::Values(StatsCase{{400, 500, 600}, "3", "500", "100", "400", "600"},
                      StatsCase{{}, "0", "N/A", "N/A", "N/A", "N/A"},
                      StatsCase{{700}, "1", "700", "N/A", "700", "700"},
                      StatsCase{{5, 5}, "2", "5", "0", "5", "5"},
                      StatsCase{{1, 2}, "2", "1", "1", "1", "2"},       // t = 4, var = 1
                      StatsCase{{1, 2, 2}, "3", "1", "0", "1", "2"},    // t = 8, var = 0
                      StatsCase{{0, 3}, "2", "1", "2", "0", "3"},       // a first 0 still sets Min and Max
                      StatsCase{{-30, -10}, "2", "-20", "14", "-30", "-10"}));

TEST(RspStats, LongSeriesDoNotOverflow) {
    // 100 000 responses of 60 s: Sum is 6e9 and SumSq 3.6e14, far past 32 bits.
    TQRspStats stats;
    // Half the responses are 59998 and half 60000, so the mean is exactly 59999 and the sample
    // deviation rounds down to 1.
    for (int i = 0; i < 100000; ++i) stats.Add(i % 2 ? 60000 : 59998);
    EXPECT_EQ(stats.avgText(), QStringLiteral("59999"));
    EXPECT_EQ(stats.stdText(), QStringLiteral("1"));
}

// -7 / 2 is -3.5, which gives -3 rather than -4, as C++ integer division does.
TEST(RspStats, AverageTruncatesTowardZero) {
    TQRspStats stats;
    stats.Add(-3);
    stats.Add(-4);
    EXPECT_EQ(stats.avgText(), QStringLiteral("-3"));
}

}  // namespace
