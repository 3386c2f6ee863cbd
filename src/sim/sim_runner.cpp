/*
 * Walks the parsed commands in order and turns each into a call on the session or, for a solve, on
 * the autopilot, keeping nothing of its own between them. A press or solve that fails ends the run
 * at once: the reason goes to the error stream with the command's line number, and the commands
 * after it are not played.
 */
#include "sim/sim_runner.h"

#include <ostream>

#include "sim/autopilot.h"
#include "sim/sim_session.h"

namespace telvanor {

int RunSimScript(SimSession& session, const SimScript& script, std::ostream& out,
                 std::ostream& err) {
    for (const SimCommand& command : script.commands) {
        switch (command.kind) {
            case SimCommandKind::Frames:
                session.RunFrames(command.count);
                break;
            case SimCommandKind::Wait:
                session.Wait(command.seconds);
                break;
            case SimCommandKind::Swipe:
                session.Swipe(command.direction);
                break;
            case SimCommandKind::Touch:
                session.Touch(command.finger, command.phase, command.position);
                break;
            case SimCommandKind::Key:
                session.PressKey(command.key);
                break;
            case SimCommandKind::Press:
                if (!session.Press(command.button)) {
                    err << command.line << ": press: the " << SimButtonWord(command.button)
                        << " button is hidden now\n";
                    return SIM_EXIT_REFUSED;
                }
                break;
            case SimCommandKind::Pause:
                session.Pause(true);
                break;
            case SimCommandKind::Resume:
                session.Pause(false);
                break;
            case SimCommandKind::Restart:
                session.Restart();
                break;
            // The braces give the result its own scope; without them the later case label would
            // jump past its initialization, which C++ does not allow.
            case SimCommandKind::Solve: {
                const AutopilotResult result = SolveCurrentFloor(session);
                if (!result.ok) {
                    err << command.line << ": solve: " << result.message << '\n';
                    return SIM_EXIT_UNSOLVED;
                }
                break;
            }
            case SimCommandKind::Dump:
                // Flushing hands each dump on before the next command runs, so a program reading
                // the output can follow along.
                out << session.Dump() << '\n' << std::flush;
                break;
        }
    }
    return SIM_EXIT_OK;
}

}  // namespace telvanor
