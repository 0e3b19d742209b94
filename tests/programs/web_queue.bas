' A burst of messages runs the MQTT interrupt once per message, oldest first.
WEB MQTT CONNECT "broker", 1883, "", "", OnMessage
WEB MQTT SUBSCRIBE "t/#" : WEB MQTT SUBSCRIBE "t/+"
WEB MQTT PUBLISH "t/1", "one" : WEB MQTT PUBLISH "t/2", "two" : WEB MQTT PUBLISH "t/3", "three"
PAUSE 100
PRINT "handled"; count
WEB UDP INTERRUPT OnPacket
WEB UDP SEND "192.168.1.20", 4210.5, "hello"
PAUSE 20
PRINT "no packet came back:"; packets
END

SUB OnMessage
  count = count + 1
  PRINT count; " "; MM.TOPIC$; " "; MM.MESSAGE$
END SUB

SUB OnPacket
  packets = packets + 1
END SUB
