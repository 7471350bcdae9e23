// The object renderer: transforms that pose a mesh, depth-buffered triangle fills, the
// object renderers, and the dots, wireframe and particle renderers.
#pragma once

#include <cstdint>
#include <vector>

#include "common/pixel.h"
#include "render3d/records.h"

using Angle100 = float;           // an angle in hundredths of a radian: 157 is 1.57 rad
using ScreenCoord = std::int16_t; // a screen pixel coordinate; may lie off the screen
using DepthUnit = std::int16_t;   // a depth in whole units, larger is nearer
using Depth8 = std::int16_t;      // a DepthBuffer entry: 8 x depth, -16000 when empty

// A cloud of points: the floating-point twin of Object3D. Every value is in whole units.
struct Particle3 {
    float x, y, z;
};

struct ParticleSet {
    float count;               // used after truncation toward zero
    float position[3];         // used after truncation toward zero
    std::uint32_t reserved[3]; // nothing reads or writes them
    Particle3 *particles;      // count entries, relative to the position
};

// One drawing-order entry: a particle index and two words that travel with it.
struct ParticleOrderEntry {
    std::int32_t index;
    std::uint32_t carried[2];
};

struct ParticleOrder {
    std::int32_t count;
    ParticleOrderEntry *entries;
};

// ---- Transforms: each changes the records in place, and turns and scalings accumulate.

// position <- (x, y, z), each truncated toward zero.
void placeObject(Object3D &object, float x, float y, float z);
// position += (dx, dy, dz); a wider value passed here keeps its low 16 bits.
void moveObject(Object3D &object, std::int16_t dx, std::int16_t dy, std::int16_t dz);
// Every vertex coordinate <- truncate(coordinate x factor), formed in double precision.
void scaleObject(Object3D &object, float factor);
// Turns the vertices, the first (low 16 bits of vertexCount) vertex normals and every face
// normal about the origin: in the x-y plane by a, then x-z by b, then y-z by c.
void rotateObject(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, Angle100 a, Angle100 b,
                  Angle100 c);

// ---- Triangle fills over a 320x240 DepthBuffer (entry y * 320 + x) and screen.
// The top row of a triangle and the right end of each span are never drawn; column 319 is
// never written. Texture coordinates are whole texels; the texture has a row pitch of 256.

// Stores the triangle's depth where it is nearer than the stored entry.
void fillDepthTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1, ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                       ScreenCoord x3, ScreenCoord y3, DepthUnit z3, Depth8 *depth);
// Copies texels where the triangle's depth equals the stored entry exactly.
void fillTexturedTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1, ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                          ScreenCoord x3, ScreenCoord y3, DepthUnit z3, TexelCoord u1, TexelCoord v1, TexelCoord u2,
                          TexelCoord v2, TexelCoord u3, TexelCoord v3, const Depth8 *depth, const Pixel32 *texture,
                          Pixel32 *screen);
// Adds texels (per channel, saturating at 255) where the depth equals the stored entry.
void fillTexturedAddTriangle(ScreenCoord x1, ScreenCoord y1, DepthUnit z1, ScreenCoord x2, ScreenCoord y2, DepthUnit z2,
                             ScreenCoord x3, ScreenCoord y3, DepthUnit z3, TexelCoord u1, TexelCoord v1, TexelCoord u2,
                             TexelCoord v2, TexelCoord u3, TexelCoord v3, const Depth8 *depth, const Pixel32 *texture,
                             Pixel32 *screen);

// ---- Object renderers: every face whose corners all lie below the near limit (130; 150 for
// renderEnvMappedAdd) is projected and filled, whichever way it faces. The face normals do
// not influence the picture. Run renderDepth for a mesh before its colour renderers.

// A vertex as the face renderers project it: screen pixels and its whole depth.
struct ProjectedCorner {
    ScreenCoord x, y;
    DepthUnit z;
    bool operator==(const ProjectedCorner &) const = default;
};

// The rows a face reached in a depth pass: top .. bottom, none when top > bottom.
struct FaceRows {
    std::int16_t top, bottom;
};

// What a depth pass leaves for the colour passes of the same mesh. Handed to renderDepth, the
// record keeps where the pass put the mesh (its position and vertices, and the projected
// corner of every vertex) and, for each face, the rows where the face's depth came out at
// least the stored entry at some pixel.
// Depth entries only ever rise, so everywhere else the face fails a later colour pass's
// equal-depth test: a colour renderer handed the record walks only those rows, passes over a
// face that reached none, and narrows the face's rows to those where a pixel's depth matched
// (no later pass can match anywhere else either). It does so only when the record is of the
// same faces, object and depth buffer and the mesh stands where it stood in the depth pass
// (the same position and vertices, so the corners are the record's and need no projection);
// otherwise, and for a face the depth pass did not fill, it draws as without the record. The
// record holds while nothing but depth passes writes the depth buffer: hand it to no colour
// pass after the buffer has been cleared. Its storage is kept from pass to pass.
struct DepthPassRecord {
    const FaceList *faces = nullptr;
    const Object3D *object = nullptr;
    const Depth8 *depth = nullptr;
    WholeUnit position[3] = {};
    std::vector<Vertex3> vertices;        // per vertex, as they were
    std::vector<ProjectedCorner> corners; // per vertex
    std::vector<FaceRows> rows;           // per face
    // How the colour passes' test for hidden faces has gone: whether the last pass that ran it
    // found enough of them to pay, and how many passes have left it out since.
    bool hiddenTestPays = true;
    int passesUntested = 0;
};

void renderDepth(const FaceList &faces, const Object3D &object, const NormalList &faceNormals, Depth8 *depth,
                 DepthPassRecord *record = nullptr);
void renderTextured(const FaceList &faces, const Object3D &object, const UvList &uvs, const UvFaceList &uvFaces,
                    const NormalList &faceNormals, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                    DepthPassRecord *record = nullptr);
void renderTexturedAdd(const FaceList &faces, const Object3D &object, const UvList &uvs, const UvFaceList &uvFaces,
                       const NormalList &faceNormals, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                       DepthPassRecord *record = nullptr);
void renderEnvMapped(const FaceList &faces, const Object3D &object, const NormalList &faceNormals,
                     const NormalList &vertexNormals, const Depth8 *depth, const Pixel32 *environmentMap,
                     Pixel32 *screen, DepthPassRecord *record = nullptr);
void renderEnvMappedAdd(const FaceList &faces, const Object3D &object, const NormalList &faceNormals,
                        const NormalList &vertexNormals, const Depth8 *depth, const Pixel32 *environmentMap,
                        Pixel32 *screen, DepthPassRecord *record = nullptr);

// ---- Dots, wireframe and particles: no depth buffer.

// Each vertex as one pixel (red 178, green 229, blue 255), at two thirds of the face scale.
void renderDots(const Object3D &object, Pixel32 *screen);
// Each face as an additive triangle outline in the given colour.
void renderWireframe(const FaceList &faces, const Object3D &object, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue, Pixel32 *screen);
// Each particle as the 400x400 sprite added at a depth-dependent scale.
void renderParticles(const ParticleSet &particles, Pixel32 *screen, const Pixel32 *sprite);
// One pass of an exchange sort toward ascending particle z (farthest first), over
// k = 1 .. count - 1 forward, or k = count - 1 .. 1 backward.
void sortParticlesForward(ParticleOrder &order, const ParticleSet &particles);
void sortParticlesBackward(ParticleOrder &order, const ParticleSet &particles);
