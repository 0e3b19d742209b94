' A WebMite on the RP2350: its device name, speed, drive size and IP address
PRINT MM.DEVICE$; " "; MM.INFO$(CPUSPEED); MM.INFO(DISK SIZE); " "; MM.INFO$(IP ADDRESS)
ON ERROR SKIP : x$ = MM.INFO$(IP NUMBER) : PRINT MM.ERRMSG$
