' Floating-point expressions with SIN and COS.
S = 0
FOR I = 1 TO 1000000
  S = S + SIN(I / 1000) * COS(I / 2000) / (1 + I / 1000000)
NEXT I
PRINT INT(S * 1000)
