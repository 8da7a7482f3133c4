// tools/content-builder/GrassFiles.h
//
// GrassFiles — writes a grass area's baked files from a JSON description, as package files under "grass/": its
// data file ("foliagedata_" + guid + ".bytes", through the grass data layout's own writer) and one layer record
// per grass layer ("<m_Name>.json", the stored FoliageLayer fields as given), so the sample content carries the
// files the grass component reads. The description (samples/grass/world.json is one):
//  - "guid": the data file's GUID text; "resolution": cells a side (one block, single tier);
//  - "heights": {"base", "perX", "perZ"}: the int16 sample at (x, z) is base + perX x + perZ z, for
//    (resolution + 1)^2 samples; "lightmap" and "shadowMask": the words of every sample;
//  - "cells": {"layerTile", "countBase", "countPerX", "countPerZ", "countCycle", "scale"}: cell (x, z) holds layer
//    (x / layerTile + z / layerTile) % layers with countBase + (countPerX x + countPerZ z) % countCycle objects;
//  - "layers": the layer records, each an object with at least "m_Name".
// Threads: stateless.
#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/content-builder/PackageBuilder.h"

namespace Vorex::Tools::ContentBuilder {

// The data file first, then the layer records in order. Throws std::runtime_error naming the field of a
// malformed description (nothing is written then).
std::vector<PackageFile> EncodeGrassFiles(const nlohmann::json& description);

} // namespace Vorex::Tools::ContentBuilder
