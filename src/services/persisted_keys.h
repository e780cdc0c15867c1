#pragma once
// Everything the game keeps between runs. The key-value store holds the keys below; the level
// file and the per-world files sit beside it in the data directory. Code names a key only
// through these constants. "flushed" means the writer flushes the store right after writing.
#include "platform/store/key_value_store.h"
#include "build_settings/build_settings.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace ts {

// IntKey and TextKey (with the store's typed Get and Set) are the store's own.
namespace keys {
//                                 key                   missing  written by -> read by
inline constexpr IntKey kCoins{"COINS", 0};                     // AddCoins, flushed -> GetCoins, GlobalHelper start: coin balance
inline constexpr IntKey kHintTotal{"HintTotal", 0};             // AddHints (play scene), flushed, non-zero changes only -> play scene, panels: hints owned
inline constexpr IntKey kWorld{"World", 0};                     // world selection, flushed when chosen; with WorldMax on purchase -> play scene, world selection: world to play (0 arcade)
inline constexpr IntKey kWorldMax{"WorldMax", 0};               // world purchase; PullCloudCopy raises it, flushed -> play scene, world selection, cloud copy: highest unlocked world
inline constexpr TextKey kStickUnlocked{"StickUnlocked", ",0,"};// stick purchase, not flushed; PullCloudCopy, flushed -> play scene, stick selection, cloud copy: ",id,id," unlocked sticks
inline constexpr IntKey kStickId{"StickId", 0};                 // stick scene use action, not flushed; play scene resets to 0 on an empty list, flushed -> play scene, stick selection: stick in use, -1 random
inline constexpr IntKey kTotalLevel{"TotalLevel", 0};           // play scene +1 per new level, flushed; PullCloudCopy recomputes, flushed -> play scene, cloud copy: levels completed
inline constexpr IntKey kHighScore{"HIGHSCORE", 0};             // score keeping when the best is passed, flushed -> score keeping: best score
inline constexpr IntKey kPlayTimes{"playTimes", 0};             // CountPlay, flushed -> GetPlayCount: finished plays since install
inline constexpr IntKey kSound{"Sound", 0};                     // sound button, not flushed -> sound: 0 on, 1 off, -1 music off
inline constexpr IntKey kReducedMotion{"ReducedMotion", 0};     // settings panel toggle, not flushed -> crash effects: 1 no camera shake and a softer flash
inline constexpr IntKey kHighContrast{"HighContrast", 0};       // settings panel toggle, not flushed -> play view: 1 the high-contrast, shape-coded palette
inline constexpr IntKey kQuickRetry{"QuickRetry", 0};           // settings panel toggle, not flushed -> play, panels: 1 a short wait for the result, restart starts the run
inline constexpr IntKey kHelpLevelUsed{"HelpLevelUsed", 0};     // world selection start sets 1 when it read 0, not flushed -> world selection, panels: hint seen
inline constexpr IntKey kHelpP2PRuleReaded{"HelpP2PRuleReaded", 0};   // two-player entry sets 1 the first time, flushed -> panels: rules shown once
inline constexpr TextKey kP2PUserName{"P2PUserName", ""};       // lobby name field, flushed -> lobby: name when not signed in
inline constexpr IntKey kP2PPort{"P2PPort", kDefaultLocalPort}; // lobby port field, flushed -> transport, lobby: local UDP port (missing: the transport's localPort)
inline constexpr TextKey kP2PRoomService{"P2PRoomService", ""}; // set by hand (HOST[:PORT]) -> transport: the room service; missing: the one the desktop game runs itself
inline constexpr TextKey kGameLanguage{"game_language", ""};    // language change, not flushed -> localisation: code such as "EN"; missing: chosen from the system language
inline constexpr TextKey kLevelDataHash{"LevelDataHash", ""};   // StoreLevelDataHash, flushed -> VerifyLevelData: Md5Hex(packId + level file), 32 hex digits
// The two keys below make a level-file save crash-safe; both are written flushed by
// SaveWorldRecord before it touches the file and cleared by StoreLevelDataHash and the start check.
inline constexpr TextKey kLevelDataHashNext{"LevelDataHashNext", ""};   // -> VerifyLevelData: checksum the file has once the pending slot write landed
inline constexpr TextKey kLevelDataUndo{"LevelDataUndo", ""};   // -> VerifyLevelData: "world,checksum,hex" of the whole file before the pending save
inline constexpr std::string_view kWorldRecordPrefix = "DATA:LEVEL:";  // + world: SaveWorldRecord, flushed -> LoadWorldRecord (key-store mode only): record + check digits
}  // namespace keys

inline std::string WorldRecordKey(int world) { return fmt::format("{}{}", keys::kWorldRecordPrefix, world); }

// Files in the persistent data directory.
inline constexpr std::string_view kStoreFileName = "prefs.store";           // the key-value store
inline constexpr std::string_view kLevelDataFileName = "VexaLevelData.txt"; // 50-byte slot per world
inline std::string WorldLevelFileName(int world) { return fmt::format("LevelWorld_{}.txt", world); }   // written empty after every attempt

}  // namespace ts
