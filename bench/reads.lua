-- SPDX-FileCopyrightText: 2026 the Korvald developers
-- SPDX-License-Identifier: MIT
-- wrk's requests for bench/reads.py: ROUTE is best (the best 100 of all time), around
-- (25 either side of a random entry), entry (one random entry), deep (a page of 100 at a
-- random offset), weekdeep (the same in this week's table, of WEEK entries), mixed (best, around and entry in turn at random) or version (the
-- simulation version: no database, the HTTP layer's own ceiling); ENTRIES is the table's
-- size (ids 1..ENTRIES).
local route = os.getenv("ROUTE") or "mixed"
local entries = tonumber(os.getenv("ENTRIES") or "1000000")
local week = tonumber(os.getenv("WEEK") or "100")
local mixed = {"best", "around", "entry"}
local counter = 0

function setup(thread)
    counter = counter + 1
    thread:set("seed", counter)
end

function init(args)
    math.randomseed(seed * 7919 + os.time())
end

function request()
    local r = route
    if r == "mixed" then r = mixed[math.random(3)] end
    if r == "version" then
        return wrk.format("GET", "/api/version")
    elseif r == "best" then
        return wrk.format("GET", "/api/scores?limit=100")
    elseif r == "around" then
        return wrk.format("GET", "/api/scores/" .. math.random(entries) .. "/around?n=25")
    elseif r == "entry" then
        return wrk.format("GET", "/api/scores/" .. math.random(entries))
    elseif r == "weekdeep" then
        return wrk.format("GET", "/api/scores?period=week&limit=100&offset=" ..
                          math.random(0, math.max(0, week - 100)))
    else
        return wrk.format("GET", "/api/scores?limit=100&offset=" .. math.random(0, entries - 100))
    end
end

function response(status, headers, body)
    if status ~= 200 then
        io.stderr:write("reads.lua: answered " .. status .. "\n")
        wrk.thread:stop()
    end
end
