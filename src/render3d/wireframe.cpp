// The wireframe renderer: each face of a mesh as an additive triangle outline.
#include <cstdint>

#include "common/config.h"
#include "fx/fx.h"
#include "render3d/render3d.h"

void renderWireframe(const FaceList &faces, const Object3D &object, std::uint8_t red,
                     std::uint8_t green, std::uint8_t blue, Pixel32 *screen)
{
    const int px = static_cast<std::int16_t>(object.position[0]);
    const int py = static_cast<std::int16_t>(object.position[1]);
    const int pz = static_cast<std::int16_t>(object.position[2]);
    const Vertex3 *v = object.vertices;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        const Triangle16 &f = faces.faces[i];
        const Vertex3 *corner[3] = {&v[f.a], &v[f.b], &v[f.c]};
        std::int32_t x[3], y[3];
        bool tooNear = false;
        for (int k = 0; k < 3 && !tooNear; ++k) {
            // The depth is tested before it is used as a divisor: 150 - depth stays positive.
            const auto d = static_cast<std::int16_t>((corner[k]->z >> 16) + pz);
            if (d >= kNearLimitPoints) {
                tooNear = true;
                break;
            }
            const std::int32_t divisor = kEyeDistance - d;
            const auto sx = static_cast<std::int16_t>((((corner[k]->x >> 16) + px) * kEyeDistance) / divisor);
            const auto sy = static_cast<std::int16_t>((((corner[k]->y >> 16) + py) * kEyeDistance) / divisor);
            x[k] = static_cast<std::int16_t>(sx + kScreenCentreX);
            y[k] = static_cast<std::int16_t>(sy + kScreenCentreY);
        }
        if (!tooNear)
            drawTriangleOutlineAddClipped(x[0], y[0], x[1], y[1], x[2], y[2], red, green, blue, screen);
    }
}
