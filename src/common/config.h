// Screen, depth-buffer and renderer constants shared by every subsystem.
#pragma once

#include <cstdint>

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kScreenPixels = kScreenWidth * kScreenHeight; // 76 800
constexpr int kScreenCentreX = 160;
constexpr int kScreenCentreY = 120;

// The scenes of the sequence (scenes/sequence.h), one for each part of the soundtrack.
constexpr int kSceneCount = 9;

constexpr int kTextureSize = 256; // row pitch of every texture, in texels

// Depth buffer entries hold 8 x depth; a cleared entry is 8 x the far limit -2000.
constexpr std::int16_t kDepthCleared = -16000;
constexpr int kDepthFarLimit = -2000;

// Eye distance: a point at depth z is scaled by 150 / (150 - z).
constexpr int kEyeDistance = 150;
// Faces with a corner at this depth or nearer are skipped by the face renderers.
constexpr int kNearLimitFaces = 130;
// Dots and wireframe corners at this depth or nearer are skipped.
constexpr int kNearLimitPoints = 150;

// The water field is a 256 x 256 grid inside a buffer of one screen's entries.
constexpr int kWaterEntries = kScreenPixels;
