' A number past either end of the integer range, stored into an integer, gives that
' end (not -9223372036854775808 for both), on every path that stores one.
c% = 1E19 : PRINT c%
LET c% = -1E300 : PRINT c%
c% = 9.3E18 : PRINT c%;
c% = -9.3E18 : PRINT c%;
c% = 2 ^ 63 : PRINT c%
x = 1E19 : c% = x * 2 : PRINT c%;
c% = -x : PRINT c%
DIM INTEGER d = 1E19, e(2) = (1E19, -1E19, 7)
PRINT d; e(0); e(1); e(2)
DIM n%(3), m%(1, 1)
FOR i = 1 TO 3 : n%(i) = i * 1E19 - 2E19 : NEXT
PRINT n%(1); n%(2); n%(3)
m%(1, 1) = 1E300 : m%(0, 1) = -x : PRINT m%(1, 1); m%(0, 1)
CONST K% = 1E19 : PRINT K%
c% = 5 : INC c%, 1E19 : PRINT c%;
INC c%, -3E19 : PRINT c%
INC n%(3), 2E19 : PRINT n%(3)
READ r%, s% : PRINT r%; s%
DATA 1E19, -5E30
INPUT "Two numbers"; t%, u%
PRINT t%; u%
Locals
Locals
PRINT Twice%(1E19); Twice%(-1E19); Half(4E19)
b% = 0 : SetTo b%, 1E19 : PRINT b%
SetTo n%(1), -1E19 : PRINT n%(1)
Show 3E19
TYPE pair
  p AS INTEGER
  q AS FLOAT
END TYPE
DIM pr AS pair
pr.p = 1E19 : pr.q = 1E19 : PRINT pr.p; pr.q
FOR f% = 1E19 TO 1E19 : PRINT f%; : NEXT
PRINT
' the integer operators keep the pattern a conversion gives past the range
PRINT 1E19 AND -1; -1E19 OR 0
SUB Locals
  LOCAL INTEGER l = 1E19
  STATIC st% = -1E19
  PRINT l; st%;
  st% = st% + 1E19 + 1E19 : PRINT st%
END SUB
FUNCTION Twice%(v)
  Twice% = v * 2
END FUNCTION
FUNCTION Half(v) AS INTEGER
  Half = v / 2
END FUNCTION
SUB SetTo(target%, v)
  target% = v
END SUB
SUB Show(w%)
  PRINT w%
END SUB
