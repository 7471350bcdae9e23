// The wireframe renderer: each face of a mesh as an additive triangle outline.
#include <cstdint>

#include "common/config.h"
#include "fx/fx.h"
#include "render3d/projection_local.h"
#include "render3d/render3d.h"

using namespace render3d_detail;

// Projects the faces in list order and adds the outline of each accepted one to the screen without
// a depth buffer, so an edge shared by two drawn faces is added twice.
void renderWireframe(const FaceList &faces, const Object3D &object, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue, Pixel32 *screen)
{
    const Origin o = originOf(object);
    // One record reused for every face; its corners are read only after projectFace returns true.
    FillTriangle p;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        if (projectFace(faces.faces[i], object, o, kNearLimitPoints, p))
            drawTriangleOutlineAddClipped(p.corner[0].x, p.corner[0].y, p.corner[1].x, p.corner[1].y, p.corner[2].x,
                                          p.corner[2].y, red, green, blue, screen);
    }
}
