#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "platform/scene/vector.h"

namespace platform {

// A unit heading: every component assignment renormalises the whole vector (zero becomes
// (0, 1, 0)) and recomputes the perpendicular direction, as the game's motion relies on.
class TGLUpVector {
 public:
  float X() const { return up_.x; }
  float Y() const { return up_.y; }
  float Z() const { return up_.z; }
  TVector3f AsVector() const { return up_; }
  TVector3f Direction() const { return dir_; }

  void SetX(float v) {
    up_.x = v;
    changed();
  }
  void SetY(float v) {
    up_.y = v;
    changed();
  }
  void SetZ(float v) {
    up_.z = v;
    changed();
  }
  void SetVector(TVector3f v) {
    up_ = v;
    changed();
  }

  // Rotates the heading about the current direction, counter-clockwise seen from the camera.
  void RotateAboutDirection(float degrees);

 private:
  void changed();
  TVector3f up_{0, 1, 0};
  TVector3f dir_{0, 0, 1};
};

// Base of everything in the scene tree. A parent destroys the children it still has;
// destroying a child detaches it from its parent.
class TGLBaseSceneObject {
 public:
  explicit TGLBaseSceneObject(TGLBaseSceneObject* owner = nullptr) : owner_(owner) {}
  virtual ~TGLBaseSceneObject();
  TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
  TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

  TGLBaseSceneObject* Owner() const { return owner_; }
  TGLBaseSceneObject* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TGLBaseSceneObject* Children(int i) const { return children_[static_cast<std::size_t>(i)]; }
  const std::vector<TGLBaseSceneObject*>& ChildList() const { return children_; }

  // Appends child (detaching it from a former parent); from now on this object destroys it
  // unless it leaves first.
  void AddChild(TGLBaseSceneObject* child);
  void RemoveChild(TGLBaseSceneObject* child);  // detaches without destroying

  // Create-as-child: constructs T with this object as owner and appends it.
  template <class T, class... Args>
  T* AddNewChild(Args&&... args) {
    auto obj = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* raw = obj.get();
    AddChild(obj.release());
    return raw;
  }

  // Shown (and pickable) only when this object and all its ancestors are visible.
  bool IsVisibleInTree() const;

  TVector3f Position;
  TVector3f Scale{1, 1, 1};
  TGLUpVector Up;
  bool Visible = true;

  TVector3f Direction() const { return Up.Direction(); }
  float RollAngle() const { return rollAngle_; }
  void SetRollAngle(float degrees);

  // Absolute position: parents add their positions (the game's parents have no rotation
  // or scale).
  TVector3f AbsolutePosition() const;

 private:
  TGLBaseSceneObject* owner_;
  TGLBaseSceneObject* parent_ = nullptr;
  std::vector<TGLBaseSceneObject*> children_;
  float rollAngle_ = 0;
};

// Root of a scene tree; draws nothing itself.
class TGLScene : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
};

// Invisible grouping node.
class TGLDummyCube : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  float CubeSize = 1;
};

}  // namespace platform
