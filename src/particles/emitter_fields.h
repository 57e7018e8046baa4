/*
 * Gives typed names to the words of an emitter's object record: I32 entries are read as integers,
 * F32 entries as floats, through the record's Get and Set. Settings, values derived by the set-up
 * and running state lie side by side, so the update code keeps its timers, offsets and sums in the
 * same record it takes its settings from. The static_asserts repeat the offsets, so a slip in a
 * declaration stops the build instead of shifting stored data. The two enums give the flag bits of
 * a chain and the outcomes of a hit.
 */
#pragma once
#include "objects/object_record.h"

// The fields of a particle emitter (kinds 15 and 16) in its object record. The record is a
// stored format, so every offset below is part of it. Hundredths are stored integers times
// 0.01; angles are in angle steps. The words from 0x14C up are also the user variables b0 to
// b46, so scripts reach them through another object's variables. The origin, the own and the
// working clip rectangles and the ready flag are declared with the common fields.
namespace field {

inline constexpr I32 emParticles{0x004};  // the pool handle (object number + 1), 0 none
// A request, not a guarantee: EmitterAt limits it to 0 up to the pool's own capacity. A count of
// 500 on a pool of 200 gives 200 usable slots, and -3 gives none.
inline constexpr I32 emCapacity{0x008};
// The particle pass takes the trail length from the pool, so a later change of this word does not
// lengthen the trail it walks.
inline constexpr I32 emTrailLength{0x00C};
// Compared after ageing: with 30, a particle at life 30 becomes 31 and dies. Its life then turns
// to -(trail + 1) and counts up to 0, which frees the slot; a trail of 4 gives -5, so five more
// passes shift the trail while the head no longer moves.
inline constexpr I32 emMaxLife{0x010};
inline constexpr I32 emCount{0x014};
// An emission comes when the raised timer exceeds this, so 0 emits on every active update and 3 on
// every fourth.
inline constexpr I32 emInterval{0x018};
inline constexpr I32 emSpreadX{0x024};
inline constexpr I32 emSpreadXOffset{0x028};
inline constexpr I32 emSpreadY{0x02C};
inline constexpr I32 emSpreadYOffset{0x030};
inline constexpr I32 emDirection{0x034};
inline constexpr I32 emDirRange{0x038};
inline constexpr I32 emDirOffset{0x03C};
inline constexpr I32 emSpeed{0x040};
inline constexpr I32 emSpeedRange{0x044};
inline constexpr I32 emSpeedOffset{0x048};
inline constexpr I32 emSteerX{0x04C};
inline constexpr I32 emSteerY{0x050};
inline constexpr I32 emHeadRed{0x054};
inline constexpr I32 emHeadGreen{0x058};
inline constexpr I32 emHeadBlue{0x05C};
inline constexpr I32 emTailRed{0x068};
inline constexpr I32 emTailGreen{0x06C};
inline constexpr I32 emTailBlue{0x070};
inline constexpr I32 emTurn{0x074};
inline constexpr I32 emSpeedChange{0x078};
inline constexpr I32 emWobbleX{0x07C};
inline constexpr I32 emWobbleXOffset{0x080};
inline constexpr I32 emWobbleY{0x084};
inline constexpr I32 emWobbleYOffset{0x088};
// Each update adds a random fraction of this less the offset, truncated, to the drift sum. With 10
// and an offset of 5 the change lies between -5 and 4.
inline constexpr I32 emDriftX{0x08C};
inline constexpr I32 emDriftXOffset{0x090};
inline constexpr I32 emDriftY{0x094};
inline constexpr I32 emDriftYOffset{0x098};
inline constexpr I32 emTimeScale{0x09C};
inline constexpr I32 emAccelY{0x0A0};
inline constexpr I32 emAccelX{0x0A4};
inline constexpr I32 emSegments{0x0A8};
inline constexpr I32 emSegmentStep{0x0AC};
// Index into the motion table; a number outside it leaves particles unmoved, though they still
// age. 11 makes a mirror, which emits nothing and draws the particles of emSource; 12 has its
// script prepared before the pass.
inline constexpr I32 emMotionStyle{0x0B0};
// Sprite styles need a nonzero emSprite, or the whole pass is skipped, ageing included. The other
// styles run inside the back buffer lock.
inline constexpr I32 emDrawStyle{0x0B4};
// The object that supplies the draw offset; 0 leaves the offset at (0, 0).
inline constexpr I32 emLink{0x0B8};
inline constexpr I32 emSteerTarget{0x0BC};
inline constexpr I32 emTimer{0x0C0};
inline constexpr I32 emOneShot{0x0C4};
// Falls by one when a life counts up to 0. At 0 the pass is skipped, so a count that is too low
// would leave particles frozen in their slots. A mirror tests the count of its source.
inline constexpr I32 emLive{0x0C8};
// Tested after the timer and emission, so a filtered frame can still emit but skips the offsets,
// the drift and the pass.
inline constexpr I32 emParity{0x0CC};
// A derived value: changing the head or tail colours has no effect on the steps until the set-up
// runs again, which an emission does only while emReady is 0.
inline constexpr F32 emTrailStepRed{0x0D0};
inline constexpr F32 emTrailStepGreen{0x0D4};
inline constexpr F32 emTrailStepBlue{0x0D8};
inline constexpr I32 emOffsetX{0x0DC};
inline constexpr I32 emOffsetY{0x0E0};
inline constexpr F32 emScale{0x0E4};
inline constexpr I32 emDriftSumX{0x0E8};
inline constexpr I32 emDriftSumY{0x0EC};
inline constexpr F32 emLifeStepRed{0x0F0};
inline constexpr F32 emLifeStepGreen{0x0F4};
inline constexpr F32 emLifeStepBlue{0x0F8};
inline constexpr I32 emSprite{0x0FC};
inline constexpr I32 emCircle{0x100};
inline constexpr I32 emRadiusMax{0x104};
inline constexpr I32 emRadius{0x108};
inline constexpr I32 emCircleAngle{0x10C};
inline constexpr I32 emCircleStep{0x110};
inline constexpr I32 emCircleFan{0x114};
inline constexpr I32 emCircleRange{0x118};
inline constexpr I32 emCircleRangeOffset{0x11C};
inline constexpr I32 emDirStep{0x120};
inline constexpr I32 emDirFan{0x124};
// With a link, nonzero takes the negated cXnpos and cYnpos of the linked object as the offset; 0
// takes its dXdwpos and dYdwpos plus the centre offsets.
inline constexpr I32 emMap{0x128};
inline constexpr I32 emTileLow{0x12C};
inline constexpr I32 emTileHigh{0x130};
inline constexpr I32 emBounce{0x134};
inline constexpr I32 emResponse{0x138};
// Read for motion style 11. When it names no emitter, nothing is drawn.
inline constexpr I32 emSource{0x13C};
inline constexpr I32 emClip{0x140};
inline constexpr I32 emSpriteAngle{0x168};  // bit 0 follow the heading, bit 1 spin with age
inline constexpr I32 emInward{0x16C};
inline constexpr I32 emEvent{0x170};
inline constexpr I32 emBlendFade{0x174};
inline constexpr I32 emBlendHead{0x178};
inline constexpr I32 emBlendTail{0x17C};
inline constexpr F32 emBlendTrailStep{0x180};
inline constexpr F32 emBlendLifeStep{0x184};
// 0 means no limit. A sum past it on either side is set back to the limit less the step: with
// limit 100 and step 10, 104 becomes 90 and -104 becomes -90.
inline constexpr I32 emDriftLimitX{0x188};
inline constexpr I32 emDriftLimitY{0x18C};
inline constexpr I32 emMinLinear{0x190};
inline constexpr I32 emMagLinear{0x194};
inline constexpr I32 emDirCentre{0x198};
inline constexpr I32 emCircleCentre{0x19C};
// Only the value 1 turns culling on. A living particle outside gets life -1, which the ageing in
// the same pass raises to 0: the slot is freed at once, with no chain A and no trail run-out.
inline constexpr I32 emCull{0x1A0};
// Widens the clip rectangle on each side for the test of the head's position. With 16 and a clip
// from 0 to 640, x from -16 to 655 is kept.
inline constexpr I32 emCullMargin{0x1A4};
inline constexpr I32 emSpeedMax{0x1A8};
inline constexpr I32 emSpeedMin{0x1AC};
inline constexpr I32 emSpeedStep{0x1B0};
inline constexpr I32 emDirPreStep{0x1B4};
inline constexpr I32 emAimTarget{0x1B8};
// 1 holds particles in place on screen on both axes, 2 on x only, 3 on y only. The previous offset
// less the new one is added: when the offset goes from 100 to 90, a particle at 50 moves to 60 and
// still shows at 150.
inline constexpr I32 emFollow{0x1BC};
inline constexpr I32 emSpawnChain{0x1C0};
inline constexpr I32 emSpawnChainCount{0x1C4};
inline constexpr I32 emSpawnChainFlags{0x1C8};
// Fired at death by age, from a copy of the particle taken before its life is overwritten. The
// fired emission may change objects or pools, so the pass looks the emitter up again before the
// next slot.
inline constexpr I32 emChainA{0x1CC};
inline constexpr I32 emChainACount{0x1D0};
inline constexpr I32 emChainAFlags{0x1D4};
// The pass also starts here, clamped to the usable slots, and wraps: with 8 slots and a cursor of
// 6 it visits 6, 7, then 0 to 5. This sets the drawing order.
inline constexpr I32 emCursor{0x1D8};
// Must be saved before the new draw offset is computed, or emFollow would see no difference.
inline constexpr I32 emPrevOffsetX{0x1DC};
inline constexpr I32 emPrevOffsetY{0x1E0};
inline constexpr I32 emZoomFade{0x1E4};
inline constexpr I32 emZoomHead{0x1E8};
inline constexpr I32 emZoomTail{0x1EC};
inline constexpr F32 emZoomTrailStep{0x1F0};
inline constexpr F32 emZoomLifeStep{0x1F4};
inline constexpr I32 emSpin{0x1F8};
inline constexpr I32 emChainB{0x1FC};
inline constexpr I32 emChainBCount{0x200};
inline constexpr I32 emChainBFlags{0x204};

static_assert(emParticles.offset == 0x004 && emCapacity.offset == 0x008 &&
              emTrailLength.offset == 0x00C && emMaxLife.offset == 0x010);
// The origin fields are declared elsewhere; checking them here ties them to their place between
// emInterval and emSpreadX.
static_assert(emCount.offset == 0x014 && emInterval.offset == 0x018 && emOriginX.offset == 0x01C &&
              emOriginY.offset == 0x020);
static_assert(emSpreadX.offset == 0x024 && emSpreadXOffset.offset == 0x028 &&
              emSpreadY.offset == 0x02C && emSpreadYOffset.offset == 0x030);
static_assert(emDirection.offset == 0x034 && emDirRange.offset == 0x038 &&
              emDirOffset.offset == 0x03C);
static_assert(emSpeed.offset == 0x040 && emSpeedRange.offset == 0x044 &&
              emSpeedOffset.offset == 0x048);
static_assert(emSteerX.offset == 0x04C && emSteerY.offset == 0x050);
static_assert(emHeadRed.offset == 0x054 && emHeadGreen.offset == 0x058 &&
              emHeadBlue.offset == 0x05C);
static_assert(emTailRed.offset == 0x068 && emTailGreen.offset == 0x06C &&
              emTailBlue.offset == 0x070);
static_assert(emTurn.offset == 0x074 && emSpeedChange.offset == 0x078);
static_assert(emWobbleX.offset == 0x07C && emWobbleXOffset.offset == 0x080 &&
              emWobbleY.offset == 0x084 && emWobbleYOffset.offset == 0x088);
static_assert(emDriftX.offset == 0x08C && emDriftXOffset.offset == 0x090 &&
              emDriftY.offset == 0x094 && emDriftYOffset.offset == 0x098);
static_assert(emTimeScale.offset == 0x09C && emAccelY.offset == 0x0A0 && emAccelX.offset == 0x0A4);
static_assert(emSegments.offset == 0x0A8 && emSegmentStep.offset == 0x0AC);
static_assert(emMotionStyle.offset == 0x0B0 && emDrawStyle.offset == 0x0B4 &&
              emLink.offset == 0x0B8 && emSteerTarget.offset == 0x0BC);
static_assert(emTimer.offset == 0x0C0 && emOneShot.offset == 0x0C4 && emLive.offset == 0x0C8 &&
              emParity.offset == 0x0CC);
static_assert(emTrailStepRed.offset == 0x0D0 && emTrailStepGreen.offset == 0x0D4 &&
              emTrailStepBlue.offset == 0x0D8);
static_assert(emOffsetX.offset == 0x0DC && emOffsetY.offset == 0x0E0 && emScale.offset == 0x0E4);
static_assert(emDriftSumX.offset == 0x0E8 && emDriftSumY.offset == 0x0EC);
static_assert(emLifeStepRed.offset == 0x0F0 && emLifeStepGreen.offset == 0x0F4 &&
              emLifeStepBlue.offset == 0x0F8);
static_assert(emSprite.offset == 0x0FC && emCircle.offset == 0x100 && emRadiusMax.offset == 0x104 &&
              emRadius.offset == 0x108);
static_assert(emCircleAngle.offset == 0x10C && emCircleStep.offset == 0x110 &&
              emCircleFan.offset == 0x114);
static_assert(emCircleRange.offset == 0x118 && emCircleRangeOffset.offset == 0x11C);
static_assert(emDirStep.offset == 0x120 && emDirFan.offset == 0x124);
static_assert(emMap.offset == 0x128 && emTileLow.offset == 0x12C && emTileHigh.offset == 0x130);
static_assert(emBounce.offset == 0x134 && emResponse.offset == 0x138 && emSource.offset == 0x13C &&
              emClip.offset == 0x140);
static_assert(emSpriteAngle.offset == 0x168 && emInward.offset == 0x16C && emEvent.offset == 0x170);
static_assert(emBlendFade.offset == 0x174 && emBlendHead.offset == 0x178 &&
              emBlendTail.offset == 0x17C);
static_assert(emBlendTrailStep.offset == 0x180 && emBlendLifeStep.offset == 0x184);
static_assert(emDriftLimitX.offset == 0x188 && emDriftLimitY.offset == 0x18C);
static_assert(emMinLinear.offset == 0x190 && emMagLinear.offset == 0x194);
static_assert(emDirCentre.offset == 0x198 && emCircleCentre.offset == 0x19C);
static_assert(emCull.offset == 0x1A0 && emCullMargin.offset == 0x1A4);
static_assert(emSpeedMax.offset == 0x1A8 && emSpeedMin.offset == 0x1AC &&
              emSpeedStep.offset == 0x1B0);
static_assert(emDirPreStep.offset == 0x1B4 && emAimTarget.offset == 0x1B8 &&
              emFollow.offset == 0x1BC);
static_assert(emSpawnChain.offset == 0x1C0 && emSpawnChainCount.offset == 0x1C4 &&
              emSpawnChainFlags.offset == 0x1C8);
static_assert(emChainA.offset == 0x1CC && emChainACount.offset == 0x1D0 &&
              emChainAFlags.offset == 0x1D4);
static_assert(emCursor.offset == 0x1D8 && emPrevOffsetX.offset == 0x1DC &&
              emPrevOffsetY.offset == 0x1E0);
static_assert(emZoomFade.offset == 0x1E4 && emZoomHead.offset == 0x1E8 &&
              emZoomTail.offset == 0x1EC);
static_assert(emZoomTrailStep.offset == 0x1F0 && emZoomLifeStep.offset == 0x1F4 &&
              emSpin.offset == 0x1F8);
static_assert(emChainB.offset == 0x1FC && emChainBCount.offset == 0x200 &&
              emChainBFlags.offset == 0x204);
static_assert(emClipRectLeft.offset == 0x158 && emReady.offset == 0x154);
// The emitter's words from 0x14C up are the user variables b0 on.
static_assert(emClipRight.offset == kB0 && emSpriteAngle.offset == kB0 + 4 * 7 &&
              emChainBFlags.offset == kB0 + 4 * 46);

}  // namespace field

// ChainFlags: what a chained emitter takes from the particle that fires it.
enum ChainFlag : int32_t {
  // The flags combine as bits: 3 hands over both heading and speed, 0 leaves the target's own
  // values.
  kChainHeading = 1,  // its emDirection from the particle's heading
  // Stored in hundredths and truncated: 2.5 pixels a frame becomes 250.
  kChainSpeed = 2,    // its emSpeed from the particle's speed
};

// CollisionResponse: what a hit of a particle does.
enum CollisionResponse : int32_t {
  kResponseBounce = 0,
  kResponseKill = 1,
  kResponseChainAKill = 2,
  kResponseChainBBounce = 3,
  kResponseChainBKill = 4,
  kResponseChainsKill = 5,
};
