' In-place string and bit assignments, INC and the flags
a$ = "abcdef"
MID$(a$, 2) = "XY" : PRINT a$
a$ = "abcdef" : MID$(a$, 2, 1) = "XY" : PRINT a$
a$ = "abcdef" : MID$(a$, 2, 0) = "XY" : PRINT a$
MID$(a$, LEN(a$) + 1) = "!" : PRINT a$
b$ = "xyz" : BYTE(b$, 1) = 65 : PRINT b$
n% = 4 : BIT(n%, 0) = 1 : PRINT n%
f = 2.6 : BIT(f, 2) = 1 : PRINT f
INC n% : INC f, -2.5 : PRINT n%; f
s$ = "ab" : INC s$, "cd" : PRINT s$
LET t = 1 + 2 : PRINT t
FLAGS = 0
FLAG(3) = 1 : PRINT FLAG(3); FLAG(2)
TIMER = 5000 : PRINT TIMER >= 5000 AND TIMER < 6000
MID$(a$, 0) = "x"
PRINT "not reached"
