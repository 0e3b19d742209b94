' Number cruncher: a prime sieve, GCD and LCM by recursion,
' bit twiddling and numbers in other bases.
OPTION EXPLICIT
CONST LIMIT = 200
DIM sieve%(LIMIT)
DIM i%, j%, count%

FOR i% = 2 TO LIMIT
  sieve%(i%) = 1
NEXT i%
FOR i% = 2 TO SQR(LIMIT)
  IF sieve%(i%) THEN
    FOR j% = i% * i% TO LIMIT STEP i%
      sieve%(j%) = 0
    NEXT j%
  ENDIF
NEXT i%

PRINT "Primes up to"; LIMIT
count% = 0
FOR i% = 2 TO LIMIT
  IF sieve%(i%) THEN
    count% = count% + 1
    PRINT STR$(i%, 4);
    IF count% MOD 10 = 0 THEN PRINT
  ENDIF
NEXT i%
PRINT
PRINT "Found"; count%; " primes, the largest is"; LastPrime%()

' Greatest common divisor by Euclid, recursively
FUNCTION GCD%(a%, b%)
  IF b% = 0 THEN
    GCD% = a%
  ELSE
    GCD% = GCD%(b%, a% MOD b%)
  ENDIF
END FUNCTION

FUNCTION LCM%(a%, b%)
  LCM% = a% \ GCD%(a%, b%) * b%
END FUNCTION

FUNCTION LastPrime%()
  LOCAL k%
  FOR k% = LIMIT TO 2 STEP -1
    IF sieve%(k%) THEN LastPrime% = k% : EXIT FUNCTION
  NEXT k%
END FUNCTION

FUNCTION PopCount%(v%)
  LOCAL n% = 0, w% = v%
  DO WHILE w% <> 0
    n% = n% + (w% AND 1)
    w% = w% >> 1
  LOOP
  PopCount% = n%
END FUNCTION

PRINT
PRINT "GCD and LCM"
' the first index runs fastest, so each pair sits in one column
DIM pairs%(1, 5) = (12, 18, 1071, 462, 17, 5, 270, 192, 1000000, 625, 0, 9)
FOR i% = 0 TO 5
  PRINT pairs%(0, i%), pairs%(1, i%), GCD%(pairs%(0, i%), pairs%(1, i%)),
  IF pairs%(0, i%) <> 0 THEN PRINT LCM%(pairs%(0, i%), pairs%(1, i%)) ELSE PRINT "-"
NEXT i%

PRINT
PRINT "Bits"
DIM flags% = 0
flags% = flags% OR (1 << 3) OR (1 << 5)
PRINT BIN$(flags%, 8); " "; HEX$(flags%); " "; flags%
flags% = flags% XOR &HFF
PRINT BIN$(flags%, 8); " "; HEX$(flags%, 4); " "; flags%
PRINT "bits 2-4:"; (flags% >> 2) AND 7
PRINT "set bits in 1023:"; PopCount%(1023); ", in &HF0F0:"; PopCount%(&HF0F0)
PRINT "NOT 0 ="; NOT 0; ", NOT 7 ="; NOT 7
PRINT "-1 >> 60 ="; -1 >> 60; ", 1 << 62 ="; 1 << 62
PRINT "&B1011 ="; &B1011; ", &O17 ="; &O17; ", &HFF ="; &HFF
PRINT BASE$(36, 123456789); " "; BASE$(3, 100); " "; OCT$(511); " "; BASE$(2, 5, 8)
PRINT HEX$(-1); " "; HEX$(255, 6)

PRINT
PRINT "Integers and floats"
DIM f! = 7 / 2, n% = 7 / 2, m% = -7 / 2
PRINT f!, n%, m%
PRINT 7 \ 2, -7 \ 2, 7 MOD 3, -7 MOD 3
PRINT 2 ^ 10, 2 ^ -2, 10 / 4, 1 / 3
PRINT 1E6, 1E15, 123456789012, 2 / 3 * 3
PRINT 0.1 + 0.2, 100 * 1.1, SQR(2), -1 / 7
PRINT INT(-2.5), FIX(-2.5), CINT(2.5), CINT(-2.5)
PRINT ABS(-3), SGN(-3), SGN(0), MAX(3, 9, 4), MIN(3, 9, 4)
