' Unquoted DATA words read into a string are their own text
get = 5
DATA get, drop ,  look around , 1.50, "quoted, with comma", "a" + "b"
FOR i = 1 TO 6
  READ w$
  PRINT "["; w$; "]"
NEXT
' Into a number an item is still an expression
DATA get, 3 * 4, 1.50
READ a, b, c
PRINT a; b; c
DATA two words
READ n
