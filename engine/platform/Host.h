#pragma once

namespace zuno {

class Engine;

// What the program's host asks of it between two frames. On the desktop and headless, nothing.
// In a browser page the frame loop must hand the page its turn: a frame in real time waits for
// the display's next refresh, a fixed-step run yields every few milliseconds and shows the
// latest picture, and saves that changed are written through to the page's lasting storage.
namespace host {
void FrameEnded(Engine& engine, bool realTime);
// The program's end with its exit code, which main() returns. A page's program is resumed from
// the page's events, so its return from main() reaches nobody: the host ends it here itself.
int ProgramEnded(int code);
}  // namespace host

}  // namespace zuno
