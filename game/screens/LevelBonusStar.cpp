#include "game/screens/LevelBonusStar.h"

#include "engine/tween/TweenManager.h"
#include "engine/ui/UILabel.h"
#include "game/presentation/SFX_Handler.h"
#include "game/screens/GUI_Handler.h"

namespace zuno {

void LevelBonusStar::Start() { _transform = &transform(); }

void LevelBonusStar::SetAnimationAndPlay(Transform& pathOrigin, Transform& pathDestination, Transform& starsLabel,
                                         UILabel* label, glm::vec3 maxScale, float duration, std::string stock,
                                         float delay, bool lastStar, BonusStarsPool* pool) {
  if (!_transform) _transform = &transform();
  Transform* star = _transform;
  star->SetLocalScale(glm::vec3(0.f));
  star->SetPosition(pathOrigin.position());
  // The destination as it stands now: a counter that moves later is not followed.
  const glm::vec3 destination = pathDestination.position();
  Transform* pulse = &starsLabel;
  flight_.Kill();
  flight_ = Tweens::Sequence()
                .Append(Tweens::Move(*star, destination, duration))
                .Join(Tweens::Scale(*star, 1.f, duration))
                .SetDelay(delay)
                .SetTarget(&gameObject())
                .OnComplete([this, star, pulse, label, maxScale, duration, stock, lastStar, pool] {
                  star->SetLocalScale(glm::vec3(0.f));
                  Tweens::Scale(*pulse, maxScale, duration * 0.5f)
                      .OnComplete([this, pulse, label, duration, stock, lastStar, pool] {
                        if (label) label->SetText(stock);
                        Tweens::Scale(*pulse, glm::vec3(1.f), duration * 0.5f);
                        if (lastStar && GUI_Handler::Instance) GUI_Handler::Instance->UpdateStarStockLabels();
                        if (pool) pool->ReturnToPool(this);
                      });
                  if (SFX_Handler* sfx = SFX_Handler::Required()) sfx->PlayStarBonus();
                });
}

}  // namespace zuno
