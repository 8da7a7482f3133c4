#include "platform/android/DeviceHostClasses.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/journal/Journal.h"

namespace Platform {
namespace {

const std::string& TextArg(const std::vector<JavaValue>& args, std::size_t i, const char* what) {
    if (i >= args.size() || !std::holds_alternative<std::string>(args[i]))
        throw JavaException(std::string("java.lang.IllegalArgumentException: ") + what);
    return std::get<std::string>(args[i]);
}

class BuildClass : public HostClass {
public:
    JavaValue GetStatic(const std::string& field) override {
        if (field == "BOARD")
            return Journal::GetAnswer(DeviceHostClasses::kBuildBoardKey, "headless");
        if (field == "HARDWARE")
            return Journal::GetAnswer(DeviceHostClasses::kBuildHardwareKey, "vorex");
        return HostClass::GetStatic(field);
    }
};

class BuildVersionClass : public HostClass {
public:
    JavaValue GetStatic(const std::string& field) override {
        if (field == "SDK_INT")
            return static_cast<std::int32_t>(Application::AndroidApiLevel());
        return HostClass::GetStatic(field);
    }
};

class MemoryInfoObject : public HostObject {
public:
    std::string JavaClassName() const override { return "android.os.Debug$MemoryInfo"; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method != "getMemoryStat")
            return HostObject::Call(method, args);
        auto it = stats.find(TextArg(args, 0, "getMemoryStat needs a name"));
        if (it == stats.end())
            return JavaValue{}; // an unknown stat name gives null, as the platform does
        return std::to_string(it->second);
    }
    std::map<std::string, long long> stats;
};

class MemoryInfoClass : public HostClass {
public:
    std::shared_ptr<HostObject> NewObject(const std::vector<JavaValue>&) override {
        return std::make_shared<MemoryInfoObject>();
    }
};

class DebugClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method != "getMemoryInfo")
            return HostClass::CallStatic(method, args);
        auto* object = args.empty() ? nullptr : std::get_if<std::shared_ptr<HostObject>>(&args[0]);
        auto info = object ? std::dynamic_pointer_cast<MemoryInfoObject>(*object) : nullptr;
        if (!info)
            throw JavaException("java.lang.NullPointerException: getMemoryInfo needs a MemoryInfo");
        info->stats.clear();
        for (auto& [name, kb] : DeviceHostClasses::ReadMemorySummary())
            info->stats[name] = kb;
        return JavaValue{};
    }
};

// A character reader over one open file.
class FileReaderObject : public HostObject {
public:
    explicit FileReaderObject(const std::string& path) : in(path, std::ios::binary) {
        if (!in)
            throw JavaException("java.io.FileNotFoundException: " + path + " (No such file or directory)");
    }
    std::string JavaClassName() const override { return "java.io.FileReader"; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "close") {
            in.close();
            return JavaValue{};
        }
        if (method == "read")
            return static_cast<std::int32_t>(in.get());
        return HostObject::Call(method, args);
    }
    std::ifstream in;
};

class FileReaderClass : public HostClass {
public:
    std::shared_ptr<HostObject> NewObject(const std::vector<JavaValue>& args) override {
        std::string path = TextArg(args, 0, "FileReader needs a path");
        if (path.empty() || path[0] != '/') {
            std::string root = Journal::GetAnswer(DeviceHostClasses::kDeviceRootKey, "/");
            path = root + (root.ends_with('/') ? "" : "/") + path;
        }
        return std::make_shared<FileReaderObject>(path);
    }
};

class BufferedReaderObject : public HostObject {
public:
    explicit BufferedReaderObject(std::shared_ptr<FileReaderObject> reader) : source(std::move(reader)) {}
    std::string JavaClassName() const override { return "java.io.BufferedReader"; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "close")
            return source->Call("close", {});
        if (method == "readLine") {
            std::string line;
            if (!std::getline(source->in, line))
                return JavaValue{}; // null at the end
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        return HostObject::Call(method, args);
    }
    std::shared_ptr<FileReaderObject> source;
};

class BufferedReaderClass : public HostClass {
public:
    std::shared_ptr<HostObject> NewObject(const std::vector<JavaValue>& args) override {
        auto* object = args.empty() ? nullptr : std::get_if<std::shared_ptr<HostObject>>(&args[0]);
        auto reader = object ? std::dynamic_pointer_cast<FileReaderObject>(*object) : nullptr;
        if (!reader)
            throw JavaException("java.lang.NullPointerException: BufferedReader needs a reader");
        return std::make_shared<BufferedReaderObject>(std::move(reader));
    }
};

} // namespace

std::vector<std::pair<std::string, long long>> DeviceHostClasses::ReadMemorySummary() {
    std::map<std::string, long long> fields;
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        long long kb = 0;
        if (words >> key >> kb && key.ends_with(':'))
            fields[key.substr(0, key.size() - 1)] = kb;
    }
    long long pss = fields["Pss"], anon = fields["Pss_Anon"], file = fields["Pss_File"], shmem = fields["Pss_Shmem"];
    long long other = pss - anon - file - shmem;
    // The process's proportional set split the way the platform's summary splits it: anonymous memory is the
    // native heap, file-backed pages are code, shared memory is "private other", the rest is "system".
    return {
        {"summary.native-heap", anon}, {"summary.private-other", shmem},
        {"summary.graphics", 0},       {"summary.system", other > 0 ? other : 0},
        {"summary.code", file},        {"summary.total-swap", fields["Swap"]},
        {"summary.total-pss", pss},
    };
}

void DeviceHostClasses::RegisterAll(const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add) {
    add("android.os.Build", std::make_shared<BuildClass>());
    add("android.os.Build$VERSION", std::make_shared<BuildVersionClass>());
    add("android.os.Debug", std::make_shared<DebugClass>());
    add("android.os.Debug$MemoryInfo", std::make_shared<MemoryInfoClass>());
    auto fileReader = std::make_shared<FileReaderClass>();
    add("java.io.FileReader", fileReader);
    add("java/io/FileReader", fileReader);
    auto bufferedReader = std::make_shared<BufferedReaderClass>();
    add("java.io.BufferedReader", bufferedReader);
    add("java/io/BufferedReader", bufferedReader);
}

} // namespace Platform
