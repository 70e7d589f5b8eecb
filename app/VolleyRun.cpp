/*
 * Runs the volley as a small state machine that advances once a frame from BeforeFrame: wait until
 * the game accepts a shot, swap the board and press the pointer, release it a frame later, wait
 * until the balls have left, then only measure. Two sets of counters run side by side, one for the
 * current window and one for the whole flight. The singletons checked by ReadyToShoot are used
 * unchecked by the set-up that follows it in the same frame, so that order must hold.
 */
#include "app/VolleyRun.h"

#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/tutorial/TutorialManager.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/screens/TutorialHandler.h"

namespace zuno::app {
namespace {

constexpr auto kWindow = std::chrono::seconds(5);
constexpr float kLaunchEvery = 1.f / 240.f;  // shorter than any frame
constexpr int kUnbreakable = 1000000;  // hits: no brick of the volley's board ever breaks

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

// More than a query: it also ends a tutorial that is playing. If something still holds the shot
// after that, it returns false and the next frame asks again.
bool VolleyRun::ReadyToShoot() const {
  BallPool* pool = BallPool::Instance;
  LevelBuilder* board = LevelBuilder::Instance;
  if (!pool || !pool->mainBall || !board || !IsPlaying(GameHandler::CurrentState())) return false;
  // A first launch teaches how to play, and holds the shot meanwhile: the volley needs no lesson.
  if (TutorialHandler* tutorial = TutorialHandler::Instance; tutorial && tutorial->tmManager &&
                                                             tutorial->tmManager->IsPlaying())
    tutorial->StopTutorial();
  const MainBall& ball = *pool->mainBall;
  return !board->IsBoardMoving() && ball.CanShoot() && !ball.WaitingForResume() && !ball.IsHowToPlayEnabled() &&
         !ball.InputLocked();
}

// Call only after ReadyToShoot has returned true, which guarantees both instances used here.
void VolleyRun::BuildBoard() const {
  LevelBuilder& board = *LevelBuilder::Instance;
  board.OnGameOver();  // the bricks of the run go
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      LevelSquare* s = board.GetNewSquare();
      // Rows hang below the origin: row 0 lies one squareOffset under it and row 5 six, while
      // columns 0 to 6 run from the origin to six offsets to its right.
      s->SetPosition({board.originPosition.x + board.squareOffset * static_cast<float>(col),
                      board.originPosition.y - board.squareOffset * static_cast<float>(row + 1), 0.f});
      s->EnableBrick(kUnbreakable, BRICK_TYPE::SQUARE);
    }
  BallPool& pool = *BallPool::Instance;
  pool.SetBallCount(balls_);
  // One ball a frame instead of one every 50 ms: a thousand are in the air within seconds.
  pool.shootDelay = kLaunchEvery;
  // A floor that lands no ball keeps the whole volley in the air.
  if (Scene* scene = Engine::Current() ? Engine::Current()->scenes().active() : nullptr)
    if (GameObject* floor = scene->Find("Floor")) floor->SetTag("Untagged");
}

void VolleyRun::BeforeFrame() {
  const Clock::time_point now = Clock::now();
  switch (phase_) {
    case Phase::WaitingForPlay: {
      if (!ReadyToShoot()) return;
      BuildBoard();
      Camera* cam = Camera::main();
      const glm::vec3 from = BallPool::Instance->mainBall->GetPosition();
      const float r = glm::radians(kAimDegrees);
      // Aims at a point two world units from the ball at 71 degrees, about 0.65 across and 1.89
      // up, and turns it into screen coordinates, which is what pointer input takes.
      const glm::vec2 at = cam->WorldToScreenPoint(from + glm::vec3(std::cos(r), std::sin(r), 0.f) * 2.f);
      Input::PointerDown(at);
      phase_ = Phase::Pressed;
      return;
    }
    // The release waits for the next call so that a whole engine frame sees the pointer held down;
    // pressed and released in one go, the shot might never be aimed.
    case Phase::Pressed:
      Input::PointerUp(Input::mousePosition());
      phase_ = Phase::Launching;
      lastFrame_ = windowStart_ = now;
      return;
    case Phase::Launching:
      Measure(now);
      if (BallPool::Instance && BallPool::Instance->BallsLaunchedThisVolley() < balls_) return;
      Log::Info("Volley: " + std::to_string(balls_) + " balls launched into a board of " +
                std::to_string(kRows * kColumns) + " bricks");
      phase_ = Phase::Flying;
      flyingSince_ = now;
      // Drops the launch frames from the totals, while the current window runs on. Measure has
      // just set lastFrame_ to `now`, so the flight's time and its frame count start from the same
      // instant.
      frames_ = 0;
      longest_ = {};
      return;
    case Phase::Flying:
      Measure(now);
      return;
  }
}

void VolleyRun::Measure(Clock::time_point now) {
  const Clock::duration frame = now - lastFrame_;
  lastFrame_ = now;
  ++windowFrames_;
  ++frames_;
  if (frame > windowLongest_) windowLongest_ = frame;
  if (frame > longest_) longest_ = frame;
  // A window closes on the first frame at or past five seconds, so its real length is passed on.
  // The next one starts at that same instant, and no time falls between two windows.
  if (now - windowStart_ < kWindow) return;
  Log::Info(Line("the last", windowFrames_, now - windowStart_, windowLongest_));
  windowStart_ = now;
  windowFrames_ = 0;
  windowLongest_ = {};
}

// 300 frames over 5 s read as 60.0 frames per second and 16.67 ms each. An empty span or no frames
// gives 0.0 instead of a division by zero.
std::string VolleyRun::Line(const char* what, long frames, Clock::duration span, Clock::duration longest) const {
  const int inFlight = BallPool::Instance ? BallPool::Instance->GetActiveBubbles() : 0;
  const double seconds = Milliseconds(span) / 1e3;
  char line[200];
  std::snprintf(line, sizeof line,
                "Volley: %d balls in flight, %s %ld frames in %.1f s: %.1f frames per second, %.2f ms each, "
                "the longest %.2f ms",
                inFlight, what, frames, seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0,
                frames > 0 ? Milliseconds(span) / static_cast<double>(frames) : 0.0, Milliseconds(longest));
  return line;
}

void VolleyRun::LogSummary() const {
  if (phase_ != Phase::Flying) {
    Log::Warning("Volley: the run ended before the volley was in the air (" +
                 std::to_string(BallPool::Instance ? BallPool::Instance->BallsLaunchedThisVolley() : 0) + " of " +
                 std::to_string(balls_) + " balls launched)");
    return;
  }
  // Measured up to the last counted frame, so time spent shutting down doesn't lower the rate.
  Log::Info(Line("in all", frames_, lastFrame_ - flyingSince_, longest_));
}

}  // namespace zuno::app
