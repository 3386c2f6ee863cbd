#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "app/data_files.h"
#include "app/players_language.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // What the player reads is in their language; what machines read stays English.
    telvanor::UsePlayersLanguage(telvanor::ShippedLocaleFolder(), std::cerr);
    const int status = telvanor::RunCli(args, std::cout, std::cerr);
    return telvanor::CheckStandardOutput(status, std::cout, stdout, std::cerr);
}
