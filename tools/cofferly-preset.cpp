// Stores the desktop client's sign-in values (server, e-mail, company key, certificate
// authority) in the current user's settings, as a successful sign-in would, so that the
// sign-in dialog opens filled in and the user types only the password. Used to set up the demo
// and to provision a machine for a self-hosted server.

#include "core/service/CSignInStore.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

using namespace cofferly;

namespace {

constexpr const char* kUsage =
    "usage: cofferly-preset --host HOST[:PORT] --user EMAIL [--ca-file PEM] < company-key\n"
    "Stores the sign-in values of the desktop client for the current user. The company key\n"
    "is read from the first line of standard input, never from the command line.\n";

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if ((name != "--host" && name != "--user" && name != "--ca-file") || i + 1 >= argc) {
            std::cerr << kUsage;
            return 2;
        }
        options[name] = argv[++i];
    }
    if (options["--host"].empty() || options["--user"].empty()) {
        std::cerr << kUsage;
        return 2;
    }
    SignInFields fields;
    fields.hostName = options["--host"];
    fields.selfHostedHostName = options["--host"];
    fields.userName = options["--user"];
    if (!options["--ca-file"].empty()) {
        std::error_code error;
        const std::filesystem::path absolute =
            std::filesystem::absolute(options["--ca-file"], error);
        if (error || !std::filesystem::is_regular_file(absolute)) {
            std::cerr << "cofferly-preset: no such certificate file: " << options["--ca-file"]
                      << "\n";
            return 1;
        }
        fields.caFile = absolute.string();
    }
    std::getline(std::cin, fields.masterPassword);
    if (!CSignInStore().Save(fields)) {
        std::cerr << "cofferly-preset: cannot write the settings store\n";
        return 1;
    }
    return 0;
}
