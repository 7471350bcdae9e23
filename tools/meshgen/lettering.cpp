// Extruded lettering: glyph outlines from a TrueType font, flattened to an exact number of
// outline points, triangulated (holes bridged, ears clipped) and extruded 15 units along -y.
#include "meshgen.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

struct P2 {
    double x, y; // x along the text, y toward the tops of the letters (the mesh's z)
};

P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
double cross2(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
double length2(P2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// One outline segment: a line (start, end) or a quadratic curve (start, control, end).
struct Segment {
    bool curve;
    P2 start, control, end;
};

struct Outline {
    std::vector<std::vector<Segment>> contours;
    P2 pen{0, 0};
    P2 offset{0, 0};
};

P2 fromFt(const FT_Vector *v, const Outline &o) { return {o.offset.x + v->x, o.offset.y + v->y}; }

int moveTo(const FT_Vector *to, void *user)
{
    auto *o = static_cast<Outline *>(user);
    o->contours.emplace_back();
    o->pen = fromFt(to, *o);
    return 0;
}
int lineTo(const FT_Vector *to, void *user)
{
    auto *o = static_cast<Outline *>(user);
    const P2 end = fromFt(to, *o);
    o->contours.back().push_back({false, o->pen, o->pen, end});
    o->pen = end;
    return 0;
}
int conicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    auto *o = static_cast<Outline *>(user);
    const P2 end = fromFt(to, *o);
    o->contours.back().push_back({true, o->pen, fromFt(control, *o), end});
    o->pen = end;
    return 0;
}
int cubicTo(const FT_Vector *, const FT_Vector *, const FT_Vector *, void *)
{
    throw std::runtime_error("cubic outline segments are not expected in a TrueType font");
}

// Every contour of the laid-out text, in font units; lines are centred on each other.
Outline layOut(const std::vector<std::string> &lines, const std::string &fontPath)
{
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath.c_str(), 0, &face))
        throw std::runtime_error("cannot open font " + fontPath);
    const double lineStep = 1.3 * 1493; // cap height of DejaVu Sans Bold is 1493 units
    Outline outline;
    FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    for (std::size_t l = 0; l < lines.size(); ++l) {
        double width = 0;
        for (char ch : lines[l]) {
            FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_NO_SCALE);
            width += face->glyph->advance.x;
        }
        double x = -width / 2;
        for (char ch : lines[l]) {
            FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_NO_SCALE);
            outline.offset = {x, -lineStep * static_cast<double>(l)};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline);
            x += face->glyph->advance.x;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return outline;
}

double signedArea(const std::vector<P2> &pts, const std::vector<int> &loop)
{
    double a = 0;
    for (std::size_t i = 0; i < loop.size(); ++i)
        a += cross2(pts[loop[i]], pts[loop[(i + 1) % loop.size()]]);
    return a / 2;
}

bool insideLoop(const std::vector<P2> &pts, const std::vector<int> &loop, P2 p)
{
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const P2 a = pts[loop[i]], b = pts[loop[j]];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool segmentsCross(P2 a, P2 b, P2 c, P2 d)
{
    const double d1 = cross2(b - a, c - a), d2 = cross2(b - a, d - a);
    const double d3 = cross2(d - c, a - c), d4 = cross2(d - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool sameSpot(P2 a, P2 b) { return a.x == b.x && a.y == b.y; }

// Point in triangle (a, b, c) counter-clockwise, edges included.
bool inTriangle(P2 p, P2 a, P2 b, P2 c)
{
    return cross2(b - a, p - a) >= 0 && cross2(c - b, p - b) >= 0 && cross2(a - c, p - c) >= 0;
}

double smallestAngle(P2 a, P2 b, P2 c)
{
    auto angle = [](P2 u, P2 v) {
        return std::acos(std::clamp((u.x * v.x + u.y * v.y) / (length2(u) * length2(v)), -1.0, 1.0));
    };
    return std::min({angle(b - a, c - a), angle(a - b, c - b), angle(a - c, b - c)});
}

// Triangulates one piece: an outer loop counter-clockwise and its holes clockwise. Holes are
// joined to the outer loop by bridges from their rightmost point; ears are then clipped,
// the best-shaped ear first. Triangles come out counter-clockwise.
std::vector<Tri> triangulate(const std::vector<P2> &pts, std::vector<int> polygon, std::vector<std::vector<int>> holes)
{
    auto rightmost = [&](const std::vector<int> &loop) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < loop.size(); ++i)
            if (pts[loop[i]].x > pts[loop[best]].x ||
                (pts[loop[i]].x == pts[loop[best]].x && pts[loop[i]].y < pts[loop[best]].y))
                best = i;
        return best;
    };
    std::sort(holes.begin(), holes.end(), [&](const std::vector<int> &a, const std::vector<int> &b) {
        return pts[a[rightmost(a)]].x > pts[b[rightmost(b)]].x;
    });
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const std::vector<int> &hole = holes[h];
        const std::size_t mi = rightmost(hole);
        const P2 m = pts[hole[mi]];
        std::vector<std::size_t> order(polygon.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return length2(pts[polygon[a]] - m) < length2(pts[polygon[b]] - m);
        });
        auto visible = [&](P2 v) {
            auto check = [&](const std::vector<int> &loop) {
                for (std::size_t i = 0; i < loop.size(); ++i)
                    if (segmentsCross(m, v, pts[loop[i]], pts[loop[(i + 1) % loop.size()]]))
                        return false;
                return true;
            };
            if (!check(polygon))
                return false;
            for (std::size_t k = h; k < holes.size(); ++k)
                if (!check(holes[k]))
                    return false;
            // No other point may lie on the bridge.
            for (int p : polygon) {
                const P2 q = pts[p];
                if (sameSpot(q, v) || sameSpot(q, m))
                    continue;
                if (std::abs(cross2(v - m, q - m)) < 1e-9 && (q.x - m.x) * (q.x - v.x) + (q.y - m.y) * (q.y - v.y) < 0)
                    return false;
            }
            return true;
        };
        std::size_t chosen = polygon.size();
        for (int pass = 0; pass < 2 && chosen == polygon.size(); ++pass)
            for (std::size_t i : order) {
                const P2 v = pts[polygon[i]];
                if (pass == 0 && v.x <= m.x)
                    continue;
                if (visible(v)) {
                    // The bridge must leave v into the polygon's inside: between its two edges.
                    const P2 prev = pts[polygon[(i + polygon.size() - 1) % polygon.size()]];
                    const P2 next = pts[polygon[(i + 1) % polygon.size()]];
                    const bool convex = cross2(v - prev, next - v) > 0;
                    const bool inPrev = cross2(v - prev, m - v) > 0, inNext = cross2(next - v, m - next) > 0;
                    if (convex ? (inPrev && inNext) : (inPrev || inNext)) {
                        chosen = i;
                        break;
                    }
                }
            }
        if (chosen == polygon.size())
            throw std::runtime_error("lettering: no bridge for a hole");
        std::vector<int> merged(polygon.begin(), polygon.begin() + chosen + 1);
        for (std::size_t k = 0; k <= hole.size(); ++k)
            merged.push_back(hole[(mi + k) % hole.size()]);
        merged.insert(merged.end(), polygon.begin() + chosen, polygon.end());
        polygon = merged;
    }
    std::vector<Tri> triangles;
    while (polygon.size() > 3) {
        const std::size_t n = polygon.size();
        double bestScore = -1;
        std::size_t best = n;
        for (std::size_t i = 0; i < n; ++i) {
            const P2 a = pts[polygon[(i + n - 1) % n]], b = pts[polygon[i]], c = pts[polygon[(i + 1) % n]];
            if (cross2(b - a, c - b) <= 0)
                continue;
            bool empty = true;
            for (std::size_t k = 0; k < n && empty; ++k) {
                const P2 p = pts[polygon[k]];
                if (sameSpot(p, a) || sameSpot(p, b) || sameSpot(p, c))
                    continue;
                if (inTriangle(p, a, b, c))
                    empty = false;
            }
            if (!empty)
                continue;
            const double score = smallestAngle(a, b, c);
            if (score > bestScore)
                bestScore = score, best = i;
        }
        if (best == n)
            throw std::runtime_error("lettering: no ear left to clip");
        triangles.push_back({polygon[(best + n - 1) % n], polygon[best], polygon[(best + 1) % n]});
        polygon.erase(polygon.begin() + best);
    }
    if (cross2(pts[polygon[1]] - pts[polygon[0]], pts[polygon[2]] - pts[polygon[0]]) <= 0)
        throw std::runtime_error("lettering: degenerate last triangle");
    triangles.push_back({polygon[0], polygon[1], polygon[2]});
    return triangles;
}

P2 bezier(const Segment &s, double t)
{
    const double u = 1 - t;
    return {u * u * s.start.x + 2 * u * t * s.control.x + t * t * s.end.x,
            u * u * s.start.y + 2 * u * t * s.control.y + t * t * s.end.y};
}

double segmentLength(const Segment &s)
{
    if (!s.curve)
        return length2(s.end - s.start);
    double len = 0;
    for (int i = 0; i < 16; ++i)
        len += length2(bezier(s, (i + 1) / 16.0) - bezier(s, i / 16.0));
    return len;
}

// The outline as points: every point once, and each contour a loop of point indices.
struct FlatOutline {
    std::vector<P2> pts;
    std::vector<std::vector<int>> loops;
};

// How many pieces each outline segment is drawn with, at most `budget` points in all (one per
// piece); `used` is left at the points taken. Curves first: a curve gets one more piece at a
// time, the longest piece first, while pieces are longer than a fiftieth of the cap height
// and points remain.
std::vector<std::vector<int>> piecesPerSegment(const Outline &outline, int budget, int &used, const std::string &name)
{
    std::vector<std::vector<int>> pieces(outline.contours.size());
    used = 0;
    for (std::size_t c = 0; c < outline.contours.size(); ++c) {
        pieces[c].assign(outline.contours[c].size(), 1);
        used += static_cast<int>(outline.contours[c].size());
    }
    if (used > budget)
        throw std::runtime_error(name + ": outline has more points than the mesh allows");
    const double finest = 1493.0 / 50.0;
    while (used < budget) {
        double longest = finest;
        std::size_t bc = 0, bs = 0;
        bool found = false;
        for (std::size_t c = 0; c < outline.contours.size(); ++c)
            for (std::size_t s = 0; s < outline.contours[c].size(); ++s)
                if (outline.contours[c][s].curve) {
                    const double piece = segmentLength(outline.contours[c][s]) / pieces[c][s];
                    if (piece > longest)
                        longest = piece, bc = c, bs = s, found = true;
                }
        if (!found)
            break;
        ++pieces[bc][bs];
        ++used;
    }
    return pieces;
}

// The outline's points, each segment cut into its pieces (a curve at equal steps of its
// parameter), contour by contour.
FlatOutline flatten(const Outline &outline, const std::vector<std::vector<int>> &pieces)
{
    FlatOutline flat;
    for (std::size_t c = 0; c < outline.contours.size(); ++c) {
        std::vector<int> loop;
        for (std::size_t s = 0; s < outline.contours[c].size(); ++s) {
            const Segment &seg = outline.contours[c][s];
            for (int k = 0; k < pieces[c][s]; ++k) {
                loop.push_back(static_cast<int>(flat.pts.size()));
                flat.pts.push_back(seg.curve ? bezier(seg, static_cast<double>(k) / pieces[c][s]) : seg.start);
            }
        }
        flat.loops.push_back(loop);
    }
    return flat;
}

// Turns outer loops counter-clockwise and holes (inside an odd number of loops) clockwise,
// and triangulates each outer loop with the holes that belong to it: each hole to the
// smallest outer loop around it.
std::vector<Tri> triangulateLoops(FlatOutline &flat)
{
    const std::vector<P2> &pts = flat.pts;
    std::vector<std::vector<int>> &loops = flat.loops;
    std::vector<int> depth(loops.size(), 0);
    for (std::size_t a = 0; a < loops.size(); ++a)
        for (std::size_t b = 0; b < loops.size(); ++b)
            if (a != b && insideLoop(pts, loops[b], pts[loops[a][0]]))
                ++depth[a];
    for (std::size_t a = 0; a < loops.size(); ++a) {
        const bool hole = depth[a] % 2 == 1;
        if ((signedArea(pts, loops[a]) > 0) == hole)
            std::reverse(loops[a].begin(), loops[a].end());
    }
    std::vector<Tri> front;
    for (std::size_t a = 0; a < loops.size(); ++a) {
        if (depth[a] % 2 == 1)
            continue;
        std::vector<std::vector<int>> holes;
        for (std::size_t b = 0; b < loops.size(); ++b)
            if (depth[b] == depth[a] + 1 && insideLoop(pts, loops[a], pts[loops[b][0]]))
                holes.push_back(loops[b]);
        for (const Tri &t : triangulate(pts, loops[a], holes))
            front.push_back(t);
    }
    return front;
}

// Spends `count` more points on the outline: each splits the longest outline edge at its
// middle, and the one triangle on that edge with it.
void splitLongestEdges(FlatOutline &flat, std::vector<Tri> &front, int count, const std::string &name)
{
    std::vector<P2> &pts = flat.pts;
    std::vector<std::vector<int>> &loops = flat.loops;
    for (; count > 0; --count) {
        double longest = -1;
        std::size_t bl = 0, be = 0;
        for (std::size_t l = 0; l < loops.size(); ++l)
            for (std::size_t e = 0; e < loops[l].size(); ++e) {
                const double len = length2(pts[loops[l][(e + 1) % loops[l].size()]] - pts[loops[l][e]]);
                if (len > longest + 1e-9)
                    longest = len, bl = l, be = e;
            }
        const int a = loops[bl][be], b = loops[bl][(be + 1) % loops[bl].size()];
        const int m = static_cast<int>(pts.size());
        pts.push_back({(pts[a].x + pts[b].x) / 2, (pts[a].y + pts[b].y) / 2});
        loops[bl].insert(loops[bl].begin() + be + 1, m);
        bool split = false;
        for (std::size_t t = 0; t < front.size() && !split; ++t)
            for (int k = 0; k < 3 && !split; ++k)
                if (front[t][k] == a && front[t][(k + 1) % 3] == b) {
                    const int c = front[t][(k + 2) % 3];
                    front[t] = {a, m, c};
                    front.push_back({m, b, c});
                    split = true;
                }
        if (!split)
            throw std::runtime_error(name + ": outline edge without a triangle");
    }
}

// The lettering's face: its points numbered in loop order, fitted to the design's extents
// (x along the text, z the letters' height, y zero), with the loops and the triangles in
// that numbering.
struct Face {
    std::vector<Vec3> flat;  // point i in the new numbering
    std::vector<P2> outline; // the same points before the fit
    std::vector<std::vector<int>> loops;
    std::vector<Tri> triangles;
};

Face numberInLoopOrder(const FlatOutline &flat, const std::vector<Tri> &front, const LetteringDesign &design)
{
    std::vector<int> order;
    for (const auto &loop : flat.loops)
        order.insert(order.end(), loop.begin(), loop.end());
    const int n = static_cast<int>(order.size());
    std::vector<int> slot(flat.pts.size(), -1);
    for (int i = 0; i < n; ++i)
        slot[order[i]] = i;
    Face face;
    for (int i = 0; i < n; ++i) {
        face.flat.push_back({flat.pts[order[i]].x, 0, flat.pts[order[i]].y});
        face.outline.push_back(flat.pts[order[i]]);
    }
    face.flat.push_back({0, 1, 0}); // gives the y axis a span for the fit; dropped below
    fitExtents(face.flat, {design.lo.x, 0, design.lo.z}, {design.hi.x, 1, design.hi.z});
    face.flat.pop_back();
    face.loops = flat.loops;
    for (auto &loop : face.loops)
        for (int &v : loop)
            v = slot[v];
    face.triangles = front;
    for (Tri &t : face.triangles)
        for (int &v : t)
            v = slot[v];
    return face;
}

// The planar texture map of the front: the text's width across the texture, centred in v.
struct PlanarMap {
    double left, zMid, texelsPerUnit;
    Uv operator()(Vec3 p) const
    {
        const double v = std::clamp(128.0 + (p.z - zMid) * texelsPerUnit, 0.0, 256.0);
        return Uv{static_cast<int>((p.x - left) * texelsPerUnit), static_cast<int>(v)};
    }
};

// The front and back faces: vertices 0 .. n - 1 on the front (y = hi.y), n .. 2n - 1 behind
// them on the back (y = lo.y). With `extra`, one more front vertex at the centre of the
// largest triangle splits it in three (vertex 2n). Seen from the front the front triangles
// are reversed; the back takes the planar map mirrored in u, so it reads from behind.
void addFaces(MeshData &mesh, const Face &face, const LetteringDesign &design, const PlanarMap &planar, bool extra)
{
    const int n = static_cast<int>(face.flat.size());
    for (const Vec3 &p : face.flat)
        mesh.positions.push_back({p.x, design.hi.y, p.z});
    for (const Vec3 &p : face.flat)
        mesh.positions.push_back({p.x, design.lo.y, p.z});
    for (int i = 0; i < n; ++i)
        mesh.uvs.push_back(planar(face.flat[i]));
    std::vector<Tri> front = face.triangles;
    if (extra) {
        std::size_t largest = 0;
        double area = -1;
        const std::vector<P2> &pts = face.outline;
        for (std::size_t t = 0; t < front.size(); ++t) {
            const double a = std::abs(cross2(pts[front[t][1]] - pts[front[t][0]], pts[front[t][2]] - pts[front[t][0]]));
            if (a > area)
                area = a, largest = t;
        }
        const Tri t = front[largest];
        const Vec3 centre = (face.flat[t[0]] + face.flat[t[1]] + face.flat[t[2]]) * (1.0 / 3.0);
        const int e = 2 * n;
        mesh.positions.push_back({centre.x, design.hi.y, centre.z});
        front[largest] = {t[0], t[1], e};
        front.push_back({t[1], t[2], e});
        front.push_back({t[2], t[0], e});
    }
    const int frontPairs = static_cast<int>(mesh.uvs.size());
    if (extra)
        mesh.uvs.push_back(planar(mesh.positions[2 * n]));
    auto frontPair = [&](int v) { return v < n ? v : frontPairs; };
    for (const Tri &t : front) {
        mesh.faces.push_back({t[0], t[2], t[1]});
        mesh.uvFaces.push_back({frontPair(t[0]), frontPair(t[2]), frontPair(t[1])});
    }
    const int backPairs = static_cast<int>(mesh.uvs.size());
    for (int i = 0; i < n; ++i) {
        const Uv p = planar(face.flat[i]);
        mesh.uvs.push_back({256 - p[0], p[1]});
    }
    for (const Tri &t : face.triangles) {
        mesh.faces.push_back({n + t[0], n + t[1], n + t[2]});
        mesh.uvFaces.push_back({backPairs + t[0], backPairs + t[1], backPairs + t[2]});
    }
}

// Where the side walls' texture strips are cut: `seams` outline corners in all, the sharpest
// corner of every loop, then the sharpest of the rest (ties in loop order).
std::vector<std::vector<char>> chooseSeams(const Face &face, int seams)
{
    const auto &loops = face.loops;
    std::vector<std::pair<double, std::pair<int, int>>> corners;
    std::vector<std::vector<char>> isSeam(loops.size());
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const auto &loop = loops[l];
        const std::size_t m = loop.size();
        isSeam[l].assign(m, 0);
        std::size_t sharpest = 0;
        double sharpestTurn = -1;
        for (std::size_t i = 0; i < m; ++i) {
            const Vec3 a = face.flat[loop[(i + m - 1) % m]], b = face.flat[loop[i]], c = face.flat[loop[(i + 1) % m]];
            const P2 u{b.x - a.x, b.z - a.z}, w{c.x - b.x, c.z - b.z};
            const double t = std::abs(std::atan2(cross2(u, w), u.x * w.x + u.y * w.y));
            if (t > sharpestTurn + 1e-12)
                sharpestTurn = t, sharpest = i;
            corners.push_back({t, {static_cast<int>(l), static_cast<int>(i)}});
        }
        isSeam[l][sharpest] = 1;
    }
    std::stable_sort(corners.begin(), corners.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    int placed = static_cast<int>(loops.size());
    for (const auto &c : corners) {
        if (placed == seams)
            break;
        char &s = isSeam[c.second.first][c.second.second];
        if (!s)
            s = 1, ++placed;
    }
    return isSeam;
}

// Distance between two points of the face, in the xz plane.
double apart(Vec3 a, Vec3 b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z)); }

// The side walls: a strip per loop, u along the outline, v across the thickness, in runs
// between seams; each run's u starts at 0 and grows with the outline length. The first
// `halfSeams` columns carry their back pair twice (the same value) to make the pair count.
void addWalls(MeshData &mesh, const Face &face, const std::vector<std::vector<char>> &isSeam, int halfSeams,
              double texelsPerUnit)
{
    const int n = static_cast<int>(face.flat.size());
    const int backV = static_cast<int>(std::lround(15.0 * texelsPerUnit));
    int halfLeft = halfSeams;
    for (std::size_t l = 0; l < face.loops.size(); ++l) {
        const auto &loop = face.loops[l];
        const int m = static_cast<int>(loop.size());
        int start = 0;
        while (!isSeam[l][start])
            ++start;
        int i = start;
        do {
            int end = i, edges = 0;
            double runLength = 0;
            do {
                runLength += apart(face.flat[loop[end]], face.flat[loop[(end + 1) % m]]);
                end = (end + 1) % m;
                ++edges;
            } while (!isSeam[l][end]);
            const double scale = std::min(texelsPerUnit, 256.0 / runLength);
            double u = 0;
            int frontCol = static_cast<int>(mesh.uvs.size());
            mesh.uvs.push_back({0, 0});
            int backCol = static_cast<int>(mesh.uvs.size());
            mesh.uvs.push_back({0, backV});
            for (int step = 0, k = i; step < edges; ++step, k = (k + 1) % m) {
                const int a = loop[k], b = loop[(k + 1) % m];
                u += apart(face.flat[a], face.flat[b]) * scale;
                const int uu = std::min(256, static_cast<int>(u));
                const int nextFront = static_cast<int>(mesh.uvs.size());
                mesh.uvs.push_back({uu, 0});
                const int nextBack = static_cast<int>(mesh.uvs.size());
                mesh.uvs.push_back({uu, backV});
                mesh.faces.push_back({a, b, n + a});
                mesh.uvFaces.push_back({frontCol, nextFront, backCol});
                mesh.faces.push_back({b, n + b, n + a});
                mesh.uvFaces.push_back({nextFront, nextBack, backCol});
                frontCol = nextFront;
                backCol = nextBack;
                if (halfLeft > 0 && step + 1 < edges) {
                    backCol = static_cast<int>(mesh.uvs.size());
                    mesh.uvs.push_back({uu, backV});
                    --halfLeft;
                }
            }
            i = end;
        } while (i != start);
    }
}

// Checks the counts against the design, quantises, and sets the normals: the front's
// vertices face +y, the back's -y.
void finish(MeshData &mesh, const LetteringDesign &design, int n)
{
    if (static_cast<int>(mesh.uvs.size()) != design.pairs || static_cast<int>(mesh.faces.size()) != design.faces ||
        static_cast<int>(mesh.positions.size()) != design.vertices)
        throw std::runtime_error(design.name + ": counts " + std::to_string(mesh.positions.size()) + " " +
                                 std::to_string(mesh.faces.size()) + " " + std::to_string(mesh.uvs.size()));
    quantise(mesh);
    if (signedVolume(mesh) <= 0)
        throw std::runtime_error(design.name + ": lettering wound inward");
    smoothNormals(mesh);
    for (std::size_t v = 0; v < mesh.vertexNormals.size(); ++v)
        mesh.vertexNormals[v] =
            (static_cast<int>(v) < n || static_cast<int>(v) == 2 * n) ? Int3{0, 16384, 0} : Int3{0, -16384, 0};
}

} // namespace

MeshData makeLettering(const LetteringDesign &design, const std::string &fontPath)
{
    const Outline outline = layOut(design.lines, fontPath);
    const int budget = design.vertices / 2; // front points; the back repeats them
    int used = 0;
    FlatOutline flat = flatten(outline, piecesPerSegment(outline, budget, used, design.name));
    std::vector<Tri> front = triangulateLoops(flat);
    splitLongestEdges(flat, front, budget - used, design.name);
    const Face face = numberInLoopOrder(flat, front, design);
    const int n = static_cast<int>(face.flat.size());

    MeshData mesh;
    mesh.name = design.name;
    std::string text;
    for (const std::string &line : design.lines)
        text += (text.empty() ? "" : " / ") + line;
    mesh.role = "extruded lettering \"" + text + "\"";
    const double width = design.hi.x - design.lo.x;
    const PlanarMap planar{design.lo.x, (design.lo.z + design.hi.z) / 2, 256.0 / width};
    addFaces(mesh, face, design, planar, design.vertices % 2 != 0);

    // The side walls take the pairs left over: two per outline point, two more per seam, and
    // one for each column that repeats its back pair.
    const int wallPairs = design.pairs - static_cast<int>(mesh.uvs.size());
    const int seams = (wallPairs - 2 * n) / 2;
    if (seams < static_cast<int>(face.loops.size()) || seams > n)
        throw std::runtime_error(design.name + ": texture pair count cannot be met");
    addWalls(mesh, face, chooseSeams(face, seams), (wallPairs - 2 * n) % 2, planar.texelsPerUnit);
    finish(mesh, design, n);
    return mesh;
}

const std::vector<LetteringDesign> &letteringDesigns()
{
    static const std::vector<LetteringDesign> designs = {
        {"Mesh09", {"TARVINOX", "LIFT OFF"}, 840, 1636, 2124, {-177.0, -15.0, -82.3}, {184.0, 0.0, 91.7}},
        {"Mesh10", {"RAY"}, 328, 652, 849, {-109.6, -15.0, -18.4}, {113.7, 0.0, 47.4}},
        {"Mesh11", {"DEPTH"}, 456, 900, 1256, {-169.8, -15.0, -33.7}, {178.3, 0.0, 38.5}},
        {"Mesh12", {"GLINTS"}, 438, 852, 1154, {-180.2, -15.0, -25.1}, {163.7, 0.0, 40.7}},
        {"Mesh13", {"ENJOY!!!"}, 481, 922, 1110, {-198.3, -6.9, -23.5}, {199.5, 8.1, 41.6}},
        {"Mesh14", {"TWIST!"}, 465, 902, 1210, {-171.5, -15.0, -28.0}, {169.5, 0.0, 37.8}},
        {"Mesh15", {"SWIFT"}, 525, 1030, 1358, {-164.6, -15.0, -33.2}, {165.5, 0.0, 30.1}},
        {"Mesh16", {"FLIGHT"}, 467, 910, 1212, {-188.2, -15.0, -26.9}, {188.0, 0.0, 40.7}},
        {"Mesh17", {"FLY"}, 375, 738, 956, {-113.9, -15.0, -30.6}, {105.9, 0.0, 37.0}},
        {"Mesh18", {"SYNC"}, 312, 608, 703, {-129.5, -15.0, -25.0}, {120.1, 0.0, 40.1}},
        {"Mesh22", {"THE END!"}, 323, 618, 792, {-184.2, -7.6, -34.1}, {183.7, 7.4, 33.5}},
    };
    return designs;
}
