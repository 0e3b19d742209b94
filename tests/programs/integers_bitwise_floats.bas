' \ MOD AND OR XOR << >> give integers even when an operand is a float, so a hash or a
' generator kept in an integer keeps every bit when a float (ASC, a plain variable) joins in.
h% = &H811C9DC5
FOR i = 1 TO 3
  c = ASC(MID$("abc", i, 1))
  h% = ((h% XOR c) * 16777619) AND &HFFFFFFFF
NEXT
PRINT HEX$(h%)
x = 3 : y% = &H4000000000000000
PRINT HEX$(y% OR x); HEX$(x OR y%); (y% + 1) AND x
PRINT HEX$(((y% OR 1.4) * 2) AND -1)
PRINT (1 << 62 + 0.0) + 1; 2.0 ^ 62 + 1
PRINT 7.6 \ 2; -7.5 MOD 2; 10 MOD 3.4; 1E3 \ 7
PRINT 1 / 2 AND 1; 3.5 >> 1; NOT 2.5
ON ERROR SKIP : PRINT 5 \ 0.2
PRINT MM.ERRMSG$
