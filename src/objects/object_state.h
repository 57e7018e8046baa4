#pragma once

// The object table of the current scene and the update passes' state.
struct ObjectData {};
