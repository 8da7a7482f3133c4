-- The battle scripts' entry: booted by the client run, which calls OnFrame each frame and OnQuit at the end.
local rules = require("battle.rules")

print("entry_point booted", "IsClient=" .. tostring(IsClient), "mode=" .. mode, "IsNewbie=" .. tostring(IsNewbie))

local frames = 0
local state = rules.new()

function OnFrame(dt)
    frames = frames + 1
    rules.step(state, dt)
    if frames == 1 or frames % 60 == 0 then
        print("frame " .. frames, "hp " .. state.hp)
    end
end

function OnQuit()
    print("battle over after " .. frames .. " frames")
end
