/*
 * Checks that Value turns JSON numbers and numeric text into C++ number types, and throws
 * std::invalid_argument where the target cannot hold them.
 */
#include "engine/value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Value, NumbersConvertOnlyIntoTypesThatHoldThem) {
  EXPECT_EQ(Value::Json("12").As<int>(), 12);
  EXPECT_EQ(Value::Json(-2147483648LL).As<int>(), -2147483648);
  // The fraction is cut off, not rounded.
  EXPECT_EQ(Value::Json(3.9).As<int>(), 3);
  EXPECT_FLOAT_EQ(Value::Json("0.25").As<float>(), 0.25f);
  EXPECT_EQ(Value::Json(std::uint64_t{1} << 40).As<long long>(), 1LL << 40);
  // 2147483648 is one more than a 32-bit int can hold.
  for (const Value& bad : {Value::Json("2147483648"), Value::Json(1LL << 40), Value::Json(1e300), Value::Json("-1e300"),
                           Value::Json(std::nan("")), Value::Json("nan"), Value::Json("many")})
    EXPECT_THROW(bad.As<int>(), std::invalid_argument) << bad.JsonValue()->dump();
  EXPECT_THROW(Value::Json(1e300).As<float>(), std::invalid_argument);
}

}  // namespace
