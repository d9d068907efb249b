/*
 * Keeps an autostart entry that launches a program at login. Set writes a "[Desktop Entry]" file
 * whose Exec value quotes the program path, IsSet reads the entry back and checks that its Exec
 * names that same program, and Clear deletes it. ExecValueFor and ProgramOfExecValue undo each
 * other across two escape layers: the quoted argument, then the desktop-entry string. The entry
 * file and program path are fixed at construction; IsSet and Set report false when either is
 * empty, and Clear when the entry file is.
 */
#include "core/prefs/CRunAtStartup.h"

#include "core/platform/XdgPaths.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace cofferly {

namespace {

// An entry larger than this is not ours; it is not read.
constexpr std::uintmax_t kMaxEntrySize = 64 * 1024;

// Set refuses paths holding these bytes, since a newline or other control byte would break the
// one-line Exec value it writes.
bool HasControlCharacters(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// Undoes the escapes of a desktop-entry string value.
std::string UnescapeString(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A trailing lone backslash is kept as written.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            // Unknown escapes keep their backslash, so the argument layer's \" and \$ reach
            // ProgramOfExecValue intact.
            text += '\\';
            text += value[i];
            break;
        }
    }
    return text;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // A trailing carriage return is dropped too, so entries with CRLF line ends still match.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The Exec value of the "[Desktop Entry]" group as written; nothing when there is none.
std::optional<std::string> ExecValueOfEntry(const std::string& contents) {
    std::istringstream lines(contents);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        const std::string_view trimmed = TrimSpaces(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            continue;
        }
        if (trimmed.front() == '[') {
            // Any later group header switches matching off again, so Exec keys of other groups are
            // ignored.
            inMainGroup = trimmed == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = trimmed.find('=');
        if (!inMainGroup || equals == std::string_view::npos ||
            TrimSpaces(trimmed.substr(0, equals)) != "Exec") {
            continue;
        }
        // Only the first Exec key of the main group counts.
        return std::string(TrimSpaces(trimmed.substr(equals + 1)));
    }
    return std::nullopt;
}

} // namespace

CRunAtStartup::CRunAtStartup() : CRunAtStartup(DefaultEntryFile(), RunningProgramPath()) {}

CRunAtStartup::CRunAtStartup(std::filesystem::path entryFile, std::string programPath)
    : m_entryFile(std::move(entryFile)), m_programPath(std::move(programPath)) {}

std::filesystem::path CRunAtStartup::DefaultEntryFile() {
    const std::filesystem::path config = ConfigHome();
    if (config.empty()) {
        return {};
    }
    // An empty config home yields an empty path, which makes IsSet, Set and Clear return false.
    return config / "autostart" / "cofferly.desktop";
}

std::string CRunAtStartup::RunningProgramPath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link gives an empty path, which IsSet and Set treat as not set.
    return error ? std::string() : program.string();
}

// Quotes the path, escaping " ` $ and backslash with a backslash and doubling %, then doubles each
// backslash. Example: /a$b becomes "/a\$b", then "/a\\$b".
std::string CRunAtStartup::ExecValueFor(std::string_view path) {
    std::string argument = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            argument += '\\';
        } else if (c == '%') {
            argument += '%';
        }
        argument += c;
    }
    argument += '"';
    // The string value itself escapes every backslash once more.
    std::string value;
    for (const char c : argument) {
        if (c == '\\') {
            value += '\\';
        }
        value += c;
    }
    return value;
}

std::optional<std::string> CRunAtStartup::ProgramOfExecValue(std::string_view value) {
    // Reverses the string layer first. Example: "/a\\$b" becomes "/a\$b", and the quoted branch
    // then yields /a$b.
    const std::string unescaped = UnescapeString(value);
    std::string program;
    std::size_t i = 0;
    if (!unescaped.empty() && unescaped.front() == '"') {
        for (i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
            // Inside quotes a backslash takes the next character literally, and %% reads as one %.
            if (unescaped[i] == '\\' && i + 1 < unescaped.size()) {
                ++i;
            } else if (unescaped[i] == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
                ++i;
            }
            program += unescaped[i];
        }
        // An unclosed quote is not a program.
        if (i == unescaped.size()) {
            return std::nullopt;
        }
        ++i;
        // The closing quote must end the value or be followed by a space before arguments.
        if (i < unescaped.size() && unescaped[i] != ' ') {
            return std::nullopt;
        }
    } else {
        // An unquoted program runs up to the first space.
        for (; i < unescaped.size() && unescaped[i] != ' '; ++i) {
            if (unescaped[i] == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
                ++i;
            }
            program += unescaped[i];
        }
    }
    if (program.empty()) {
        return std::nullopt;
    }
    return program;
}

bool CRunAtStartup::IsSet() const {
    if (m_entryFile.empty() || m_programPath.empty()) {
        return false;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(m_entryFile, error);
    // A missing file, a failed size check or an entry over 64 KiB reads as not set.
    if (error || size > kMaxEntrySize) {
        return false;
    }
    std::ifstream in(m_entryFile, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!in) {
        return false;
    }
    const std::optional<std::string> exec = ExecValueOfEntry(contents.str());
    if (!exec) {
        return false;
    }
    const std::optional<std::string> program = ProgramOfExecValue(*exec);
    // The path must match exactly; an entry for another program is not ours.
    return program && *program == m_programPath;
}

bool CRunAtStartup::Set() const {
    if (m_entryFile.empty() || m_programPath.empty() || HasControlCharacters(m_programPath)) {
        return false;
    }
    std::error_code error;
    // Creates the autostart folder when it does not exist yet.
    std::filesystem::create_directories(m_entryFile.parent_path(), error);
    if (error) {
        return false;
    }
    // Written beside the entry and renamed over it, so a failed write never leaves half an
    // entry behind.
    std::filesystem::path temporary = m_entryFile;
    // The process id keeps the temporary name apart from one written by another running copy.
    temporary += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=Cofferly\n"
            << "Exec=" << ExecValueFor(m_programPath) << "\n"
            << "Terminal=false\n"
            << "X-GNOME-Autostart-enabled=true\n";
        // Closing before the check catches errors that only show when the buffer is flushed.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, m_entryFile, error);
    if (error) {
        // A failed rename leaves the old entry in place and removes the temporary.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool CRunAtStartup::Clear() const {
    if (m_entryFile.empty()) {
        return false;
    }
    std::error_code error;
    // Only an entry is removed, never a folder that happens to carry its name.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(m_entryFile, error))) {
        return false;
    }
    // A missing entry raises no error, so clearing an entry that was never set succeeds.
    std::filesystem::remove(m_entryFile, error);
    return !error;
}

} // namespace cofferly
