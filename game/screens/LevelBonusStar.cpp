/*
 * A star's trip runs as a chain of tween callbacks: the flight ends in OnArrived, whose counter
 * pulse ends in OnPulsed, which writes the count and hands the star back. SetAnimationAndPlay
 * stores what those callbacks read in members, so one component carries one flight at a time.
 */
#include "game/screens/LevelBonusStar.h"

#include "engine/tween/TweenManager.h"
#include "engine/ui/UILabel.h"
#include "game/presentation/SFX_Handler.h"
#include "game/screens/GUI_Handler.h"

namespace zuno {

void LevelBonusStar::Start() { _transform = &transform(); }

void LevelBonusStar::SetAnimationAndPlay(Transform& pathOrigin, Transform& pathDestination, Transform& starsLabel,
                                         UILabel* label, glm::vec3 maxScale, float duration, std::string_view stock,
                                         float delay, bool lastStar, BonusStarsPool* pool) {
  // A star can be launched before its Start has run, so the transform is fetched here too.
  if (!_transform) _transform = &transform();
  Transform* star = _transform;
  star->SetLocalScale(glm::vec3(0.f));
  star->SetPosition(pathOrigin.position());
  // The destination as it stands now: a counter that moves later is not followed.
  const glm::vec3 destination = pathDestination.position();
  // Killed before the members change, since the earlier flight's callback would read the new
  // values.
  flight_.Kill();
  pulse_ = &starsLabel;
  label_ = label;
  maxScale_ = maxScale;
  duration_ = duration;
  stock_.assign(stock);
  lastStar_ = lastStar;
  pool_ = pool;
  flight_ = Tweens::Sequence()
                .Append(Tweens::Move(*star, destination, duration))
                .Join(Tweens::Scale(*star, 1.f, duration))
                .SetDelay(delay)
                .SetTarget(&gameObject())
                .OnComplete([this] { OnArrived(); });
}

void LevelBonusStar::OnArrived() {
  _transform->SetLocalScale(glm::vec3(0.f));
  // The pulse takes half the flight's time to grow and half to shrink: 0.6 s of flight gives 0.3 s
  // each way.
  Tweens::Scale(*pulse_, maxScale_, duration_ * 0.5f).OnComplete([this] { OnPulsed(); });
  if (SFX_Handler* sfx = SFX_Handler::Required()) sfx->PlayStarBonus();
}

void LevelBonusStar::OnPulsed() {
  if (label_) label_->SetText(stock_);
  Tweens::Scale(*pulse_, glm::vec3(1.f), duration_ * 0.5f);
  if (lastStar_ && GUI_Handler::Instance) GUI_Handler::Instance->UpdateStarStockLabels();
  if (pool_) pool_->ReturnToPool(this);
}

}  // namespace zuno
