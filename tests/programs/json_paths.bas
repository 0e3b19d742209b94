' JSON$ walks the text for each path; a path that does not fit gives ""
DIM j%(400)
SUB Put(t$)
  LOCAL k
  FOR k = 1 TO LEN(t$)
    IF MID$(t$, k, 1) = "'" THEN MID$(t$, k, 1) = CHR$(34)
  NEXT
  LONGSTRING CLEAR j%() : LONGSTRING APPEND j%(), t$
END SUB
Put "{'a': {'b': [10, 20, 30]}, 'e': 'x\u0041\ny\/\q', 't': true , 'n': -1.5e3}"
PRINT JSON$(j%(), "a.b[1]"); "|"; JSON$(j%(), "a.b[3]"); "|"; JSON$(j%(), "a.b"); "|"; JSON$(j%(), "a")
PRINT JSON$(j%(), "A"); "|"; JSON$(j%(), ".a..b[2]"); "|"; JSON$(j%(), "a.b[x]"); "|"; JSON$(j%(), "a.b[-1]")
e$ = JSON$(j%(), "e") : PRINT LEN(e$); ASC(MID$(e$, 3, 1)); " "; LEFT$(e$, 2); MID$(e$, 4)
PRINT JSON$(j%(), "t"); "|"; JSON$(j%(), "n"); "|"; JSON$(j%(), "[0]"); "|"; JSON$(j%(), "a[0]"); "|"; JSON$(j%(), "a.b.c")
Put " [ 'one' , 'two' ] "
PRINT JSON$(j%(), "[1]"); "|"; JSON$(j%(), "[2]"); "|"; JSON$(j%(), ""); "|"; JSON$(j%(), "x")
Put "{'s': '" + STRING$(150, "a") + STRING$(150, "b") + "'}"
PRINT LEN(JSON$(j%(), "s")); LEN(JSON$(j%(), ""))
Put "{'n': 42}" : PRINT JSON$(j%(), "n")
Put "{'v': [1, {'w': ']'}, 3]}" : PRINT JSON$(j%(), "v[2]"); "|"; JSON$(j%(), "v[1].w")
Put "{'k': 1" : PRINT JSON$(j%(), "k"); "|"; JSON$(j%(), "z")
ON ERROR SKIP : PRINT JSON$(j%())
PRINT MM.ERRMSG$
