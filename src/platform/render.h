#pragma once

#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace telvanor {

// A look for a surface: a name the renderer draws by (the shader and its art), a colour,
// and named float properties that the shader reads as uniforms ("_ShineLocation").
class Material {
  public:
    explicit Material(std::string name, glm::vec4 color = glm::vec4(1.0f))
        : name_(std::move(name)), color_(color) {}

    const std::string& Name() const { return name_; }
    const glm::vec4& Color() const { return color_; }

    void SetFloat(std::string_view property, float value);
    // The property's value, or 0 if it was never set.
    float GetFloat(std::string_view property) const;
    bool HasFloat(std::string_view property) const { return floats_.contains(property); }
    const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }

  private:
    std::string name_;
    glm::vec4 color_;
    std::map<std::string, float, std::less<>> floats_;
};

// Draws a mesh of its object with a material. Materials are shared between renderers
// until one asks for its own: OwnMaterial() makes a private copy on first use, so changing
// it leaves every other renderer as it was.
class MeshRenderer final : public CopyableComponent<MeshRenderer> {
  public:
    std::string mesh = "cube";  // which shape the frontend draws
    bool visible = true;

    // Uses a shared material (and drops any own copy). The shared material shown until then
    // is kept as the one before, when it differs.
    void SetMaterial(std::shared_ptr<Material> material) {
        if (material != shared_) {
            before_ = std::move(shared_);
        }
        shared_ = std::move(material);
        own_.reset();
    }
    const std::shared_ptr<Material>& SharedMaterial() const { return shared_; }
    // The shared material shown before the last change of it (null before any), which the
    // looks draw a change from (a window's dirt wiped off as it turns clean).
    const Material* MaterialBefore() const { return before_.get(); }
    // This renderer's own copy of its material, made on first use.
    Material& OwnMaterial();
    bool HasOwnMaterial() const { return own_ != nullptr; }
    // What is drawn: the own copy if there is one, else the shared material (may be null).
    const Material* CurrentMaterial() const { return own_ ? own_.get() : shared_.get(); }

    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other)
        : CopyableComponent(other),
          mesh(other.mesh),
          visible(other.visible),
          shared_(other.shared_),
          own_(other.own_ ? std::make_shared<Material>(*other.own_) : nullptr),
          before_(other.before_) {}

  private:
    std::shared_ptr<Material> shared_;
    std::shared_ptr<Material> own_;
    std::shared_ptr<Material> before_;
};

// The view the frontend draws the scene from: its object's transform, a perspective
// projection with this vertical field of view.
class Camera final : public CopyableComponent<Camera> {
  public:
    float verticalFieldOfView = 60.0f;  // degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
};

}  // namespace telvanor
