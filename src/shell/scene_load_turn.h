#pragma once

struct Engine;

// A loop turn while a scene change is pending: one step of the scene loader with the
// loading screen presented, and, once the scene is complete, its finishing order: 3D flats,
// carried object state, colour keys, clip, and a pending reload or load.
void RunSceneLoadTurn(Engine& e);
// The colour-key mode of the scene's screen settings on its images, the work image and the
// textures that have no alpha of their own.
void ApplySceneColorKeys(Engine& e);
// The clip rectangle from the screen settings, kept inside the back buffer, and the screen
// rectangle the screen clip keeps every later clip inside of.
void ApplySceneClip(Engine& e);
