/*
 * Checks the simulated memory that VARADDR, PEEK and POKE work on: the addresses given to
 * variables, the bytes seen through them, and the messages for wrong use. VariableAddress ties a
 * variable to an address range, and byte reads and writes inside that range reach the variable's
 * value. Bytes elsewhere are kept on their own. Bindings, loose bytes and the next free address
 * are global, so the fixture resets them together with the variables before each test.
 */
#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "hardware/hardware.h"
#include "interpreter/executor.h"
#include "interpreter/variable_memory.h"
#include "interpreter/variables.h"
#include "language/peek_poke.h"
#include "support/statement.h"
#include "interpreter/arrays.h"

using namespace tav;

namespace {

class VariableMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetVariables(false);
        ResetSimulatedHardware();
    }
    Text Exec(const char16_t *statement) {
        return test::StatementMessage(statement);
    }
};

} // namespace

TEST_F(VariableMemoryTest, AddressesAreHandedOutAlignedWithAGap) {
    Exec(u"DIM X, S$, N%, A(3)");
    EXPECT_EQ(VariableAddress(u"X", 0), 0x20010000);
    // The steps in hexadecimal: X takes 16 + 16 = 0x20, S$ takes 256 + 16 = 0x110, and N% takes
    // 0x20 like X.
    EXPECT_EQ(VariableAddress(u"S$", 0), 0x20010020);  // 8 rounded up to 16, plus 16
    EXPECT_EQ(VariableAddress(u"N%", 0), 0x20010130);  // 256 + 16
    EXPECT_EQ(VariableAddress(u"A()", 0), 0x20010150); // 4 numbers: 32 bytes
    EXPECT_EQ(NextSimulatedAddress, 0x20010150 + 48);
    EXPECT_EQ(VariableAddress(u"x", 0), 0x20010000); // asked again: the same binding
    EXPECT_EQ(VariableAddress(u"NOPE", 0), 0);
    // Four variables, four bindings: neither the repeated request for x nor the undeclared NOPE,
    // whose address is 0, adds one.
    EXPECT_EQ(VariableBindings.size(), 4u);
    // The same name at another level is another variable with its own binding.
    DeclareVariable(3, u"X", false, false);
    // This is the free address after A(): 0x20010150 plus 48 is 0x20010180.
    EXPECT_EQ(VariableAddress(u"X", 3), 0x20010180);
}

TEST_F(VariableMemoryTest, LooseBytesAndTheResetBeforeARun) {
    // Address 5000 lies far below the variables, so no binding covers it. Just the low 8 bits are
    // stored, 0xAB of 0x1AB, and a byte that was not written reads 0.
    PokeSimulatedByte(5000, 0x1AB);
    EXPECT_EQ(PeekSimulatedByte(5000), 0xAB);
    EXPECT_EQ(PeekSimulatedByte(5001), 0);
    Exec(u"DIM X");
    // Called for its effect: it gives X a binding that the reset then has to drop.
    VariableAddress(u"X", 0);
    ResetSimulatedHardware();
    EXPECT_EQ(PeekSimulatedByte(5000), 0);
    EXPECT_TRUE(VariableBindings.empty());
    EXPECT_EQ(NextSimulatedAddress, 0x20010000);
}

TEST_F(VariableMemoryTest, BindingOutlivesTheVariableAndKeepsItsBounds) {
    Exec(u"DIM A(3)");
    const int64_t a = VariableAddress(u"A()", 0);
    Exec(u"A(2) = 7");
    // REDIM discards the elements while the address in a stays in use. Elements are 8 bytes wide,
    // so a + 16 is the first byte of A(2).
    Exec(u"REDIM A(3)");
    EXPECT_EQ(PeekSimulatedByte(a + 16), 0); // a missing element reads 0 ...
    PokeSimulatedByte(a + 16, 9);            // ... and is made by a write
    ASSERT_TRUE(FindRefAt(0, u"A(2)", false));
    // The lowest byte comes first, so writing 9 there sets the bit pattern to 9, which is nine
    // times the smallest positive double. Had the old 7 survived, the result would lie just above
    // 7 instead.
    EXPECT_EQ(FindRefAt(0, u"A(2)", false).Number(), 9 * 4.9406564584124654e-324);
    Exec(u"DIM B%(1)");
    const int64_t b = VariableAddress(u"B%()", 0);
    // B%(1) is the second element, 8 bytes in. It is created by this write and must take the
    // integer type of its array.
    PokeSimulatedByte(b + 8, 3);
    EXPECT_EQ(FindRefAt(0, u"B%(1)", false).Number(), 3);
    EXPECT_TRUE(FindRefAt(0, u"B%(1)", false).IsInteger());
}

TEST_F(VariableMemoryTest, WholeIntegerWritesKeepEveryBit) {
    // Written byte by byte, -5 would pass through values above 2^53 that a number
    // cannot hold exactly.
    Exec(u"DIM N% = 258");
    EXPECT_EQ(Exec(u"POKE INTEGER VARADDR N%, -5"), u"");
    EXPECT_EQ(FindVariable(u"N%")->number, -5);
    // A WORD is 4 bytes, so this clears the upper half of -5. The lower half, 0xFFFFFFFB, remains
    // and reads as 2^32 - 5 = 4294967291.
    EXPECT_EQ(Exec(u"POKE WORD VARADDR N% + 4, 0"), u"");
    EXPECT_EQ(FindVariable(u"N%")->number, 4294967291.0);
}

TEST_F(VariableMemoryTest, Errors) {
    Exec(u"DIM X, A(2)");
    // Taking the address of a constant is allowed, but writing is refused both through VAR and
    // through the address. The last line of the test confirms that K kept its value.
    Exec(u"CONST K = 1");
    struct Case {
        const char16_t *statement;
        const char16_t *message;
    } cases[] = {
        {u"POKE VAR K, 0, 1", u"Cannot change a constant"},
        {u"POKE INTEGER VARADDR K, 1", u"Cannot change a constant"},
        {u"v = VARADDR Q", u"Q is not declared"},
        {u"v = VARADDR q()", u"Array Q is not declared"},
        {u"v = VARADDR A(1", u"Expected )"},
        {u"v = VARADDR 5", u"Variable name expected"},
        {u"v = PEEK(SHORT 1)", u"Address not divisible by 2"},
        {u"v = PEEK(WORD 6)", u"Address not divisible by 4"},
        {u"v = PEEK(VAR X)", u"Use PEEK(VAR var, offset)"},
        {u"v = PEEK(VARTBL)", u"Use PEEK(VARTBL, offset)"},
        {u"v = PEEK(BYTE 1", u"Expected )"},
        {u"v = PEEK BYTE 1", u"Expected ("},
        {u"v = PEEK(NIBBLE 1)",
         u"Use PEEK(BYTE | SHORT | WORD | INTEGER | FLOAT addr) or PEEK(VARADDR | VAR | "
         u"VARHEADER var ...)"},
        {u"v = PEEK(CFUNADDR F)", u"CSUBs and CFUNCTIONs are not simulated"},
        {u"POKE BYTE 1", u"Use POKE BYTE address, value"},
        {u"POKE VAR X, 1", u"Use POKE VAR var, offset, value"},
        {u"POKE PROGMEM 1, 2", u"POKE PROGMEM is not simulated"},
        {u"POKE NIBBLE 1, 2",
         u"Use POKE BYTE | SHORT | WORD | INTEGER | FLOAT address, value or POKE VAR var, "
         u"offset, value"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Exec(c.statement), c.message) << TextToUtf8(c.statement);
    // The end of a POKE is tested after the write; an unaligned POKE SHORT is accepted.
    EXPECT_EQ(Exec(u"POKE SHORT 7, 258 junk"), u"Syntax error near 'junk'");
    // 258 is 0x0102, stored low byte first: 2 at address 7 and 1 at address 8.
    EXPECT_EQ(PeekSimulatedByte(7), 2);
    EXPECT_EQ(PeekSimulatedByte(8), 1);
    EXPECT_EQ(FindVariable(u"K")->number, 1);
}
