# Writes the sample release's terrain file: 4 MiB of seeded random letters, the same bytes on every build, that
# deflate keeps at about 3 MiB, so that the patch archive from version 1 to 2 is large enough for a download
# killed halfway to resume with a range. Usage: cmake -DOUT=file -P WriteTerrain.cmake
string(RANDOM LENGTH 4194304 RANDOM_SEED 20260101 terrain)
file(WRITE ${OUT} "${terrain}")
