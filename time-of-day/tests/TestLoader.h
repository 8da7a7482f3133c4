// time-of-day/tests/TestLoader.h
//
// A game environment loader for the tests: profiles and records by id or path from tables the test fills,
// answered at once, later (when the test calls Deliver), never, or with nothing (null), per mode; every load
// and release is counted, and the released objects are kept for inspection.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "time-of-day/environment/EnvironmentLoader.h"

namespace TimeOfDayTests {

class TestLoader : public Elvora::IEnvironmentLoader {
public:
    enum class Mode { AtOnce, Later, Never, Nothing };
    Mode mode = Mode::AtOnce;

    std::map<int, std::function<std::shared_ptr<Elvora::VolumeProfile>()>> profiles;
    std::map<int, std::function<std::shared_ptr<Elvora::VolumeCycleProfile>()>> cycles;
    std::map<std::string, std::shared_ptr<Elvora::AssetBase>> assets;

    int profileLoads = 0, cycleLoads = 0, assetLoads = 0, objectLoads = 0, releases = 0;
    std::vector<std::shared_ptr<Platform::Object>> released;

    void LoadProfileByID(int id, std::function<void(std::shared_ptr<Elvora::VolumeProfile>)> done) override {
        ++profileLoads;
        Answer([this, id] { return profiles.count(id) ? profiles[id]() : nullptr; }, std::move(done));
    }
    void LoadCycleProfileByID(int id, std::function<void(std::shared_ptr<Elvora::VolumeCycleProfile>)> done) override {
        ++cycleLoads;
        Answer([this, id] { return cycles.count(id) ? cycles[id]() : nullptr; }, std::move(done));
    }
    void LoadWeatherAssets(const std::string& path,
                           std::function<void(std::shared_ptr<Elvora::AssetBase>)> done) override {
        ++assetLoads;
        Answer([this, path] { return assets.count(path) ? assets[path] : nullptr; }, std::move(done));
    }
    void LoadObject(const std::string&, std::function<void(std::shared_ptr<Platform::Object>)>) override {
        ++objectLoads;
    }
    void UnloadAsset(const std::string&, std::shared_ptr<Platform::Object> obj) override {
        ++releases;
        released.push_back(std::move(obj));
    }
    // Runs the answers held back in Later mode, in request order.
    void Deliver() {
        auto held = std::move(m_pending);
        m_pending.clear();
        for (auto& answer : held)
            answer();
    }
    std::size_t Pending() const { return m_pending.size(); }

private:
    template <class Make, class Done> void Answer(Make make, Done done) {
        using Ptr = decltype(make());
        switch (mode) {
        case Mode::AtOnce:
            done(make());
            break;
        case Mode::Later:
            m_pending.push_back([make, done] { done(make()); });
            break;
        case Mode::Never:
            break;
        case Mode::Nothing:
            done(Ptr{});
            break;
        }
    }
    std::vector<std::function<void()>> m_pending;
};

} // namespace TimeOfDayTests
