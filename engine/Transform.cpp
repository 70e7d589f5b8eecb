/*
 * Derives world position, rotation, scale and matrices by walking the parent chain on each call,
 * with nothing cached, so the cost grows with depth. The world setters convert into the parent's
 * space and go through the local setters, which bump version_. SetParent keeps parent_ and the
 * parents' children_ lists in step, then informs the owning GameObject.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "engine/GameObject.h"

namespace zuno {

void Transform::SetLocalRotationZ(float degrees) {
  SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f)));
}

static float EulerZ(const glm::quat& q) {
  // Rotation about z of a quaternion (exact for pure z rotations).
  const float siny = 2.f * (q.w * q.z + q.x * q.y);
  const float cosy = 1.f - 2.f * (q.y * q.y + q.z * q.z);
  float deg = glm::degrees(std::atan2(siny, cosy));
  // atan2 yields -180 to 180, so negative angles move up a full turn: -90 is reported as 270.
  if (deg < 0.f) deg += 360.f;
  return deg;
}

float Transform::localEulerZ() const { return EulerZ(localRotation_); }
float Transform::eulerZ() const { return EulerZ(rotation()); }

glm::mat4 Transform::localToWorldMatrix() const {
  // Read right to left: scale first, then rotate, then translate.
  glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                glm::scale(glm::mat4(1.f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const glm::vec3& world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const glm::quat& world) {
  // World is parent times local, so the parent's inverse goes on the left: parent 30 and world 90
  // degrees about z give local 60.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

glm::vec3 Transform::right() const { return rotation() * glm::vec3(1.f, 0.f, 0.f); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0.f, 1.f, 0.f); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  const glm::vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  // Ancestors are undone first, from the root down; then come this transform's translation,
  // rotation and scale, the reverse of TransformPoint.
  const glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const glm::vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  // An axis scaled to zero cannot be inverted; it yields 0 instead of infinity or NaN.
  auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  // The world pose must be read while the old parent is still linked.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const bool wasActive = gameObject_->activeInHierarchy();
  if (parent_) parent_->DetachChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  // Covers re-parenting without worldPositionStays, where no setter has bumped the version.
  ++version_;
  gameObject_->OnParentChanged(wasActive);
}

void Transform::DetachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name() == childName) return c;
  return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

uint64_t Transform::hierarchyVersion() const {
  uint64_t v = 0;
  // Versions only grow, so a change anywhere along an unchanged chain raises the sum: 3, 5 and 1
  // give 9, then 10.
  for (const Transform* t = this; t; t = t->parent_) v += t->version_;
  return v;
}

}  // namespace zuno
