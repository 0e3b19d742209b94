' WEB NTP takes the WiFi Sim window's NTP time (UTC) and moves the board's clock.
WEB NTP
PRINT LEFT$(TIME$, 7); " "; DATE$
WEB NTP 5.5, "time.example.org"
PRINT LEFT$(TIME$, 7); " "; DATE$
WEB NTP -12
PRINT LEFT$(TIME$, 7); " "; DATE$
WEB NTP 14
PRINT LEFT$(TIME$, 4)
