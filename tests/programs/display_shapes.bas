' Triangles, rounded boxes, polygons and the array forms, read back with PIXEL( )
OPTION LCDPANEL ST7735S
COLOUR RGB(YELLOW), RGB(BLUE)
CLS
PRINT PIXEL(0, 0)
TRIANGLE 10, 10, 30, 10, 20, 30, , RGB(RED)
PRINT PIXEL(20, 15); PIXEL(10, 10); PIXEL(20, 30); PIXEL(5, 5)
BOX 0, 0, 160, 80, 0, , 0
RBOX 0, 0, 40, 20
PRINT PIXEL(0, 0); PIXEL(20, 0); PIXEL(0, 10); PIXEL(20, 10)
DIM x%(2), y%(2)
x%(0) = 50: x%(1) = 70: x%(2) = 60
y%(0) = 50: y%(1) = 50: y%(2) = 70
POLYGON 3, x%(), y%(), RGB(WHITE), RGB(GREEN)
PRINT PIXEL(60, 55); PIXEL(50, 50); PIXEL(45, 55)
BOX 0, 0, 160, 80, 0, , 0
' five points from three-element arrays: the missing ones are (0, 0)
POLYGON 5, x%(), y%()
PRINT PIXEL(0, 0); PIXEL(25, 25)
DIM cx(4), cy(4), cy2(4)
cx(0) = 10: cx(1) = 20: cx(2) = 30: cx(3) = 40: cx(4) = 50
cy(0) = 5: cy(1) = 5: cy(2) = 5: cy(3) = 5: cy(4) = 5
cy2(0) = 25: cy2(1) = 25: cy2(2) = 25: cy2(3) = 25: cy2(4) = 25
BOX 0, 0, 160, 80, 0, , 0
PIXEL cx(), cy()
PRINT PIXEL(10, 5); PIXEL(50, 5); PIXEL(15, 5)
CIRCLE cx(), cy2(), 2, , , RGB(RED)
PRINT PIXEL(12, 25); PIXEL(52, 25); PIXEL(15, 25)
