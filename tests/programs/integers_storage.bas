' Whatever stores or hands out integers keeps all 64 bits.
' MEMORY PACK and UNPACK with the top byte of a word set.
DIM INTEGER b(9), w(1), back(9)
FOR i% = 0 TO 9 : b(i%) = i% + 1 : NEXT
b(0) = &HF0 : b(7) = &HEE
MEMORY PACK b(), w(), 10, 8
PRINT HEX$(w(0)); " "; HEX$(w(1))
MEMORY UNPACK w(), back(), 10, 8
FOR i% = 0 TO 9 : PRINT back(i%); : NEXT : PRINT
' PEEK and POKE, MEMORY SET and COPY of whole words.
DIM INTEGER m(3)
base% = PEEK(VARADDR m())
POKE INTEGER base%, &H8000000000000001
MEMORY SET INTEGER base% + 8, &H7FFFFFFFFFFFFFFF, 1
MEMORY COPY INTEGER base%, base% + 16, 2
PRINT m(0); m(1); m(2); m(3); PEEK(INTEGER base% + 8) = &H7FFFFFFFFFFFFFFF
' Binary strings of 64-bit integers.
PRINT STR2BIN(INT64, BIN2STR$(INT64, &H7FFFFFFFFFFFFFFE)); STR2BIN(UINT64, STRING$(8, 255))
PRINT HEX$(STR2BIN(INT64, BIN2STR$(INT64, &H1234567890ABCDEF, BIG), BIG))
' MATH SHIFT on an integer array.
DIM INTEGER n(1), o(1)
n(0) = &H8000000000000001 : n(1) = 1
MATH SHIFT n(), -1, o(), U : MATH V_PRINT o(), HEX
MATH SHIFT n(), 62, o() : MATH V_PRINT o()
' SAVE PERSISTENT keeps every bit.
SAVE PERSISTENT &H7FFFFFFFFFFFFFF1
PRINT MM.PERSISTENT
' SORT keeps an integer array's values and orders them exactly.
DIM INTEGER q(2) = (&H7FFFFFFFFFFFFFFF, &H7FFFFFFFFFFFFFFE, -1)
SORT q()
PRINT q(0); q(1); q(2)
' FORMAT$ of an integer, and INPUT of a whole number into an integer variable.
PRINT FORMAT$(&H7FFFFFFFFFFFFFFF, "%d"); " "; FORMAT$(&H8000000000000001, "%x")
INPUT "Whole", r%
PRINT r% - 9223372036854775806
