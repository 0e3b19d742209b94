' Numbers print with no false zeros and no binary noise
PRINT 1E-13; 0.1 + 0.2; 1234567.891
PRINT -2.5E-12; 1 / 3; 2 / 3; 1E-10; 4E-11
PRINT 1234567890123456.5; 1E15; 123456789012345
PRINT STR$(1E-13); " "; STR$(0.1 + 0.2); " "; STR$(-1 / 7)
x = 0.1 : y = 0
FOR i = 1 TO 10 : y = y + x : NEXT
PRINT y; y = 1; 100 * 1.1
' the forms that always worked
PRINT 0.5; -3; 1000000; 3.14159
