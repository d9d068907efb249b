/*
 * Reads a secret either from the first line of a file or from one line of an input stream.
 * Terminal echo is turned off through CEchoOff only when the stream is std::cin and standard input
 * is a terminal. A trailing carriage return is dropped, so files with CRLF endings give the same
 * secret.
 */
#include "core/platform/SecretInput.h"

#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

namespace cofferly {

namespace {

// Turns terminal echo off for its lifetime.
class CEchoOff {
public:
    CEchoOff() {
        if (tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also discards input typed before the change that has not yet been read.
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~CEchoOff() {
        // The saved settings are restored only when turning echo off succeeded.
        if (m_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        }
    }
    CEchoOff(const CEchoOff&) = delete;
    CEchoOff& operator=(const CEchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

} // namespace

bool ReadSecret(const std::string& filePath, std::string_view what, std::istream& in,
                std::ostream& prompt, std::string& secret, std::string& error) {
    if (!filePath.empty()) {
        std::ifstream file(filePath, std::ios::binary);
        if (!file) {
            error = "cannot read the " + std::string(what) + " from " + filePath;
            return false;
        }
        // An empty file yields an empty secret and success, not an error.
        if (!ReadLine(file, secret)) {
            secret.clear();
        }
        return true;
    }
    // The stream is compared by address, so any other stream is read without a prompt or echo
    // control, even when it reads from a terminal.
    const bool terminal = &in == &std::cin && isatty(STDIN_FILENO) == 1;
    bool read = false;
    if (terminal) {
        prompt << what << ": " << std::flush;
        const CEchoOff echoOff;
        read = ReadLine(in, secret);
        // The user's Enter was not echoed, so the newline is written here.
        prompt << "\n";
    } else {
        read = ReadLine(in, secret);
    }
    if (!read) {
        error = "no " + std::string(what) + " on standard input";
        return false;
    }
    return true;
}

} // namespace cofferly
