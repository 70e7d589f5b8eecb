#pragma once
#include "game/core/GenericObjectPool.h"
#include "game/presentation/PopParticle.h"

namespace zuno {

// Pop bursts.
class ParticlePool : public GenericObjectPool<PopParticle> {};

}  // namespace zuno
