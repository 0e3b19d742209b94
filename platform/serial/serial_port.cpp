/*
 * Opens a serial device as a raw, non-blocking 115200 baud line, moves bytes over it and lists the
 * candidate device paths. OpenSerialPort puts the descriptor into the caller's SerialPort, which
 * the other calls then work on until CloseSerialPort gives it back. Calls that meet a broken line
 * set Lost but leave the descriptor open, so closing or reopening remains the caller's job. Reads
 * and byte counts return at once, while a write may wait for room.
 */
#include "platform/serial/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace tav {

namespace {

// "ttyACM10" sorts after "ttyACM9": compare runs of digits by value.
bool NaturalLess(const std::string &a, const std::string &b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isdigit(static_cast<unsigned char>(a[i])) && isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && isdigit(static_cast<unsigned char>(a[ie])))
                ++ie;
            while (je < b.size() && isdigit(static_cast<unsigned char>(b[je])))
                ++je;
            std::string da = a.substr(i, ie - i), db = b.substr(j, je - j);
            // Leading zeros go, so "007" compares as "7". A run of zeros alone finds no other
            // digit, and min turns that npos into the full length, leaving an empty string.
            da.erase(0, std::min(da.find_first_not_of('0'), da.size()));
            db.erase(0, std::min(db.find_first_not_of('0'), db.size()));
            // Without leading zeros the longer run is the larger number: "10" beats "9" by length.
            // Nothing is converted to an integer, so a long serial number cannot overflow.
            if (da.size() != db.size())
                return da.size() < db.size();
            if (da != db)
                return da < db;
            i = ie, j = je;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i, ++j;
        }
    }
    // One name has run out, and the one with less left sorts first. Names differing only in
    // leading zeros come out equal.
    return a.size() - i < b.size() - j;
}

void AddMatching(const char *folder, const char *prefix, std::vector<std::string> &out) {
    DIR *dir = opendir(folder);
    if (!dir)
        return;
    size_t plen = strlen(prefix);
    while (dirent *e = readdir(dir)) {
        // An empty prefix matches every name, so "." and ".." have to be dropped here.
        if (e->d_name[0] == '.')
            continue;
        if (strncmp(e->d_name, prefix, plen) == 0)
            out.push_back(std::string(folder) + "/" + e->d_name);
    }
    closedir(dir);
}

} // namespace

// The old port is closed first, so port.Fd must be negative or a descriptor this port owns. After
// a failure the port stays closed.
SerialOpenResult OpenSerialPort(const std::string &path, SerialPort &port) {
    CloseSerialPort(port);
    SerialOpenResult result;
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since building the message could change errno.
        int err = errno;
        if (err == ENOENT || err == ENXIO || err == ENODEV) {
            result.Status = SerialOpenStatus::NotFound;
            result.Message = path + " does not exist (is the board plugged in?)";
        } else if (err == EACCES || err == EPERM) {
            result.Status = SerialOpenStatus::PermissionDenied;
            result.Message = "No permission to open " + path +
                             ": you may need to be in the dialout group (sudo usermod -aG dialout "
                             "$USER, then log in again)";
        } else if (err == EBUSY) {
            result.Status = SerialOpenStatus::Busy;
            result.Message = path + " is in use by another program";
        } else {
            result.Status = SerialOpenStatus::Failed;
            result.Message = path + ": " + strerror(err);
        }
        return result;
    }
    termios tio{};
    // A device that refuses terminal settings is still opened, just left as it is.
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        // CLOCAL ignores the carrier line, and CREAD turns the receiver on.
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~(CSTOPB | PARENB | CSIZE);
        tio.c_cflag |= CS8;
#ifdef CRTSCTS
        tio.c_cflag &= ~CRTSCTS;
#endif
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
        tcsetattr(fd, TCSANOW, &tio); // a pseudo-terminal may ignore parts of this
    }
    // DTR first, then RTS. Pseudo-terminals have no modem lines: that is not a fault.
    int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &dtr);
    ioctl(fd, TIOCMBIS, &rts);
    port.Fd = fd;
    port.Path = path;
    result.Status = SerialOpenStatus::Ok;
    return result;
}

void CloseSerialPort(SerialPort &port) {
    if (port.Fd >= 0)
        close(port.Fd);
    port.Fd = -1;
    port.Path.clear();
    port.Lost = false;
}

bool SerialPortIsOpen(const SerialPort &port) { return port.Fd >= 0; }

int SerialBytesWaiting(SerialPort &port) {
    if (port.Fd < 0)
        return 0;
    int n = 0;
    if (ioctl(port.Fd, FIONREAD, &n) != 0) {
        // A line that hung up (the board unplugged) answers EIO.
        if (errno != EINTR)
            port.Lost = true;
        return 0;
    }
    // Zero bytes can mean a quiet line or a dead one, so poll asks without waiting. It is asked
    // only when nothing is waiting, so bytes that arrived before a hang-up can still be read.
    if (n == 0) {
        pollfd p{port.Fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            port.Lost = true;
    }
    return n > 0 ? n : 0;
}

int ReadSerialBytes(SerialPort &port, uint8_t *buffer, int max) {
    if (port.Fd < 0 || max <= 0)
        return 0;
    ssize_t n = read(port.Fd, buffer, static_cast<size_t>(max));
    // The port never blocks, so "nothing" is EAGAIN; an end of file is a hang-up.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        port.Lost = true;
    return n > 0 ? static_cast<int>(n) : 0;
}

bool WriteSerialBytes(SerialPort &port, const uint8_t *data, size_t count) {
    if (port.Fd < 0)
        return false;
    // One limit for the whole buffer, not for each write.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(port.Fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            port.Lost = true;
            return false;
        }
        // Looked at only when a write took nothing. This false leaves Lost alone, and part of the
        // data may already have gone out.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd p{port.Fd, POLLOUT, 0};
        // Sleeps up to 20 ms until there is room instead of spinning; the next write shows whether
        // it helped.
        poll(&p, 1, 20);
    }
    return true;
}

std::vector<std::string> ListSerialPorts() {
    std::vector<std::string> ports;
    AddMatching("/dev", "ttyACM", ports);
    AddMatching("/dev", "ttyUSB", ports);
    std::sort(ports.begin(), ports.end(), NaturalLess);
    std::vector<std::string> byId;
    AddMatching("/dev/serial/by-id", "", byId);
    std::sort(byId.begin(), byId.end(), NaturalLess);
    // The by-id names follow as their own sorted block, so one device can be listed under two
    // paths.
    ports.insert(ports.end(), byId.begin(), byId.end());
    return ports;
}

} // namespace tav
