' Ready words: PROGRAM packs four words in each integer, PROGRAM LINE sets one.
DIM p%(7)
p%(0) = &H00038020A0C1E02A
PIO PROGRAM 1, p%()
PIO PROGRAM LINE 1, 32, &HE025
PIO INIT MACHINE 1, 0, 1000
PIO START 1, 0
PIO READ 1, 0, 1, v
PRINT v
' INIT MACHINE keeps the defaults of empty arguments: IN shifts left here.
PIO CLEAR 1
PIO INIT MACHINE 1, 1, 2000, , , &H80000
PIO EXECUTE 1, 1, &HE025
PIO EXECUTE 1, 1, &H4024
PIO EXECUTE 1, 1, &H4024
PIO EXECUTE 1, 1, &H8020
PIO READ 1, 1, 1, v
PRINT v
' CONFIGURE: start, side-set base and count; the side-set drives the owned pin.
SETPIN GP2, PIO0
PIO CONFIGURE 0, 0, 1000000, 0, GP2, 1
PIO EXECUTE 0, 0, &HB042
PRINT PIN(GP2)
' DMA TX fills the room there is and raises its routine after the statement.
DIM d%(4) = (1, 2, 3, 4, 5)
PIO DMA TX 0, 0, 5, d%(), gotit
PRINT "after"
' An RX interrupt is raised by the tick while the FIFO holds a word.
PIO ASSEMBLE 0, ".program irqdemo"
PIO ASSEMBLE 0, ".line 10"
PIO ASSEMBLE 0, "set x, 9"
PIO ASSEMBLE 0, "mov isr, x"
PIO ASSEMBLE 0, "push"
PIO ASSEMBLE 0, "stop: jmp stop"
PIO ASSEMBLE 0, ".end"
PIO INIT MACHINE 0, 1, 1000, , , , 10
PIO INTERRUPT 0, 1, rxsub
PIO START 0, 1
PAUSE 200
PRINT "done"
' Usage messages.
ON ERROR SKIP
PIO INIT 0, 0, 1000
PRINT MM.ERRMSG$
ON ERROR SKIP
PIO START 0
PRINT MM.ERRMSG$
ON ERROR SKIP
PIO DMA 0, 0, 1, d%()
PRINT MM.ERRMSG$
ON ERROR SKIP
PIO MAKE RING rb, 64
PRINT MM.ERRMSG$
ON ERROR SKIP
PIO EXECUTE 0, 0
PRINT MM.ERRMSG$
ON ERROR SKIP
PIO CLEAR 2
PRINT MM.ERRMSG$
PIO WRITE 0, 2, 3, 1, 2
PRINT PIO(FLEVEL 0, 2, TX)
ON ERROR SKIP
PIO WRITE 0, 3, 1, 1, 2
PRINT MM.ERRMSG$; PIO(FLEVEL 0, 3, TX)
END

SUB gotit
  PRINT "interrupt"; PIO(FLEVEL 0, 0, TX)
END SUB

SUB rxsub
  PIO READ 0, 1, 1, w
  PRINT "rx"; w
  PIO INTERRUPT 0, 1
END SUB
