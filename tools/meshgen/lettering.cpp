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
    double x, y;  // x along the text, y toward the tops of the letters (the mesh's z)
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
    const double lineStep = 1.3 * 1493;  // cap height of DejaVu Sans Bold is 1493 units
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
    auto angle = [](P2 u, P2 v) { return std::acos(std::clamp((u.x * v.x + u.y * v.y) / (length2(u) * length2(v)), -1.0, 1.0)); };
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

}  // namespace

MeshData makeLettering(const LetteringDesign &design, const std::string &fontPath)
{
    Outline outline = layOut(design.lines, fontPath);
    const int extra = design.vertices % 2;
    const int budget = design.vertices / 2;

    // Curves first: give a curve one more piece at a time, the longest piece first, while
    // pieces are longer than a fiftieth of the cap height and outline points remain.
    std::vector<std::vector<int>> pieces(outline.contours.size());
    int used = 0;
    for (std::size_t c = 0; c < outline.contours.size(); ++c) {
        pieces[c].assign(outline.contours[c].size(), 1);
        used += static_cast<int>(outline.contours[c].size());
    }
    if (used > budget)
        throw std::runtime_error(design.name + ": outline has more points than the mesh allows");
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
    std::vector<P2> pts;
    std::vector<std::vector<int>> loops;
    for (std::size_t c = 0; c < outline.contours.size(); ++c) {
        std::vector<int> loop;
        for (std::size_t s = 0; s < outline.contours[c].size(); ++s) {
            const Segment &seg = outline.contours[c][s];
            for (int k = 0; k < pieces[c][s]; ++k) {
                loop.push_back(static_cast<int>(pts.size()));
                pts.push_back(seg.curve ? bezier(seg, static_cast<double>(k) / pieces[c][s]) : seg.start);
            }
        }
        loops.push_back(loop);
    }
    // Outer loops counter-clockwise, holes (inside an odd number of loops) clockwise.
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
    // Pieces: each hole belongs to the smallest outer loop around it.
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
    // The remaining points split the longest outline edges; each split also splits the one
    // triangle on that edge.
    while (used < budget) {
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
            throw std::runtime_error(design.name + ": outline edge without a triangle");
        ++used;
    }

    // Renumber in loop order and fit the extents (x along the text, z the letters' height).
    std::vector<int> order;
    for (const auto &loop : loops)
        order.insert(order.end(), loop.begin(), loop.end());
    const int n = static_cast<int>(order.size());
    std::vector<int> slot(pts.size(), -1);
    for (int i = 0; i < n; ++i)
        slot[order[i]] = i;
    std::vector<Vec3> flat;
    for (int i = 0; i < n; ++i)
        flat.push_back({pts[order[i]].x, 0, pts[order[i]].y});
    flat.push_back({0, 1, 0});  // gives the y axis a span for the fit; dropped below
    fitExtents(flat, {design.lo.x, 0, design.lo.z}, {design.hi.x, 1, design.hi.z});
    flat.pop_back();
    for (auto &loop : loops)
        for (int &v : loop)
            v = slot[v];
    for (Tri &t : front)
        for (int &v : t)
            v = slot[v];

    MeshData mesh;
    mesh.name = design.name;
    std::string text;
    for (const std::string &line : design.lines)
        text += (text.empty() ? "" : " / ") + line;
    mesh.role = "extruded lettering \"" + text + "\"";
    for (const Vec3 &p : flat)
        mesh.positions.push_back({p.x, design.hi.y, p.z});
    for (const Vec3 &p : flat)
        mesh.positions.push_back({p.x, design.lo.y, p.z});
    const double width = design.hi.x - design.lo.x, zMid = (design.lo.z + design.hi.z) / 2;
    const double texelsPerUnit = 256.0 / width;
    auto planar = [&](Vec3 p) {
        const double v = std::clamp(128.0 + (p.z - zMid) * texelsPerUnit, 0.0, 256.0);
        return Uv{static_cast<int>((p.x - design.lo.x) * texelsPerUnit), static_cast<int>(v)};
    };
    // Front face: planar pairs; seen from the front its triangles are reversed.
    for (int i = 0; i < n; ++i)
        mesh.uvs.push_back(planar(flat[i]));
    const std::vector<Tri> frontUnsplit = front;
    if (extra) {
        std::size_t largest = 0;
        double area = -1;
        for (std::size_t t = 0; t < front.size(); ++t) {
            const double a = std::abs(cross2(pts[order[front[t][1]]] - pts[order[front[t][0]]],
                                             pts[order[front[t][2]]] - pts[order[front[t][0]]]));
            if (a > area)
                area = a, largest = t;
        }
        const Tri t = front[largest];
        const Vec3 centre = (flat[t[0]] + flat[t[1]] + flat[t[2]]) * (1.0 / 3.0);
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
    // Back face: the planar map mirrored in u, so it reads correctly from behind.
    const int backPairs = static_cast<int>(mesh.uvs.size());
    for (int i = 0; i < n; ++i) {
        const Uv p = planar(flat[i]);
        mesh.uvs.push_back({256 - p[0], p[1]});
    }
    for (const Tri &t : frontUnsplit) {
        mesh.faces.push_back({n + t[0], n + t[1], n + t[2]});
        mesh.uvFaces.push_back({backPairs + t[0], backPairs + t[1], backPairs + t[2]});
    }
    // Side walls: a strip per loop, u along the outline, v across the thickness. The strip
    // is cut into runs at its sharpest corners (every loop at least once), as many as the
    // pair count asks for.
    const int wallPairs = design.pairs - static_cast<int>(mesh.uvs.size());
    const int seams = (wallPairs - 2 * n) / 2;
    const int halfSeams = (wallPairs - 2 * n) % 2;
    if (seams < static_cast<int>(loops.size()) || seams > n)
        throw std::runtime_error(design.name + ": texture pair count cannot be met");
    std::vector<std::vector<double>> turn(loops.size());
    std::vector<std::pair<double, std::pair<int, int>>> corners;
    std::vector<std::vector<char>> isSeam(loops.size());
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const auto &loop = loops[l];
        const std::size_t m = loop.size();
        isSeam[l].assign(m, 0);
        std::size_t sharpest = 0;
        double sharpestTurn = -1;
        for (std::size_t i = 0; i < m; ++i) {
            const Vec3 a = flat[loop[(i + m - 1) % m]], b = flat[loop[i]], c = flat[loop[(i + 1) % m]];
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
    const int backV = static_cast<int>(std::lround(15.0 * texelsPerUnit));
    int halfLeft = halfSeams;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const auto &loop = loops[l];
        const int m = static_cast<int>(loop.size());
        int start = 0;
        while (!isSeam[l][start])
            ++start;
        // Runs between seams; each run's u starts at 0 and grows with the outline length.
        int i = start;
        do {
            int end = i, edges = 0;
            double runLength = 0;
            do {
                const Vec3 a = flat[loop[end]], b = flat[loop[(end + 1) % m]];
                runLength += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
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
                const Vec3 pa = flat[a], pb = flat[b];
                u += std::sqrt((pb.x - pa.x) * (pb.x - pa.x) + (pb.z - pa.z) * (pb.z - pa.z)) * scale;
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
                    // One column carries its back pair twice (same value) to make the count.
                    backCol = static_cast<int>(mesh.uvs.size());
                    mesh.uvs.push_back({uu, backV});
                    --halfLeft;
                }
            }
            i = end;
        } while (i != start);
    }
    if (static_cast<int>(mesh.uvs.size()) != design.pairs || static_cast<int>(mesh.faces.size()) != design.faces ||
        static_cast<int>(mesh.positions.size()) != design.vertices)
        throw std::runtime_error(design.name + ": counts " + std::to_string(mesh.positions.size()) + " " +
                                 std::to_string(mesh.faces.size()) + " " + std::to_string(mesh.uvs.size()));
    quantise(mesh);
    if (signedVolume(mesh) <= 0)
        throw std::runtime_error(design.name + ": lettering wound inward");
    smoothNormals(mesh);
    for (std::size_t v = 0; v < mesh.vertexNormals.size(); ++v)
        mesh.vertexNormals[v] = (static_cast<int>(v) < n || static_cast<int>(v) == 2 * n) ? Int3{0, 16384, 0}
                                                                                          : Int3{0, -16384, 0};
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
