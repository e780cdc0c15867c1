#include "rooms/table_scripts.h"

namespace ts::table_scripts {

// Milliseconds on Redis's clock: every instance reads the same one.
#define TS_NOW_MS                                                                                   \
    "local t = redis.call('TIME')\n"                                                                \
    "local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)\n"

const std::string_view kSearch =
    "local p, seen, reported, addr = ARGV[1], ARGV[2], ARGV[3], ARGV[4]\n"
    "local inst, seed = ARGV[6], ARGV[7]\n"
    "local maxAll, perAddr = tonumber(ARGV[8]), tonumber(ARGV[9])\n"
    "local silentMs, pairMs = tonumber(ARGV[10]), tonumber(ARGV[11])\n"
    "local sk = p .. 'qm:s:' .. seen\n"
    // Paired already: the same answer until the pairing expires, whoever asks.
    "local own = redis.call('HMGET', sk, 'index', 'seed', 'ep0', 'ep1')\n"
    "if own[1] then return {'paired', own[1], own[2], own[3], own[4]} end\n"
    TS_NOW_MS
    "local all, queue, order = p .. 'qm:all', p .. 'qm:queue', p .. 'qm:order'\n"
    "local ak = p .. 'qm:addr:' .. addr\n"
    "local keep = silentMs + pairMs\n"
    "if redis.call('EXISTS', sk) == 0 then\n"
    "  redis.call('ZREMRANGEBYSCORE', all, '-inf', now)\n"
    "  redis.call('ZREMRANGEBYSCORE', ak, '-inf', now)\n"
    "  if redis.call('ZCARD', all) >= maxAll or redis.call('ZCARD', ak) >= perAddr then return {'full'} end\n"
    "  redis.call('ZADD', queue, redis.call('INCR', order), seen)\n"
    "  redis.call('HSET', sk, 'addr', addr)\n"
    "end\n"
    "redis.call('HSET', sk, 'reported', reported, 'inst', inst)\n"
    "if ARGV[5] == '1' then redis.call('HSET', sk, 'ack', '1') end\n"
    // A searcher that stops polling is gone when its key expires.
    "redis.call('PEXPIRE', sk, silentMs)\n"
    "redis.call('ZADD', all, now + silentMs, seen)\n"
    "redis.call('ZADD', ak, now + silentMs, seen)\n"
    "for _, k in ipairs({all, ak, queue, order}) do redis.call('PEXPIRE', k, keep) end\n"
    // The two earliest searchers still polling; the expired ones met on the way leave the queue.
    "local live = {}\n"
    "for _ = 1, 64 do\n"
    "  if #live == 2 then break end\n"
    "  local head = redis.call('ZRANGE', queue, #live, #live)\n"
    "  if #head == 0 then break end\n"
    "  if redis.call('EXISTS', p .. 'qm:s:' .. head[1]) == 1 then live[#live + 1] = head[1]\n"
    "  else redis.call('ZREM', queue, head[1]) end\n"
    "end\n"
    "local made = {}\n"
    "if #live == 2 then\n"
    "  local f = {}\n"
    "  for i = 1, 2 do f[i] = redis.call('HMGET', p .. 'qm:s:' .. live[i], 'addr', 'reported', 'inst') end\n"
    // Behind one public address the phones reach each other on the endpoints they reported.
    "  local ep0, ep1 = live[1], live[2]\n"
    "  if f[1][1] == f[2][1] then ep0, ep1 = f[1][2], f[2][2] end\n"
    "  redis.call('ZREM', queue, live[1], live[2])\n"
    "  for i = 1, 2 do\n"
    "    local k = p .. 'qm:s:' .. live[i]\n"
    "    redis.call('HSET', k, 'index', tostring(i - 1), 'seed', seed, 'ep0', ep0, 'ep1', ep1)\n"
    "    redis.call('PEXPIRE', k, pairMs)\n"
    "    redis.call('ZADD', all, now + pairMs, live[i])\n"
    "    redis.call('ZADD', p .. 'qm:addr:' .. f[i][1], now + pairMs, live[i])\n"
    "    if live[i] ~= seen and f[i][3] ~= inst then\n"
    "      redis.call('PUBLISH', p .. 'instance:' .. f[i][3],\n"
    "                 'match ' .. live[i] .. ' ' .. tostring(i - 1) .. ' ' .. seed .. ' ' .. ep0 .. ' ' .. ep1)\n"
    "    end\n"
    "  end\n"
    "  made = {live[1], live[2], f[1][3], f[2][3], ep0, ep1, seed}\n"
    "end\n"
    "own = redis.call('HMGET', sk, 'index', 'seed', 'ep0', 'ep1', 'ack')\n"
    "local answer\n"
    "if own[1] then answer = {'paired', own[1], own[2], own[3], own[4]}\n"
    "elseif own[5] then answer = {'searching'}\n"
    "else answer = {'waiting'} end\n"
    "for _, v in ipairs(made) do answer[#answer + 1] = v end\n"
    "return answer\n";

const std::string_view kCreateRoom =
    "local p, seen, reported, addr, inst = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5]\n"
    "local maxRooms, perAddr, life = tonumber(ARGV[6]), tonumber(ARGV[7]), tonumber(ARGV[8])\n"
    TS_NOW_MS
    "local all, ak, ok = p .. 'room:all', p .. 'room:addr:' .. addr, p .. 'room:owner:' .. seen\n"
    // A new room from the same endpoint closes its last one.
    "local old = redis.call('GET', ok)\n"
    "if old then\n"
    "  redis.call('DEL', p .. 'room:' .. old, ok)\n"
    "  redis.call('ZREM', all, old)\n"
    "  redis.call('ZREM', ak, old)\n"
    "end\n"
    "redis.call('ZREMRANGEBYSCORE', all, '-inf', now)\n"
    "redis.call('ZREMRANGEBYSCORE', ak, '-inf', now)\n"
    "if redis.call('ZCARD', all) >= maxRooms or redis.call('ZCARD', ak) >= perAddr then return {'full'} end\n"
    "for i = 9, #ARGV do\n"
    "  local id = ARGV[i]\n"
    "  local rk = p .. 'room:' .. id\n"
    "  if redis.call('EXISTS', rk) == 0 then\n"
    "    redis.call('HSET', rk, 'owner', seen, 'reported', reported, 'addr', addr, 'inst', inst)\n"
    "    redis.call('PEXPIRE', rk, life)\n"
    "    redis.call('SET', ok, id, 'PX', life)\n"
    "    redis.call('ZADD', all, now + life, id)\n"
    "    redis.call('ZADD', ak, now + life, id)\n"
    "    redis.call('PEXPIRE', all, life)\n"
    "    redis.call('PEXPIRE', ak, life)\n"
    "    return {'created', id}\n"
    "  end\n"
    "end\n"
    "return {'full'}\n";

const std::string_view kJoinRoom =
    "local p, id, life = ARGV[1], ARGV[2], tonumber(ARGV[3])\n"
    "local rk = p .. 'room:' .. id\n"
    "local f = redis.call('HMGET', rk, 'owner', 'reported', 'addr', 'inst')\n"
    "if not f[1] then return {'none'} end\n"
    TS_NOW_MS
    "redis.call('PEXPIRE', rk, life)\n"
    "redis.call('PEXPIRE', p .. 'room:owner:' .. f[1], life)\n"
    "for _, k in ipairs({p .. 'room:all', p .. 'room:addr:' .. f[3]}) do\n"
    "  redis.call('ZADD', k, now + life, id)\n"
    "  redis.call('PEXPIRE', k, life)\n"
    "end\n"
    "return {'found', f[1], f[2], f[4]}\n";

#undef TS_NOW_MS

}  // namespace ts::table_scripts
