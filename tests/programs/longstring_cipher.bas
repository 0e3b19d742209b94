' LONGSTRING AES128 and BASE64 against the published vectors
DIM k%(4), p%(8), c%(12), d%(8), iv%(4), b%(34), e%(34)
SUB LoadHex(a%(), h$)
  LOCAL i
  LONGSTRING CLEAR a%()
  FOR i = 1 TO LEN(h$) STEP 2
    LONGSTRING APPEND a%(), CHR$(VAL("&H" + MID$(h$, i, 2)))
  NEXT
END SUB
SUB ShowHex(a%())
  LOCAL i
  FOR i = 0 TO LLEN(a%()) - 1 : PRINT HEX$(LGETBYTE(a%(), i), 2); : NEXT
  PRINT
END SUB
' The block cipher alone (ECB), key 00..0F
DIM key(15)
FOR i = 0 TO 15 : key(i) = i : NEXT
LoadHex p%(), "00112233445566778899AABBCCDDEEFF"
LONGSTRING AES128 ENCRYPT ECB key(), p%(), c%()
ShowHex c%()
LONGSTRING AES128 DECRYPT ECB key(), c%(), d%()
ShowHex d%()
' CBC and CTR with the IVs given: the output begins with the IV
k$ = "" : FOR i = 1 TO 32 STEP 2 : k$ = k$ + CHR$(VAL("&H" + MID$("2B7E151628AED2A6ABF7158809CF4F3C", i, 2))) : NEXT
LoadHex p%(), "6BC1BEE22E409F96E93D7E117393172AAE2D8A571E03AC9C9EB76FAC45AF8E51"
LoadHex iv%(), "000102030405060708090A0B0C0D0E0F"
iv$ = LGETSTR$(iv%(), 1, 16)
LONGSTRING AES128 ENCRYPT CBC k$, p%(), c%(), iv$
ShowHex c%()
LONGSTRING AES128 DECRYPT CBC k$, c%(), d%()
ShowHex d%()
LoadHex iv%(), "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF"
LONGSTRING AES128 ENCRYPT CTR, k$, p%(), c%(), LGETSTR$(iv%(), 1, 16)
ShowHex c%()
LONGSTRING AES128 DECRYPT CTR k$, c%(), d%()
ShowHex d%()
' Without an IV: a fresh random one each time, and decryption still works
LONGSTRING AES128 ENCRYPT CBC k$, p%(), c%()
LONGSTRING AES128 DECRYPT CBC k$, c%(), d%()
PRINT LLEN(c%()); LCOMPARE(d%(), p%())
' Refusals leave the output as it was
LONGSTRING COPY d%(), p%()
ON ERROR SKIP : LONGSTRING AES128 ENCRYPT ECB "short", p%(), d%()
PRINT MM.ERRMSG$
LoadHex c%(), "00112233445566778899AABBCCDDEE"
ON ERROR SKIP : LONGSTRING AES128 ENCRYPT ECB k$, c%(), d%()
PRINT MM.ERRMSG$
LoadHex c%(), "00112233445566778899AABBCCDDEEFF"
ON ERROR SKIP : LONGSTRING AES128 DECRYPT CTR k$, c%(), d%()
PRINT MM.ERRMSG$
ON ERROR SKIP : LONGSTRING AES128 ENCRYPT CBC k$, c%(), d%(), "0123"
PRINT MM.ERRMSG$
ON ERROR SKIP : LONGSTRING AES128 ENCRYPT XTS k$, c%(), d%()
PRINT MM.ERRMSG$
ON ERROR SKIP : LONGSTRING BASE64 SCRAMBLE c%(), d%()
PRINT MM.ERRMSG$
PRINT LCOMPARE(d%(), p%())
' Base64 (RFC 4648 test vectors)
DATA "", "f", "fo", "foo", "foob", "fooba", "foobar"
FOR i = 1 TO 7
  READ t$
  LONGSTRING CLEAR p%() : LONGSTRING APPEND p%(), t$
  LONGSTRING BASE64 ENCODE p%(), b%()
  LONGSTRING BASE64 DECODE, b%(), d%()
  PRINT "["; LGETSTR$(b%(), 1, 20); "] "; LCOMPARE(d%(), p%())
NEXT
' 200 bytes give 268 characters; the same array may be input and output
DIM big%(25)
FOR i = 1 TO 200 : LONGSTRING APPEND big%(), CHR$(i) : NEXT
LONGSTRING BASE64 ENCODE big%(), b%()
PRINT LLEN(b%());
LONGSTRING COPY e%(), b%()
LONGSTRING BASE64 DECODE e%(), e%()
PRINT LLEN(e%()); LGETBYTE(e%(), 199)
ON ERROR SKIP : LONGSTRING BASE64 ENCODE big%(), d%()
PRINT MM.ERRMSG$
