' STR$ and BASE$ pad a field to as many characters as their limit allows, and refuse a
' wider one with a message that names that limit.
a$ = STR$(5, 1000000) : PRINT LEN(a$); RIGHT$(a$, 2); LEFT$(a$, 1) = " "
a$ = STR$(-5, -1000000, 0, "0") : PRINT LEN(a$); LEFT$(a$, 3); RIGHT$(a$, 2)
a$ = STR$(&H7FFFFFFFFFFFFFFF, 200000) : PRINT LEN(a$); RIGHT$(a$, 3)
PRINT LEN(BASE$(2, 5, 1000000)); LEN(HEX$(1, 1000000))
ON ERROR SKIP : a$ = STR$(5, 1000001) : PRINT MM.ERRMSG$
ON ERROR SKIP : a$ = STR$(5, -1000001) : PRINT MM.ERRMSG$
ON ERROR SKIP : a$ = STR$(5, 1E12) : PRINT MM.ERRMSG$
ON ERROR SKIP : a$ = BASE$(2, 5, 1000001) : PRINT MM.ERRMSG$
