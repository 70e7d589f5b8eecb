#pragma once
#include "game/balls/Ball.h"
#include "game/core/GenericObjectPool.h"

namespace zuno {

// The balls of a volley behind the launch ball.
class BubblePool : public GenericObjectPool<Ball> {};

}  // namespace zuno
