#pragma once
// Prices and rewards are real numbers in the content but move balances as whole numbers.
#include <string>

// Cut toward zero (99.9 gives 99, -0.5 gives 0), held within the int range; not a number gives 0.
int WholeAmount(float value);
// The shortest text that reads back as the same float, never in exponent form: 100, 99.9, 0.5.
std::string ShortestReal(float value);
