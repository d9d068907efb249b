/*
 * Runs the server command with the arguments after the program name and returns its exit code.
 */
#include "server/ServerCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    return cofferly::RunServerCommand(std::vector<std::string>(argv + 1, argv + argc), std::cin,
                                      std::cout, std::cerr);
}
