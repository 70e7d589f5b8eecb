#pragma once
#include "engine/GameObject.h"

namespace zuno {

class SpineHandler;

// The mascot's feeling on the board beyond its three modes: a challenge won ends in the
// game-over pose on the main track, and this cheers over it on a track of its own until play
// starts again, so that "Challenge complete!" is never met with a sad face.
class ZunoMood : public Component {
 public:
  static constexpr int kMoodTrack = 1;
  SpineHandler* spineHandler = nullptr;  // the mascot's wrapper (scene reference)

  bool IsCheering() const { return cheering_; }

  void Start() override;

 private:
  bool cheering_ = false;
};

}  // namespace zuno
