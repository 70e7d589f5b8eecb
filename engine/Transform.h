#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace zuno {

class GameObject;

// Position, rotation and scale relative to the parent; world values are derived on demand.
// The game is 2D: rotation is a quaternion, in practice about z.
class Transform {
 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *gameObject_; }

  // Local values.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    ++version_;
  }
  void SetLocalRotation(const glm::quat& q) {
    localRotation_ = q;
    ++version_;
  }
  void SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    ++version_;
  }
  void SetLocalRotationZ(float degrees);
  float localEulerZ() const;  // degrees

  // World values.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  float eulerZ() const;  // degrees
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  glm::vec3 right() const;  // world direction of the local x axis
  glm::vec3 up() const;

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

  // Hierarchy. `worldPositionStays` keeps the world position (as the editor does when re-parenting).
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return children_.at(i); }
  Transform* Find(std::string_view childName) const;  // direct children only
  bool IsChildOf(const Transform& other) const;

  // Bumped on every local change of this transform; physics uses it to spot moved colliders.
  uint64_t version() const { return version_; }
  // True if this transform or an ancestor changed since the given stamp sum was taken.
  uint64_t hierarchyVersion() const;

 private:
  friend class GameObject;
  friend class Scene;
  void DetachChild(Transform* child);

  GameObject* gameObject_;
  glm::vec3 localPosition_{0.f};
  glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale_{1.f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t version_ = 0;
};

}  // namespace zuno
