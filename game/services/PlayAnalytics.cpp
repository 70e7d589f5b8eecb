/*
 * Turns the level builder's row and challenge notifications into start events of the analytics
 * handler, passing the level number on.
 */
#include "game/services/PlayAnalytics.h"

#include "game/board/LevelBuilder.h"
#include "game/services/AnalyticsHandler.h"

namespace zuno {

void PlayAnalytics::DeclareLinks(Links& links) {
  links.Single("PlayAnalytics.builder", builder_);
  links.Single("PlayAnalytics.analytics", analytics_);
}

void PlayAnalytics::Start() {
  if (!ResolveLinks()) return;
  // A copy of the pointer is captured, so the listeners do not read it through this component.
  AnalyticsHandler* analytics = analytics_;
  WhileEnabled(builder_->onRowAdded.Listen([analytics](int level) { analytics->SendLevelStartEvent(level); }));
  WhileEnabled(
      builder_->onChallengeLoading.Listen([analytics](int level) { analytics->SendChallengeStartEvent(level); }));
}

}  // namespace zuno
