// Serial ports for the real-board link: 115200 baud, 8N1, no handshake, DTR and RTS
// raised. Reads never block: they take only what is already waiting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tav {

struct SerialPort {
    int Fd = -1;
    std::string Path;
    bool Lost = false; // a read or write failed: the device went away (unplugged)
};

enum class SerialOpenStatus { Ok, NotFound, PermissionDenied, Busy, Failed };

struct SerialOpenResult {
    SerialOpenStatus Status = SerialOpenStatus::Failed;
    std::string Message; // for the user, e.g. the dialout group hint
};

SerialOpenResult OpenSerialPort(const std::string &path, SerialPort &port);
void CloseSerialPort(SerialPort &port);
bool SerialPortIsOpen(const SerialPort &port);

// Bytes waiting to be read (0 when none or the port is closed). Each call below sets
// port.Lost when the device has gone away (its line hung up or failed).
int SerialBytesWaiting(SerialPort &port);
// Reads at most max bytes that are already waiting; returns the count (0 when none).
int ReadSerialBytes(SerialPort &port, uint8_t *buffer, int max);
// Writes every byte, waiting for the driver to take them (bounded to a few seconds).
// Returns false when the port refused them.
bool WriteSerialBytes(SerialPort &port, const uint8_t *data, size_t count);

// The serial devices of this machine: /dev/ttyACM*, /dev/ttyUSB* and the stable names
// in /dev/serial/by-id, in natural order (ttyACM2 before ttyACM10). Paths keep their case.
std::vector<std::string> ListSerialPorts();

} // namespace tav
