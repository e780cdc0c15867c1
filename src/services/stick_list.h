#pragma once
// The unlocked-stick list as it is saved: ids framed by commas, ",0,5,2,". The one reader and the
// one writer of that text.
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// Its entries framed by empty ones, as a split at every comma gives them: ",0,5," reads as
// "", "0", "5", "". A text not framed that way is read as far as its entries are integers.
std::vector<std::string> ReadStickList(std::string_view text);

bool StickListHas(std::string_view text, std::string_view entry);   // ",entry," occurs
bool StickListHas(std::string_view text, int stick);
// Appends "entry," (framing the list first when it does not end in a comma); the caller checks
// that the entry is not there yet.
void AppendToStickList(std::string& text, std::string_view entry);

}  // namespace ts
