' MATH(CRCn ...): defaults, every parameter, empty places, arrays and lengths
s$ = "123456789"
PRINT HEX$(MATH(CRC8 s$)); " "; HEX$(MATH(CRC16 s$)); " "; HEX$(MATH(CRC32 s$, , &H04C11DB7, &HFFFFFFFF, &HFFFFFFFF, 1, 1))
PRINT HEX$(MATH(CRC32 s$)); " "; HEX$(MATH(CRC12 s$, , &H80F))
PRINT HEX$(MATH(CRC16 s$, , &H8005, &HFFFF, 0, 1, 1)); " "; HEX$(MATH(CRC16 s$, , , , , 1, 1))
PRINT HEX$(MATH(crc16 s$, 3)) = HEX$(MATH(CRC16 "123")); MATH(CRC16 s$, 100) = MATH(CRC16 s$)
DIM b(8)
FOR i = 0 TO 8 : b(i) = ASC(MID$(s$, i + 1, 1)) : NEXT
PRINT HEX$(MATH(CRC8 b()))
DIM odd(1) = (256, -1)
PRINT MATH(CRC8 odd()) = MATH(CRC8 CHR$(0) + CHR$(255))
PRINT HEX$(MATH(CRC16 "", , , &H1234, &H00FF)); " "; HEX$(MATH(CRC8 "", , , &H1F0, 0, 0, 1))
