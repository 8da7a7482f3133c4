// time-of-day/weather/WeatherRecords.h
//
// WeatherRecords — the stored form of the weather's shared records (RainAssets, SnowAssets, AshAssets,
// MultiLightningAssets): typed data assets in bundles, one JSON object per record with the records' stored field
// names, each reference naming an asset of the same bundle (a material, shader, mesh, texture or object
// template; "" for none). Register() registers the four record types; a record of bad shape (a member of the
// wrong JSON type, or a name the bundle does not hold as an asset of the expected kind) is refused at load with
// a reason naming the field, so the bundle logs it and no record is made: the effect stays off and its
// controller asks again on its next apply. The content builder writes them from "<name>.asset.json" files.
// Threads: main thread only (as the bundle's loads).
#pragma once

namespace Elvora {

class WeatherRecords {
public:
    static constexpr const char* kRain = "RainAssets";
    static constexpr const char* kSnow = "SnowAssets";
    static constexpr const char* kAsh = "AshAssets";
    static constexpr const char* kMultiLightning = "MultiLightningAssets";
    static void Register();
};

} // namespace Elvora
