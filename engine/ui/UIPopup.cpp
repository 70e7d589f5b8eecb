/*
 * Ends a popup's life after onHidden's receivers have run.
 */
#include "engine/ui/UIPopup.h"

namespace zuno {

void UIPopup::AfterHidden() {
  if (destroyOnClose) GameObject::Destroy(&gameObject());
}

}  // namespace zuno
