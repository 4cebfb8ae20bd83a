#pragma once
// The game's picture loading: the texture loader at the display scale the window chose.
#include <string>

#include "media/texture_loader.h"
#include "platform/scene/material.h"

// Loads a picture file into a scene material (see media/texture_loader.h), taking the
// twice-size "@2x" file on a screen the application opened at a scale of 2 or more.
void LoadTexture(const std::string& fileName, platform::TGLMaterial& material);
