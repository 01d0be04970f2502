#include "request_head_budget.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace moxilo::demo_site {
namespace {

// How many bytes of `bytes` the budget admits before its first refusal.
std::size_t admitted(std::string_view bytes) {
    RequestHeadBudget budget;
    std::size_t count = 0;
    while (count < bytes.size() && budget.admit(bytes[count])) {
        ++count;
    }
    return count;
}

std::string lines(std::size_t count, std::string_view line) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

const std::string kRequestLine = "GET / HTTP/1.1\r\n";

struct BudgetCase {
    const char* name;
    std::string bytes;
    std::size_t admitted;
};

std::ostream& operator<<(std::ostream& out, const BudgetCase& test) {
    return out << test.name;
}

class RequestHeadBudgetTest : public testing::TestWithParam<BudgetCase> {};

TEST_P(RequestHeadBudgetTest, AdmitsUpToTheFirstByteOverALimit) {
    EXPECT_EQ(admitted(GetParam().bytes), GetParam().admitted);
}

const std::string kHundredLines = kRequestLine + lines(100, "A: b\r\n");
const std::string kFullHead = kRequestLine + std::string(kMaxRequestHeadBytes - 18, 'x') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Heads, RequestHeadBudgetTest,
    testing::Values(
        BudgetCase{"HundredLinesAndTheBlankLine", kHundredLines + "\r\n", kHundredLines.size() + 2},
        // The 101st line is refused at its line feed, so it never ends.
        BudgetCase{"HundredAndOneLines", kHundredLines + "A: b\r\n", kHundredLines.size() + 5},
        // Bare line feeds end no head but count as lines.
        BudgetCase{"LineFeedsAlone", kRequestLine + lines(101, "\n"), kRequestLine.size() + 100},
        // A request line that is empty is still the request line, not the end of the head.
        BudgetCase{"EmptyRequestLine", "\r\n" + lines(101, "A: b\r\n"), 2 + 100 * 6 + 5},
        BudgetCase{"ExactlyTheByteLimit", kFullHead, kMaxRequestHeadBytes},
        BudgetCase{"OneByteOverTheByteLimit", kFullHead + "\r\n", kMaxRequestHeadBytes},
        BudgetCase{"OneEndlessLine", std::string(kMaxRequestHeadBytes + 100, 'a'),
                   kMaxRequestHeadBytes},
        // After the blank line everything is body, however long.
        BudgetCase{"BodyAfterTheHead",
                   kRequestLine + "\r\n" + std::string(kMaxRequestHeadBytes * 2, '\n'),
                   kRequestLine.size() + 2 + kMaxRequestHeadBytes * 2}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RequestHeadBudgetTest, StaysRefusedOnceOverALimit) {
    RequestHeadBudget budget;
    for (std::size_t i = 0; i < kMaxRequestHeadBytes; ++i) {
        ASSERT_TRUE(budget.admit('a'));
    }
    EXPECT_FALSE(budget.exceeded());
    EXPECT_FALSE(budget.admit('\r'));
    EXPECT_FALSE(budget.admit('\n'));
    EXPECT_TRUE(budget.exceeded());
}

}  // namespace
}  // namespace moxilo::demo_site
