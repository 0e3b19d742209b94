' MATH AES128 (ECB, CBC, CTR) and MATH(BASE64 ...) on strings and arrays
DIM k(15), p(15), c(15), d(15)
FOR i = 0 TO 15 : k(i) = i : p(i) = i * 17 : NEXT
MATH AES128 ENCRYPT ECB k(), p(), c()
FOR i = 0 TO 15 : PRINT HEX$(c(i), 2); : NEXT : PRINT
MATH AES128 DECRYPT ECB k(), c(), d()
PRINT MATH(SUM d()) = MATH(SUM p()), d(15)
' CBC with a given IV: the IV leads the cipher text; decryption takes it from there
key$ = "0123456789abcdef" : iv$ = "fedcba9876543210"
plain$ = "Thirty-two bytes of plain text!!"
MATH AES128 ENCRYPT CBC key$, plain$, cipher$, iv$
PRINT LEN(cipher$); LEFT$(cipher$, 16) = iv$
MATH AES128 DECRYPT CBC key$, cipher$, back$
PRINT back$
' Without an IV each encryption differs, and each decrypts
MATH AES128 ENCRYPT CTR key$, plain$, one$
MATH AES128 ENCRYPT CTR key$, plain$, two$
MATH AES128 DECRYPT CTR key$, one$, back$ : PRINT back$
MATH AES128 DECRYPT CTR key$, two$, back$ : PRINT back$; " "; one$ <> two$
' The counter carries into the byte before when the last IV byte is FF
DIM iv(15), z(31), out(47)
iv(15) = 255
MATH AES128 ENCRYPT CTR k(), z(), out(), iv()
DIM blk(15), ctr(15)
ctr(14) = 1
MATH AES128 ENCRYPT ECB k(), ctr(), blk()
PRINT out(32) = blk(0), out(47) = blk(15)
n = MATH(BASE64 ENCODE "Man", s$) : PRINT n; " "; s$
n = MATH(BASE64 DECODE s$, t$) : PRINT n; " "; t$
n = MATH(BASE64 ENCODE "Ma", s$) : PRINT n; " "; s$
n = MATH(base64 decode "TW" + CHR$(13) + CHR$(10) + " Fu", t$) : PRINT n; " "; t$
n = MATH(BASE64 DECODE "TWE", t$) : PRINT n; " "; t$
n = MATH(BASE64 DECODE "TQ==TWFu", t$) : PRINT n; " "; t$
DIM raw(5), b64(7)
FOR i = 0 TO 5 : raw(i) = 250 + i : NEXT
n = MATH(BASE64 ENCODE raw(), b64())
PRINT n;
FOR i = 0 TO 7 : PRINT " "; CHR$(b64(i)); : NEXT : PRINT
SUB try(cmd$)
  ON ERROR SKIP
  EXECUTE cmd$
  IF MM.ERRNO THEN PRINT cmd$; " -> "; MM.ERRMSG$ ELSE PRINT cmd$; " -> ok"
END SUB
DIM big(255), small(15), s$(20)
try "MATH AES128 ENCRYPT XTS k(), p(), c()"
try "MATH AES128 SCRAMBLE ECB k(), p(), c()"
try "MATH AES128 ENCRYPT ECB k() p(), c()"
try "MATH AES128 ENCRYPT ECB " + CHR$(34) + "short" + CHR$(34) + ", p(), c()"
try "MATH AES128 ENCRYPT ECB k(), " + CHR$(34) + "fifteen bytes!!" + CHR$(34) + ", c()"
try "MATH AES128 ENCRYPT ECB k(), " + CHR$(34) + CHR$(34) + ", c()"
try "MATH AES128 ENCRYPT CBC k(), p(), c(), " + CHR$(34) + "iv" + CHR$(34)
try "MATH AES128 DECRYPT CBC k(), p(), c()"
try "MATH AES128 DECRYPT CTR k(), p(), c()"
try "MATH AES128 ENCRYPT CBC k(), p(), small()"
try "MATH AES128 ENCRYPT ECB k(), p(), s$()"
try "MATH AES128 ENCRYPT ECB k(), p(), num"
try "MATH AES128 ENCRYPT ECB k(), big(), long$"
try "MATH AES128 ENCRYPT ECB k(), big(), big()"
try "n = MATH(BASE64 SHOUT " + CHR$(34) + "x" + CHR$(34) + ", t$)"
try "n = MATH(BASE64 ENCODE " + CHR$(34) + "x" + CHR$(34) + " t$)"
