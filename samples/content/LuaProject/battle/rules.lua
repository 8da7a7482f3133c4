-- A tiny battle rule: a unit that regenerates over time, up to its cap.
local rules = {}

function rules.new()
    return {hp = 50, cap = 100, regen = 10}
end

function rules.step(state, dt)
    state.hp = math.min(state.cap, state.hp + state.regen * dt)
end

return rules
