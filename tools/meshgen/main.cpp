// tarvinox-meshgen: builds the 22 built-in meshes and writes their tables into a folder.
// Usage: tarvinox-meshgen <output folder> [font file]
#include "meshgen.h"

#include <cstdio>
#include <exception>

// Builds every mesh in memory first, then writes one source per mesh and a catalogue from the same
// list. Exit status is 2 for a missing folder argument, 1 for an exception, otherwise 0.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [font file]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string font = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    try {
        std::vector<MeshData> meshes;
        meshes.push_back(makeTorus01());
        meshes.push_back(makeKnot02());
        meshes.push_back(makeThinRing("Mesh03", 100));
        meshes.push_back(makeThinRing("Mesh04", 80));
        meshes.push_back(makeThinRing("Mesh05", 60));
        meshes.push_back(makeThinRing("Mesh06", 40));
        meshes.push_back(makeFrame07());
        meshes.push_back(makeRay08());
        // Mesh22 is held back so that it lands after Mesh21 in the list.
        for (const LetteringDesign &design : letteringDesigns())
            if (design.name != "Mesh22")
                meshes.push_back(makeLettering(design, font));
        meshes.push_back(makeGrid19());
        meshes.push_back(makeBody20());
        meshes.push_back(makePipe21());
        // Relies on Mesh22 being the last design; otherwise that last design would appear twice
        // and Mesh22 not at all.
        meshes.push_back(makeLettering(letteringDesigns().back(), font));
        // A builder that throws, as makeBody20 does on a wrong pair count, ends the run before
        // this loop.
        for (const MeshData &mesh : meshes)
            writeMeshSource(mesh, folder);
        writeCatalogue(meshes, folder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarvinox-meshgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
