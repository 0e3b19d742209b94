' MEMORY SET, COPY, PACK and UNPACK on simulated memory, and the report
DIM a%(7), f!(1), w%(1), b%(9), back%(9), s$ = "abc"
base = VARADDR a%()
MEMORY SET base, 300, 1
PRINT a%(0);
MEMORY SET BYTE base + 1, 255, 2
PRINT HEX$(a%(0))
MEMORY SET INTEGER base, -1, 4, 2
PRINT a%(0); a%(1); a%(2); a%(4); a%(6); a%(7)
MEMORY SET FLOAT VARADDR f!(), 1.5, 2
PRINT f!(0); f!(1)
MEMORY SET SHORT base + 8, &H1234, 2
PRINT HEX$(a%(1))
ON ERROR SKIP : MEMORY SET WORD 4102, 1, 1
PRINT MM.ERRMSG$
ON ERROR SKIP : MEMORY SET INTEGER base + 4, 1, 1
PRINT MM.ERRMSG$
ON ERROR SKIP : MEMORY SET base, 1, 16777217
PRINT MM.ERRMSG$
' COPY goes through a buffer, so overlapping ranges keep what was there
FOR i = 0 TO 7 : a%(i) = i : NEXT
a%(0) = &H04030201
MEMORY COPY base, base + 1, 4
PRINT HEX$(a%(0))
a%(0) = 0
MEMORY COPY INTEGER base, base + 8, 3
PRINT a%(1); a%(2); a%(3)
MEMORY COPY INTEGER base + 56, base, 2, -1, 2
PRINT a%(0); a%(2)
' PACK and UNPACK between arrays and memory (integer arrays keep the 64 bits of
' every word)
FOR i = 0 TO 9 : b%(i) = i + 1 : NEXT
b%(7) = 0
MEMORY PACK b%(), w%(), 10, 8
PRINT HEX$(w%(0)); " "; HEX$(w%(1))
MEMORY UNPACK w%(), back%(), 10, 8
PRINT back%(0); back%(7); back%(8); back%(9)
MEMORY PACK b%(), base, 10, 4
PRINT HEX$(a%(0)); a%(1)
MEMORY UNPACK base, back%(), 10, 4
PRINT back%(0); back%(9)
ON ERROR SKIP : MEMORY UNPACK w%(), back%(), 10, 2
PRINT MM.ERRMSG$
ON ERROR SKIP : MEMORY UNPACK w%(), back%(), 0, 8
PRINT MM.ERRMSG$
DIM few%(3)
ON ERROR SKIP : MEMORY UNPACK w%(), few%(), 10, 8
PRINT MM.ERRMSG$; few%(0)
ON ERROR SKIP : MEMORY PACK w%(), b%(), 20, 16
PRINT MM.ERRMSG$
ON ERROR SKIP : MEMORY PRINT
PRINT MM.ERRMSG$
ON ERROR SKIP : MEMORY CLEAR
PRINT MM.ERRMSG$
MEMORY
