#pragma once
#include <istream>
#include <string>

#include "platform/scene/material.h"

// Loads a picture file into a scene material, set up for an unlit picture with
// transparency. At a display scale of 2 or more the "@2x" file beside it is read where there
// is one. A missing file (or a directory of that name) leaves the material untouched; an
// unreadable, non-PNG or damaged file throws std::runtime_error naming the file.
// The game's own LoadTexture(fileName, material) (app/textures.h) passes the window's scale.
void LoadTexture(const std::string& fileName, platform::TGLMaterial& material, int displayScale);

// The same from an open, seekable stream (read from position 0). The material settings are
// written before the picture is decoded, so a damaged picture leaves them set.
void LoadTextureFromStream(std::istream& stream, platform::TGLMaterial& material);
