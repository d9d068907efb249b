#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly {

// The "Run Cofferly on start up" switch: a desktop autostart entry
// ($XDG_CONFIG_HOME/autostart/cofferly.desktop) whose Exec line names the program. The switch
// counts as on only when the entry names exactly the running program.
class CRunAtStartup {
public:
    // The default entry file and the running program.
    CRunAtStartup();
    CRunAtStartup(std::filesystem::path entryFile, std::string programPath);

    // Empty when the user has no configuration directory.
    static std::filesystem::path DefaultEntryFile();
    // The running program's full path; empty when it cannot be found.
    static std::string RunningProgramPath();

    const std::filesystem::path& GetEntryFile() const { return m_entryFile; }
    const std::string& GetProgramPath() const { return m_programPath; }

    // True when the entry exists and its Exec line names the program exactly. An entry that
    // cannot be read counts as not set.
    bool IsSet() const;
    // Writes the entry naming the program, replacing any entry there; false (nothing
    // written) when the program path is empty or holds control characters, or the file
    // cannot be written.
    bool Set() const;
    // Removes the entry; true when no entry remains.
    bool Clear() const;

    // The Exec value that starts the program at path: the path double-quoted, with the
    // desktop-entry escapes applied.
    static std::string ExecValueFor(std::string_view path);
    // The program an Exec value starts (its first argument, escapes undone); nothing when the
    // value is empty or its quoting is broken.
    static std::optional<std::string> ProgramOfExecValue(std::string_view value);

private:
    std::filesystem::path m_entryFile;
    std::string m_programPath;
};

} // namespace cofferly
