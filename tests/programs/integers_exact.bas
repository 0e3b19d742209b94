' Integer variables, literals and operators keep all 64 bits; floats stay floats.
IF MM.CMDLINE$ = "" THEN
  ' VAR SAVE keeps every bit for the next run.
  VAR CLEAR
  a% = &H7FFFFFFFFFFFFFFF
  CONST k% = 1234567890123456789
  DIM INTEGER v(1) : v(1) = -a% - 1
  VAR SAVE a%, k%, v()
  RUN , "restore"
ENDIF
VAR RESTORE
PRINT a%; k%; v(1); a% = &H7FFFFFFFFFFFFFFF
ERASE a%, k%, v()
a% = &H7FFFFFFFFFFFFFFF : PRINT a%
PRINT HEX$((1 << 62) OR 1)
' A 31-bit linear congruential generator, three steps.
s% = 12345
FOR i% = 1 TO 3
  s% = (s% * 1103515245 + 12345) AND &H7FFFFFFF : PRINT s%
NEXT
' The 32-bit FNV-1a hash of "abc".
h% = &H811C9DC5
FOR i% = 1 TO 3
  c% = ASC(MID$("abc", i%, 1))
  h% = ((h% XOR c%) * 16777619) AND &HFFFFFFFF
NEXT
PRINT HEX$(h%)
b% = 9007199254740993 : PRINT b% - 9007199254740992
' Division, integer division and remainder.
PRINT 7 / 2; 7 \ 2; -7 \ 2; 10 MOD 3; -7 MOD 3; 7.6 \ 2; 2 ^ 3; 1 / 4 * 4
' Wrapping, two's complement literals, shifts, comparisons.
PRINT a% + 1; &HFFFFFFFFFFFFFFFF; -a% - 1; a% * 2; &B1 << 63; (&B1 << 63) >> 63
PRINT 9223372036854775807 = 9223372036854775806; 9223372036854775807 > 9223372036854775806
PRINT 9223372036854775808; 2 * 1.5; 100000 * 100000 * 100000; 1E15 * 10
' Floats assigned to integers round half away from zero; integers to floats.
n% = 2.5 : m% = -2.5 : f = 2 ^ 62 + 1 : g = b%
PRINT n%; m%; f; g; STR$(a%); "|"; STR$(-a% - 1, 22); "|"; OCT$(-1); " "; BIN$(a% XOR -2)
' Integer arrays, parameters, FUNCTION results, LOCAL.
DIM INTEGER w(2)
w(1) = a% : w(2) = w(1) - 1 : INC w(2), -1 : INC w(0)
PRINT w(0); w(1); w(2); Twice%(&H4000000000000001); Big%()
ON ERROR SKIP 1
PRINT a% \ 0
PRINT MM.ERRMSG$
ON ERROR SKIP 1
PRINT a% MOD (1 - 1)
PRINT MM.ERRMSG$

FUNCTION Twice%(x%)
  LOCAL INTEGER y = x% - 1
  Twice% = y + x%
END FUNCTION

FUNCTION Big%()
  Big% = &H7FFFFFFFFFFFFFF0 + 15
END FUNCTION
