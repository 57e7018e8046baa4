#pragma once

// Emitters' particle pools, kept beside the object records.
struct ParticleData {};
