#pragma once
#include <array>

#include "engine/audio/AudioClip.h"

namespace zuno {

// Every sound the game makes, synthesised by our own code (no recorded audio ships). Soft
// attacks, short releases, moderate peaks, nothing clips. Each clip is made the first time it
// is asked for and then kept, with its length but without its samples: those are synthesised
// when first needed (a sounding voice), so the silent backend never synthesises anything. A
// program with a sound device starts SynthesiseInBackground at once, so that neither the first
// frame nor the first sound waits for the synthesis.
class SoundBank {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kMusicSampleRate = 22050;  // the soft tune needs no more

  enum class Id {
    Hit,          // ball on brick: a short soft pluck (the ball's own source)
    BallDeath,    // a ball removed by the mine: a soft falling bloop (the ball's own source)
    ShootBubble,  // held by the sound desk, not played
    Collision,    // held by the sound desk, not played
    Laser,        // a quick downward zap
    Bounce,       // a springy boing
    Split,        // a bright double blip
    Spring,       // a rising whoop
    Mine,         // a muffled thump
    Star,         // a two-note chime
    StarBonus,    // a three-note chime
    Checkpoint,   // a rising arpeggio
    Cheer,        // a crowd swell with a bright chord
    Win,          // a major fanfare
    Fail,         // a falling minor motif
    Click,        // a button pressed: a short dry tick
    Streak,       // one more brick in a streak: a bright pluck, played higher as the streak grows
    NewBest,      // a new best level in a run: a quick rising sparkle of bells
    Capsule,      // the capsule opening: a wobbling rattle and a pop
    Music,        // a minute in C major (A, B, A') that loops seamlessly
    Count
  };
  static constexpr size_t kCount = static_cast<size_t>(Id::Count);

  static const AudioClipPtr& Get(Id id);
  // Synthesises every clip's samples now, on this thread.
  static void SynthesiseAll();
  // The same on a thread of its own; returns at once. A voice that needs a clip not yet made
  // starts once it is ready.
  static void SynthesiseInBackground();
  // A fresh copy, made now and not kept.
  static AudioClipPtr Synthesise(Id id);
  static const char* Name(Id id);

  static const AudioClipPtr& Hit() { return Get(Id::Hit); }
  static const AudioClipPtr& BallDeath() { return Get(Id::BallDeath); }
  static const AudioClipPtr& ShootBubble() { return Get(Id::ShootBubble); }
  static const AudioClipPtr& Collision() { return Get(Id::Collision); }
  static const AudioClipPtr& Laser() { return Get(Id::Laser); }
  static const AudioClipPtr& Bounce() { return Get(Id::Bounce); }
  static const AudioClipPtr& Split() { return Get(Id::Split); }
  static const AudioClipPtr& Spring() { return Get(Id::Spring); }
  static const AudioClipPtr& Mine() { return Get(Id::Mine); }
  static const AudioClipPtr& Star() { return Get(Id::Star); }
  static const AudioClipPtr& StarBonus() { return Get(Id::StarBonus); }
  static const AudioClipPtr& Checkpoint() { return Get(Id::Checkpoint); }
  static const AudioClipPtr& Cheer() { return Get(Id::Cheer); }
  static const AudioClipPtr& Win() { return Get(Id::Win); }
  static const AudioClipPtr& Fail() { return Get(Id::Fail); }
  static const AudioClipPtr& Click() { return Get(Id::Click); }
  static const AudioClipPtr& Streak() { return Get(Id::Streak); }
  static const AudioClipPtr& NewBest() { return Get(Id::NewBest); }
  static const AudioClipPtr& Capsule() { return Get(Id::Capsule); }
  static const AudioClipPtr& Music() { return Get(Id::Music); }
};

}  // namespace zuno
