' Formatting a sensor report: STR$ fields, FORMAT$ patterns, PRINT zones and TAB.
OPTION EXPLICIT
DIM i%, v!, r!, p!
DIM label$(4) = ("Battery", "Solar", "Load", "Leakage", "Ambient")
DIM reading!(4) = (12.634, 18.05, -2.5, 0.0000372, 21.4999)

PRINT "Channel", "Value", "Hex", "Sci"
FOR i% = 0 TO 4
  PRINT label$(i%), STR$(reading!(i%), 3, 3), FORMAT$(i% * 51, "%02X"), FORMAT$(reading!(i%), "%.2e")
NEXT i%
PRINT
PRINT "Right aligned:"
FOR i% = 0 TO 4
  PRINT TAB(3); label$(i%); TAB(12); FORMAT$(reading!(i%), "%9.3f"); " V"; TAB(26); FORMAT$(reading!(i%), "%g")
NEXT i%
PRINT
' Ohm's law table: resistor, current, power
PRINT "   R (ohm)    I (mA)     P (mW)"
FOR i% = 0 TO 5
  r! = 10 ^ i% * 4.7
  v! = 5
  p! = v! * v! / r! * 1000
  PRINT STR$(r!, 10, 1); STR$(v! / r! * 1000, 10, 4); "  "; FORMAT$(p!, "%-10.4g"); "|"
NEXT i%
PRINT
PRINT "Padding: "; STR$(42, 8, 0, "0"); " "; STR$(-42, 8, 0, "0"); " "; STR$(7, -4); " "; STR$(3.14159, 1, 2, "*")
PRINT "Exponent: "; STR$(123456, 1, -3); " "; STR$(0.00098765, 1, -2); " "; STR$(-6.02E23, 12, -4)
PRINT "Patterns: "; FORMAT$(3.7, "%d"); FORMAT$(-3.5, "%5i"); FORMAT$(255, " [%#x]"); FORMAT$(0.5, " %+.1f%%")
PRINT "G forms: "; FORMAT$(123456789); " "; FORMAT$(0.000012345, "%G"); " "; FORMAT$(100, "%g"); " "; FORMAT$(2/3, "%.3g")
PRINT "Plain:"; 1E20; 1.5E-5; 123.456789012345; -0.000000000001; 1/0.3; 2^53 + 1
PRINT "Zones:", 1, -2, "x"; "y", 3.5
PRINT "Joined" "text" 12 "and"; -12
PRINT "Sums:"; 0.1 * 3; 1 - 0.9; 1E15 + 0.3; 1E14 + 0.3
PRINT LEN(STR$(1/3)); LEN(STR$(-1/3)); STR$(100) + "%"; " "; VAL("  3.25e2xyz"); VAL("&HFF"); VAL("-.5")
