// Classical test statistics where they have no value, and the sums they rest on.
#include <cmath>
#include <string>
#include <vector>

#include "record_fixture.h"
#include "rm_ctt.h"
#include "rm_format.h"

namespace kv::testing {
namespace {

struct CttFixture : BoundRecordFixture {
    void Put(const std::vector<std::string>& rows)
    {
        d->ObservationCount = static_cast<std::int32_t>(rows.size());
        d->ItemCount = static_cast<std::int32_t>(rows.front().size());
        for (std::int32_t v = 1; v <= d->ObservationCount; ++v)
            for (std::int32_t i = 1; i <= d->ItemCount; ++i)
                d->Data[v][i] = rows[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(i - 1)] == '1' ? 1 : 0;
    }
};

TEST_F(CttFixture, AlphaHasNoValueWhereTheFormulaHasNone)
{
    const struct {
        const char* Name;
        std::vector<std::string> Rows;
    } cases[] = {
        {"one item", {"1", "0", "1"}},
        {"one row", {"101"}},
        {"every row the same total", {"10", "01", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(c.Rows);
        EXPECT_EQ(ClassicalStatistics(*d)->Alpha, MissingValue);
    }
}

// Alpha by its definition over three items: k/(k-1) (1 - sum of item variances / variance of the
// totals), all with n - 1; item-rest correlations equal those against the sum of the others.
TEST_F(CttFixture, AlphaAndItemRestFollowTheirDefinitions)
{
    Put({"110", "111", "000", "100", "011", "111", "010"});
    const auto s = ClassicalStatistics(*d);
    // Items: means 4/7, 5/7, 3/7; variances with n - 1 = 6: p(1-p) * 7/6.
    const long double v1 = 4.0L / 7 * 3 / 7 * 7 / 6, v2 = 5.0L / 7 * 2 / 7 * 7 / 6, v3 = 3.0L / 7 * 4 / 7 * 7 / 6;
    // Totals 2, 3, 0, 1, 2, 3, 1: mean 12/7, sum of squares 28.
    const long double vt = (28.0L - 144.0L / 7) / 6;
    EXPECT_NEAR(s->Alpha, 1.5L * (1 - (v1 + v2 + v3) / vt), 1e-15);
    // Item 3 against the totals of items 1 and 2: 2, 2, 0, 1, 1, 2, 1.
    const std::vector<long double> rest = {7, 2, 2, 0, 1, 1, 2, 1}, x3 = {7, 0, 1, 0, 0, 1, 1, 0};
    EXPECT_NEAR(s->ItemRest[3], Correlation(x3, rest), 1e-15);
    EXPECT_EQ(s->Correlation[1][3], s->Correlation[3][1]);
    EXPECT_NEAR(s->Covariance[2][2], v2 * 6 / 7, 1e-15);
}

}  // namespace
}  // namespace kv::testing
