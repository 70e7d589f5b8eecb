#include "game/core/GenericObjectPool.h"
