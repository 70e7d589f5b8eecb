#pragma once
#include "game/board/LevelSquare.h"
#include "game/core/GenericObjectPool.h"

namespace zuno {

// Board squares.
class SquarePool : public GenericObjectPool<LevelSquare> {};

}  // namespace zuno
