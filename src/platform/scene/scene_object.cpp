/*
 * Keeps the scene tree's links and each object's heading. Adding and removing update the parent
 * pointer and the child list together, and destruction runs down from a parent to the children it
 * still holds. Visibility and absolute position are worked out on request by climbing the parent
 * links.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

// Runs after each assignment, so setting components one by one is not the same as SetVector: X = 1
// on (0, 1, 0) gives (0.707, 0.707, 0), and a following SetY starts from that.
void TGLUpVector::changed() {
  const float len = length(up_);
  if (len == 0.0f || !std::isfinite(len))
    up_ = {0, 1, 0};
  else
    up_ = (1.0f / len) * up_;
  // Keep the direction perpendicular to the heading, in the plane it shared with it.
  TVector3f right = cross(up_, dir_);
  // A heading parallel to the old direction leaves no plane to keep, so z is tried as a
  // substitute, then x for a heading along z.
  if (length(right) < 1e-6f) right = cross(up_, TVector3f{0, 0, 1});
  if (length(right) < 1e-6f) right = cross(up_, TVector3f{1, 0, 0});
  const TVector3f d = cross(right, up_);
  dir_ = (1.0f / length(d)) * d;
}

void TGLUpVector::RotateAboutDirection(float degrees) {
  // Rodrigues' rotation of up_ about the unit axis dir_.
  const double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  const auto c = static_cast<float>(std::cos(rad));
  const auto s = static_cast<float>(std::sin(rad));
  const TVector3f k = dir_;
  const TVector3f v = up_;
  const TVector3f rotated = c * v + s * cross(k, v) + ((1 - c) * dot(k, v)) * k;
  // Going through SetVector restores unit length after rounding.
  SetVector(rotated);
}

TGLBaseSceneObject::~TGLBaseSceneObject() {
  // Destroy the children still held, in index order; they no longer point back here.
  std::vector<TGLBaseSceneObject*> children;
  // Emptying the list and clearing the parent links first keeps the children's destructors from
  // calling RemoveChild on this object during the loop.
  children.swap(children_);
  for (TGLBaseSceneObject* child : children) child->parent_ = nullptr;
  for (TGLBaseSceneObject* child : children) delete child;
  if (parent_ != nullptr) parent_->RemoveChild(this);
}

void TGLBaseSceneObject::AddChild(TGLBaseSceneObject* child) {
  if (child == nullptr || child == this) return;
  // Re-adding a current child therefore moves it to the end of the list.
  if (child->parent_ != nullptr) child->parent_->RemoveChild(child);
  child->parent_ = this;
  children_.push_back(child);
}

void TGLBaseSceneObject::RemoveChild(TGLBaseSceneObject* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent_ = nullptr;
}

bool TGLBaseSceneObject::IsVisibleInTree() const {
  for (const TGLBaseSceneObject* o = this; o != nullptr; o = o->parent_)
    if (!o->Visible) return false;
  return true;
}

void TGLBaseSceneObject::SetRollAngle(float degrees) {
  if (degrees == rollAngle_) return;
  // Only the difference is applied: going from 30 to 45 degrees turns the present heading by 15.
  Up.RotateAboutDirection(degrees - rollAngle_);
  rollAngle_ = degrees;
}

TVector3f TGLBaseSceneObject::AbsolutePosition() const {
  TVector3f p = Position;
  for (const TGLBaseSceneObject* o = parent_; o != nullptr; o = o->parent_) p = p + o->Position;
  return p;
}

}  // namespace platform
