// Dots and particles, drawn without the depth buffer, and the passes that order particles.
#include <cstdint>
#include <utility>

#include "common/config.h"
#include "fx/fx.h"
#include "render3d/projection_local.h"
#include "render3d/render3d.h"

using namespace render3d_detail;

namespace {

// Dots use a factor of 100 instead of the faces' 150: they come out at two thirds of the size.
constexpr int kDotFactor = 100;
constexpr Pixel32 kDotColour = pack(178, 229, 255); // 255 x 0.7 and 255 x 0.9 truncated, and 255

// Particles see from an eye at depth 100.
constexpr int kParticleEye = 100;
constexpr int kSpriteSize = 400;

} // namespace

void renderDots(const Object3D &object, Pixel32 *screen)
{
    const Origin o = originOf(object);
    const std::int16_t n = static_cast<std::int16_t>(object.vertexCount);
    const Vertex3 *v = object.vertices;
    for (std::int16_t i = 0; i < n; ++i) {
        const DepthUnit d = depthOf(v[i], o);
        if (d >= kNearLimitPoints)
            continue;
        const ScreenCorner s = project(v[i], o, d, kDotFactor);
        // Column 0 and row 0 are left out.
        if (s.x > 0 && s.x < kScreenWidth && s.y > 0 && s.y < kScreenHeight)
            screen[s.y * kScreenWidth + s.x] = kDotColour;
    }
}

void renderParticles(const ParticleSet &particles, Pixel32 *screen, const Pixel32 *sprite)
{
    const auto n = static_cast<std::int32_t>(particles.count);
    const auto px = static_cast<std::int32_t>(particles.position[0]);
    const auto py = static_cast<std::int32_t>(particles.position[1]);
    const auto pz = static_cast<std::int32_t>(particles.position[2]);
    for (std::int32_t i = 0; i < n; ++i) {
        const Particle3 &p = particles.particles[i];
        // Integer plus float is a float sum, truncated toward zero.
        const auto d = static_cast<std::int32_t>(static_cast<float>(pz) + p.z);
        if (d >= kParticleEye)
            continue;
        const auto divisor = static_cast<float>(kParticleEye - d);
        const auto sx = static_cast<std::int32_t>(p.x * 100.0f / divisor + static_cast<float>(px));
        const auto sy = static_cast<std::int32_t>(p.y * 100.0f / divisor + static_cast<float>(py));
        // 0 at depth -127 (the blit then draws nothing), about 0.0199 at 0, about 0.0355 at 99.
        const auto scale = static_cast<float>((d + 127) / 255.0 * 0.04);
        blitScaledAdd(sprite, kSpriteSize, kSpriteSize, scale, scale, sx + kScreenCentreX, sy + kScreenCentreY, screen);
    }
}

namespace {

// The sort key of an order entry: the z of its particle (the set's position not added),
// truncated toward zero.
inline std::int32_t keyOf(const ParticleOrderEntry &e, const ParticleSet &particles)
{
    return static_cast<std::int32_t>(particles.particles[e.index].z);
}

// Exchanges entries k - 1 and k (all three words) if they are out of ascending key order.
inline void orderPair(ParticleOrderEntry *e, std::int32_t k, const ParticleSet &particles)
{
    if (keyOf(e[k - 1], particles) > keyOf(e[k], particles))
        std::swap(e[k - 1], e[k]);
}

} // namespace

void sortParticlesForward(ParticleOrder &order, const ParticleSet &particles)
{
    for (std::int32_t k = 1; k < order.count; ++k)
        orderPair(order.entries, k, particles);
}

void sortParticlesBackward(ParticleOrder &order, const ParticleSet &particles)
{
    for (std::int32_t k = order.count - 1; k >= 1; --k)
        orderPair(order.entries, k, particles);
}
