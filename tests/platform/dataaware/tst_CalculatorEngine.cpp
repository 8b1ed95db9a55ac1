/*
 * Drives CalculatorEngine one key at a time and checks the display text. Operations apply strictly
 * left to right, and a repeated equals repeats the last operation. Percent is taken of the first
 * number, and the next entry clears an error. The second test covers memory and the one-operand
 * functions.
 */
#include "platform/dataaware/CalculatorEngine.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {
// Feeds each character as a key to a fresh engine, with \b as backspace.
QString run(const char* keys)
{
    CalculatorEngine e;
    for (const char* k = keys; *k; ++k)
        e.key(QChar::fromLatin1(*k));
    return e.display();
}
} // namespace

TEST(CalculatorEngine, KeySequences)
{
    struct Case {
        const char* tag;
        const char* keys;
        const char* shown;
    };
    // 2+3*4 is (2+3)*4, giving 20. 5+2=== adds 2 three times, giving 11. 200+10% adds 10% of 200,
    // giving 220.
    const Case cases[] = {
        {"addition", "12+30=", "42"},
        {"left to right", "2+3*4=", "20"},
        {"no float noise", "0.1+0.2=", "0.3"},
        {"division", "7/2=", "3.5"},
        {"repeated equals repeats the operation", "5+2===", "11"},
        {"operator pressed twice only changes it", "9+-4=", "5"},
        {"percent of the first number", "200+10%=", "220"},
        {"percent in a product", "50*10%=", "5"},
        {"divide by zero is an error", "1/0=", "Error"},
        {"typing after an error starts again", "1/0=7", "7"},
        {"one decimal point only", "1..5", "1.5"},
        {"backspace", "123\b", "12"},
        {"leading zeros dropped", "007", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.keys), QString::fromLatin1(c.shown)) << c.tag;
}

TEST(CalculatorEngine, MemoryAndFunctions)
{
    CalculatorEngine e;
    e.key('9');
    e.squareRoot();
    EXPECT_EQ(e.display(), QStringLiteral("3"));
    e.memoryStore();
    EXPECT_TRUE(e.hasMemory());
    e.key('4');
    // The 3 in memory plus the 4 on display makes 7, and clear leaves memory alone, so recall
    // shows 7.
    e.memoryAdd();
    e.clear();
    e.memoryRecall();
    EXPECT_EQ(e.display(), QStringLiteral("7"));
    e.reciprocal();
    e.negate();
    EXPECT_NEAR(e.value(), -1.0 / 7.0, 1e-12);
    e.setValue(-4);
    e.squareRoot();
    EXPECT_TRUE(e.hasError());
    e.clearEntry();
    EXPECT_FALSE(e.hasError());
    EXPECT_EQ(e.display(), QStringLiteral("0"));
}
