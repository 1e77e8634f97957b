#pragma once

// Synthetic faces: a head and shoulders drawn from a seed, so each seed gives a
// different person and the same seed the same one.

#include <QByteArray>

namespace zemtal::sim {

// A JPEG picture of side × side pixels.
QByteArray drawFaceJpeg(quint32 seed, int side);

} // namespace zemtal::sim
