// The object renderers: project each face of a mesh and hand it to the fills as one triangle record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/projection_local.h"
#include "render3d/render3d.h"

using namespace render3d_detail;

namespace {

// The vertices of the mesh being drawn, projected once per renderer call.
thread_local ProjectedVertices projected;

// The faces of a mesh a depth pass fills, nearest first by their nearest corner, with their
// projected triangles. Drawn in this order, a face behind nearer ones of the same mesh finds
// the depth already raised over all of it and is passed over whole; the depth a pass leaves
// does not depend on the order, as each entry ends at the largest depth drawn there. A face
// with a corner at or past the near limit is left out. The storage is kept from mesh to mesh.
class NearestFirst {
public:
    void order(const FaceList &faces, const Object3D &object)
    {
        const auto count = static_cast<std::size_t>(std::max<int>(faces.count, 0));
        triangles_.resize(count);
        nearest_.resize(count);
        filled_.clear();
        int nearestOfAll = -32768, farthestOfAll = 32767;
        for (std::int16_t i = 0; i < faces.count; ++i) {
            FillTriangle &t = triangles_[static_cast<std::size_t>(i)];
            if (!projected.face(faces.faces[i], object, kNearLimitFaces, t))
                continue;
            const int z = std::max({t.corner[0].z, t.corner[1].z, t.corner[2].z});
            nearest_[static_cast<std::size_t>(i)] = static_cast<DepthUnit>(z);
            nearestOfAll = std::max(nearestOfAll, z);
            farthestOfAll = std::min(farthestOfAll, z);
            filled_.push_back(i);
        }
        if (filled_.empty())
            return;
        // A counting sort on the depth below the nearest face, in at most kBuckets steps of
        // 2^shift units: faces in one bucket keep the mesh's order.
        int shift = 0;
        while (((nearestOfAll - farthestOfAll) >> shift) >= kBuckets)
            ++shift;
        const auto bucketOf = [&](Index16 i) {
            return static_cast<std::size_t>((nearestOfAll - nearest_[static_cast<std::size_t>(i)]) >> shift);
        };
        starts_.assign(static_cast<std::size_t>(((nearestOfAll - farthestOfAll) >> shift) + 2), 0);
        for (const Index16 i : filled_)
            ++starts_[bucketOf(i) + 1];
        for (std::size_t b = 1; b < starts_.size(); ++b)
            starts_[b] += starts_[b - 1];
        order_.resize(filled_.size());
        for (const Index16 i : filled_)
            order_[static_cast<std::size_t>(starts_[bucketOf(i)]++)] = i;
        filled_.swap(order_);
    }

    // The faces to fill, nearest first.
    const std::vector<Index16> &faces() const { return filled_; }
    // The projected triangle of every face, by face (those left out hold no triangle).
    const FillTriangle *triangles() const { return triangles_.data(); }

private:
    static constexpr int kBuckets = 1024;
    std::vector<FillTriangle> triangles_; // per face
    std::vector<DepthUnit> nearest_;      // per face
    std::vector<Index16> filled_, order_;
    std::vector<int> starts_;
};

thread_local NearestFirst nearestFirst;

// Near limit of renderEnvMappedAdd: the divisor 150 - depth stays at least 1.
constexpr int kNearLimitEnvAdd = kEyeDistance;

// Environment-map coordinates from a vertex normal: the low 8 bits of (n >> 7) + 127 for x
// and y, read unsigned; z is not used. -16384 wraps to 255.
inline void setEnvMapUv(FillCorner &corner, const Normal3 &n)
{
    corner.u = static_cast<TexelCoord>(static_cast<std::uint8_t>((n.x >> 7) + 127));
    corner.v = static_cast<TexelCoord>(static_cast<std::uint8_t>((n.y >> 7) + 127));
}

inline void setUv(FillCorner &corner, const UvPair &uv)
{
    corner.u = uv.u;
    corner.v = uv.v;
}

// The fills' core for the colour renderers: copying or adding texels.
using TexturedFill = FaceRows (*)(const FillTriangle &, const Depth8 *, const Pixel32 *, Pixel32 *, FaceRows);

TexturedFill copyingFill() { return fillsInUse().textured; }
TexturedFill addingFill() { return fillsInUse().texturedAdd; }

// True when the object stands where the record's depth pass saw it: the same position and
// the same vertices, which project to the same corners.
bool standsAsRecorded(const DepthPassRecord &record, const Object3D &object)
{
    const auto count = static_cast<std::size_t>(std::max(object.vertexCount, 0));
    return std::equal(std::begin(object.position), std::end(object.position), std::begin(record.position)) &&
           record.vertices.size() == count && record.corners.size() == count &&
           (count == 0 || std::memcmp(record.vertices.data(), object.vertices, count * sizeof(Vertex3)) == 0);
}

// Projects the mesh for a colour pass and returns the rows of each face it needs to walk:
// those the record's depth pass found (or an earlier colour pass narrowed them to), when the
// record is of this mesh where it is now and of this depth buffer, whose corners it then
// takes as they are; else null, and every row is walked.
FaceRows *projectForColour(DepthPassRecord *record, const FaceList &faces, const Object3D &object, const Depth8 *depth)
{
    if (record == nullptr || record->faces != &faces || record->object != &object || record->depth != depth ||
        record->rows.size() != static_cast<std::size_t>(std::max<int>(faces.count, 0)) ||
        !standsAsRecorded(*record, object)) {
        projected.project(object);
        return nullptr;
    }
    projected.reuse(object, record->corners.data());
    return record->rows.data();
}

// Whether a colour pass first tests a face for lying behind the stored depth wherever it
// could reach, where it matches nowhere and is passed over. The test pays where a later depth
// pass covered faces an earlier one reached, as with one mesh behind another; where that
// hardly ever happens it is work for nothing. A pass that follows a record tests its faces
// when the record's last pass that tested found at least one in sixteen hidden, and every
// eighth pass whatever that one found; a pass without a record tests every face.
class HiddenFaces {
public:
    explicit HiddenFaces(DepthPassRecord *followed)
        : record_(followed), hidden_(fillsInUse().hidden),
          testing_(followed == nullptr || followed->hiddenTestPays || followed->passesUntested >= kRetestAfter)
    {}

    bool hidden(const FillTriangle &t, const Depth8 *depth)
    {
        if (!testing_)
            return false;
        const bool found = hidden_(t, depth);
        ++tested_;
        found_ += found ? 1 : 0;
        return found;
    }

    // Notes in the record how the pass went.
    void finish()
    {
        if (record_ == nullptr)
            return;
        if (!testing_) {
            ++record_->passesUntested;
            return;
        }
        record_->passesUntested = 0;
        if (tested_ > 0)
            record_->hiddenTestPays = found_ * 16 >= tested_;
    }

private:
    static constexpr int kRetestAfter = 7;
    DepthPassRecord *record_;
    bool (*hidden_)(const FillTriangle &, const Depth8 *);
    bool testing_;
    int tested_ = 0, found_ = 0;
};

void renderWithUvList(TexturedFill fill, const FaceList &faces, const Object3D &object, const UvList &uvs,
                      const UvFaceList &uvFaces, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                      DepthPassRecord *record)
{
    FaceRows *rows = projectForColour(record, faces, object, depth);
    HiddenFaces hiddenFaces(rows != nullptr ? record : nullptr);
    FillTriangle t;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        const FaceRows walk = rows != nullptr ? rows[i] : kEveryRow;
        if (walk.top > walk.bottom || !projected.face(faces.faces[i], object, kNearLimitFaces, t))
            continue;
        const Triangle16 &uvFace = uvFaces.faces[i];
        setUv(t.corner[0], uvs.pairs[uvFace.a]);
        setUv(t.corner[1], uvs.pairs[uvFace.b]);
        setUv(t.corner[2], uvs.pairs[uvFace.c]);
        const FaceRows matched = hiddenFaces.hidden(t, depth) ? kNoRow : fill(t, depth, texture, screen, walk);
        if (rows != nullptr)
            rows[i] = matched;
    }
    hiddenFaces.finish();
}

void renderWithEnvMap(TexturedFill fill, int nearLimit, const FaceList &faces, const Object3D &object,
                      const NormalList &vertexNormals, const Depth8 *depth, const Pixel32 *environmentMap,
                      Pixel32 *screen, DepthPassRecord *record)
{
    FaceRows *rows = projectForColour(record, faces, object, depth);
    HiddenFaces hiddenFaces(rows != nullptr ? record : nullptr);
    const Normal3 *n = vertexNormals.normals;
    FillTriangle t;
    for (std::int16_t i = 0; i < faces.count; ++i) {
        const FaceRows walk = rows != nullptr ? rows[i] : kEveryRow;
        const Triangle16 &f = faces.faces[i];
        if (walk.top > walk.bottom || !projected.face(f, object, nearLimit, t))
            continue;
        setEnvMapUv(t.corner[0], n[f.a]);
        setEnvMapUv(t.corner[1], n[f.b]);
        setEnvMapUv(t.corner[2], n[f.c]);
        const FaceRows matched = hiddenFaces.hidden(t, depth) ? kNoRow : fill(t, depth, environmentMap, screen, walk);
        if (rows != nullptr)
            rows[i] = matched;
    }
    hiddenFaces.finish();
}

} // namespace

// The face normals take no part: there is no back-face culling, hidden faces are removed by
// the depth buffer alone. The faces are filled nearest first, and a face already behind the
// stored depth wherever it could reach is passed over. A face the pass does not fill (a corner
// at or beyond its near limit) is recorded with every row, since a colour pass with a farther
// limit may still draw it.
void renderDepth(const FaceList &faces, const Object3D &object, const NormalList & /*faceNormals*/, Depth8 *depth,
                 DepthPassRecord *record)
{
    projected.project(object);
    FaceRows *rows = nullptr;
    if (record != nullptr) {
        record->faces = &faces;
        record->object = &object;
        record->depth = depth;
        std::copy(std::begin(object.position), std::end(object.position), std::begin(record->position));
        record->vertices.assign(object.vertices, object.vertices + (projected.end() - projected.begin()));
        record->corners.assign(projected.begin(), projected.end());
        record->rows.assign(static_cast<std::size_t>(std::max<int>(faces.count, 0)), kEveryRow);
        rows = record->rows.data();
    }
    nearestFirst.order(faces, object);
    fillsInUse().depthPass(nearestFirst.triangles(), nearestFirst.faces().data(), nearestFirst.faces().size(), depth,
                           rows);
}

void renderTextured(const FaceList &faces, const Object3D &object, const UvList &uvs, const UvFaceList &uvFaces,
                    const NormalList & /*faceNormals*/, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                    DepthPassRecord *record)
{
    renderWithUvList(copyingFill(), faces, object, uvs, uvFaces, depth, texture, screen, record);
}

void renderTexturedAdd(const FaceList &faces, const Object3D &object, const UvList &uvs, const UvFaceList &uvFaces,
                       const NormalList & /*faceNormals*/, const Depth8 *depth, const Pixel32 *texture, Pixel32 *screen,
                       DepthPassRecord *record)
{
    renderWithUvList(addingFill(), faces, object, uvs, uvFaces, depth, texture, screen, record);
}

void renderEnvMapped(const FaceList &faces, const Object3D &object, const NormalList & /*faceNormals*/,
                     const NormalList &vertexNormals, const Depth8 *depth, const Pixel32 *environmentMap,
                     Pixel32 *screen, DepthPassRecord *record)
{
    renderWithEnvMap(copyingFill(), kNearLimitFaces, faces, object, vertexNormals, depth, environmentMap, screen,
                     record);
}

void renderEnvMappedAdd(const FaceList &faces, const Object3D &object, const NormalList & /*faceNormals*/,
                        const NormalList &vertexNormals, const Depth8 *depth, const Pixel32 *environmentMap,
                        Pixel32 *screen, DepthPassRecord *record)
{
    renderWithEnvMap(addingFill(), kNearLimitEnvAdd, faces, object, vertexNormals, depth, environmentMap, screen,
                     record);
}
