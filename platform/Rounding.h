#pragma once

namespace reelvista::platform {

// The whole number nearest to numerator / denominator (both not negative), halves to even.
constexpr int roundHalfEven(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    const long long twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

}  // namespace reelvista::platform
