// The batch script of the shared tables: each request's steps exactly as a call of its own.
#include "rooms/table_scripts.h"

namespace ts::table_scripts {

// The C++ literal ends at the first ")lua" followed by a quote, so the script must not contain
// that. The walk over the requests starts at 16 because the head fills ARGV 1 to 15: kBatchHead,
// that 16 and the order of the head's values must change together. A search has its kind at 16,
// count at 17 and arguments at 18 to 22, and the next request starts at 23. A create may carry no
// candidate ids (count 3); it still closes the endpoint's last room and is then answered 'full'.
// Handlers get at + 2, the index of their first argument.
const std::string_view kBatch = R"lua(
-- The quick-match numbers are those of quick_match_rule.h, passed by every call.
local p, inst = ARGV[1], ARGV[2]
local maxAll, perAddr = tonumber(ARGV[3]), tonumber(ARGV[4])
local silentMs, pairMs, settleMs = tonumber(ARGV[5]), tonumber(ARGV[6]), tonumber(ARGV[7])
local maxRooms, roomsPerAddr, life = tonumber(ARGV[8]), tonumber(ARGV[9]), tonumber(ARGV[10])
local perPrefix, prefixBits = tonumber(ARGV[11]), tonumber(ARGV[12])
local unjoinedLife, keptForNew = tonumber(ARGV[13]), tonumber(ARGV[14])
local clock = ARGV[15]

-- Each kind with the fewest arguments it reads. The whole batch is checked before any request
-- runs, so a malformed one changes nothing.
local least = {s = 5, c = 3, j = 1, k = 1}
local last = #ARGV
local searchers = {}
local starts, sizes = {}, {}   -- each request's first argument and its count
local i = 16
while i <= last do
  local need, n = least[ARGV[i]], tonumber(ARGV[i + 1])
  if not need or not n or n % 1 ~= 0 or n < need or i + 1 + n > last then
    return redis.error_reply('ERR malformed batch at argument ' .. i)
  end
  if ARGV[i] == 's' then searchers[#searchers + 1] = ARGV[i + 2] end
  starts[#starts + 1], sizes[#sizes + 1] = i, n
  i = i + 2 + n
end

-- One moment for the whole batch, on Redis's clock, which every instance reads: the batch is
-- one atomic step, so its requests happen together. A caller that keeps the time itself (a
-- test stepping a clock) passes it instead.
local now = tonumber(clock)
if not now then
  local t = redis.call('TIME')
  now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end

---------------------------------------------------------------------------------------------
-- The quick-match tables. A redis.call costs far more than the Lua around it, so the batch
-- reads what its searches need in a few calls, works on that copy in order, exactly as the
-- requests would one by one, and writes what changed back in a few calls at the end.
--   qm:rec    hash: searcher (seen endpoint) -> its record: the expiry in 13 digits, then
--             "W" and "first order ack instance address reported" while it waits (first: its
--             first poll; order: 0 until it settles), or "P" and its answer
--             "paired index seed ep0 ep1" once paired: the most frequent read, handed back as
--             it is stored
--   qm:all    zset: every searcher with a record, scored by its expiry (the overall bound,
--             and the order in which the expired are forgotten)
--   qm:count  hash: address -> records from that address (the per-address bound), and
--             "n" .. network -> records from that network (the per-prefix bound)
--   qm:queue  zset: settled searchers waiting to be paired, scored by the order they settled
--             in (qm:order)
local recKey, allKey, countKey = p .. 'qm:rec', p .. 'qm:all', p .. 'qm:count'
local queueKey, orderKey = p .. 'qm:queue', p .. 'qm:order'
local keep = silentMs + pairMs   -- how long an idle table outlives its last searcher
-- Redis keeps a hash of up to 512 short fields in a compact form whose every lookup is a scan,
-- and a batch looks fields up far more than anything else: a field longer than the compact
-- form allows (64 bytes), written with every change, keeps both hashes in their hashed form.
local wide = string.rep('-', 65)

local raw = {}        -- seen -> the stored text, or false: none (as read at the start)
local recs = {}       -- seen -> the record as this batch left it, or false: none
local dirty = {}      -- seen -> true: its record is written (or deleted) at the end
local allBase, allDelta = nil, 0
local addrBase, addrDelta = {}, {}
local order, orderChanged = nil, false
local queued = {}     -- seen -> its arrival order in the queue, or false: out of it
local fetched, fetchedAll, fi = {}, false, 1   -- the queue as stored, a page at a time
local added, ai = {}, 1                        -- searchers this batch put in the queue
local messages = {}   -- pairings for other instances, published once the tables are written

local function load(list)
  local want = {}
  for _, s in ipairs(list) do
    if raw[s] == nil and recs[s] == nil then
      want[#want + 1] = s
      raw[s] = false
    end
  end
  if #want == 0 then return end
  local got = redis.call('HMGET', recKey, unpack(want))
  for k, s in ipairs(want) do raw[s] = got[k] or false end
end

-- A record that cannot be read fails the request that meets it, and only that request.
local function record(s)
  local r = recs[s]
  if r == nil then
    if raw[s] == nil then load({s}) end
    r = false
    local v = raw[s]
    if v then
      local e, state = tonumber(string.sub(v, 1, 13)), string.sub(v, 14, 14)
      if e and state == 'P' and #v > 14 then
        r = {expiry = e, answer = string.sub(v, 15)}
      else
        local f, o, ack, ins, a, rp = string.match(v, '^(%d+) (%d+) ([01]) (%S+) (%S+) (%S+)$', 15)
        if not e or state ~= 'W' or not o then error('searcher ' .. s .. ' has an unreadable record') end
        r = {expiry = e, first = tonumber(f), order = tonumber(o), ack = ack == '1', inst = ins, addr = a, reported = rp}
      end
    end
    recs[s] = r
  end
  return r
end

local function encode(r)
  if r.answer then return string.format('%013dP', r.expiry) .. r.answer end
  return string.format('%013dW', r.expiry) .. r.first .. ' ' .. r.order .. ' ' .. (r.ack and '1' or '0') .. ' ' ..
         r.inst .. ' ' .. r.addr .. ' ' .. r.reported
end

-- Paired already, read straight from the stored text: the same answer until the pairing
-- expires, whoever asks.
local function pairedAnswer(s)
  local r = recs[s]
  if r ~= nil then return r and r.answer and r.expiry > now and r.answer end
  local v = raw[s]
  if v and string.byte(v, 14) == 80 and (tonumber(string.sub(v, 1, 13)) or 0) > now then return string.sub(v, 15) end
  return nil
end

local function addrCount(addr)
  if addrBase[addr] == nil then addrBase[addr] = tonumber(redis.call('HGET', countKey, addr)) or 0 end
  return addrBase[addr] + (addrDelta[addr] or 0)
end

-- The network of a dotted address, as quick_match_rule.h's PrefixOf, as a count's field.
local scale = 2 ^ (32 - math.max(0, math.min(32, prefixBits)))
local function networkOf(addr)
  local a, b, c, d = string.match(addr, '^(%d+)%.(%d+)%.(%d+)%.(%d+)$')
  local v = ((tonumber(a) * 256 + tonumber(b)) * 256 + tonumber(c)) * 256 + tonumber(d)
  return 'n' .. string.format('%d', math.floor(v / scale))
end

local function slot(addr, d)
  allDelta = allDelta + d
  addrDelta[addr] = (addrDelta[addr] or 0) + d
  local net = networkOf(addr)
  addrDelta[net] = (addrDelta[net] or 0) + d
end

-- An expired searcher leaves the tables; the address is the seen endpoint's.
local function forget(s)
  recs[s] = false
  dirty[s] = true
  slot(string.match(s, '^[^,]*'), -1)
end

-- The expired are forgotten first, oldest first and a bounded number a batch; one met later
-- is forgotten when it is met.
if #searchers > 0 then
  local gone = redis.call('ZRANGEBYSCORE', allKey, '-inf', now, 'LIMIT', 0, 1024)
  for _, s in ipairs(gone) do
    raw[s] = false
    forget(s)
  end
  load(searchers)
end

-- An unreadable record in the queue fails nobody's search: that searcher just leaves the queue.
local function waiting(e)
  local ok, r = pcall(record, e[1])
  return ok and r and r.expiry > now and not r.answer and r.order == e[2]
end

local function leave(e)
  if queued[e[1]] == nil then queued[e[1]] = false end
end

local function fetchPage()
  local page = redis.call('ZRANGE', queueKey, #fetched, #fetched + 63, 'WITHSCORES')
  local members = {}
  for k = 1, #page, 2 do
    fetched[#fetched + 1] = {page[k], tonumber(page[k + 1])}
    members[#members + 1] = page[k]
  end
  load(members)
  if #page < 128 then fetchedAll = true end
end

-- The two earliest searchers still waiting. Those no longer waiting that are met on the way
-- leave the queue; at most 64 of them a request.
local function earliestTwo()
  local found, skipped = {}, 0
  local function walk(list, first, more)
    local k = first
    while #found < 2 and skipped < 64 do
      if k > #list and more then more() end
      if k > #list then break end
      local e = list[k]
      if waiting(e) then
        found[#found + 1] = e[1]
      else
        leave(e)
        skipped = skipped + 1
        if k == first and #found == 0 then first = first + 1 end
      end
      k = k + 1
    end
    return first
  end
  fi = walk(fetched, fi, function() if not fetchedAll then fetchPage() end end)
  if #found < 2 and skipped < 64 and fetchedAll then ai = walk(added, ai, nil) end
  return found[1], found[2]
end

local function pair(a, b, seed)
  local f = {record(a), record(b)}
  -- Behind one public address the phones reach each other on the endpoints they reported.
  local ep0, ep1 = a, b
  if f[1].addr == f[2].addr then ep0, ep1 = f[1].reported, f[2].reported end
  for k, s in ipairs({a, b}) do
    local r = f[k]
    r.answer = 'paired ' .. (k - 1) .. ' ' .. seed .. ' ' .. ep0 .. ' ' .. ep1
    r.expiry = now + pairMs
    dirty[s] = true
    queued[s] = false
  end
  return f, ep0, ep1
end

local function search(i)
  local seen, reported, addr, ack, seed = ARGV[i], ARGV[i + 1], ARGV[i + 2], ARGV[i + 3], ARGV[i + 4]
  local already = pairedAnswer(seen)
  if already then return already end
  local r = record(seen)
  if r and r.expiry <= now then
    forget(seen)
    r = false
  end
  if not r then
    if allBase == nil then allBase = redis.call('ZCARD', allKey) end
    if allBase + allDelta >= maxAll or addrCount(addr) >= perAddr or addrCount(networkOf(addr)) >= perPrefix then
      return 'full'
    end
    r = {addr = addr, first = now, order = 0, ack = false}
    recs[seen] = r
    slot(addr, 1)
  end
  r.reported, r.inst = reported, inst
  if ack == '1' then r.ack = true end
  -- A searcher that stops polling is gone when this passes.
  r.expiry = now + silentMs
  dirty[seen] = true
  -- It joins the queue at its first poll a while after its first, once it has acknowledged: a
  -- one-off replay never does, nor a flooder that only polls.
  if r.order == 0 and r.ack and now - r.first >= settleMs then
    if order == nil then order = tonumber(redis.call('GET', orderKey)) or 0 end
    order, orderChanged = order + 1, true
    r.order = order
    added[#added + 1] = {seen, order}
    queued[seen] = order
  end
  local made = ''
  local a, b = earliestTwo()
  if b then
    local f, ep0, ep1 = pair(a, b, seed)
    for k, s in ipairs({a, b}) do
      if s ~= seen and f[k].inst ~= inst then messages[#messages + 1] = {f[k].inst, 'match ' .. s .. ' ' .. string.sub(f[k].answer, 8)} end
    end
    made = ' ' .. a .. ' ' .. b .. ' ' .. f[1].inst .. ' ' .. f[2].inst .. ' ' .. ep0 .. ' ' .. ep1 .. ' ' .. seed
  end
  if r.answer then return r.answer .. made end
  return (r.ack and 'searching' or 'waiting') .. made
end

-- What the searches changed, in a few calls. A failure here fails the whole call, so no
-- request is answered from a change that was not kept.
local function writeSearches()
  local hset, hdel, zadd, zrem = {}, {}, {}, {}
  for s in pairs(dirty) do
    local r = recs[s]
    if r then
      hset[#hset + 1], hset[#hset + 2] = s, encode(r)
      zadd[#zadd + 1], zadd[#zadd + 2] = r.expiry, s
    else
      hdel[#hdel + 1], zrem[#zrem + 1] = s, s
    end
  end
  if #hdel > 0 then redis.call('HDEL', recKey, unpack(hdel)) end
  if #zrem > 0 then redis.call('ZREM', allKey, unpack(zrem)) end
  if #hset > 0 then redis.call('HSET', recKey, '~', wide, unpack(hset)) end
  if #zadd > 0 then redis.call('ZADD', allKey, unpack(zadd)) end
  local qadd, qrem = {}, {}
  for s, o in pairs(queued) do
    if o then qadd[#qadd + 1], qadd[#qadd + 2] = o, s else qrem[#qrem + 1] = s end
  end
  if #qrem > 0 then redis.call('ZREM', queueKey, unpack(qrem)) end
  if #qadd > 0 then redis.call('ZADD', queueKey, unpack(qadd)) end
  if orderChanged then redis.call('SET', orderKey, order, 'PX', keep) end
  local changed, counts, drop = {}, {}, {}
  for a, d in pairs(addrDelta) do
    if d ~= 0 then changed[#changed + 1] = a end
  end
  if #changed > 0 then
    local stored = redis.call('HMGET', countKey, unpack(changed))
    for k, a in ipairs(changed) do
      local n = math.max(0, (tonumber(stored[k]) or 0) + addrDelta[a])
      if n > 0 then counts[#counts + 1], counts[#counts + 2] = a, n else drop[#drop + 1] = a end
    end
    if #drop > 0 then redis.call('HDEL', countKey, unpack(drop)) end
    if #counts > 0 then redis.call('HSET', countKey, '~', wide, unpack(counts)) end
  end
  for _, k in ipairs({recKey, allKey, countKey, queueKey, orderKey}) do redis.call('PEXPIRE', k, keep) end
  for _, m in ipairs(messages) do redis.call('PUBLISH', p .. 'instance:' .. m[1], m[2]) end
end

---------------------------------------------------------------------------------------------
-- Rooms: rarer than searches, each request on the stored keys directly. A room lives until
-- its 'until' (in the hash, on the batch's clock): unjoinedLife after its creation or its
-- owner's last answer while no guest has joined, life after the last join or answer once one
-- has. The keys' own expiries only clean up after it.
--   room:ID          hash: owner, reported, addr, inst, until, joined (0/1)
--   room:owner:SEEN  the owner endpoint's room id
--   room:all, room:addr:ADDR  zsets of ids scored by their until: the bounds

local function renew(id, f, untilAt)
  local keys = {p .. 'room:all', p .. 'room:addr:' .. f.addr}
  redis.call('HSET', p .. 'room:' .. id, 'until', untilAt)
  redis.call('PEXPIRE', p .. 'room:' .. id, untilAt - now)
  redis.call('PEXPIRE', p .. 'room:owner:' .. f.owner, untilAt - now)
  for _, k in ipairs(keys) do
    redis.call('ZADD', k, untilAt, id)
    if redis.call('PTTL', k) < untilAt - now then redis.call('PEXPIRE', k, untilAt - now) end
  end
end

-- The room of an id while it lives, or nil.
local function live(id)
  local f = redis.call('HMGET', p .. 'room:' .. id, 'owner', 'reported', 'addr', 'inst', 'until', 'joined')
  if not f[1] or (tonumber(f[5]) or 0) <= now then return nil end
  return {owner = f[1], reported = f[2], addr = f[3], inst = f[4], joined = f[6] == '1'}
end

local function create(i, n)
  local seen, reported, addr = ARGV[i], ARGV[i + 1], ARGV[i + 2]
  local all, ak, ok = p .. 'room:all', p .. 'room:addr:' .. addr, p .. 'room:owner:' .. seen
  -- A new room from the same endpoint closes its last one.
  local old = redis.call('GET', ok)
  if old then
    redis.call('DEL', p .. 'room:' .. old, ok)
    redis.call('ZREM', all, old)
    redis.call('ZREM', ak, old)
  end
  redis.call('ZREMRANGEBYSCORE', all, '-inf', now)
  redis.call('ZREMRANGEBYSCORE', ak, '-inf', now)
  local rooms, owned = redis.call('ZCARD', all), redis.call('ZCARD', ak)
  -- The last keptForNew rooms are for addresses that own none.
  if rooms >= maxRooms or owned >= roomsPerAddr or (owned > 0 and rooms >= maxRooms - keptForNew) then return 'full' end
  for c = i + 3, i + n - 1 do
    local id = ARGV[c]
    local rk = p .. 'room:' .. id
    if not live(id) then
      redis.call('DEL', rk)
      redis.call('HSET', rk, 'owner', seen, 'reported', reported, 'addr', addr, 'inst', inst, 'joined', '0')
      redis.call('SET', ok, id)
      renew(id, {owner = seen, addr = addr}, now + unjoinedLife)
      return 'created ' .. id
    end
  end
  return 'full'
end

local function join(i)
  local id = ARGV[i]
  local f = live(id)
  if not f then return 'none' end
  redis.call('HSET', p .. 'room:' .. id, 'joined', '1')
  renew(id, f, now + life)
  return 'found ' .. f.owner .. ' ' .. f.reported .. ' ' .. f.inst
end

-- The owner's answer to an ask: its room lives on, as long as its kind of room does.
local function keep(i)
  local seen = ARGV[i]
  local id = redis.call('GET', p .. 'room:owner:' .. seen)
  local f = id and live(id)
  if not f or f.owner ~= seen then return 'none' end
  renew(id, f, now + (f.joined and life or unjoinedLife))
  return 'kept'
end

---------------------------------------------------------------------------------------------
-- A failed request answers only itself, as it would have in a call of its own.
local kinds = {s = search, c = create, j = join, k = keep}
local answers = {}
for k, at in ipairs(starts) do
  local ok, r = pcall(kinds[ARGV[at]], at + 2, sizes[k])
  if not ok then r = {err = type(r) == 'table' and r.err or tostring(r)} end
  answers[k] = r
end
if #searchers > 0 then writeSearches() end
return answers
)lua";

}  // namespace ts::table_scripts
