' Parts inventory: records read from DATA into a TYPE array, sorted two ways,
' a report with totals, and a price list from a second DATA block.
OPTION EXPLICIT
TYPE Part
  code AS STRING LENGTH 6
  name AS STRING
  qty AS INTEGER
  price AS FLOAT
END TYPE
CONST N = 6
DIM stock(N - 1) AS Part
DIM i%, k%, value!, total!, names$(N - 1), idx%(N - 1), qty%(N - 1)
DIM cat$(3) = ("none", "resistor", "capacitor", "chip")

RESTORE PartList
FOR i% = 0 TO N - 1
  READ stock(i%).code, stock(i%).name, stock(i%).qty, stock(i%).price
NEXT i%

PRINT "Code   Part                 Qty    Price    Value"
total! = 0
FOR i% = 0 TO N - 1
  value! = stock(i%).qty * stock(i%).price
  total! = total! + value!
  PRINT stock(i%).code; TAB(8); stock(i%).name; TAB(29); STR$(stock(i%).qty, 4);
  PRINT STR$(stock(i%).price, 6, 2); STR$(value!, 7, 2)
NEXT i%
PRINT "Total value"; TAB(44); STR$(total!, 0, 2)

' Sort names alphabetically, keeping the index of each record
FOR i% = 0 TO N - 1 : names$(i%) = stock(i%).name : NEXT
SORT names$(), idx%(), 2
PRINT "By name:";
FOR i% = 0 TO N - 1 : PRINT " "; stock(idx%(i%)).code; : NEXT
PRINT
' Sort the structures themselves by quantity, largest first
STRUCT SORT stock().qty, 1
STRUCT EXTRACT stock().qty, qty%()
PRINT "By quantity:"; : MATH V_PRINT qty%()
PRINT "Largest stock: "; stock(0).name; " ("; stock(0).qty; ")"
STRUCT PRINT stock(N - 1)

' Lookup by code through a second DATA block with a label
PRINT "Category of each code:"
FOR i% = 0 TO N - 1
  PRINT "  "; stock(i%).code; " -> "; cat$(Category%(stock(i%).code))
NEXT i%

FUNCTION Category%(code$)
  LOCAL pre$, c%
  RESTORE Categories
  DO
    READ pre$, c%
    IF pre$ = "*" THEN EXIT DO
    IF LEFT$(code$, LEN(pre$)) = pre$ THEN Category% = c% : EXIT FUNCTION
  LOOP
  Category% = 0
END FUNCTION

PartList:
DATA "R-10K", "Resistor 10k 1/4W", 500, 0.02
DATA "C-100N", "Capacitor 100nF", 250, 0.05
DATA "U-555", "NE555 timer", 40, 0.35
DATA "U-RP2", "RP2040 microcontroller", 12, 0.8
DATA "R-220", "Resistor 220R", 300, 0.02
DATA "LED-R", "LED red 5mm", 150, 0.06
Categories:
DATA "R-", 1, "C-", 2, "U-", 3, "*", 0
