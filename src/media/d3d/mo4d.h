#pragma once

struct Engine;

// The 3D layer.
namespace mo4D {

int Init(Engine& e);
void Release(Engine& e);

}  // namespace mo4D
