#include "engine/platform/Host.h"

namespace zuno::host {

// A desktop process owns its thread: the loop goes on at once, and saves are on disk already.
void FrameEnded(Engine&, bool) {}
int ProgramEnded(int code) { return code; }

}  // namespace zuno::host
