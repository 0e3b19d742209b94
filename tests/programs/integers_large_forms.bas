' The integer forms board programs use, on values past 2^53 and negative ones: each
' prints every digit the integer holds.
a% = &H7FFFFFFFFFFFFFFF : b% = &H8000000000000000 : e% = &H20000000000001
' \ and MOD truncate toward zero; the remainder takes the dividend's sign.
PRINT a% \ 3; b% \ 7; a% MOD 1000; b% MOD 1000; -e% MOD 10; e% \ 2.0; b% \ -1; b% MOD -1
' Shifts: << loses the top bits, >> copies the sign bit.
PRINT -1 >> 1; b% >> 63; b% >> 1; a% << 1; -1 << 63
' AND, OR, XOR, NOT on 64-bit patterns.
PRINT b% AND -1; -1 XOR a%; b% OR 1; (a% AND -2) XOR 1; NOT b%; NOT 0
' ^ is a float power; a product of integers stays exact.
k% = 1 : FOR i = 1 TO 39 : k% = k% * 3 : NEXT
PRINT 2 ^ 62; k%; 4611686018427387904 * 2
' INC keeps an integer exact; a float step goes through a float.
c% = e% : INC c% : PRINT c%; : INC c%, 2 : PRINT c%; : INC c%, 0.5 : PRINT c%
' Comparisons of integers past 2^53 are exact, also in SELECT CASE.
f% = e% - 1
PRINT e% > f%; e% = f%; e% <> f%; e% >= f% + 1; f% < e%
SELECT CASE e%
  CASE 9007199254740992 : PRINT "no"
  CASE IS > 9007199254740992 : PRINT "above"
END SELECT
' HEX$, OCT$ and BIN$ of negative and large values, with a digit count.
PRINT HEX$(b%); " "; HEX$(-1, 20); " "; HEX$(255, 1); " "; OCT$(-1, 25); " "; BIN$(-2, 3)
PRINT HEX$(e%); " "; OCT$(a%); " "; HEX$(-2.5); " "; HEX$(0, 4)
' The lowest integer, as PRINT and STR$ write it.
PRINT b%; STR$(b%); " "; STR$(b%, 22); -b%
' CINT rounds halves away from zero, FIX cuts toward zero, an integer variable rounds
' halves away from zero.
g% = 2.5 : h% = -2.5
PRINT CINT(2.5); CINT(-2.5); FIX(2.5); FIX(-2.5); INT(-2.5); g%; h%
' &H, &O and &B constants past 2^53 in expressions.
PRINT &h20000000000001 - 1; &HFFFFFFFFFFFFFFFF; &O1777777777777777777777; &B1 << 62 OR 1
' Integer arrays: SORT and MATH keep the elements exact.
DIM INTEGER q(3) = (e%, e% - 1, -a%, 5)
SORT q() : PRINT q(0); q(1); q(2); q(3)
SORT q(), , 1 : PRINT q(0); q(1); q(2); q(3)
PRINT MATH(SUM q()); MATH(MAX q()); MATH(MIN q())
DIM INTEGER w(1) = (e%, -e%), m(1, 1), t(1, 1)
MATH ADD w(), 2, w() : PRINT w(0); w(1)
MATH SCALE w(), 3, w() : PRINT w(0); w(1)
MATH CLAMP w(), 0, a%, w() : PRINT w(0); w(1)
m(0, 0) = e% : m(1, 0) = -e% : m(0, 1) = 5 : m(1, 1) = a%
MATH M_TRANSPOSE m(), t() : PRINT t(0, 0); t(1, 0); t(0, 1); t(1, 1)
MATH SLICE m(), , 0, w() : PRINT w(0); w(1)
