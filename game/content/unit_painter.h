#pragma once
// Draws the twelve unit kinds: every animation frame and a portrait, by code. A kind is
// drawn once per side (0 the player's, 1 the enemy's), which differ only in the accent
// colour of a tabard, cape, plume, sash or shield emblem. Art faces left.
#include "engine/core/assets.h"
#include "game/content/unit_kinds.h"

namespace pk::game {

constexpr int kUnitFrameSize = 32;  // square frames, pixels
constexpr int kUnitFramesPerState = 4;
constexpr float kUnitPixelsPerUnit = 16;  // a 32-pixel frame is 2 world units
// Where the unit's position sits in its frame (0..1, y up): just above the feet.
constexpr Vec2 kUnitPivot{0.5f, 0.22f};
constexpr int kPortraitSize = 32;

// One frame of a kind (unitNumber 1..12) for a side.
PixelImage PaintUnitFrame(int unitNumber, int side, AnimState state, int frame);
// All frames of a kind for a side: one row per AnimState, kUnitFramesPerState columns.
PixelImage PaintUnitSheet(int unitNumber, int side);
// Head and shoulders on a framed background.
PixelImage PaintUnitPortrait(int unitNumber);

}  // namespace pk::game
