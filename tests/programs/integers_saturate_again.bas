' Statements and calls that run again take quicker ways than their first run: a number
' past the integer range stored on those ways gives the range's nearest end too.
DIM o%(4), m%(2, 2)
x = 1E19
FOR k = 1 TO 4
  c% = (k - 2.5) * 1E19
  o%(k) = (2.5 - k) * x
  m%(k MOD 3, 1) = c% * 3.5
  PRINT c%; o%(k); m%(k MOD 3, 1)
NEXT
FOR k = 1 TO 4
  y = (2.5 - k) * 1E19
  Twice y, c%
  PRINT c%;
  Keep y
  Widen c%
  PRINT c%;
NEXT
PRINT
FOR k = 1 TO 3
  PRINT Back%((k - 2) * 1E19);
NEXT
PRINT
SUB Twice(v, r%)
  r% = v * 2
END SUB
SUB Widen(f)
  f = f * 4
END SUB
SUB Keep(n%)
  PRINT n%;
END SUB
FUNCTION Back%(v)
  LOCAL INTEGER t
  t = v
  Back% = t
END FUNCTION
