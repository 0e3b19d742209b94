' The generic functions as a program sees them
PRINT MID$("hello", 2.5, 2); "|"; INT(-2.5); "|"; FIX(-2.5); "|"; CINT(2.5); "|"; HEX$(255, 4); "|"; HEX$(-1)
PRINT LEFT$("abc", 2); RIGHT$("abc", 1); "|"; LEN("four"); "|"; UCASE$("MixEd"); LCASE$("MixEd")
PRINT STRING$(3, "xyz"); STRING$(2, 65); "|"; SPACE$(2); "|"; CHR$(72); ASC("i")
PRINT BIN$(5, 8); " "; OCT$(8); " "; BASE$(36, 35); " "; STR$(3.14159, 6, 1); "|"
PRINT VAL("&HFF"); VAL(" 1.5E1x"); VAL("&B11"); VAL("nothing")
PRINT MAX(1, 9, 3); MIN(4, -2); ABS(-7); SGN(-3); SQR(16); BIT(6, 1)
PRINT INSTR("abcabc", "c"); INSTR(4, "abcabc", "c"); INSTR("abc", "z")
PRINT INSTR("the year 2024 was", "[0-9]+", size); size
PRINT TRIM$("  left"); "|"; TRIM$("xxabxx", "x", "B"); "|"; FIELD$("a,b,,d", 4, ",")
PRINT CHOICE(1, "yes", "no"); " "; CHOICE(0, "yes", "no")
PRINT DATETIME$(0); " "; DAY$("01-01-1970"); EPOCH("02-01-1970")
PRINT FORMAT$(3.14159, "%5.2f"); "|"
