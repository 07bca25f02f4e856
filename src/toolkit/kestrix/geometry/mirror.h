// Mirrors and quarter turns of a picture, in place.
//
// A mirror is two steps: a permutation of the tile slots in the directory, then one transform of
// every real tile through a scratch tile, so that no tile is allocated and marker tiles are never
// touched. Quarter turns are two mirrors. With R and C the height and width rounded up to whole
// tiles, pixel (x, y) goes to (x, R - 1 - y) (horizontal mirror, height becomes R), (C - 1 - x, y)
// (vertical mirror, width becomes C), (y, x) (diagonal mirror, resolutions exchanged), (R - 1 - y,
// x) (Rotate90, clockwise on the screen), (C - 1 - x, R - 1 - y) (Rotate180) and (y, C - 1 - x)
// (Rotate270). Every operation refuses a picture that records undo (error 3 under its own name).
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

using MirrorDirectoryStep = int (*)(TPicture* picture);
using MirrorTileStep = void (*)(const TileWord* source, TileWord* destination);

// The directory step, then the tile step over every real tile. 1 done; 0 refused or failed.
int MirrorTPicture(TPicture* picture, MirrorDirectoryStep directoryStep, MirrorTileStep tileStep);

// Directory steps.
int MirrorHorizontalDirectory(TPicture* picture);
int MirrorVerticalDirectory(TPicture* picture);
// Needs a temporary directory: 0 with error 1 when it cannot be allocated, nothing changed.
int MirrorDiagonalDirectory(TPicture* picture);

// Tile steps from a source tile into a destination tile.
void TileReverseRows(const TileWord* source, TileWord* destination);
void TileReverseBits(const TileWord* source, TileWord* destination);
// The destination must be white on entry.
void TileTranspose(const TileWord* source, TileWord* destination);

int MirrorHorizontalTPicture(TPicture* picture);
int MirrorVerticalTPicture(TPicture* picture);
int MirrorDiagonalTPicture(TPicture* picture);
// 0 with error 19 when the diagonal step cannot get its memory; the picture is as before.
int Rotate90TPicture(TPicture* picture);
int Rotate180TPicture(TPicture* picture);
int Rotate270TPicture(TPicture* picture);
// Exchanges the picture's shape without moving any slot: correct only when all slots are alike
// (a cleared picture that must take its transposed shape when the diagonal mirror failed).
void MirrorDiagonaTPicturePanic(TPicture* picture);

}  // namespace zun::kestrix
