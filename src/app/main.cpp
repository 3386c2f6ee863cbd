/*
 * Passes the arguments after the program's name to RunCli, then lets CheckStandardOutput settle
 * the exit status.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const int status = telvanor::RunCli(args, std::cout, std::cerr);
    return telvanor::CheckStandardOutput(status, std::cout, stdout, std::cerr);
}
