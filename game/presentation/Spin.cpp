#include "game/presentation/Spin.h"

#include "engine/Time.h"

namespace zuno {

void Spin::OnEnable() {
  m_transform = &transform();
  defaultRotation = m_transform->rotation();
  rotateRoutine = StartCoroutine(Rotate());
}

void Spin::OnDisable() {
  StopCoroutine(rotateRoutine);
  if (m_transform) m_transform->SetRotation(defaultRotation);
}

Routine Spin::Rotate() {
  const glm::vec3 forward(0.f, 0.f, 1.f);
  while (true) {
    // Turn about the object's own z axis.
    m_transform->SetLocalRotation(m_transform->localRotation() *
                                  glm::angleAxis(glm::radians(speed * Time::deltaTime()), forward));
    // The quaternion's z turns negative just past a full turn (or at once when turning backwards).
    if (m_transform->rotation().z < 0.f) m_transform->SetRotation(defaultRotation);
    co_await Yielders::EndOfFrame();
  }
}

}  // namespace zuno
