/*
 * Plays the board's end of a pseudo-terminal for the deploy tests. The constructor opens the line
 * and starts one thread, which reads a byte at a time, records and echoes it, and at CR answers
 * the collected command. The OnCommand hook gets the first say; a transfer command then hands the
 * line to a child process until that ends, and the prompt follows in either case. The recorded
 * text and the flood bytes are shared with the test's thread under one mutex.
 */
#include "deploy/fake_board.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <csignal>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace tav::test {

FakeBoard::FakeBoard() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slavePath_ = ptsname(master_);
    // Raw mode keeps the terminal layer from echoing, translating CR or LF, or turning Ctrl+C into
    // a signal, so both ends see the bytes as written.
    termios tio{};
    tcgetattr(master_, &tio);
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
    // Never blocks: a flood must not hold the board's thread when nobody reads.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Started last, because Run uses the descriptor from its first pass.
    thread_ = std::thread([this] { Run(); });
}

FakeBoard::~FakeBoard() { Stop(); }

// Joins before closing, so the thread never polls a closed descriptor. A second call, such as the
// destructor's after a test's own, finds nothing to join or close.
void FakeBoard::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}

// The descriptor is non-blocking, so a full line gives a short or failed write; the rest is tried
// again after 1 ms, and the call returns once every byte is taken.
void FakeBoard::Write(const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else
            usleep(1000);
    }
}

// Run copies the bytes on its next pass; an empty string ends the flood.
void FakeBoard::SetFlood(const std::string &bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    flood_ = bytes;
}

std::string FakeBoard::Typed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return typed_;
}

void FakeBoard::RunPeer(const char *program, bool crc) {
    // The peer talks through pipes that this thread relays to the line, so its own
    // terminal settings (and their flushes) never touch the line.
    int toPeer[2], fromPeer[2];
    if (pipe(toPeer) != 0)
        return;
    if (pipe(fromPeer) != 0) {
        close(toPeer[0]);
        close(toPeer[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, toPeer[1]);
    posix_spawn_file_actions_addclose(&actions, fromPeer[0]);
    posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
    // rx refuses absolute paths: it runs in the receive folder.
    const char *xargs[] = {program, "-b", "-q", crc ? "-c" : "-b", "received.bas", nullptr};
    const char *zargs[] = {program, "-b", "-q", "-y", nullptr};
    char *const *argv = const_cast<char *const *>(std::string(program) == "rx" ? xargs : zargs);
    pid_t pid = 0;
    std::string path = std::string("/usr/bin/") + program;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. If it kept fromPeer[1] open, the read below would never
    // report the end of the peer's output.
    close(toPeer[0]);
    close(fromPeer[1]);
    if (spawned == 0) {
        char buf[4096];
        for (;;) {
            pollfd p[2] = {{master_, POLLIN, 0}, {fromPeer[0], POLLIN, 0}};
            // The 20 ms limit lets a silent transfer still notice stop_.
            poll(p, 2, 20);
            if (p[0].revents & POLLIN) {
                ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0 && write(toPeer[1], buf, static_cast<size_t>(n)) < 0) {
                }
            }
            // A peer that has exited may raise POLLHUP without POLLIN; reading on either drains
            // what is left, then gets 0.
            if (p[1].revents & (POLLIN | POLLHUP)) {
                ssize_t n = read(fromPeer[0], buf, sizeof buf);
                if (n > 0)
                    Write(std::string(buf, static_cast<size_t>(n)));
                else if (n == 0)
                    break; // the peer has finished
            }
            if (stop_) {
                kill(pid, SIGTERM);
                break;
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(toPeer[1]);
    close(fromPeer[0]);
}

void FakeBoard::Run() {
    std::string line;
    while (!stop_) {
        std::string flood;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            flood = flood_;
        }
        // POLLOUT is asked for just while flooding: an idle line is nearly always writable, and
        // poll would then return at once on every pass.
        pollfd p{master_, static_cast<short>(POLLIN | (flood.empty() ? 0 : POLLOUT)), 0};
        if (poll(&p, 1, 10) <= 0)
            continue;
        if (p.revents & POLLOUT) { // one write of what fits (the line never blocks)
            // Doubling needs a non-empty start, which POLLOUT guarantees here: 3 bytes grow to 6,
            // 12 and so on up to 384.
            while (flood.size() < 256)
                flood += flood;
            (void)!write(master_, flood.data(), flood.size());
        }
        if (!(p.revents & POLLIN))
            continue;
        unsigned char c;
        // One byte at a time, so whatever follows a command's CR stays in the line for the peer
        // that RunPeer starts.
        if (read(master_, &c, 1) != 1)
            continue;
        if (OnByte && OnByte(master_, c))
            continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            typed_.push_back(static_cast<char>(c));
        }
        // Drops the half-typed line without echo or prompt; a CR after it then acts as an empty
        // command and brings the prompt.
        if (c == 3) { // Ctrl+C
            line.clear();
            continue;
        }
        if (c == 0x1A) { // Ctrl+Z ends AUTOSAVE: the board saves and shows its prompt
            line.clear();
            Write("\r\n> ");
            continue;
        }
        if (c != '\r') {
            line.push_back(static_cast<char>(c));
            Write(std::string(1, static_cast<char>(c)));
            continue;
        }
        Write("\r\n");
        std::string cmd = line;
        line.clear();
        std::string reply;
        if (OnCommand && OnCommand(cmd, reply)) {
            Write(reply);
        } else if (!Folder.empty() && cmd == "XMODEM RECEIVE") {
            RunPeer("rx", XmodemCrc);
        } else if (!Folder.empty() && cmd == "ZMODEM RECEIVE") {
            RunPeer("rz", false);
        }
        // Sent after unknown and empty commands and finished transfers too: typing "AB" and CR
        // returns "AB", CR LF, "> ".
        Write("> ");
    }
}

} // namespace tav::test
