OPTION WIFI "Tavrino", "wrong"
PRINT "goes on"
WEB MQTT CONNECT "b"
