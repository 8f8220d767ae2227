#pragma once
// Formulas made from fuzz bytes over the formula alphabet, and the rules every formula keeps:
// the evaluator never crashes, hangs or lets NaN or infinity in, its messages are the fixed
// ones, and each of its steps gives what the literal reference (FormulaReference.h) gives.
// Shared by the fixed-seed fuzz test and the libFuzzer target.

#include <cstddef>
#include <cstdint>

#include <QString>

// A formula from `size` bytes: the first byte chooses between arithmetic made by a small grammar
// (numbers, exponent forms, brackets, signs, calls, now and then a stray piece), the whole
// alphabet and a mostly arithmetic one; with an alphabet most bytes pick a piece (digits,
// exponents, ASCII and full-width operators and brackets, commas, quotes, names of the formula
// language, Chinese, blanks, control characters); a byte from 0xF0 up takes the next two bytes as
// one UTF-16 unit (lone surrogates included).
QString FormulaFromBytes(const std::uint8_t* data, std::size_t size);

// Empty when every rule holds for `formula`, else what broke.
QString CheckFormulaRules(const QString& formula);
