#include "app/commands.h"

#include <ostream>

#include "app/levels_command.h"
#include "app/sim_command.h"

namespace telvanor {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"levels", "check, solve and generate the floors (telvanor levels --help)", &RunLevels},
        {"sim", "run the game headless from a script, or play it all (telvanor sim --help)",
         &RunSim},
    };
    return commands;
}

int RunPlay(std::ostream& /*out*/, std::ostream& err) {
    err << "telvanor: the game window is not part of this build yet; see telvanor --help\n";
    return 1;
}

}  // namespace telvanor
