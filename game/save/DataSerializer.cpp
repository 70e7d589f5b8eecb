/*
 * Looks up the save store in the current runtime at each call instead of keeping a pointer to it.
 */
#include "game/save/DataSerializer.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace zuno {

SaveStore& DataSerializer::Store() {
  SaveStore* store = Runtime::Required("DataSerializer").Find<SaveStore>();
  if (!store) Log::Fatal("DataSerializer used in a runtime without a save file");
  return *store;
}

}  // namespace zuno
