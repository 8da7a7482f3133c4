// app-core/battle-script/tests/ScriptTestSupport.h
//
// Fixtures of the battle-script tests: a loader serving module files from a temporary folder (with a size or a
// "covered" mark set per module), and helpers that run a chunk and read its one result as text.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <lauxlib.h>

#include "app-core/battle-script/Env.h"
#include "app-core/battle-script/ScriptManager.h"
#include "platform/testing/TempFolder.h"

namespace BattleScriptTesting {

using namespace OrbGame::BattleScript;

// Modules as files: "a.b" is <folder>/a/b.lua.
class FolderLoader : public BattleScriptLoader {
public:
    std::string PathOf(const std::string& name) const {
        std::string relative = name;
        for (char& c : relative)
            if (c == '.')
                c = '/';
        return folder / (relative + ".lua");
    }
    void Write(const std::string& name, const std::string& bytes) {
        const std::string path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ScriptChunk Load(const std::string& scriptName) override {
        asked.push_back(scriptName);
        std::ifstream in(PathOf(scriptName), std::ios::binary);
        if (!in)
            return {};
        ScriptChunk chunk;
        chunk.bytes = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
        const auto size = sizes.find(scriptName);
        chunk.size = size == sizes.end() ? static_cast<std::int32_t>(chunk.bytes->size()) : size->second;
        chunk.covered = covered.count(scriptName) != 0;
        return chunk;
    }

    Vorex::Testing::TempFolder folder;
    std::map<std::string, std::int32_t> sizes;
    std::set<std::string> covered;
    std::vector<std::string> asked;
};

// Runs `code` (which returns one value) and gives tostring of its result; the stack is left as found.
inline std::string Eval(Env& env, const std::string& code) {
    const int top = env.Top();
    env.DoString(code);
    lua_State* L = env.L();
    const char* text = luaL_tolstring(L, top + 1, nullptr);
    std::string out = text ? text : "";
    lua_settop(L, top);
    return out;
}

// The output of the system's lua5.4 for a chunk that prints its result.
inline std::string RunSystemLua(const std::string& code) {
    Vorex::Testing::TempFolder folder;
    std::ofstream(folder / "chunk.lua") << code;
    std::string out;
    if (FILE* pipe = ::popen(("lua5.4 " + (folder / "chunk.lua")).c_str(), "r")) {
        char buffer[256];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The precompiled form of `source`, made by the system's luac5.4.
inline std::string Precompile(const std::string& source) {
    Vorex::Testing::TempFolder folder;
    std::ofstream(folder / "in.lua") << source;
    const std::string command = "luac5.4 -o " + (folder / "out.luac") + " " + (folder / "in.lua");
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(folder / "out.luac", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace BattleScriptTesting
