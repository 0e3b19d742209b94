' With the TX FIFO joined, the RX FIFO keeps its own cells: a pushed word waits there.
PIO ASSEMBLE 0, ".program j"
PIO ASSEMBLE 0, "set x, 5"
PIO ASSEMBLE 0, "mov isr, x"
PIO ASSEMBLE 0, "push noblock"
PIO ASSEMBLE 0, "hang: jmp hang"
PIO ASSEMBLE 0, ".end"
PIO INIT MACHINE 0, 0, 1000000, , , PIO(SHIFTCTRL 0, 0, 0, 0, 0, 0, 1)
PIO START 0, 0
PAUSE 10
PRINT "RX level"; PIO(FLEVEL 0, 0, RX); "  FSTAT "; HEX$(PIO(FSTAT 0))
PIO READ 0, 0, 1, v
PRINT v; "  FSTAT "; HEX$(PIO(FSTAT 0))
