// The loaders' result: a value, or a reason that is never empty.
#include "engine/base/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using eng::Error;
using eng::Result;

TEST(Result, AValueOrAReasonThatIsNeverEmpty) {
    const Result<int> value = 7;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 7);
    EXPECT_EQ(value.error(), "");

    const Result<int> refused = Error{"line 3: expected a number"};
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), "line 3: expected a number");
    EXPECT_EQ(refused.valueOr(-1), -1);

    const Result<std::string> unexplained = Error{};  // a caller still learns that it failed
    EXPECT_FALSE(unexplained);
    EXPECT_FALSE(unexplained.error().empty());
}

TEST(Result, MoveOnlyValuesAreHandedOver) {
    Result<std::unique_ptr<int>> made = std::make_unique<int>(5);
    const std::unique_ptr<int> taken = std::move(made).valueOr(nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 5);
    EXPECT_EQ(Result<std::unique_ptr<int>>(Error{"no data"}).valueOr(nullptr), nullptr);
}

}  // namespace
