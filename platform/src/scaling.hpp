#pragma once

// value * multiplier / divisor, rounded to the nearest integer, halves away from zero.
constexpr int ScaleRounded(int value, int multiplier, int divisor) {
    const long long product = static_cast<long long>(value) * multiplier;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}
