WEB MQTT CONNECT "broker"
WEB MQTT SUBSCRIBE "home/+/temp"
WEB MQTT PUBLISH "home/kitchen/temp", "21.5"
WEB MQTT PUBLISH "home/kitchen/hum", "40"
PRINT MM.TOPIC$; " "; MM.MESSAGE$
' Filters: # takes the rest (also nothing), + one level, case counts.
WEB MQTT SUBSCRIBE "a/#"
WEB MQTT PUBLISH "a", "1"
PRINT MM.TOPIC$; " "; MM.MESSAGE$
WEB MQTT PUBLISH "a/b/c", "2"
PRINT MM.TOPIC$; " "; MM.MESSAGE$
WEB MQTT PUBLISH "A/b", "3"
PRINT MM.TOPIC$; " "; MM.MESSAGE$
WEB MQTT UNSUBSCRIBE "a/#"
WEB MQTT UNSUBSCRIBE "never/subscribed"
WEB MQTT PUBLISH "a/b", "4"
PRINT MM.TOPIC$; " "; MM.MESSAGE$
' Each subscription answers once; CONNECT again forgets them all.
WEB MQTT CONNECT "broker", 1883, "user", "secret"
WEB MQTT PUBLISH "home/hall/temp", "5"
PRINT MM.TOPIC$; " "; MM.MESSAGE$
WEB MQTT CLOSE
ON ERROR SKIP
WEB MQTT PUBLISH "x", "y"
PRINT MM.ERRMSG$
ON ERROR SKIP
WEB MQTT SUBSCRIBE "x"
PRINT MM.ERRMSG$
ON ERROR SKIP
WEB MQTT PING
PRINT MM.ERRMSG$
ON ERROR SKIP
WEB MQTT CONNECT "b", 1883, "u", "p", NoSuchSub
PRINT MM.ERRMSG$
