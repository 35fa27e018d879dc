#pragma once

#include <limits>

// value * multiplier / divisor, rounded to the nearest integer, halves away
// from zero, and held within the range of int.
constexpr int ScaleRounded(int value, int multiplier, int divisor) {
    const long long product = static_cast<long long>(value) * multiplier;
    const long long half = divisor / 2;
    const long long scaled = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    constexpr long long lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    return static_cast<int>(scaled < lowest ? lowest : scaled > highest ? highest : scaled);
}
